// The flat news window (twin: CMyOldNewsWin.h).
#include "CMyOldNewsWin.h"

#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UEditText.h"
#include "UGraphics.h"

// Builds the news window: a raised bar with the post button above a read-only text box that takes
// the initial focus. The constructor keeps the scroller and the text view in members, through
// which the application fills the text and SetTextColor applies the chosen colours and size.
CMyOldNewsWin::CMyOldNewsWin() : CWindow(SRect(0, 0, 370, 300), windowLayer_Document, 5, 0)
{
    _SetWinIcon(mWindow, 413);
    auto* root = new CContainerView(this, SRect(0, 0, 370, 300));
    root->SetVisible(true);
    auto* bar = new CBoxView(root, SRect(0, 0, 370, 30), boxStyle_Raised, nullptr, nullptr);
    bar->mSizing = sizing_MoveRight;
    bar->SetVisible(true);
    MakeBarButton(root, SRect(3, 3, 27, 27), 223, "Post a Message", kCmdPostNews);
    // The box reaches 2 pixels past the root at the left, right and bottom, and 2 pixels under the
    // bar.
    mScrollView = MakeTextBoxView(root, SRect(-2, 28, 372, 302), 0x16, &mTextView);
    mScrollView->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mTextView->SetFont(fontName_Fixed, nullptr, 12, 0);
    UEditText::SetEditable(mTextView->mText, false);
    mScrollView->SetVisible(true);
    root->SetFocusView(mScrollView);
}

CMyOldNewsWin::~CMyOldNewsWin() = default;

void CMyOldNewsWin::SetTextColor(const SMyColorInfo& inColors)
{
    // The background belongs to the scroller, while the text colour and size are set on the text
    // inside it, so both members are needed.
    mScrollView->SetContentColor(inColors.backColor);
    UEditText::SetColor(mTextView->mText, inColors.textColor);
    mTextView->SetFontSize(inColors.textSize);
}
