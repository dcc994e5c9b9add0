// The icon buttons and the zoom of the windows with a button bar over a list (twin: CMyButtonBar.h).
#include "CMyButtonBar.h"

#include "CButtonView.h"

#include <cstring>

CIconButtonView* MakeBarButton(CViewHandler* inHandler, const SRect& inBounds, Int32 inIconID, const char* inTip,
                               Uint32 inHitID)
{
    auto* btn = new CIconButtonView(inHandler, inBounds);
    btn->mRez.Reload('ICON', inIconID);
    Uint8 tip[256];
    tip[0] = Uint8(std::strlen(inTip));
    std::memcpy(tip + 1, inTip, tip[0]);
    btn->SetTooltipMsg(tip);
    btn->mID = inHitID;
    btn->SetVisible(true);
    return btn;
}

void ZoomToListHeight(CWindow& ioWin, Uint32 inListHeight)
{
    SRect bounds;
    UWindow::GetBounds(ioWin.mWindow, bounds);
    SRect ideal = bounds;
    ideal.bottom = bounds.top + Int32(inListHeight) + 31;
    SRect zoomed;
    if (UWindow::GetZoomBounds(ioWin.mWindow, ideal, zoomed))
        ioWin.SetBounds(zoomed);
}
