// The private message compose window (twin: CMySendPrivMsgWin.h).
#include "CMySendPrivMsgWin.h"

#include "CContainerView.h"
#include "CMyComposeParts.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "UEditText.h"

namespace {

// Assembles the compose window from the shared compose parts, then adds a recipient label and a
// grey quote box that stays hidden until there is a message to quote. SetQuotHandle fills that box
// and makes room for it by growing the window and moving the message box down.
const Int32 kQuoteGrowth = 70;

} // namespace

CMySendPrivMsgWin::CMySendPrivMsgWin() : CWindow(SRect(0, 0, 340, 264), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x0C" "Send Message"));
    SetAutoBounds(windowPos_Center, 0);
    const SMyComposeLayout layout = {
        340, 264, SRect(50, 10, 321, 44),
        "Type a message and click the 'Send' button to send it privately to:",
        SRect(10, 70, 330, 220), sizing_MoveBottom, SRect(150, 230, 330, 256), sizing_MoveTop | sizing_MoveBottom};
    SMyComposeParts parts = BuildComposeParts(this, layout);
    mViews.msgScroll = parts.msgScroll;
    mViews.msgText = parts.msgText;
    mViews.toText = MakeComposeLabel(parts.root, SRect(50, 47, 320, 63), nullptr);
    // This shares its top edge with the message box, so it can be shown only after that box has
    // moved.
    mViews.quotScroll = MakeReadOnlyTextBox(parts.root, SRect(10, 70, 330, 133), sizing_MoveRight, &mViews.quotText);
    UEditText::SetColor(mViews.quotText->mText, color_Gray);
}

CMySendPrivMsgWin::~CMySendPrivMsgWin() = default;

void CMySendPrivMsgWin::SetQuotHandle(THdlObj* inText)
{
    mViews.quotText->SetTextHandle(inText);
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    bounds.bottom += kQuoteGrowth;
    SetBounds(bounds);
    // The resize has already stretched the box from 70-220 to 70-290; moving its top to 140
    // restores the height of 150 and leaves 7 pixels below the quote, which ends at 133. A second
    // call would shift everything again.
    SRect box = mViews.msgScroll->mBounds;
    box.top += kQuoteGrowth;
    mViews.msgScroll->SetBounds(box);
    mViews.quotScroll->SetVisible(true);
    SetAutoBounds(windowPos_Center, 0);
}
