// The received private message window (twin: CMyPrivMsgWin.h).
#include "CMyPrivMsgWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CMyComposeParts.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UDateTime.h"
#include "UEditText.h"
#include "UText.h"

#include <algorithm>

namespace {

// Builds the window for one received message and fits it to its text, with a hidden quote area
// that is opened on demand. The constructor lays out every view for a 160-pixel height;
// SetTextHandle then sets an absolute height, and SetQuotHandle adds to whatever height it finds.
// The text therefore has to go in before the quote, or the quote's share of the height is lost.
// KeyDown depends on the start time and the Reply button left by the constructor.
const Int32 kWidth = 320;
const Int32 kHeight = 160;
const Int32 kWinIconID = 206;
const Uint32 kReturnGuardMillisecs = 500;
const Int32 kMaxTextHeight = 250;
// The message box takes 90 of the initial 160 pixels, so 70 lie outside it; 74 makes the box 4
// pixels taller than its text.
const Int32 kTextExtra = 74;
const Int32 kQuoteGrowth = 100;
const Uint32 kDateFlags = 0x21;

// An 80 x 24 button centred in the rectangle.
CButtonView* CentredButton(CContainerView* inRoot, const SRect& inArea, Uint32 inID, const Uint8* inTitle,
                           bool inDefault)
{
    // The area may be smaller than the button: Reply's is 70 wide, so left is 130 + (70 - 80) / 2
    // = 125 and the button sticks out 5 pixels on each side.
    const Int32 left = inArea.left + (inArea.GetWidth() - 80) / 2;
    const Int32 top = inArea.top + (inArea.GetHeight() - 24) / 2;
    auto* btn = new CButtonView(inRoot, SRect(left, top, left + 80, top + 24), inID, inTitle, inDefault, nullptr);
    btn->mID = inID;
    btn->mSizing = sizing_MoveLeft | sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;
    btn->SetVisible(true);
    return btn;
}

} // namespace

CMyPrivMsgWin::CMyPrivMsgWin(bool inWithoutReply) : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, 5, 0)
{
    _SetWinIcon(mWindow, kWinIconID);
    UWindow::SetLimits(mWindow, 250, 120, 32767, 32767);
    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);

    // The quote views lie under the message box's initial rectangle and are not shown here;
    // SetQuotHandle moves that box down before it reveals them.
    mViews.quotLabel = new CLabelView(root, SRect(10, 6, 310, 22));
    mViews.quotLabel->mSizing = sizing_MoveRight;
    mViews.quotScroll = MakeReadOnlyTextBox(root, SRect(10, 25, 310, 88), sizing_MoveRight, &mViews.quotText);
    UEditText::SetColor(mViews.quotText->mText, color_Gray);
    mViews.msgScroll =
        MakeReadOnlyTextBox(root, SRect(10, 10, 310, 100), sizing_MoveRight | sizing_MoveBottom, &mViews.msgText);
    mViews.msgScroll->SetVisible(true);
    root->SetFocusView(mViews.msgScroll);
    mViews.msgLabel = new CLabelView(root, SRect(10, 90, 310, 106));
    mViews.msgLabel->mSizing = sizing_MoveRight;

    Uint8 received[64];
    Uint8 date[64];
    // Byte 0 takes the length and the text starts at byte 1, the form that %#s reads in the next
    // call.
    date[0] = Uint8(UDateTime::DateToText(date + 1, 63, kDateFlags));
    received[0] = Uint8(UText::Format(received + 1, 63, "Received: %#s", date));
    auto* time = new CLabelView(root, SRect(10, 106, 310, 122), received, nullptr);
    time->mSizing = sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;
    time->SetVisible(true);

    mViews.chatBtn = MakeBarButton(root, SRect(10, 128, 34, 152), 415, "Private Chat", kCmdPrivateChat);
    mViews.chatBtn->mSizing = sizing_MoveTop | sizing_MoveBottom;
    mViews.chatBtn->SetTooltipMsg(reinterpret_cast<const Uint8*>("\x0C" "Private Chat"),
                                  reinterpret_cast<const Uint8*>("\x07" "Ctrl-F4"));
    mViews.infoBtn = MakeBarButton(root, SRect(37, 128, 61, 152), 215, "Get Client Info", kCmdGetInfo);
    mViews.infoBtn->mSizing = sizing_MoveTop | sizing_MoveBottom;
    mViews.infoBtn->SetTooltipMsg(reinterpret_cast<const Uint8*>("\x0F" "Get Client Info"),
                                  reinterpret_cast<const Uint8*>("\x06" "Ctrl-I"));
    // Without Reply the pointer stays null from its initialiser, which KeyDown tests before using
    // it.
    if (!inWithoutReply)
        mViews.replyBtn = CentredButton(root, SRect(130, 128, 200, 154), kCmdReply,
                                        reinterpret_cast<const Uint8*>("\x08" "Reply..."), false);
    CButtonView* dismiss = CentredButton(root, SRect(224, 128, 310, 154), kCmdDismiss,
                                         reinterpret_cast<const Uint8*>("\x07" "Dismiss"), true);
    root->mDefaultView = dismiss;

    // The guard time in KeyDown runs from construction, not from when the window is shown.
    nStartTime = UDateTime::GetMilliseconds();
}

CMyPrivMsgWin::~CMyPrivMsgWin() = default;

// The constructor does not call this, so the two buttons follow the user's rights only once the
// caller has run it.
void CMyPrivMsgWin::SetAccess()
{
    // Either chat right alone is enough to enable the button.
    mViews.chatBtn->SetEnable(gApp->HasGeneralPriv(kPrivReadChat) || gApp->HasGeneralPriv(kPrivSendChat));
    mViews.infoBtn->SetEnable(gApp->HasGeneralPriv(kPrivGetUserInfo));
}

void CMyPrivMsgWin::SetTextHandle(THdlObj* inText)
{
    mViews.msgText->SetTextHandle(inText);
    try {
        mViews.msgText->SetFullHeight();
        const Int32 textHeight = Int32(mViews.msgText->GetFullHeight());
        // A text that fits leaves the size alone. One of 120 pixels gives a height of 194; one of
        // 400 is cut to 250, giving 324, and the rest is reached by scrolling.
        if (textHeight > mViews.msgScroll->GetVisibleContentHeight()) {
            SRect bounds;
            UWindow::GetBounds(mWindow, bounds);
            bounds.bottom = bounds.top + std::min(textHeight, kMaxTextHeight) + kTextExtra;
            SetBounds(bounds);
        }
        SetAutoBounds(windowPos_Center, 0);
    } catch (...) {
        // The view must let go before the exception leaves, or it and the caller would both own
        // the block.
        mViews.msgText->DetachTextHandle();
        throw;
    }
}

// Call this once, after mUserName is filled: the label copies the name now, and each call would
// grow the window again.
void CMyPrivMsgWin::SetQuotHandle(THdlObj* inText)
{
    mViews.quotText->SetTextHandle(inText);
    mViews.quotLabel->SetText("Your original message:", 22);
    Uint8 label[80];
    const Uint32 n = UText::Format(label, 64, "<%#s> reply:", mUserName);
    mViews.msgLabel->SetText(label, std::min<Uint32>(n, 63));
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    bounds.bottom += kQuoteGrowth;
    SetBounds(bounds);
    // Read after the resize, which has already moved the box's bottom edge. From the initial
    // layout the box goes from 10-100 to 10-200, then to 110-200, so it keeps its height of 90 and
    // clears the label that ends at 106.
    SRect box = mViews.msgScroll->mBounds;
    box.top += kQuoteGrowth;
    mViews.msgScroll->SetBounds(box);
    mViews.quotLabel->SetVisible(true);
    mViews.quotScroll->SetVisible(true);
    mViews.msgLabel->SetVisible(true);
    // With the box now starting at 110 and 60 pixels below it, the old minimum height of 120 would
    // leave it no room; 230 leaves 60.
    UWindow::SetLimits(mWindow, 250, 230, 32767, 32767);
    SetAutoBounds(windowPos_Center, 0);
}

void CMyPrivMsgWin::KeyDown(const SKeyMsgData& inMsg)
{
    // Dismiss is the default button, so a Return typed just as the window appears could otherwise
    // close the message unread.
    if ((inMsg.keyCode == key_Return || inMsg.keyCode == key_Enter) &&
        UDateTime::GetMilliseconds() - nStartTime < kReturnGuardMillisecs)
        return;
    if (mViews.replyBtn && (inMsg.keyChar == 'r' || inMsg.keyChar == 'R')) {
        mViews.replyBtn->Flash();
        return;
    }
    if (inMsg.keyCode == key_Escape) {
        SMouseMsgData none = {};
        UserClose(none);
    }
    CWindow::KeyDown(inMsg);
}
