// The server browser's controller: trackers and rows, refreshing, the filter, the bookmarks,
// connecting, and the tracker block (twin: CMyTracker.h).
#include "CMyTracker.h"

#include "CButtonView.h"
#include "CMyTrackServWin.h"
#include "CMyTrackerData.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelTrackerTask.h"
#include "UError.h"
#include "UFileSys.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "UMySecret.h"
#include "UText.h"
#include "UTimer.h"
#include "UWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Keeps trackers, server rows and bookmarks in step with the servers window. mTrackerList holds
// the tracker entries and mServerTree the rows, both owned here; the view points to those same
// rows, as far as they pass the filter, so a row has to leave the view before it is freed.
// Listings and the bookmark folder both feed AddServerInTree, and a filter change rebuilds the
// view from mServerTree. The tracker number ties entry and root row together, because indices
// shift and differ between the two trees. ReadPrefs and WritePrefs carry the entries and the
// window's place between runs.
const Uint8 kDefaultTrackerName[] = "\x0F" "Quorvel Tracker";
const Uint8 kDefaultTrackerAddress[] = "\x13" "tracker.quorvel.net";

namespace {

const Uint32 kSearchDelay = 1000;       // ms after the last key typed
const Uint16 kDefaultServerPort = 5500;
const Uint32 kStoredPassRoom = kTrackerTextMaxKept;
const Uint8 kBookmarksText[] = "\x09" "Bookmarks";
const Uint8 kConnectingText[] = "\x0D" "Connecting...";
const Uint8 kNewAccountTitle[] = "\x0B" "New Account";
const Uint8 kEmptyText[] = "";
const char kBookmarkSuffix[] = ".qbm";
const Uint8 kBookmarksFolder[] = "\x09" "Bookmarks";
const Uint8 kOldBookmarksFolder[] = "\x07" "Servers";
const Uint32 kBookmarkType = 'QRbm';
const Uint32 kBookmarkCreator = 'QRLC';

TFileSysRefObj* LocalFolder()
{
    return gLocalFilesFolder ? gLocalFilesFolder : fsParent_ProgramFolder;
}

void CopyText(const Uint8* inText, Uint8* outText, Uint32 inMax = 255)
{
    // A null text is copied as an empty one. outText needs inMax + 1 bytes, and those after the
    // text are left as they were.
    const Uint32 n = inText ? std::min<Uint32>(inText[0], inMax) : 0;
    outText[0] = Uint8(n);
    if (n)
        std::memcpy(outText + 1, inText + 1, n);
}

bool SameText(const Uint8* inA, const Uint8* inB)
{
    // A null text equals nothing, not even another null. Letter case counts.
    return inA && inB && inA[0] == inB[0] && std::memcmp(inA + 1, inB + 1, inA[0]) == 0;
}

// A bookmark's file name without its extension; a name that is only the extension stays.
void CutBookmarkSuffix(Uint8* ioName)
{
    const Uint32 n = ioName[0];
    // Index 0 is the length, so in "home.qbm" (n = 8) the dot is at 5 and the letters at 6 to 8;
    // the length becomes 4. At n = 4 the name would be cut to nothing.
    if (n <= 4 || ioName[n - 3] != '.')
        return;
    const char* rest = reinterpret_cast<const char*>(ioName + n - 2);
    // Setting bit 0x20 turns capital letters into small ones, so ".QBM" is cut as well.
    if ((rest[0] | 0x20) == 'q' && (rest[1] | 0x20) == 'b' && (rest[2] | 0x20) == 'm')
        ioName[0] = Uint8(n - 4);
}

// Hides the tree while many rows come and go, so that each one does not ask for its own
// redraw; shown again as it was, in one redraw.
// Its size follows the rows once, at the end, rather than after each row.
class StRowsChanging {
public:
    explicit StRowsChanging(CView* inView)
        : mView(inView), mWasVisible(inView->mIsVisible), mSizing(inView->mSizing)
    {
        mView->SetVisible(false);
        // With no sizing flags the view does not follow its content while rows are added; the
        // destructor puts the flags back.
        mView->mSizing = 0;
    }
    ~StRowsChanging()
    {
        // The flags come back first, as they decide which size is set, and the size is set before
        // the view shows, so one redraw covers both.
        mView->mSizing = mSizing;
        // This destructor also runs while another error is on its way up, and an exception leaving
        // it then would end the program.
        try {
            if ((mSizing & sizing_FullHeight) && (mSizing & sizing_FullWidth))
                mView->SetFullSize();
            else if (mSizing & sizing_FullHeight)
                mView->SetFullHeight();
            if (mWasVisible)
                mView->SetVisible(true);
        } catch (const SError&) {
            // the rows are in place; the size and the redraw follow at the next change
        }
    }
    StRowsChanging(const StRowsChanging&) = delete;
    StRowsChanging& operator=(const StRowsChanging&) = delete;

private:
    CView* mView;
    bool mWasVisible;
    Uint8 mSizing;
};

} // namespace

// --- the tree of rows

void CMyServerRowTree::ReserveMore(Uint32 inMore)
{
    // Added up in 64 bits, so that the sum cannot wrap round and pass for a small one.
    const Uint64 needed = Uint64(mTreeCount) + inMore;
    if (needed <= mMaxCount)
        return;
    // At least doubles the room, rounded up to a multiple of 8: with 101 needed and a maximum of
    // 40, it becomes 104.
    const Uint64 room = (std::max<Uint64>(needed, Uint64(mMaxCount) * 2) + 7) & ~Uint64(7);
    if (room * sizeof(STreeItem) > 0x7FFFFFFF)
        __Fail(kErrOutOfMemory);
    const Uint32 bytes = Uint32(room * sizeof(STreeItem));
    mPtrTree = static_cast<STreeItem*>(mPtrTree ? UMemory::Reallocate(mPtrTree, bytes) : UMemory::New(bytes));
    // Set once the larger block is in place, so that mMaxCount does not promise more room than
    // mPtrTree has.
    mMaxCount = Uint32(room);
}

// --- construction

CMyTracker::CMyTracker() : mServerWin(nullptr), mServerTreeView(nullptr), mLastTrackerID(1), mTimer(nullptr)
{
    mServerWin = new CMyServerWindow;
    try {
        _SetWinIcon(mServerWin->mWindow, kServersWinIcon);
        mServerTreeView = mServerWin->mServerTreeView;
        mTimer = UTimer::New(TimerProc, this);
        // Has to come before any tracker's row: AddServerInTree takes root index 1 to be the
        // Bookmarks row.
        AddBookmarksInTree();
    } catch (...) {
        // The destructor does not run for an object whose constructor raises, so the window and
        // the timer are let go here.
        delete mServerWin;
        UTimer::Dispose(mTimer);
        throw;
    }
    // a folder that cannot be made or listed leaves the row empty; start-up goes on
    RefreshBookmarks();
}

CMyTracker::~CMyTracker()
{
    // The timer goes first, since its call would use the window; the window goes before the rows,
    // since its tree points to them.
    UTimer::Dispose(mTimer);
    delete mServerWin;
    // Takes the first entry until none is left. The Uint32 makes this the call by index, not the
    // one that takes an entry.
    while (SMyTrackerInfo* entry = mTrackerList.RemoveItem(Uint32(1)))
        UMemory::Dispose(entry);
    SMyServerInfo* row;
    // The freed rows' pointers stay in the tree until Clear, so nothing may look at a row in
    // between.
    for (Uint32 i = 0; mServerTree.GetNext(row, i, false);)
        FreeRow(row);
    mServerTree.Clear();
    for (TIconObj*& icon : mIcons)
        UIcon::Release(icon);
}

// Rows of one kind share their icon, loaded once: thousands of server rows, four pictures.
TIconObj* CMyTracker::SharedIcon(Int32 inID)
{
    // The order here gives each kind its slot in mIcons, where the destructor releases the icons;
    // rows must not release theirs.
    static const Int32 kIDs[kRowIconCount] = {kBookmarksRowIcon, kTrackerRowIcon, kServerRowIcon, kBookmarkRowIcon};
    for (Uint32 i = 0; i < kRowIconCount; i++) {
        if (kIDs[i] != inID)
            continue;
        if (!mIcons[i])
            mIcons[i] = UIcon::Load(inID);
        return mIcons[i];
    }
    // An icon number outside the table gives a row without an icon.
    return nullptr;
}

SMyServerInfo* CMyTracker::NewRow(Int32 inIcon, const Uint8* inName, const Uint8* inDesc, bool inSearchable)
{
    // Zero-filled, so that Name is null when SetRowTexts takes it for the old block, and the
    // fields a caller does not set read as 0.
    auto* row = static_cast<SMyServerInfo*>(UMemory::NewClear(sizeof(SMyServerInfo)));
    try {
        SetRowTexts(row, inName, inDesc, inSearchable);
        row->Icon = SharedIcon(inIcon);
    } catch (...) {
        FreeRow(row);
        throw;
    }
    return row;
}

// The four texts, each of exactly its length + 1 bytes, lie one after the other in one block,
// which Name holds: a listing of thousands of rows asks the allocator once per text set. Old
// texts are freed once the new ones are in place.
void CMyTracker::SetRowTexts(SMyServerInfo* ioRow, const Uint8* inName, const Uint8* inDesc, bool inSearchable)
{
    static const Uint8 kNone[] = "";
    const Uint8* name = inName ? inName : kNone;
    const Uint8* desc = inDesc ? inDesc : kNone;
    // For a name of 4 and a description of 3 characters the sizes are 5 and 4 and the block 18
    // bytes, with Desc at 5, SearchName at 9 and SearchDesc at 14.
    const Uint32 nameSize = name[0] + 1u, descSize = desc[0] + 1u;
    auto* block = static_cast<Uint8*>(UMemory::New(2 * (nameSize + descSize)));
    Uint8* at = block;
    // The order of this list has to match the pointers set below.
    for (const Uint8* text : {name, desc, name, desc}) {
        std::memcpy(at, text, text[0] + 1u);
        at += text[0] + 1u;
    }
    Uint8* old = ioRow->Name;
    ioRow->Name = block;
    ioRow->Desc = block + nameSize;
    ioRow->SearchName = ioRow->Desc + descSize;
    ioRow->SearchDesc = ioRow->SearchName + nameSize;
    // Lowercase copies serve the filter, which tests server rows and bookmarks; root rows stay in
    // view whatever is typed.
    if (inSearchable) {
        UText::MakeLowercase(ioRow->SearchName + 1, name[0]);
        UText::MakeLowercase(ioRow->SearchDesc + 1, desc[0]);
    }
    // Freed last, so inName and inDesc may even point into the row's old texts, and a failed
    // allocation leaves the row as it was.
    UMemory::Dispose(old);
}

void CMyTracker::FreeRow(SMyServerInfo* inRow)
{
    if (!inRow)
        return;
    UMemory::Dispose(inRow->Name);      // the block of all four texts
    UMemory::Dispose(inRow);
}

// --- window and commands

void CMyTracker::ShowServersWindow()
{
    TWindowObj* win = mServerWin->mWindow;
    if (UWindow::IsVisible(win))
        UWindow::BringToFront(win);
    else
        UWindow::SetVisible(win, windowShow_Front);
    if (UWindow::IsCollapsed(win))
        UWindow::Expand(win);
    mServerWin->SetAutoBounds(windowPos_OnScreen, 0);
}

bool CMyTracker::CloseWindow(CWindow* inWin)
{
    if (!inWin || inWin != mServerWin)
        return false;
    // Hidden and not deleted, because the rest of this class goes on using the window and its
    // tree. For another window the answer is false, and the caller deals with it.
    UWindow::SetVisible(mServerWin->mWindow, windowShow_Hide);
    return true;
}

static CMyTrackServWindow* NewTrackerWindow(Uint16 inTrackerID, const Uint8* inTitle)
{
    auto* win = new CMyTrackServWindow(inTrackerID);
    UWindow::SetTitle(win->mWindow, inTitle);
    return win;
}

bool CMyTracker::KeyCommand(Uint32 inCmd, const SKeyMsgData&)
{
    if (inCmd != kCmdAddTracker)
        return false;
    mServerTreeView->DeselectAllTreeItems();
    // The number 0 marks a tracker that does not exist yet, so that Save adds an entry.
    CMyTrackServWindow* win = NewTrackerWindow(0, kNewAccountTitle);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
    return true;
}

bool CMyTracker::WindowHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    auto* trackerWin = dynamic_cast<CMyTrackServWindow*>(inWin);
    const bool fromServers = inWin && inWin == mServerWin;
    switch (inInfo.cmd) {
        case kCmdAddTracker:
            return KeyCommand(kCmdAddTracker, SKeyMsgData{});
        case kCmdServerSearch:
            if (!fromServers)
                return false;
            // Stopping the timer at each hit makes the delay count from the last change: typing
            // four letters quickly filters once, 1000 ms after the fourth. An activating hit
            // filters at once.
            UTimer::Stop(mTimer);
            if (inInfo.type == hitType_Activate)
                FilterServerList();
            else
                UTimer::Start(mTimer, kSearchDelay, 0);
            mServerWin->mFilterText->SetHasChanged(false);
            return true;
        case kCmdServerTree:
            if (!fromServers)
                return false;
            // True for any selected root row, Bookmarks included, so a connection is tried when a
            // server row or nothing is selected.
            if (!EditSelectedTracker())
                gApp->DoConnectToTracked((inInfo.param & mod_Alt) != 0);
            return true;
        case kCmdTrackerGuest:
        case kCmdTrackerAccount:
            if (!trackerWin)
                return false;
            trackerWin->SetAccount(inInfo.cmd == kCmdTrackerAccount);
            return true;
        case kCmdSaveTracker:
            if (!trackerWin)
                return false;
            // Saved before the window is deleted, since the texts live in its views.
            SaveTrackerWindow(trackerWin);
            delete trackerWin;
            return true;
        case kCmdTrackerDisclose:
            if (!trackerWin)
                return false;
            trackerWin->Disclose();
            return true;
        case kCmdCancelTracker:
            if (!trackerWin)
                return false;
            delete trackerWin;
            return true;
        case kWindowCloseHitID:
            return CloseWindow(inWin);
    }
    return false;
}

// The window keeps the number of the tracker it edits: Save updates that entry, or adds one
// when it has none or the entry has gone meanwhile.
void CMyTracker::SaveTrackerWindow(CMyTrackServWindow* inWin)
{
    Uint8 name[256], address[256], login[256], pass[256];
    inWin->GetTexts(name, address, login, pass);
    const Uint16 hasAccount = inWin->HasAccount() ? 1 : 0;
    if (inWin->mTrackerID && GetTrackerInfoByID(inWin->mTrackerID))
        UpdateTrackerInList(inWin->mTrackerID, name, kEmptyText, address, login, pass, hasAccount);
    else
        AddTrackerInList(name, kEmptyText, address, login, pass, hasAccount, mLastTrackerID++);
    std::memset(pass, 0, sizeof(pass));
}

void CMyTracker::TimerProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        static_cast<CMyTracker*>(inContext)->Timer();
}

void CMyTracker::Timer()
{
    FilterServerList();
}

// --- trackers and rows

SMyTrackerInfo* CMyTracker::AddTrackerInList(const Uint8* inName, const Uint8* inComments, const Uint8* inAddress,
                                             const Uint8* inLogin, const Uint8* inPass, Uint16 inHasAccount,
                                             Uint16 inID, bool inWithRow)
{
    auto* entry = static_cast<SMyTrackerInfo*>(UMemory::NewClear(sizeof(SMyTrackerInfo)));
    CopyText(inName, entry->Name);
    CopyText(inComments, entry->Comments);
    CopyText(inAddress, entry->Address);
    CopyText(inLogin, entry->Login);
    CopyText(inPass, entry->Pass);
    entry->hasAccount = inHasAccount;
    entry->nTrackerID = inID;
    // Until the list has taken the entry nobody else knows it, so a failure here has to free it.
    try {
        mTrackerList.AddItem(entry);
    } catch (...) {
        UMemory::Dispose(entry);
        throw;
    }
    // ReadPrefs passes false and adds the rows together afterwards. If the row cannot be made, the
    // entry stays listed without one, and RefreshTrackers tries again.
    if (inWithRow)
        AddTrackerInTree(entry);
    return entry;
}

void CMyTracker::UpdateTrackerInList(Uint16 inID, const Uint8* inName, const Uint8* inComments,
                                     const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPass,
                                     Uint16 inHasAccount)
{
    SMyTrackerInfo* entry = GetTrackerInfoByID(inID);
    if (!entry)
        return;
    CopyText(inName, entry->Name);
    CopyText(inComments, entry->Comments);
    CopyText(inAddress, entry->Address);
    CopyText(inLogin, entry->Login);
    CopyText(inPass, entry->Pass);
    entry->hasAccount = inHasAccount;
    // The row must take the new texts too: RemoveTrackersInTree drops a root row whose name or
    // address differs from its entry's.
    UpdateTrackerInTree(entry);
}

void CMyTracker::AddBookmarksInTree()
{
    SMyServerInfo* row = NewRow(kBookmarksRowIcon, kBookmarksText, kBookmarksText, false);
    // Flags 0 is what marks this row as Bookmarks; tracker numbers start at 1.
    row->Flags = 0;
    if (!mServerTree.AddItem(0, row)) {
        FreeRow(row);
        return;
    }
    mServerTreeView->AddTreeItem(0, row, true);
    mServerTreeView->NoteDescription(row->Desc);
}

void CMyTracker::AddTrackerInTree(SMyTrackerInfo* inEntry)
{
    // On a tracker's row the description column shows its address.
    SMyServerInfo* row = NewRow(kTrackerRowIcon, inEntry->Name, inEntry->Address, false);
    row->Flags = inEntry->nTrackerID;
    try {
        // A refusal is turned into an error, so that it and a raised one share the clean-up below.
        // From here on mServerTree owns the row.
        if (!mServerTree.AddItem(0, row))
            __Fail(kErrFailed);
    } catch (...) {
        FreeRow(row);
        throw;
    }
    mServerTreeView->AddTreeItem(0, row, true);
    mServerTreeView->NoteDescription(row->Desc);
    SetServerCountLabel();
}

void CMyTracker::UpdateTrackerInTree(SMyTrackerInfo* inEntry)
{
    SMyServerInfo* row = mServerTree.GetItem(GetTrackerIndex(inEntry->nTrackerID));
    if (!row)
        return;
    SetRowTexts(row, inEntry->Name, inEntry->Address, false);
    mServerTreeView->NoteDescription(row->Desc);
    mServerTreeView->RefreshTreeItem(mServerTreeView->GetRootIndex(inEntry->nTrackerID));
}

void CMyTracker::AddServerInTree(Uint32 inRootIndex, Uint32 inViewRootIndex, const Uint8* inName,
                                 const Uint8* inDesc, Uint32 inAddress, Uint16 inPort, Uint16 inUserCount,
                                 Uint16 inFlags)
{
    // Root 1 is the Bookmarks row, which the constructor adds before any tracker's.
    SMyServerInfo* row = NewRow(inRootIndex == 1 ? kBookmarkRowIcon : kServerRowIcon, inName, inDesc, true);
    row->Address = inAddress;
    row->Port = inPort;
    row->uCount = inUserCount;
    row->Flags = inFlags;
    row->User[0] = Uint8(UText::IntegerToText(row->User + 1, kMaxUserColumnText, inUserCount));
    try {
        if (!mServerTree.AddItem(inRootIndex, row))
            __Fail(kErrBadIndex);
    } catch (...) {
        FreeRow(row);
        throw;
    }
    bool passes;
    // During a listing the search text is already split into terms, once for the whole batch; a
    // single row has the box read and split for itself.
    if (mBatchTerms) {
        passes = UMyTrackerData::Passes(*static_cast<const UMyTrackerData::STerms*>(mBatchTerms), row->SearchName,
                                        row->SearchDesc);
    } else {
        Uint8 text[256];
        mServerWin->GetFilterText(text);
        passes = FilterServer(text, row) != 0;
    }
    // The row stays in mServerTree though it is not shown, so a later change of the search text
    // can bring it into view.
    if (!passes)
        return;
    // AddListFromData puts these rows into the view itself, after the last one is made.
    if (mDeferredRows) {
        mDeferredRows->AddItem(row);
        return;
    }
    mServerTreeView->AddTreeItem(inViewRootIndex, row, false);
    mServerTreeView->NoteDescription(row->Desc);
}

Uint32 CMyTracker::AddListFromData(Uint16 inID, const void* inData, Uint32 inSize)
{
    // The tracker may have been deleted while its listing was on the way; the data is then
    // dropped. The number 0 has no entry, so the Bookmarks row takes no listing.
    if (!GetTrackerInfoByID(inID))
        return 0;
    // The same row's index in each of the two trees, which differ once the filter hides rows. Both
    // stay valid below, as children are added after their root.
    const Uint32 root = GetTrackerIndex(inID);
    const Uint32 viewRoot = mServerTreeView->GetRootIndex(inID);
    if (!root || !viewRoot)
        return 0;
    Uint8 text[256];
    mServerWin->GetFilterText(text);
    UMyTrackerData::STerms terms;
    UMyTrackerData::MakeTerms(text, terms);
    // Points to a local variable, as does mDeferredRows, so both have to be cleared before this
    // method is left, by return or by error.
    mBatchTerms = &terms;
    // the rows are made first, then shown together: the view's arrays grow with nothing between
    CPtrList<SMyServerInfo> shown;
    mDeferredRows = &shown;
    Uint32 count = 0;
    // Runs on success and on failure. It clears the two pointers first, then adds the collected
    // rows while the view is hidden, so that the view resizes and redraws once.
    auto showRows = [&] {
        mBatchTerms = nullptr;
        mDeferredRows = nullptr;
        StRowsChanging quiet(mServerTreeView);
        SMyServerInfo* row;
        for (Uint32 i = 0; shown.GetNextItem(row, i);) {
            mServerTreeView->AddTreeItem(viewRoot, row, false);
            mServerTreeView->NoteDescription(row->Desc);
        }
    };
    try {
        // a record takes at least 12 bytes; most take several times that
        mServerTree.ReserveMore(inSize / (4 * kTrackerRecordMinSize) + 1);
        // An estimate, not a limit: at 12 bytes for the smallest record, 4800 bytes of data give
        // room for 4800 / 48 + 1 = 101 rows.
        shown.Preallocate(inSize / (4 * kTrackerRecordMinSize) + 1);
        Uint32 at = 0;
        SMyServerRecord record;
        // ReadServerRecord moves at past the record it has read. The first one it cannot read ends
        // the listing, and the rows before it are kept.
        while (UMyTrackerData::ReadServerRecord(inData, inSize, at, record)) {
            Uint32 address;
            // Copied byte by byte to keep the order in which the address arrived;
            // GetSelectedServInfo takes it apart the same way.
            std::memcpy(&address, record.address, 4);
            AddServerInTree(root, viewRoot, record.name, record.desc, address, record.port, record.users, 0);
            count++;
        }
    } catch (...) {
        // Rows made before the error already belong to mServerTree, so they are shown and counted
        // before the error goes on.
        showRows();
        UpdateServersCount(inID);
        SetServerCountLabel();
        throw;
    }
    showRows();
    UpdateServersCount(inID);
    mServerTreeView->RefreshTreeItem(mServerTreeView->GetRootIndex(inID));
    SetServerCountLabel();
    return count;
}

void CMyTracker::UpdateServersCount(Uint16 inID)
{
    const Uint32 root = GetTrackerIndex(inID);
    // Counts hidden rows as well, since ItemDraw prints this number after the slash, behind the
    // number in view.
    if (SMyServerInfo* row = mServerTree.GetItem(root))
        row->Address = mServerTree.GetChildTreeCount(root);
}

void CMyTracker::SetStatusMsg(Uint16 inID, const Uint8* inText)
{
    mServerTreeView->SetStatusMsg(inID, inText);
}

void CMyTracker::SetServerCountLabel()
{
    // Root rows are not servers and are taken off: four roots in a tree of 124 rows leave 120.
    const Uint32 shown = mServerTreeView->GetTreeCount() - mServerTreeView->GetRootCount();
    const Uint32 all = mServerTree.GetTreeCount() - mServerTree.GetRootCount();
    Uint8 a[16], b[16];
    a[0] = Uint8(UText::IntegerToText(a + 1, 15, Int32(shown)));
    b[0] = Uint8(UText::IntegerToText(b + 1, 15, Int32(all)));
    Uint8 text[64];
    const Uint32 n = UText::Format(text, sizeof(text), "%#s/%#s", a, b);
    mServerWin->mServerNumLabl->SetText(text, n);
}

void CMyTracker::RemoveTrackerInTree(Uint16 inID, bool inWhole)
{
    const Uint32 root = GetTrackerIndex(inID);
    if (!root)
        return;
    const Uint32 viewRoot = mServerTreeView->GetRootIndex(inID);
    if (inWhole) {
        // The view lets go of the rows first, because drawing reads them; only then are they taken
        // from mServerTree and freed.
        if (viewRoot)
            mServerTreeView->RemoveTreeItem(viewRoot);
    } else if (viewRoot) {
        mServerTreeView->RemoveChildTree(viewRoot);
    }
    // Collects the rows that leave the tree, with the root itself when inWhole is set, as removing
    // them from the tree does not free them.
    CPtrList<SMyServerInfo> removed;
    if (inWhole)
        mServerTree.RemoveItem(root, &removed);
    else
        mServerTree.RemoveChildTree(root, &removed);
    for (Uint32 i = 1; i <= removed.mCount; i++)
        FreeRow(removed.GetItem(i));
    if (!inWhole) {
        // With the count at 0, ItemDraw leaves the User text alone and a status message can show
        // there.
        if (SMyServerInfo* row = mServerTree.GetItem(root))
            row->Address = 0;
        mServerTreeView->RefreshTreeItem(viewRoot);
    }
    SetServerCountLabel();
}

void CMyTracker::RemoveTrackersInTree()
{
    // Removing a row shifts the indices behind it, so the walk starts over after each removal. It
    // ends because each further round has one root row fewer.
    for (bool again = true; again;) {
        again = false;
        SMyServerInfo* row;
        for (Uint32 i = 0; mServerTree.GetNext(row, i, true);) {
            if (row->Flags == 0)
                continue;
            const SMyTrackerInfo* entry = GetTrackerInfoByID(row->Flags);
            // A row stays while its tracker exists with the same name and address; otherwise its
            // servers may belong to another place and go with it.
            if (entry && SameText(entry->Name, row->Name) && SameText(entry->Address, row->Desc))
                continue;
            RemoveTrackerInTree(row->Flags, true);
            again = true;
            break;
        }
    }
    SetServerCountLabel();
}

void CMyTracker::RemoveEntry(Uint16 inID)
{
    SMyTrackerInfo* entry = GetTrackerInfoByID(inID);
    if (!entry)
        return;
    // The list gives the entry up without freeing it, hence the next line.
    mTrackerList.RemoveItem(entry);
    UMemory::Dispose(entry);
}

void CMyTracker::RemoveSelectedTracker()
{
    const Uint32 index = mServerTreeView->GetFirstSelectedTreeItem();
    if (!index || mServerTreeView->GetTreeItemLevel(index) != 1)
        return;
    // Copied out, because the row is freed before this method is done.
    const Uint16 id = mServerTreeView->GetTreeItem(index)->Flags;
    // The Bookmarks row cannot be deleted.
    if (id == 0)
        return;
    RemoveEntry(id);
    RemoveTrackerInTree(id, true);
    SetServerCountLabel();
}

bool CMyTracker::EditSelectedTracker()
{
    const Uint32 index = mServerTreeView->GetFirstSelectedTreeItem();
    if (!index || mServerTreeView->GetTreeItemLevel(index) != 1)
        return false;
    SMyTrackerInfo* entry = GetTrackerInfoByID(mServerTreeView->GetTreeItem(index)->Flags);
    // Bookmarks has no entry to edit. True still tells WindowHit that a root row was hit, so it
    // does not go on to connect.
    if (!entry)
        return true;
    // The window is given the number and not the entry, which can be deleted while the window is
    // open.
    CMyTrackServWindow* win = NewTrackerWindow(entry->nTrackerID, entry->Name);
    win->SetTexts(entry->Name, entry->Address, entry->Login, entry->Pass);
    win->SetAccount(entry->hasAccount != 0);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
    return true;
}

Uint32 CMyTracker::GetTrackerIndex(Uint16 inID) const
{
    SMyServerInfo* row;
    for (Uint32 i = 0; mServerTree.GetNext(row, i, true);)
        if (row->Flags == inID)
            return i;
    return 0;
}

SMyTrackerInfo* CMyTracker::GetTrackerInfoByID(Uint16 inID) const
{
    // 0 stands for Bookmarks in the rows and for a new tracker in the window, so no entry is
    // looked for.
    if (inID == 0)
        return nullptr;
    SMyTrackerInfo* entry;
    for (Uint32 i = 0; mTrackerList.GetNextItem(entry, i);)
        if (entry->nTrackerID == inID)
            return entry;
    return nullptr;
}

void CMyTracker::SetDefaultTracker()
{
    // Nothing is added while at least one tracker is listed, whichever it is.
    if (mTrackerList.mCount == 0)
        AddDefaultTracker();
}

void CMyTracker::AddDefaultTracker()
{
    AddTrackerInList(kDefaultTrackerName, kEmptyText, kDefaultTrackerAddress, kEmptyText, kEmptyText, 0,
                     mLastTrackerID++);
}

// --- refreshing

void CMyTracker::OpenRoot(Uint32 inViewIndex)
{
    // Skips a row that is already open and one that cannot be opened.
    if (mServerTreeView->GetDisclosure(inViewIndex) != disclosure_Collapsed)
        return;
    // Keeps DisclosureChanged from posting a refresh for a row that the caller is about to fill.
    // The flag is cleared on the error path too, or rows opened by hand later would stay empty.
    mServerTreeView->mQuietDisclosure = true;
    try {
        mServerTreeView->SetDisclosure(inViewIndex, disclosure_Disclosed);
    } catch (...) {
        mServerTreeView->mQuietDisclosure = false;
        throw;
    }
    mServerTreeView->mQuietDisclosure = false;
}

void CMyTracker::StartListing(SMyTrackerInfo* inEntry)
{
    const bool account = inEntry->hasAccount != 0;
    // The task is not kept here; SearchTrackServTask tells by number whether one is running. A
    // tracker set to Guest sends an empty login and password even if some are stored.
    new CMyGetTrackServListTask(inEntry->Address, inEntry->Name, inEntry->nTrackerID,
                                account ? inEntry->Login : kEmptyText, account ? inEntry->Pass : kEmptyText);
    SetStatusMsg(inEntry->nTrackerID, kConnectingText);
}

void CMyTracker::RefreshTrackers()
{
    // Stale rows go first, so that a tracker whose address was changed gets a new row below.
    RemoveTrackersInTree();
    RefreshBookmarks();
    SMyTrackerInfo* entry;
    for (Uint32 i = 0; mTrackerList.GetNextItem(entry, i);) {
        const Uint16 id = entry->nTrackerID;
        if (mServerTreeView->GetRootIndex(id)) {
            // A listing already under way is left to finish with its rows; a second one would
            // bring the same servers again.
            if (gApp->SearchTrackServTask(Uint8(id)))
                continue;
            RemoveTrackerInTree(id, false);
        } else {
            AddTrackerInTree(entry);
        }
        // Looked up here because the row may have been added just now.
        OpenRoot(mServerTreeView->GetRootIndex(id));
        StartListing(entry);
    }
    SetServerCountLabel();
}

void CMyTracker::RefreshTrackers(Uint32 inMods)
{
    const Uint32 index = mServerTreeView->GetFirstSelectedTreeItem();
    // With Alt held, no selection or a server row selected, all trackers are refreshed; a selected
    // root row limits it to that one.
    if ((inMods & mod_Alt) || !index || mServerTreeView->GetTreeItemLevel(index) != 1) {
        RefreshTrackers();
        return;
    }
    // Read before the next call, which may free the selected row.
    const Uint16 id = mServerTreeView->GetTreeItem(index)->Flags;
    RemoveTrackersInTree();
    SetServerCountLabel();
    if (id == 0) {
        RefreshBookmarks();
        return;
    }
    SMyTrackerInfo* entry = GetTrackerInfoByID(id);
    const Uint32 viewRoot = mServerTreeView->GetRootIndex(id);
    if (!entry || !viewRoot) {
        // the selected row was stale and went: every tracker gets its row and its listing
        RefreshTrackers();
        return;
    }
    if (gApp->SearchTrackServTask(Uint8(id)))
        return;
    RemoveTrackerInTree(id, false);
    OpenRoot(mServerTreeView->GetRootIndex(id));
    StartListing(entry);
    SetServerCountLabel();
}

void CMyTracker::RefreshTracker(Uint16 inID)
{
    if (inID == 0) {
        RefreshBookmarks();
        return;
    }
    if (gApp->SearchTrackServTask(Uint8(inID)))
        return;
    SMyTrackerInfo* entry = GetTrackerInfoByID(inID);
    const Uint32 root = GetTrackerIndex(inID);
    // Asks mServerTree and not the view: a tracker that looks empty because the filter hides its
    // servers has its listing and needs no new one.
    if (!entry || !root || mServerTree.GetChildTreeCount(root) != 0)
        return;
    StartListing(entry);
    SetServerCountLabel();
}

bool CMyTracker::RefreshBookmarks()
{
    try {
        RemoveTrackerInTree(0, false);
        OpenRoot(mServerTreeView->GetRootIndex(0));

        // With these options a missing folder comes back as null and is tested below, instead of
        // raising an error.
        const Uint32 options = fsOption_NilIfNotExists | fsOption_NilIfNotFolder | fsOption_ResolveAliases;
        StFileSysRef folder(UFileSys::New(LocalFolder(), nullptr, kBookmarksFolder, options));
        if (!folder) {
            // If there is no Bookmarks folder but one named "Servers", that one is renamed and
            // opened again under its new name, so its bookmarks appear.
            StFileSysRef old(UFileSys::New(LocalFolder(), nullptr, kOldBookmarksFolder, options));
            if (old) {
                UFileSys::SetName(old, kBookmarksFolder);
                folder.Reset(UFileSys::New(LocalFolder(), nullptr, kBookmarksFolder, options));
            }
            if (!folder) {
                // With neither folder there, an empty one is made for later and the row stays
                // empty. The result is false, as no bookmark was read.
                StFileSysRef made(UFileSys::New(LocalFolder(), nullptr, kBookmarksFolder));
                UFileSys::CreateFolder(made);
                return false;
            }
        }
        // The listing has to be disposed on each way out from here: no row, an error, and the
        // normal end.
        THdlObj* listing = UFileSys::GetListing(folder);
        if (!listing)
            return false;
        const Uint32 root = GetTrackerIndex(0);
        const Uint32 viewRoot = mServerTreeView->GetRootIndex(0);
        if (!root || !viewRoot) {
            UMemory::Dispose(listing);
            return false;
        }
        try {
            Uint8 name[256];
            Uint32 type, creator, flags;
            for (Uint32 offset = 0;
                 UFileSys::GetListNext(listing, offset, name, &type, &creator, nullptr, nullptr, nullptr, &flags);) {
                CutBookmarkSuffix(name);
                // Files of another type or creator, and those with the lowest flag bit set, are
                // passed over; the name alone does not make a bookmark.
                if (type != _FSCodeBytes(kBookmarkType) || creator != _FSCodeBytes(kBookmarkCreator) || (flags & 1))
                    continue;
                // Address and port are 0 because they stay in the file until GetSelectedServInfo
                // reads it. The name serves as description too, so searching finds it in either.
                AddServerInTree(root, viewRoot, name, name, 0, 0, 0, 0);
            }
        } catch (...) {
            UMemory::Dispose(listing);
            throw;
        }
        UMemory::Dispose(listing);
        if (SMyServerInfo* row = mServerTree.GetItem(root))
            row->Address = mServerTree.GetChildTreeCount(root);
        mServerTreeView->RefreshTreeItem(viewRoot);
        SetServerCountLabel();
        return true;
    } catch (const SError&) {
        // a folder that cannot be made or listed leaves the row empty
        SetServerCountLabel();
        return false;
    }
}

// --- filtering

void CMyTracker::FilterServerList()
{
    Uint8 text[256];
    mServerWin->GetFilterText(text);
    FilterServerList(text);
}

void CMyTracker::FilterServerList(const Uint8* inText)
{
    StRowsChanging quiet(mServerTreeView);
    SMyServerInfo* row;
    // Root rows stay. Emptying one leaves its own index valid, since its children come after it,
    // so the walk can go on.
    for (Uint32 i = 0; mServerTreeView->GetNextTreeItem(row, i, true);)
        mServerTreeView->RemoveChildTree(i);

    UMyTrackerData::STerms terms;
    UMyTrackerData::MakeTerms(inText, terms);
    Uint32 parent = 0;
    for (Uint32 i = 0; mServerTree.GetNext(row, i, false);) {
        if (mServerTree.GetItemLevel(i) == 1) {
            // The walk meets a root before its children, so parent holds the view's index of the
            // root that the following rows belong to.
            parent = mServerTreeView->GetRootIndex(row->Flags);
            continue;
        }
        // A parent of 0 means that the view has no such root row, and its servers are left out.
        if (!parent || !UMyTrackerData::Passes(terms, row->SearchName, row->SearchDesc))
            continue;
        mServerTreeView->AddTreeItem(parent, row, false);
        mServerTreeView->NoteDescription(row->Desc);
    }
    SetServerCountLabel();
    // Redraws the root rows, whose counts of servers in view have changed.
    for (Uint32 i = 0; mServerTreeView->GetNextTreeItem(row, i, true);)
        mServerTreeView->RefreshTreeItem(i);
}

Int16 CMyTracker::FilterServer(const Uint8* inText, const SMyServerInfo* inRow)
{
    return UMyTrackerData::FilterPasses(inText, inRow->SearchName, inRow->SearchDesc) ? 1 : 0;
}

// --- connecting

bool CMyTracker::GetSelectedServInfo(Uint8* outName, Uint8* outAddress, Uint8* outLogin, Uint8* outPass)
{
    // Any of the four may be null. Those given are emptied first, so a false result leaves no old
    // text, and a listed server returns an empty login and password.
    for (Uint8* out : {outName, outAddress, outLogin, outPass})
        if (out)
            out[0] = 0;
    bool isBookmark;
    const SMyServerInfo* row = mServerTreeView->GetSelectedServInfo(isBookmark);
    if (!row)
        return false;
    if (outName)
        CopyText(row->Name, outName);
    if (outAddress) {
        Uint8 b[4];
        std::memcpy(b, &row->Address, 4);
        Uint32 n;
        if (row->Port == kDefaultServerPort)
            n = UText::Format(outAddress + 1, 31, "%hu.%hu.%hu.%hu", Uint16(b[0]), Uint16(b[1]), Uint16(b[2]),
                              Uint16(b[3]));
        else
            n = UText::Format(outAddress + 1, 31, "%hu.%hu.%hu.%hu:%hu", Uint16(b[0]), Uint16(b[1]), Uint16(b[2]),
                              Uint16(b[3]), row->Port);
        outAddress[0] = Uint8(n);
    }
    if (isBookmark) {
        Uint8 fileName[256];
        const Uint32 suffix = sizeof(kBookmarkSuffix) - 1;
        // The suffix takes 4 bytes, so the name is cut to 251 and the whole fits the 255 that a
        // length byte can count.
        const Uint32 n = std::min<Uint32>(row->Name[0], 255 - suffix);
        std::memcpy(fileName + 1, row->Name + 1, n);
        std::memcpy(fileName + 1 + n, kBookmarkSuffix, suffix);
        fileName[0] = Uint8(n + suffix);
        // Unlike in RefreshBookmarks, a missing folder or file is an error here, as there is
        // nothing to connect to without it.
        StFileSysRef folder(UFileSys::New(LocalFolder(), nullptr, kBookmarksFolder,
                                          fsOption_FailIfNotExists | fsOption_FailIfNotFolder | fsOption_ResolveAliases));
        StFileSysRef file(UFileSys::New(folder, nullptr, fileName,
                                        fsOption_FailIfNotExists | fsOption_FailIfNotFile | fsOption_ResolveAliases));
        Uint8 address[256], login[256], pass[256];
        address[0] = login[0] = pass[0] = 0;
        CMyApplication::ReadServerFile(file, address, login, pass);
        if (outAddress)
            CopyText(address, outAddress);
        if (outLogin)
            CopyText(login, outLogin);
        if (outPass)
            CopyText(pass, outPass);
    }
    return true;
}

// --- the tracker block

Uint32 CMyTracker::WritePrefs(TFileSysRefObj* inFile, Uint32 inOffset)
{
    SRect bounds;
    UWindow::GetBounds(mServerWin->mWindow, bounds);
    SMyTrackerBlockHead head = {};
    head.left = Int16(bounds.left);
    head.top = Int16(bounds.top);
    head.right = Int16(bounds.right);
    head.bottom = Int16(bounds.bottom);
    head.visible = UWindow::IsVisible(mServerWin->mWindow);
    std::string block;
    // The order matters: the head first, then a record per tracker, then FinishBlock, which gives
    // the length to write.
    UMyTrackerData::StartBlock(head, block);
    SMyTrackerInfo* entry;
    for (Uint32 i = 0; mTrackerList.GetNextItem(entry, i);) {
        SMyTrackerText rec;
        CopyText(entry->Login, rec.login);
        // The password goes into the record in the form ProtectPass gives it; ReadPrefs undoes
        // that with UnprotectPass.
        UMySecret::ProtectPass(entry->Pass, rec.pass, kStoredPassRoom);
        CopyText(entry->Address, rec.address);
        CopyText(entry->Name, rec.name);
        CopyText(entry->Comments, rec.comments);
        rec.hasAccount = entry->hasAccount;
        UMyTrackerData::AddBlockRecord(rec, block);
    }
    const Uint32 length = UMyTrackerData::FinishBlock(block);
    // A short write raises, so the length returned is what really lies in the file from inOffset
    // on.
    if (UFileSys::Write(inFile, inOffset, block.data(), length) != length)
        __Fail(kErrDiskFull);
    return length;
}

void CMyTracker::AddRootsForAll()
{
    SMyTrackerInfo* entry;
    for (Uint32 i = 0; mTrackerList.GetNextItem(entry, i);)
        if (!GetTrackerIndex(entry->nTrackerID))
            AddTrackerInTree(entry);
}

Uint32 CMyTracker::ReadPrefs(TFileSysRefObj* inFile, Uint32 inOffset)
{
    const Uint32 fileSize = UFileSys::GetSize(inFile);
    // An offset at or past the end gives an empty buffer; the plain subtraction would wrap to a
    // huge size.
    std::vector<Uint8> data(fileSize > inOffset ? fileSize - inOffset : 0);
    if (!data.empty())
        data.resize(UFileSys::Read(inFile, inOffset, data.data(), Uint32(data.size())));
    SMyTrackerBlockHead head;
    bool complete;
    const Uint32 sizeValue =
        UMyTrackerData::ReadBlock(data.data(), Uint32(data.size()), head, complete, [&](const SMyTrackerText& inRec) {
            Uint8 pass[256];
            UMySecret::UnprotectPass(inRec.pass, pass);
            // The stored record has no number, so each tracker gets a new one in this run. The
            // false leaves out its row, which AddRootsForAll adds once the block is read.
            AddTrackerInList(inRec.name, inRec.comments, inRec.address, inRec.login, pass, inRec.hasAccount,
                             mLastTrackerID++, false);
            std::memset(pass, 0, sizeof(pass));
        });
    // With less data than a head there is no place to restore, and the window stays as it was
    // built.
    if (data.size() >= kTrackerBlockHeadSize) {
        const SRect bounds(head.left, head.top, head.right, head.bottom);
        // An empty rectangle is ignored. Otherwise the window is then brought onto the screen,
        // which may be smaller than when the bounds were saved.
        if (!bounds.IsEmpty()) {
            mServerWin->SetBounds(bounds);
            mServerWin->SetAutoBounds(windowPos_OnScreen, 0);
        }
        UWindow::SetVisible(mServerWin->mWindow, head.visible ? windowShow_Front : windowShow_Hide);
    }
    AddRootsForAll();
    // Trackers read before the break are kept, and the default one is added if there are none. A
    // complete block without trackers stays empty, so a list emptied on purpose does not fill
    // again.
    if (!complete) {
        SetDefaultTracker();
        return 0;
    }
    return sizeValue;
}
