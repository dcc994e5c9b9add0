// The public and private chat windows, their transcripts and the subject line (twin: CMyChatWin.h).
#include "CMyChatWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CMyUserListWin.h"
#include "CPaneView.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UDragAndDrop.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UUserInterface.h"

#include <algorithm>
#include <cstring>

// Runs the public and private chat windows. Both build the same transcript and send box through
// MakeChatBoxes, and share key handling and colours; incoming lines enter through SMyTranscript,
// while sent text leaves as a hit from the send box. A private window adds a member list, a
// clickable subject line and user drags, and stays in gList from construction to destruction so
// that FindByID can match it to a chat. User and chat ids travel together in the hit that a
// dropped user raises on the member list.
CLinkedList gList;

namespace {

const Uint32 kChatFontSize = 12;
const Uint32 kMaxSubjectTitle = 64;
const Uint8 kPrivateChatTitle[] = "\x0C" "Private Chat";
const char kSubjectTitlePrefix[] = "Private Chat:  ";

struct SBoxes {
    CScrollerView* allScroll;
    CTextView* allText;
    CScrollerView* sendScroll;
    CTextView* sendText;
};

// The transcript above the send box, both in the fixed face, in a pane that shares their height.
SBoxes MakeChatBoxes(CPaneView* inPane, Uint32 inSendID)
{
    SBoxes b = {};
    b.allScroll = MakeTextBoxView(inPane, SRect(5, 5, 355, 140), scrollOpt_VertBar | scrollOpt_StandardBox, &b.allText);
    // The transcript's right and bottom edges follow the pane, so it takes up the extra height,
    // while the send box below also moves its top and keeps its 43 pixels.
    b.allScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    b.allText->SetFont(fontName_Fixed, nullptr, kChatFontSize, 0);
    // Blocks typing only; Append still adds lines through InsertText.
    UEditText::SetEditable(b.allText->mText, false);
    b.allScroll->SetVisible(true);

    b.sendScroll = MakeTextBoxView(inPane, SRect(5, 145, 355, 188), scrollOpt_StandardBox, &b.sendText);
    b.sendScroll->mSizing = sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;
    b.sendText->SetFont(fontName_Fixed, nullptr, kChatFontSize, 0);
    b.sendText->mID = inSendID;
    // Return and Enter raise a hit under inSendID, which is how a message is sent, since these
    // windows have no Send button.
    b.sendText->SetEnterKeyAction(keyAction_Hit, keyAction_Hit);
    b.sendScroll->SetVisible(true);
    // Focus goes to the send box, not the transcript, so that typing lands there and Append keeps
    // scrolling.
    inPane->SetFocusView(b.sendScroll);
    return b;
}

void ClearText(CTextView* inText)
{
    inText->DeleteText(0, UEditText::GetTextSize(inText->mText), false);
}

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

} // namespace

// --- shared by both chat windows

void SMyTranscript::Append(const void* inData, Uint32 inSize) const
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    // The CR comes before a line, not after it: "\rHi" goes into an empty transcript as "Hi", but
    // into a filled one with its CR, which starts the new line. The size is tested first so that
    // p[0] is not read from empty data.
    if (inSize && p[0] == '\r' && UEditText::IsEmpty(text->mText)) {
        p++;
        inSize--;
    }
    // Also catches a lone CR that was just stripped to nothing.
    if (!inSize)
        return;
    text->InsertText(UEditText::GetTextSize(text->mText), p, inSize, false);
    // With the focus in the transcript the user may be reading or selecting further up, and a new
    // line must not pull the view away.
    if (text->mState != viewState_Focus)
        scroll->ScrollToBottom();
}

void SMyTranscript::Clear() const
{
    ClearText(text);
}

bool ChatWindowKey(const SKeyMsgData& inMsg, CTextView* inSendText, CTextView* inTranscript)
{
    if (inMsg.keyCode == key_Escape) {
        ClearText(inSendText);
        return true;
    }
    if ((inMsg.keyChar == 's' || inMsg.keyChar == 'S') && inMsg.mods == mod_Control) {
        gApp->SaveTextAs(inTranscript);
        return true;
    }
    // False tells the caller to pass the key on to CWindow::KeyDown; otherwise ordinary keys would
    // be lost.
    return false;
}

void SetChatColors(const SMyColorInfo& inColors, CTextView* inAll, CScrollerView* inAllScroll, CTextView* inSend,
                   CScrollerView* inSendScroll)
{
    // The background belongs to the scrollers and the ink to the text views, so both kinds of view
    // are needed here.
    inAllScroll->SetContentColor(inColors.backColor);
    inSendScroll->SetContentColor(inColors.backColor);
    for (CTextView* text : {inAll, inSend}) {
        UEditText::SetColor(text->mText, inColors.textColor);
        text->SetFontSize(inColors.textSize);
    }
}

// --- the public chat

CMyOldChatWin::CMyOldChatWin() : CWindow(SRect(0, 0, 360, 193), windowLayer_Document, 5, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x04" "Chat"));
    UWindow::SetLimits(mWindow, 300, 130, 0x7fff, 0x7fff);

    auto* pane = new CPaneView(this, SRect(0, 0, 360, 193));
    pane->mSizing = sizing_MoveRight | sizing_MoveBottom;
    pane->SetVisible(true);
    const SBoxes b = MakeChatBoxes(pane, kCmdChatSend);
    pane->SetViewLimits(b.allScroll, 250, 70);
    pane->SetViewLimits(b.sendScroll, 250, 30);
    // The order follows SViews, with both texts before both scrollers, and differs from the order
    // in SBoxes. Swapping two pointers of the same type would still compile.
    mViews = {b.allText, b.sendText, b.allScroll, b.sendScroll};
}

CMyOldChatWin::~CMyOldChatWin() = default;

void CMyOldChatWin::KeyDown(const SKeyMsgData& inMsg)
{
    if (!ChatWindowKey(inMsg, mViews.sendText, mViews.allText))
        CWindow::KeyDown(inMsg);
}

void CMyOldChatWin::SetTextColor(const SMyColorInfo& inColors)
{
    SetChatColors(inColors, mViews.allText, mViews.allScroll, mViews.sendText, mViews.sendScroll);
}

// --- the subject line

CMySubjectView::CMySubjectView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

CMySubjectView::~CMySubjectView()
{
    // The view owns this handle; SetText creates or resizes it.
    UMemory::Dispose(mText);
}

void CMySubjectView::SetText(const void* inData, Uint32 inSize)
{
    // The first call allocates the handle and later ones resize it. Size 0 leaves an empty handle
    // rather than null, and Draw treats both as no subject.
    if (mText)
        UMemory::SetSize(mText, inSize);
    else
        mText = UMemory::NewHandle(inSize);
    if (inSize) {
        // The handle stays locked while its data pointer is in use; the lock ends with this block,
        // before the redraw.
        StHdlLock lock(mText);
        std::memcpy(lock.Data(), inData, inSize);
    }
    Refresh(mBounds);
}

void CMySubjectView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    UGraphics::Reset(inImage);
    UGraphics::SetInkColor(inImage, SysColor(sysColor_DarkShadow));
    UGraphics::FrameRect(inImage, mBounds);
    // Leaves out the one-pixel frame, so the fill or raised box does not paint over it.
    SRect inner = mBounds;
    inner.Inset(1, 1);
    // Each branch also leaves its ink set for the two text draws below: white when pressed, button
    // text colour otherwise.
    if (mIsHilited) {
        UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonShadow));
        UGraphics::FillRect(inImage, inner);
        UGraphics::SetInkColor(inImage, color_White);
    } else {
        UUserInterface::DrawRaisedBox(inImage, inner, nullptr);
        UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonText));
    }
    UGraphics::SetFont(inImage, fontName_Default, nullptr, 9, fontEffect_Bold);
    const Uint32 align = align_Left | align_CenterVert;
    UGraphics::DrawText(inImage, SRect(mBounds.left + 11, mBounds.top, mBounds.right, mBounds.bottom), "Subject:", 8,
                        0, align);
    // mText is null until the first SetText.
    const Uint32 size = mText ? UMemory::GetSize(mText) : 0;
    if (size) {
        StHdlLock lock(mText);
        // The subject starts 60 pixels after the "Subject:" label and is cut off at the inner
        // right edge, so a long one stays within the frame.
        UGraphics::DrawTruncText(inImage, SRect(mBounds.left + 71, mBounds.top, inner.right, mBounds.bottom),
                                 lock.Data(), size, 0, align);
    }
}

bool CMySubjectView::CanHilite() const
{
    // Only an enabled view in the inactive or focus state can be pressed; in other states a click
    // leaves it unhighlighted, and MouseUp then reports nothing.
    return mIsEnabled && (mState == viewState_Inactive || mState == viewState_Focus);
}

void CMySubjectView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    if (CanHilite()) {
        // mIsHilited doubles as the pressed state: set here, dropped when the pointer leaves, and
        // required by MouseUp for a hit.
        mIsHilited = true;
        Refresh(mBounds);
    }
}

void CMySubjectView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    // Dragging back in with the left button still down presses the line again, so leaving by
    // accident does not cancel the click.
    if (!mIsHilited && mIsLeftMouseBtnDown && CanHilite()) {
        mIsHilited = true;
        Refresh(mBounds);
    }
}

void CMySubjectView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    if (mIsHilited) {
        mIsHilited = false;
        Refresh(mBounds);
    }
}

void CMySubjectView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Not pressed, or the pointer has left since: the release means nothing here.
    if (!mIsHilited)
        return;
    // The press is cleared before Hit, so a dialog opened by the handler does not leave the line
    // drawn as pressed. Hit comes last and nothing of the view is touched after it.
    mIsHilited = false;
    Refresh(mBounds);
    if (IsPointWithin(inMsg.loc))
        Hit((inMsg.mods & mod_Alt) ? hitType_AltActivate : hitType_Activate, 1);
}

// --- the private chat

CMyChatWin::CMyChatWin() : CWindow(SRect(0, 0, 565, 208), windowLayer_Document, 7, 0)
{
    UWindow::SetTitle(mWindow, kPrivateChatTitle);
    UWindow::SetLimits(mWindow, 300, 150, 0x7fff, 0x7fff);

    auto* root = new CContainerView(this, SRect(0, 0, 565, 208));
    root->SetVisible(true);
    // The outer pane divides the width between the chat boxes and the member column, and the inner
    // one divides the height between transcript and send box. The subject line sits in the root,
    // outside both, so moving a divider does not affect it.
    auto* outer = new CPaneView(root, SRect(0, 0, 565, 188));
    outer->mSizing = sizing_MoveRight | sizing_MoveBottom;
    outer->SetVisible(true);
    // First link of the focus chain root, outer, inner, send box; each container must name its
    // child or typing would not reach the send box.
    root->SetFocusView(outer);

    auto* inner = new CPaneView(outer, SRect(0, 0, 355, 188));
    inner->mSizing = sizing_MoveRight | sizing_MoveBottom;
    inner->SetVisible(true);
    outer->SetFocusView(inner);
    outer->SetViewLimits(inner, 100, 0);
    const SBoxes b = MakeChatBoxes(inner, kCmdPrivChatSend);
    inner->SetViewLimits(b.allScroll, 0, 70);
    inner->SetViewLimits(b.sendScroll, 0, 30);
    mViews.allText = b.allText;
    mViews.sendText = b.sendText;
    mViews.allScroll = b.allScroll;
    mViews.sendScroll = b.sendScroll;

    auto* column = new CContainerView(outer, SRect(360, 0, 560, 188));
    column->mSizing = sizing_MoveLeft | sizing_MoveRight | sizing_MoveBottom;
    column->SetVisible(true);
    outer->SetViewLimits(column, 80, 0);
    mViews.chatBtn = MakeBarButton(column, SRect(0, 3, 24, 27), 415, "Private Chat", kCmdPrivateChat);
    mViews.msgBtn = MakeBarButton(column, SRect(27, 3, 51, 27), 206, "Private Message", kCmdPrivateMessage);
    mViews.infoBtn = MakeBarButton(column, SRect(54, 3, 78, 27), 215, "Get Client Info", kCmdGetInfo);

    mViews.listScroll = new CScrollerView(column, SRect(0, 28, 200, 188), scrollOpt_VertBar | scrollOpt_StandardBox, 0);
    mViews.listScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mViews.listScroll->SetCanFocus(true);
    // Measured from the finished scroller, so the list fills the visible area beside the scroll
    // bar.
    const SRect content(0, 0, mViews.listScroll->GetVisibleContentWidth(),
                        mViews.listScroll->GetVisibleContentHeight());
    mViews.list = new CMyUserListView(mViews.listScroll, content);
    mViews.list->SetBehaviour(itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects |
                              itemBehav_DragItems);
    mViews.list->SetCanFocus(true);
    mViews.list->mSizing = sizing_MoveRight | sizing_FullHeight;
    mViews.list->mID = kCmdChatUserList;
    // Makes this window the receiver of the list's HandleDrag, HandleSetDragAction and HandleDrop
    // calls.
    mViews.list->SetDragAndDropHandler(this);
    mViews.list->SetVisible(true);
    mViews.listScroll->SetVisible(true);

    // One pixel wider than the 565 by 208 window at the left, right and bottom, so those frame
    // lines fall outside and just the top one shows as a separator.
    mViews.subject = new CMySubjectView(root, SRect(-1, 193, 566, 209));
    mViews.subject->mSizing = sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;
    mViews.subject->mID = kCmdSetSubject;
    mViews.subject->SetTooltipMsg(reinterpret_cast<const Uint8*>("\x0B" "Set Subject"));
    mViews.subject->SetVisible(true);

    // mChatID is still 0 here, so until the chat's id is stored FindByID cannot find this window
    // by it.
    gList.AddFirst(this);
}

CMyChatWin::~CMyChatWin()
{
    // Unlinks the window before it goes, or FindByID would walk into freed memory.
    gList.RemoveLink(this);
}

CMyChatWin* CMyChatWin::FindByID(Uint32 inChatID)
{
    for (CLink* link = gList.mHead; link; link = link->mNext) {
        // CLink is not the first base, so the cast shifts the pointer. It holds only while every
        // link in gList is a CMyChatWin.
        auto* win = static_cast<CMyChatWin*>(link);
        if (win->mChatID == inChatID)
            return win;
    }
    return nullptr;
}

void CMyChatWin::SetAccess()
{
    SetUserButtonsAccess(mViews.chatBtn, mViews.msgBtn, mViews.infoBtn);
}

void CMyChatWin::SetSubject(const Uint8* inSubject)
{
    // The first byte is the length; the view gets the bare text and its size.
    mViews.subject->SetText(inSubject + 1, inSubject[0]);
    if (!inSubject[0]) {
        UWindow::SetTitle(mWindow, kPrivateChatTitle);
        return;
    }
    Uint8 title[256];
    // Without the terminating NUL, 15 bytes.
    const Uint32 prefix = sizeof(kSubjectTitlePrefix) - 1;
    std::memcpy(title + 1, kSubjectTitlePrefix, prefix);
    std::memcpy(title + 1 + prefix, inSubject + 1, inSubject[0]);
    Uint32 n = prefix + inSubject[0];
    // A 50-byte subject makes 65 bytes, one over the limit: the dots go to title[65] to title[67]
    // and n becomes 67, so 49 subject bytes show before them. A 49-byte subject fits exactly and
    // gets no dots.
    if (n > kMaxSubjectTitle) {
        std::memcpy(title + 1 + kMaxSubjectTitle, "...", 3);
        n = kMaxSubjectTitle + 3;
    }
    title[0] = Uint8(n);
    UWindow::SetTitle(mWindow, title);
}

void CMyChatWin::SetTextColor(const SMyColorInfo& inColors)
{
    SetChatColors(inColors, mViews.allText, mViews.allScroll, mViews.sendText, mViews.sendScroll);
}

void CMyChatWin::KeyDown(const SKeyMsgData& inMsg)
{
    if (ChatWindowKey(inMsg, mViews.sendText, mViews.allText))
        return;
    // Unlike Control+S, this accepts further modifiers beside Control, as some keyboard layouts
    // need Shift to type a slash.
    if (inMsg.keyChar == '/' && (inMsg.mods & mod_Control)) {
        UserZoom(SMouseMsgData());
        return;
    }
    CWindow::KeyDown(inMsg);
}

void CMyChatWin::UserZoom(const SMouseMsgData& inMsg)
{
    CWindow::UserZoom(inMsg);
}

// --- user drags: out of the member list, and onto it as invitations

void CMyChatWin::HandleDrag(CDragAndDroppable*, const SMouseMsgData& inMsg)
{
    // mCurrentDrag goes along with the drag because IsInvitingDrag compares against it to
    // recognise the window's own drags.
    StartUserDrag(mViews.list, inMsg, mCurrentDrag);
}

// A member dragged from this window's own list invites nobody new: such a drag gets no action
// anywhere in the window.
bool CMyChatWin::IsInvitingDrag(TDragObj* inDrag) const
{
    if (!inDrag || !UDragAndDrop::HasFlavor(inDrag, kUserDragFlavor))
        return false;
    // With no drag of its own under way, the window takes any drag carrying the user flavor as an
    // invitation.
    return !(mCurrentDrag && UDragAndDrop::Equals(mCurrentDrag, inDrag));
}

void CMyChatWin::HandleSetDragAction(CDragAndDroppable*, const SDragMsgData& inMsg)
{
    // Over the list the action is set either way, so a refused drag is explicitly marked as none.
    UDragAndDrop::SetDragAction(inMsg.drag, IsInvitingDrag(inMsg.drag) ? dragAction_Copy : dragAction_None);
}

void CMyChatWin::DragEnter(const SDragMsgData& inMsg)
{
    CWindow::DragEnter(inMsg);
    // Runs after the base class and fills in only a missing action, so one already chosen stays.
    // This lets the whole window, not just the list, show the copy action.
    if (UDragAndDrop::GetDragAction(inMsg.drag) == dragAction_None && IsInvitingDrag(inMsg.drag))
        UDragAndDrop::SetDragAction(inMsg.drag, dragAction_Copy);
}

void CMyChatWin::DragMove(const SDragMsgData& inMsg)
{
    CWindow::DragMove(inMsg);
    // Repeated on each move, since the action may be none again after the base call.
    if (UDragAndDrop::GetDragAction(inMsg.drag) == dragAction_None && IsInvitingDrag(inMsg.drag))
        UDragAndDrop::SetDragAction(inMsg.drag, dragAction_Copy);
}

bool CMyChatWin::HandleDrop(CDragAndDroppable*, const SDragMsgData& inMsg)
{
    // Tested again at the drop itself, whatever action was shown on the way.
    if (!IsInvitingDrag(inMsg.drag))
        return false;
    Uint32 userID = 0;
    // The payload must be exactly one four-byte user id, both as announced and as fetched;
    // anything else is refused before a hit is raised.
    if (UDragAndDrop::GetFlavorDataSize(inMsg.drag, 1, kUserDragFlavor) != sizeof(userID) ||
        UDragAndDrop::GetFlavorData(inMsg.drag, 1, kUserDragFlavor, &userID, sizeof(userID)) != sizeof(userID))
        return false;
    // User id in bytes 0 to 3, chat id in bytes 4 to 7, both in the machine's own byte order. The
    // receiver of the hit must read them in this layout.
    Uint8 data[8];
    std::memcpy(data, &userID, 4);
    std::memcpy(data + 4, &mChatID, 4);
    // Reported as a drop hit from the member list, so it arrives under kCmdChatUserList like the
    // list's other hits.
    mViews.list->Hit(hitType_Drop, 1, 0, data, sizeof(data));
    UDragAndDrop::AcceptDrop(inMsg.drag);
    return true;
}
