// The about box: the clickable picture and the borderless window made of it (twin: CMyAboutWin.h).
#include "CMyAboutWin.h"

#include "CContainerView.h"
#include "QuorvelFonts.h"
#include "UFontDesc.h"
#include "UGraphics.h"

CMyClickPicView::~CMyClickPicView() = default;

// The base's mouse-up is not run: the click is the picture's one action.
void CMyClickPicView::MouseUp(const SMouseMsgData& /*inMsg*/)
{
    Hit(hitType_Activate, 1);
}

CWindow* MakeClickPicWin(const SRect& inBounds, Int32 inPictureID, const Uint8* inText)
{
    auto* win = new CWindow(inBounds, windowLayer_Modal, 0, windowStyle_Borderless);
    try {
        const SRect inside(0, 0, inBounds.GetWidth(), inBounds.GetHeight());
        if (!inText) {
            auto* pic = new CMyClickPicView(win, inside, inPictureID);
            pic->SetVisible(true);
            return win;
        }
        auto* root = new CContainerView(win, inside);
        root->SetVisible(true);
        auto* pic = new CMyClickPicView(root, inside, inPictureID);
        pic->SetVisible(true);
        TFontDescObj* font = fd_Default9 ? UFontDesc::Clone(fd_Default9)
                                         : UFontDesc::New(fontName_Default, nullptr, 9, 0);
        UFontDesc::SetLock(font, false);
        UFontDesc::SetColor(font, color_White);
        auto* label = new CLabelView(root, SRect(0, 0, inside.right, 16), inText, font);
        label->SetVisible(true);
    } catch (...) {
        delete win;
        throw;
    }
    return win;
}
