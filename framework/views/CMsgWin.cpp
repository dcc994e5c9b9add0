// The decoders' error window; twin of CMsgWin.h.
#include "CMsgWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CStaticViews.h"

#include <memory>

namespace {

// Builds a small window of fixed size with a box, an icon, a message label and a default OK
// button. The static entry point creates one, fills in title and text, shows it and then gives up
// its pointer, so the window outlives the call.
const Int32 kWidth = 270;
const Int32 kHeight = 120;
const Int32 kIconID = 1001;

} // namespace

CMsgWin::CMsgWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Floating, 0, 0), mLabel(nullptr)
{
    SetAutoBounds(windowPos_Center, 0);

    auto* container = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    container->SetVisible(true);

    auto* box = new CBoxView(container, SRect(5, 5, 265, 85));
    box->SetStyle(boxStyle_Bar);
    box->SetVisible(true);

    auto* icon = new CIconView(container, SRect(14, 14, 46, 46));
    icon->SetIconID(kIconID);
    icon->SetVisible(true);

    mLabel = new CLabelView(container, SRect(60, 15, 255, 75));
    mLabel->SetVisible(true);

    auto* ok = new CButtonView(container, SRect(100, 90, 170, 114));
    ok->mID = kCmdDismiss;
    ok->SetTitle("OK", 2);
    ok->SetDefault(true);
    container->mDefaultView = ok;    // Return dismisses too
    ok->SetVisible(true);
}

void CMsgWin::DisplayErrorMessage(const Uint8* inText)
{
    // a window that failed half-way is not left behind
    auto win = std::make_unique<CMsgWin>();
    // The leading byte is the length: 0x0B is 11, the number of characters in the title.
    static const Uint8 kTitle[] = "\x0B" "Image Error";
    UWindow::SetTitle(win->mWindow, kTitle);
    // Skips the length byte, which also limits the message to 255 bytes.
    win->mLabel->SetText(inText + 1, inText[0]);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
    // Ownership is dropped only after the last call that could throw.
    win.release();
}
