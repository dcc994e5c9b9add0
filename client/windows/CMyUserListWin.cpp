// The online users window: its rows of users, their drawing, type-to-search and user drags (twin: CMyUserListWin.h).
#include "CMyUserListWin.h"

#include "CButtonView.h"
#include "CMyButtonBar.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "UDragAndDrop.h"
#include "UFieldData.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UMemory.h"
#include "URegion.h"
#include "UText.h"
#include "UTimer.h"
#include "UUserInterface.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the rows of users online and lets one be found by typing or dragged elsewhere. Rows arrive
// in bulk through AddListFromFields or singly through AddUser, and are later replaced or removed
// by user ID. While the view lives, a change to mUserList is followed by ItemsInserted,
// ItemsRemoved or RefreshItem, because the base view has to stay in step with it. Typed letters
// gather in the search label until the timer or Return starts the search. The window is also the
// list's drag handler and passes a drag on to StartUserDrag.
const Int32 kWidth = 200;
const Int32 kHeight = 220;
const Uint16 kUsersWinOptions = 7;
const Uint16 kListScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing | 0x04;
const Uint16 kListBehaviour = itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects |
                              itemBehav_DragItems;
const Int16 kDefaultUserIcon = 414;
const Int32 kDisconnectIconID = 192;
const Int32 kRefMessageIconID = 226;
const Int32 kRefChatIconID = 227;
const Uint32 kSearchDelay = 1000;       // ms after the last typed letter
const Uint32 kDarkenTransform = 0x4000;
const Uint32 kIconAlign = align_CenterHoriz | align_CenterVert;

const Uint8 kNotOnlineText[] = "\x51" "You are not connected.\r\rClick the \"Connect\" or \"Servers\" button to connect to a Server";

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

// A row with the name cut to what rows keep; the icon is loaded last, so a failure frees only the block.
SMyUserListItem* NewRow(Uint16 inID, Int16 inIconID, Uint16 inFlags, const void* inName, Uint32 inNameSize)
{
    const Uint32 n = std::min(inNameSize, kMaxUserRowName);
    // Row and name share one block sized for this name, so a changed name needs a new row and
    // cannot be written into the old one.
    auto* row = static_cast<SMyUserListItem*>(UMemory::New(Uint32(sizeof(SMyUserListItem)) + n));
    row->icon = nullptr;
    row->id = inID;
    row->flags = inFlags;
    row->name[0] = Uint8(n);
    if (n)
        std::memcpy(row->name + 1, inName, n);
    try {
        row->icon = UIcon::Load(inIconID);
    } catch (...) {
        UMemory::Dispose(row);
        throw;
    }
    return row;
}

void FreeRow(SMyUserListItem* inRow)
{
    // Released before the block that holds the pointer is freed.
    UIcon::Release(inRow->icon);
    UMemory::Dispose(inRow);
}

// A length-prefixed copy of at most inMax bytes of a name.
void CopyName(const Uint8* inName, Uint32 inMax, Uint8* outName)
{
    // The target needs room for inMax bytes and the length byte: a limit of 31 fits a buffer of
    // 32.
    const Uint32 n = std::min<Uint32>(inName[0], inMax);
    outName[0] = Uint8(n);
    std::memcpy(outName + 1, inName + 1, n);
}

// The label's text, length-prefixed, at most 255 bytes.
void LabelText(CLabelView* inLabel, Uint8* outText)
{
    // Set first, so that a label without text gives an empty string.
    outText[0] = 0;
    if (!inLabel->mText)
        return;
    const Uint32 n = std::min<Uint32>(UMemory::GetSize(inLabel->mText), 255);
    StHdlLock lock(inLabel->mText);
    std::memcpy(outText + 1, lock.Data(), n);
    outText[0] = Uint8(n);
}

} // namespace

// --- the rows

bool UserFlagsColor(Uint16 inFlags, SColor& outColor)
{
    // Only the two low bits choose a colour: flags 0x7 give the pale red of 0x3. Flags 0x4 give
    // false and leave outColor unset, so the caller has to pick its own colour.
    switch (inFlags & 0x3) {
        case 0x3: outColor = SColor(0xEEEE, 0x7777, 0x7777); return true;
        case 0x1: outColor = color_Gray7; return true;
        case 0x2: outColor = SColor(0xDDDD, 0, 0); return true;
    }
    return false;
}

// These three icons are loaded once and shared by the rows; a row itself holds only its user's
// icon.
CMyUserListView::CMyUserListView(CViewHandler* inHandler, const SRect& inBounds)
    : CMyListStatusView(inHandler, inBounds),
      mDisconnectIcon(UIcon::Load(kDisconnectIconID)),
      mRefMessageIcon(UIcon::Load(kRefMessageIconID)),
      mRefChatIcon(UIcon::Load(kRefChatIconID))
{
}

CMyUserListView::~CMyUserListView()
{
    for (Uint32 i = 1; i <= mUserList.mCount; i++)
        FreeRow(mUserList.GetItem(i));
    mUserList.Clear();
    UIcon::Release(mDisconnectIcon);
    UIcon::Release(mRefMessageIcon);
    UIcon::Release(mRefChatIcon);
}

Uint32 CMyUserListView::GetItemCount()
{
    return mUserList.mCount;
}

Uint32 CMyUserListView::FindRow(Uint16 inID)
{
    // Rows count from 1, so callers can take 0 as not found.
    for (Uint32 i = 1; i <= mUserList.mCount; i++)
        if (mUserList.GetItem(i)->id == inID)
            return i;
    return 0;
}

void CMyUserListView::AddListFromFields(TFieldDataObj* inFields)
{
    // The first index this call can fill: with 5 rows present and 3 added, the base view is told
    // of 3 items from row 6.
    const Uint32 first = mUserList.mCount + 1;
    const Uint16 count = UFieldData::GetFieldCount(inFields);
    // An upper limit, as fields of other kinds and unreadable entries are skipped below.
    mUserList.Preallocate(count);
    try {
        for (Uint32 i = 1; i <= count; i++) {
            if (UFieldData::GetFieldID(inFields, i) != kFieldUserListEntry)
                continue;
            Uint8 data[kMyUserListEntryMaxSize];
            const Uint32 size = UFieldData::GetFieldByIndex(inFields, i, data, sizeof(data));
            SMyUserListEntry entry;
            // An entry that cannot be read costs only its own row; the rest of the list still
            // loads.
            if (!UMyProtocol::ReadUserListEntry(data, size, entry))
                continue;
            // An icon ID of 0 becomes the default icon here only; AddUser and UpdateUser load the
            // ID they are given.
            SMyUserListItem* row = NewRow(entry.id, entry.iconID ? entry.iconID : kDefaultUserIcon, entry.flags,
                                          entry.name + 1, entry.name[0]);
            try {
                mUserList.AddItem(row);
            } catch (...) {
                // The row did not get into the list, so nothing else would free it.
                FreeRow(row);
                throw;
            }
        }
    } catch (...) {
        // Rows added before the failure stay in the list, so the base view has to hear of them
        // before the exception goes on; otherwise its count and the list's would differ.
        if (mUserList.mCount >= first)
            ItemsInserted(first, mUserList.mCount - first + 1);
        throw;
    }
    if (mUserList.mCount >= first)
        ItemsInserted(first, mUserList.mCount - first + 1);
}

void CMyUserListView::AddUser(Uint16 inID, Int16 inIconID, Uint16 inFlags, const void* inName, Uint32 inNameSize)
{
    // The ID is not looked up first. If a row with the same ID exists, a second one is added and
    // FindRow goes on giving the earlier one.
    SMyUserListItem* row = NewRow(inID, inIconID, inFlags, inName, inNameSize);
    try {
        mUserList.AddItem(row);
    } catch (...) {
        FreeRow(row);
        throw;
    }
    ItemsInserted(mUserList.mCount, 1);
}

bool CMyUserListView::UpdateUser(Uint16 inID, Int16 inIconID, Uint16 inFlags, const void* inName,
                                 Uint32 inNameSize, Uint8* outOldName)
{
    const Uint32 index = FindRow(inID);
    if (!index)
        return false;
    SMyUserListItem* old = mUserList.GetItem(index);
    // Has to happen before the old row is freed; the caller's buffer needs kMaxUserRowName bytes
    // and one for the length.
    if (outOldName)
        CopyName(old->name, kMaxUserRowName, outOldName);
    // Built before the old row is touched, so a failure here leaves the list as it was.
    SMyUserListItem* row = NewRow(inID, inIconID, inFlags, inName, inNameSize);
    // The array counts from 0 and the index from 1, so row 1 is element 0.
    mUserList.mData[index - 1] = row;     // the row keeps its place
    FreeRow(old);
    RefreshItem(index);
    return true;
}

bool CMyUserListView::DeleteUserByID(Uint16 inID, Uint8* outName)
{
    const Uint32 index = FindRow(inID);
    if (!index)
        return false;
    // The row is out of the list but still alive, so its name can be copied before it is freed.
    SMyUserListItem* row = mUserList.RemoveItem(index);
    if (outName)
        CopyName(row->name, kMaxUserRowName, outName);
    FreeRow(row);
    ItemsRemoved(index, 1);
    return true;
}

void CMyUserListView::DeleteAll()
{
    // Kept because Clear empties the list before the base view is told how many rows went.
    const Uint32 count = mUserList.mCount;
    for (Uint32 i = 1; i <= count; i++)
        FreeRow(mUserList.GetItem(i));
    mUserList.Clear();
    if (count)
        ItemsRemoved(1, count);
    // Set even when there were no rows, since the view may have been showing another status.
    SetStatus(kNotOnlineText);
}

Uint16 CMyUserListView::GetSelectedUserID(Uint8* outName)
{
    // With nothing selected the index is 0, which has to give a null row here.
    SMyUserListItem* row = mUserList.GetItem(GetFirstSelectedItem());
    if (!row) {
        if (outName)
            outName[0] = 0;
        return 0;
    }
    // Names are cut to 31 bytes here even where the row holds more, so a buffer of 32 is enough.
    if (outName)
        CopyName(row->name, 31, outName);
    return row->id;
}

Uint32 CMyUserListView::SearchNames(const Uint8* inText)
{
    // An empty text would be found in the first name that is not empty, so it is turned away.
    if (!inText[0])
        return 0;
    Uint8 text[256];
    std::memcpy(text, inText + 1, inText[0]);
    UText::MakeLowercase(text, inText[0]);
    for (Uint32 i = 1; i <= mUserList.mCount; i++) {
        const SMyUserListItem* row = mUserList.GetItem(i);
        // Holds a name without its length byte, so kMaxUserRowName must not go above 64 unless
        // this grows too.
        Uint8 name[64];
        std::memcpy(name, row->name + 1, row->name[0]);
        UText::MakeLowercase(name, row->name[0]);
        // The text may stand anywhere in the name, and case is ignored: "ANN" finds "Joanna". The
        // topmost such row wins.
        if (std::search(name, name + row->name[0], text, text + inText[0]) != name + row->name[0])
            return i;
    }
    return 0;
}

bool CMyUserListView::IsScrolledToBottom()
{
    auto* scroller = dynamic_cast<CScrollerView*>(mHandler);
    if (!scroller)
        return true;
    Uint32 h, v;
    scroller->GetScroll(h, v);
    // Scrolled to 440 with 180 visible, a list 620 high is at its bottom. A list shorter than the
    // view always is.
    return Int32(v) + scroller->GetVisibleContentHeight() >= Int32(GetFullHeight());
}

void CMyUserListView::ScrollToBottom()
{
    if (auto* scroller = dynamic_cast<CScrollerView*>(mHandler))
        scroller->ScrollToBottom();
}

void CMyUserListView::DragEnter(const SDragMsgData& inMsg)
{
    // The base view handles the message first; then the handler, if there is one, sets the drag
    // action.
    CView::DragEnter(inMsg);
    if (mDragAndDropHandler)
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
}

void CMyUserListView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    // Asked again on each move and not just on entry, so the action can change while the drag is
    // over the list.
    if (mDragAndDropHandler)
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
}

void CMyUserListView::ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect&, Uint32)
{
    const SMyUserListItem* row = mUserList.GetItem(inItem);
    if (!row)
        return;
    const SRect& r = inItemRect;
    const bool selected = IsItemSelected(inItem);
    const bool active = mState == viewState_Focus && mIsEnabled;

    if (selected) {
        SColor back;
        UUserInterface::GetHighlightColor(&back, nullptr);
        UGraphics::SetInkColor(inImage, back);
        const SRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom);
        if (active)
            UGraphics::FillRect(inImage, inner);
        else
            UGraphics::FrameRect(inImage, inner);
    }
    UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonHilite));
    // The frame reaches one pixel below the row, so its bottom line falls where the next row's top
    // line is drawn and the two look like one.
    UGraphics::FrameRect(inImage, SRect(r.left, r.top, r.right, r.bottom + 1));

    const Uint32 transform = selected && active ? kDarkenTransform : 0;
    if (row->icon)
        UIcon::Draw(row->icon, inImage, SRect(r.left + 10, r.top + 2, r.left + 26, r.top + 18), kIconAlign, transform);

    // A colour from the flags wins even on a highlighted row; only users without one get the
    // system text colours.
    SColor ink;
    if (!UserFlagsColor(row->flags, ink))
        ink = SysColor(selected && active ? sysColor_SelectionText : sysColor_ButtonText);
    UGraphics::SetInkColor(inImage, ink);
    // Switched on for the name alone and back off below, so that it does not carry over into later
    // drawing.
    UGraphics::SetFontEffect(inImage, 1);
    UGraphics::DrawText(inImage, SRect(r.left + 36, r.top + 1, r.right, r.bottom), row->name + 1, row->name[0], 0,
                        align_Left | align_CenterVert);
    UGraphics::SetFontEffect(inImage, 0);

    // Each icon has a fixed place measured from the right edge: in a row ending at 200 they take
    // 174 to 190, 154 to 170 and 134 to 150. A flag that is not set leaves a gap. They are drawn
    // after the name and so cover the end of a long one.
    const struct {
        Uint16 flag;
        TIconObj* icon;
        Int32 right;
    } slots[] = {{0x2, mDisconnectIcon, 10}, {0x4, mRefMessageIcon, 30}, {0x8, mRefChatIcon, 50}};
    for (const auto& s : slots)
        if ((row->flags & s.flag) && s.icon)
            UIcon::Draw(s.icon, inImage, SRect(r.right - s.right - 16, r.top + 2, r.right - s.right, r.top + 18),
                        kIconAlign, transform);
}

// --- the user drag

void StartUserDrag(CMyUserListView* inList, const SMouseMsgData& inMsg, TDragObj*& ioCurrent)
{
    if (!UDragAndDrop::IsAvailable())
        return;
    Uint8 name[32];
    // Held in 32 bits although user IDs have 16, so the drag flavour below carries four bytes and
    // its receiver has to read as many.
    const Uint32 id = inList->GetSelectedUserID(name);
    if (!id)
        return;
    TDragObj* drag = UDragAndDrop::New();
    // Declared outside the try and null at first, so that the catch can tell the outline's state
    // from the pointer.
    TRegionObj* outline = nullptr;
    try {
        Int32 dh, dv;
        inList->GetScreenDelta(dh, dv);
        // The mouse position is relative to the view, so the view's screen offset is added; the
        // outline is moved by the same amount to stay under the pointer.
        const SPoint start(inMsg.loc.h + dh, inMsg.loc.v + dv);
        UDragAndDrop::AddFlavor(drag, 1, kUserDragFlavor, &id, sizeof(id));
        UDragAndDrop::AddTextFlavor(drag, 1, name + 1, name[0]);
        outline = URegion::New();
        inList->GetSelectedItemsRegion(outline);
        URegion::Move(outline, dh, dv);
        URegion::SetOutline(outline, 2, 2);
        // Set just before tracking and cleared on both ways out before the drag is disposed of, so
        // the caller's pointer is not left on a freed drag.
        ioCurrent = drag;
        UDragAndDrop::Track(drag, start, outline);
    } catch (...) {
        ioCurrent = nullptr;
        URegion::Dispose(outline);
        UDragAndDrop::Dispose(drag);
        throw;
    }
    ioCurrent = nullptr;
    URegion::Dispose(outline);
    UDragAndDrop::Dispose(drag);
}

// --- the window

void SetUserButtonsAccess(CIconButtonView* inChat, CIconButtonView* inMsg, CIconButtonView* inInfo)
{
    // Either chat right is enough, to read or to send.
    inChat->SetEnable(gApp->HasGeneralPriv(kPrivReadChat) || gApp->HasGeneralPriv(kPrivSendChat));
    inMsg->SetEnable(true);
    inInfo->SetEnable(gApp->HasGeneralPriv(kPrivGetUserInfo));
}

CMyUserListWin::CMyUserListWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, kUsersWinOptions, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x0C" "Online Users"));
    UWindow::SetLimits(mWindow, 160, 150, 0x7fff, 0x7fff);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);
    mViews.box = new CBoxView(root, SRect(0, 0, kWidth, 30), boxStyle_Raised, nullptr, nullptr);
    mViews.box->mSizing = sizing_MoveRight;
    mViews.box->SetVisible(true);
    mViews.chatBtn = MakeBarButton(root, SRect(3, 3, 27, 27), 415, "Private Chat", kCmdPrivateChat);
    mViews.msgBtn = MakeBarButton(root, SRect(30, 3, 54, 27), 206, "Private Message", kCmdPrivateMessage);
    mViews.infoBtn = MakeBarButton(root, SRect(57, 3, 81, 27), 215, "Get Client Info", kCmdGetInfo);
    mViews.discBtn = MakeBarButton(root, SRect(kWidth - 27, 3, kWidth - 3, 27), 412, "Disconnect", kCmdDelete);
    mViews.discBtn->mSizing = sizing_MoveLeft | sizing_MoveRight;

    // Fills the space between the buttons, 5 clear of Get Client Info, which ends at 81, and 5
    // clear of Disconnect.
    mViews.searchText = new CLabelView(root, SRect(86, 10, kWidth - 32, 24), nullptr, nullptr);
    // The ready-made font may not exist, in which case the same size and weight are asked for by
    // name.
    if (fd_Default9Bold)
        mViews.searchText->SetFont(fd_Default9Bold);
    else
        mViews.searchText->SetFont(fontName_Default, nullptr, 9, fontEffect_Bold);
    mViews.searchText->mSizing = sizing_MoveRight;
    mViews.searchText->SetVisible(true);

    mViews.listScroll = new CScrollerView(root, SRect(-1, 30, kWidth + 1, kHeight + 1), kListScrollOptions, 0);
    mViews.listScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mViews.listScroll->SetCanFocus(true);
    const SRect content(0, 0, mViews.listScroll->GetVisibleContentWidth(),
                        mViews.listScroll->GetVisibleContentHeight());
    mViews.list = new CMyUserListView(mViews.listScroll, content);
    mViews.list->SetBehaviour(kListBehaviour);
    mViews.list->SetCanFocus(true);
    mViews.list->mSizing = sizing_MoveRight | sizing_FullHeight;
    mViews.list->mID = kCmdUserList;
    // Makes the window the receiver of the list's drags, which then reach HandleDrag.
    mViews.list->SetDragAndDropHandler(this);
    mViews.list->SetStatus(kNotOnlineText);
    mViews.list->SetVisible(true);
    mViews.listScroll->SetVisible(true);
    root->SetFocusView(mViews.listScroll);

    // The window starts as not connected; SetAccess enables the buttons later. The call needs all
    // four of them to exist.
    DisableIcons();
}

CMyUserListWin::~CMyUserListWin()
{
    // The timer holds a pointer to this window, so it must not outlive it.
    UTimer::Dispose(mSearchTimer);
}

void CMyUserListWin::SetAccess()
{
    SetUserButtonsAccess(mViews.chatBtn, mViews.msgBtn, mViews.infoBtn);
    if (gApp->HasGeneralPriv(kPrivDisconnectUsers)) {
        // Needed as well as SetVisible, because DisableIcons leaves this button visible but
        // disabled.
        mViews.discBtn->SetEnable(true);
        mViews.discBtn->SetVisible(true);
    } else {
        mViews.discBtn->SetVisible(false);
    }
}

void CMyUserListWin::DisableIcons()
{
    mViews.chatBtn->SetEnable(false);
    mViews.msgBtn->SetEnable(false);
    mViews.infoBtn->SetEnable(false);
    mViews.discBtn->SetEnable(false);
    // SetAccess may have hidden the button, so it is brought back here in its disabled state.
    mViews.discBtn->SetVisible(true);
}

void CMyUserListWin::KeyDown(const SKeyMsgData& inMsg)
{
    if (inMsg.keyChar && UText::IsPrinting(inMsg.keyChar)) {
        Uint8 text[256];
        LabelText(mViews.searchText, text);
        // At 255 the length byte is full and one more would wrap it to 0, so further letters are
        // dropped, though they still restart the timer.
        if (text[0] < 255) {
            // The length is raised first and then used as the index: after 2 letters the third
            // goes to text[3].
            text[++text[0]] = Uint8(inMsg.keyChar);
            mViews.searchText->SetText(text + 1, text[0]);
        }
        if (!mSearchTimer)
            mSearchTimer = UTimer::New(SearchTimer, this);
        // Each letter starts the wait afresh, so the search runs only once typing has paused.
        UTimer::Start(mSearchTimer, kSearchDelay, 0);
        return;
    }
    // Return counts as search only while there is text to look for; otherwise it goes to the
    // window like other keys.
    if (inMsg.keyChar == 13 && mViews.searchText->mText && UMemory::GetSize(mViews.searchText->mText)) {
        // Without this the pending timer would fire after the search is already done.
        UTimer::Stop(mSearchTimer);
        Search();
        return;
    }
    CWindow::KeyDown(inMsg);
}

void CMyUserListWin::SearchTimer(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        static_cast<CMyUserListWin*>(inContext)->Search();
}

void CMyUserListWin::Search()
{
    Uint8 text[256];
    LabelText(mViews.searchText, text);
    if (!text[0])
        return;
    // Cleared before searching, so the next letter begins a new text; the search works on the
    // local copy.
    mViews.searchText->SetText(nullptr, 0);
    const Uint32 found = mViews.list->SearchNames(text);
    // Done whether or not a name was found, so a failed search leaves no row selected.
    mViews.list->DeselectAll();
    if (found) {
        mViews.list->SetItemSelect(found, true);
        mViews.list->MakeItemVisible(found, 0x180);
    }
}

void CMyUserListWin::UserZoom(const SMouseMsgData&)
{
    ZoomToListHeight(*this, mViews.list->GetFullHeight());
}

void CMyUserListWin::HandleDrag(CDragAndDroppable*, const SMouseMsgData& inMsg)
{
    // The drag is built from the list's selected row, so the source argument is not needed.
    StartUserDrag(mViews.list, inMsg, mCurrentDrag);
}
