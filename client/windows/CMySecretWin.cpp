// The command window: its layout and the two texts read back (twin: CMySecretWin.h).
#include "CMySecretWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "UEditText.h"

namespace {

// Lays out two stacked text boxes over a default button and, on request, copies both texts out as
// length-prefixed strings. AddBox makes each box and returns its text view, which GetInfo later
// reads, while the scroller is needed only during construction. Nothing here checks or acts on the
// texts.
const Int32 kWidth = 180;
const Int32 kHeight = 116;
const Uint32 kMaxText = 31;

CTextView* AddBox(CContainerView* inContainer, const SRect& inBounds, CScrollerView** outScroller)
{
    // MakeTextBoxView returns the scroller and hands over the text view inside it through this
    // pointer.
    CTextView* text = nullptr;
    CScrollerView* scroller = MakeTextBoxView(inContainer, inBounds, scrollOpt_StandardBox, &text);
    // Return and Enter reach the container, whose default button is Execute
    text->SetEnterKeyAction(keyAction_None, keyAction_None);
    scroller->SetVisible(true);
    *outScroller = scroller;
    return text;
}

} // namespace

CMySecretWin::CMySecretWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x06" "Secret"));
    SetAutoBounds(windowPos_Center, 0);

    CContainerView* c = mViews.container = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    c->SetVisible(true);
    CScrollerView* codeBox;
    CScrollerView* valBox;
    mViews.codeText = AddBox(c, SRect(10, 10, 170, 36), &codeBox);
    mViews.valText = AddBox(c, SRect(10, 43, 170, 69), &valBox);
    auto* execute = mViews.executeBtn = new CButtonView(c, SRect(55, 80, 125, 106));
    execute->mID = kSecretExecuteHit;
    execute->SetTitle("Execute", 7);
    execute->SetDefault(true);
    execute->SetVisible(true);
    c->mDefaultView = execute;
    // Focus goes to the scroller, not to the text view in it, which is why AddBox passes the
    // scroller back.
    c->SetFocusView(codeBox);
}

CMySecretWin::~CMySecretWin() = default;

void CMySecretWin::GetInfo(Uint8* outCode, Uint8* outValue)
{
    // The characters start at byte 1 and their count goes into byte 0, so "abc" is stored as 3, a,
    // b, c; callers must use the count and not look for a closing zero.
    if (outCode)
        outCode[0] = Uint8(UEditText::GetText(mViews.codeText->mText, outCode + 1, kMaxText));
    if (outValue)
        outValue[0] = Uint8(UEditText::GetText(mViews.valText->mText, outValue + 1, kMaxText));
}
