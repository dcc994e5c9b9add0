// The agreement window: its picture, its text and its two buttons laid out as they are added
// (twin: CMyAgreementWin.h).
#include "CMyAgreementWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelFonts.h"
#include "UEditText.h"

#include <algorithm>

namespace {

const Int32 kMargin = 10;
const Int32 kIconID = 1002;
// The literal is split after the length byte because a hex escape takes in every hex digit that
// follows, and the "A" would become part of it.
const Uint8 kTitle[] = "\x09" "Agreement";
// The quotes are the character set's curly ones.
const Uint8 kIntro[] = "\x86" "Please read this agreement carefully.  By clicking on the \xD2" "Agree\xD3"
                       " button, you are agreeing to be bound by the terms of this agreement.";

CButtonView* AddButton(CViewHandler* inHandler, const SRect& inBounds, Uint32 inID, const Uint8* inTitle)
{
    auto* btn = new CButtonView(inHandler, inBounds);
    btn->mID = inID;
    btn->SetTitle(inTitle + 1, inTitle[0]);
    btn->SetVisible(true);
    return btn;
}

const Uint8 kAgree[] = "\x05" "Agree";
const Uint8 kDisagree[] = "\x08" "Disagree";

} // namespace

// The array also holds the length byte and the closing zero, hence the 2; 0x86 is 134 characters.
static_assert(sizeof(kIntro) - 2 == 0x86, "the introduction's length byte");

CMyAgreementWin::CMyAgreementWin() : CMyBannerWin(SRect(0, 0, kWidth, 10), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, kTitle);
    // SetImage in the base class refuses to work without this root container, so it is made here.
    mContainerView = new CContainerView(this, SRect(0, 0, kWidth, 10));
    mContainerView->SetVisible(true);
}

CMyAgreementWin::~CMyAgreementWin() = default;

bool CMyAgreementWin::SetImageHdl(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment,
                                  Uint8 inResolveLevel)
{
    if (!SetImage(inImage, inType, inURL, inComment, inResolveLevel, kMargin))
        return false;
    // Read again because SetImage has just changed the window's width.
    SRect b;
    UWindow::GetBounds(mWindow, b);
    // The 50 pixels hold the button row: a picture box ending at 74 gives a height of 124 and
    // buttons from 88 to 112.
    b.bottom = b.top + mImageScrollerView->mBounds.bottom + 50;
    SetBounds(b);
    SetAutoBounds(windowPos_Center, 0);

    const Int32 w = b.GetWidth(), h = b.GetHeight(), c = w / 2;
    // A second picture replaces the buttons of the first; on the first call both pointers are null
    // and the deletes do nothing.
    delete mAgreeBtn;
    delete mDisagreeBtn;
    mAgreeBtn = AddButton(mContainerView, SRect(c - 87, h - 36, c - 15, h - 12), kAgreementAgreeHit, kAgree);
    mDisagreeBtn = AddButton(mContainerView, SRect(c + 15, h - 36, c + 87, h - 12), kAgreementDisagreeHit,
                             kDisagree);
    return true;
}

// When there is a picture too, SetImageHdl has to run first: this method moves a picture that is
// already in place and takes over its Disagree button.
void CMyAgreementWin::SetTextHdl(THdlObj* inText)
{
    SRect b;
    UWindow::GetBounds(mWindow, b);
    const Int32 w = b.GetWidth(), c = w / 2;

    auto* icon = new CIconView(mContainerView, SRect(10, 8, 42, 40));
    icon->SetIconID(kIconID);
    icon->SetVisible(true);
    auto* intro = new CLabelView(mContainerView, SRect(50, 8, w - 10, 60), kIntro, nullptr);
    intro->SetVisible(true);

    Int32 y = 62;
    if (mImageScrollerView) {
        SRect pic = mImageScrollerView->mBounds;
        const Int32 height = pic.GetHeight();
        pic.top = y;
        pic.bottom = y + height;
        mImageScrollerView->SetBounds(pic);
        y += height + 10;
        // The Agree button under the picture goes away, since a new one is made at the end of the
        // text.
        delete mAgreeBtn;
        mAgreeBtn = nullptr;
    }

    // the text in a box that shows all of it, inside a scroller that shows what fits
    mTextScrollerView = new CScrollerView(
        mContainerView, SRect(10, y, w - 10, y + 10),
        scrollOpt_VertBar | scrollOpt_StandardBox | scrollOpt_NoFocusRing | scrollOpt_NoContentFill, 0);
    mTextScrollerView->SetCanFocus(true);
    // The text box is laid out to this width, so it is asked for once the scroller exists with its
    // vertical bar.
    const Int32 vw = mTextScrollerView->GetVisibleContentWidth();
    auto* inside = new CContainerView(mTextScrollerView, SRect(0, 0, vw, 10));
    inside->SetCanFocus(true);
    inside->SetVisible(true);
    CTextView* text = nullptr;
    CScrollerView* box = MakeTextBoxView(inside, SRect(-2, 0, vw + 2, 10), scrollOpt_PlainFrame, &text);
    mTextView = text;
    if (fd_Fixed9)
        text->SetFont(fd_Fixed9);
    UEditText::SetEditable(text->mText, false);
    text->SetCanFocus(true);
    text->SetVisible(true);
    text->SetTextHandle(inText);
    text->SetFullHeight();

    // Measures the text, so font and text must be set before. In a box 10 high, the scroll
    // position at the bottom is the height that did not fit; a position of 290 makes t 300.
    box->SetBounds(SRect(-2, 0, vw + 2, 10));
    box->ScrollToBottom();
    Uint32 h0, v;
    box->GetScroll(h0, v);
    box->ScrollToTop();
    const Int32 t = Int32(v) + 10;
    box->SetBounds(SRect(-2, -2, vw + 2, t));
    box->SetVisible(true);
    inside->SetBounds(SRect(0, 0, vw, t + 50));

    // Placed inside the scrolled container, 14 pixels below the text. Its middle is 12 left of c
    // to make up for the scroller's own left edge at 11.
    mAgreeBtn = AddButton(inside, SRect(c - 48, t + 14, c + 24, t + 38), kAgreementAgreeHit, kAgree);

    // The 104 is 50 for the container below the text, 50 for the Disagree row and 4 to spare. With
    // y = 62, a t of 100 gives a height of 266 and everything fits; a t of 300 gives 466, is
    // capped at 400, and the text scrolls.
    b.bottom = b.top + std::min<Int32>(y + t + 104, kMaxHeight);
    SetBounds(b);
    SetAutoBounds(windowPos_Center, 0);
    const Int32 h = b.GetHeight();

    mTextScrollerView->SetBounds(SRect(11, y, w - 10, h - 50));
    // Disagree stands alone in the bottom row, so it is centred, and a button left from the
    // picture layout is moved here instead of being made again.
    const SRect disagree(c - 36, h - 36, c + 36, h - 12);
    if (mDisagreeBtn)
        mDisagreeBtn->SetBounds(disagree);
    else
        mDisagreeBtn = AddButton(mContainerView, disagree, kAgreementDisagreeHit, kDisagree);
    mTextScrollerView->SetVisible(true);
    mContainerView->SetFocusView(mTextScrollerView);
}
