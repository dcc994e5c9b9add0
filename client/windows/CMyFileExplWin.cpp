// The paned file window: folder tree left, the selected folder's list right (twin: CMyFileExplWin.h).
#include "CMyFileExplWin.h"

#include "CPaneView.h"
#include "CScrollerView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UMemory.h"
#include "UTimer.h"

namespace {

// Shows a folder tree beside the list of the folder selected in it. Listings arrive through
// SetContent, which renews a branch of the tree and, when that branch is the selected folder, the
// right pane as well. A new tree selection leads to GetContentFileList, at once or through a
// timer, which takes the list from the cache or requests it. The methods that name the current
// item or its path go by which pane has the focus, so the same call can answer for the tree or for
// the list. Paths returned by the tree are separate blocks that have to be disposed of.
const Int32 kWidth = 520;
const Int32 kHeight = 320;
const Uint16 kTreeScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing;
const Uint16 kListScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing | 0x04;
const Uint16 kViewBehaviour = itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects |
                              itemBehav_DragItems;
const Uint32 kFollowDelay = 500;

// Used for the initial bounds of a pane's content; the scroller must be built first, as its bars
// and frame decide the visible size.
SRect ContentOf(CScrollerView* inScroller)
{
    return SRect(0, 0, inScroller->GetVisibleContentWidth(), inScroller->GetVisibleContentHeight());
}

// Gives tree and list the same behaviour; only the ID tells their hits apart. The handler is
// stored in the view, so the destructor has to take it out again.
template <class V>
void SetUpView(V* inView, Uint32 inID, CDragAndDropHandler* inHandler)
{
    inView->SetBehaviour(kViewBehaviour);
    inView->mSizing = sizing_MoveRight | sizing_FullHeight;
    inView->SetCanFocus(true);
    inView->mID = inID;
    inView->SetDragAndDropHandler(inHandler);
    inView->SetVisible(true);
}

// A null path counts as empty whatever size comes with it, so null and a block of size 0 are the
// same. Sizes are compared first, and the bytes are read only when both are equal and not 0.
bool SamePath(const void* inA, Uint32 inSizeA, const void* inB, Uint32 inSizeB)
{
    if (!inA)
        inSizeA = 0;
    if (!inB)
        inSizeB = 0;
    return inSizeA == inSizeB && (inSizeA == 0 || UMemory::Compare(inA, inB, inSizeA) == 0);
}

} // namespace

// The items window is the first base and is built first, so mVC exists by the time it is passed to
// CMyFileWin. Swapping the bases in the class would hand over a member not yet set.
CMyFileExplWin::CMyFileExplWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyItemsTreeWin<SMyFileItem>(SRect(0, 0, kWidth, kHeight), inPath, inPathSize, inChecksum),
      CMyFileWin(SRect(0, 0, kWidth, kHeight), mVC)
{
    _SetWinIcon(mWindow, 401);
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x05" "Files"));
    UWindow::SetLimits(mWindow, 350, 200, 0x7fff, 0x7fff);

    mPane = new CPaneView(mVC, SRect(0, 30, kWidth, kHeight));
    mPane->mSizing = sizing_MoveRight | sizing_MoveBottom;

    mTreeScroller = new CScrollerView(mPane, SRect(-1, 0, 250, 291), kTreeScrollOptions, 0);
    mTreeScroller->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mTreeScroller->SetCanFocus(true);
    // The tree gets the addresses of the window's path and size, not their present values, so it
    // can follow when the window changes them.
    auto* tree = new CMyFileTreeView(mTreeScroller, ContentOf(mTreeScroller), &mPathData, &mPathSize, false);
    mTreeView = tree;
    SetUpView(tree, kCmdFileExplTree, static_cast<CMyFileWin*>(this));
    mTreeScroller->SetVisible(true);

    // The list starts at 255 and the tree ends at 250, which leaves 5 units between the panes. The
    // outer edges lie one unit beyond the pane's 520 by 290.
    mListScroller = new CScrollerView(mPane, SRect(255, 0, 521, 291), kListScrollOptions, 0);
    mListScroller->mSizing = sizing_MoveLeft | sizing_MoveRight | sizing_MoveBottom;
    mListScroller->SetCanFocus(true);
    mFileListView = new CMyFileListView(mListScroller, ContentOf(mListScroller), false);
    SetUpView(mFileListView, kCmdFileExplList, static_cast<CMyFileWin*>(this));
    mListScroller->SetVisible(true);

    mPane->SetViewLimits(mTreeScroller, 150, 0);
    mPane->SetViewLimits(mListScroller, 150, 0);
    mPane->SetFocusView(mTreeScroller);
    mPane->SetVisible(true);
    mVC->SetFocusView(mPane);
    // No folder is selected yet, so the right pane has nothing to load.
    mFileListView->SetStatus(kStatusEmpty);
    gApp->mFileWinList.AddItem(this);
    // Has to come after both views are created, since it asks each for its focus state. Called
    // from a constructor, it runs this class's version.
    SetAccess();
}

CMyFileExplWin::~CMyFileExplWin()
{
    // The timer holds a raw pointer to this window, so it has to go before the window does; a
    // later tick would call into a destroyed object.
    UTimer::Dispose(mFileListTimer);
    // the views outlive this part: they must not call it any more
    FileTree()->SetDragAndDropHandler(nullptr);
    mFileListView->SetDragAndDropHandler(nullptr);
    gApp->mFileWinList.RemoveItem(static_cast<CMyItemsWin*>(this));
}

bool CMyFileExplWin::TreeHasFocus() const
{
    return mTreeView->mState == viewState_Focus;
}

bool CMyFileExplWin::ListHasFocus() const
{
    return mFileListView->mState == viewState_Focus;
}

// Empties both panes but marks only the tree as loading: with the tree empty no folder is
// selected, so the list has nothing to wait for.
void CMyFileExplWin::GetContent()
{
    FileTree()->DeleteAll();
    mFileListView->DeleteAll();
    SetStatus(kStatusLoading);
    mFileListView->SetStatus(kStatusEmpty);
    GetFileContent(mPathData, mPathSize);
}

void CMyFileExplWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inAddToCache)
{
    // The old branch goes first, so that a folder listed again is replaced and its items do not
    // appear twice.
    FileTree()->DeletePath(inPath, inPathSize);
    FileTree()->AddListFromFields(inPath, inPathSize, inFields);
    SetStatus(FileTree()->GetTreeCount() ? kStatusNone : kStatusEmpty);
    if (FileTree()->GetFirstSelectedTreeItem()) {
        // The path is a fresh block owned here, so it is compared before it is disposed of. When
        // another folder is selected, the right pane stays as it is.
        Uint32 size = 0;
        TPtrObj* selected = FileTree()->GetSelectedFolderPath(size);
        const bool same = SamePath(selected, size, inPath, inPathSize);
        UMemory::Dispose(selected);
        if (same) {
            mFileListView->DeleteAll();
            mFileListView->SetStatus(mFileListView->AddListFromFields(inFields) ? kStatusNone : kStatusEmpty);
        }
    }
    SetAccess();
    // Going back is possible only below the top level, where the window's path is not empty.
    EnableGoBack(mPathData && mPathSize);
    if (inAddToCache)
        gApp->AddCacheFileList(inPath, inPathSize, inFields);
}

// Collects the selected item's name, type and parent folder from the focused pane and passes them
// to SetFileAccess. With no focus these are an empty name, type 0 and a null path.
void CMyFileExplWin::SetAccess()
{
    Uint8 name[256];
    Uint32 type = 0, size = 0;
    bool mustFree = false;
    const bool isFolder = GetSelectedItemName(name, &type, nullptr);
    TPtrObj* path = GetSelectedParentFolderPath(size, &mustFree);
    // The path must live until this call returns, so it is disposed of afterwards.
    SetFileAccess(name, path, size, type, isFolder);
    if (mustFree)
        UMemory::Dispose(path);
}

bool CMyFileExplWin::GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse)
{
    if (TreeHasFocus())
        return FileTree()->GetSelectedItemName(outName, outType, inMouse);
    if (ListHasFocus())
        return mFileListView->GetSelectedItemName(outName, outType, inMouse);
    outName[0] = 0;
    if (outType)
        *outType = 0;
    return false;
}

// In the tree the parent lies one level above the selected item; for an item in the list it is the
// folder selected in the tree. With B selected inside A and C in the list, the tree's focus gives
// A and the list's focus gives A, B. The result is the caller's to dispose of.
TPtrObj* CMyFileExplWin::GetSelectedParentFolderPath(Uint32& outSize, bool* outMustFree)
{
    if (outMustFree)
        *outMustFree = true;
    outSize = 0;
    if (TreeHasFocus())
        return FileTree()->GetSelectedParentFolderPath(outSize);
    if (ListHasFocus())
        return FileTree()->GetSelectedFolderPath(outSize);
    return nullptr;
}

// The tree's folder, made one level longer when the list has the focus and a folder is selected
// there. The caller owns the returned block.
TPtrObj* CMyFileExplWin::GetSelectedFolderPath(Uint32& outSize)
{
    TPtrObj* path = FileTree()->GetSelectedFolderPath(outSize);
    if (!ListHasFocus())
        return path;
    Uint8 name[256];
    if (!mFileListView->GetSelectedItemName(name, nullptr, nullptr) || !name[0])
        return path;
    // One path level: two zero bytes, the name's length, then the name. "Docs" takes 7 bytes, and
    // the longest name of 255 takes 258, which fits.
    Uint8 level[259] = {0, 0};
    level[2] = name[0];
    std::copy(name + 1, name + 1 + name[0], level + 3);
    TPtrObj* longer = nullptr;
    try {
        // outSize goes in as the size of the old path and comes back as that of the longer one.
        // The old block is still needed during the call, so it is disposed of after it, on failure
        // too.
        longer = CMyPathData::MakePath(path, outSize, level, name[0] + 3u, 1, &outSize);
    } catch (...) {
        UMemory::Dispose(path);
        throw;
    }
    UMemory::Dispose(path);
    return longer;
}

void CMyFileExplWin::GetContentFileList()
{
    // Cancels a pending delayed call, which would otherwise list the same folder a second time.
    UTimer::Stop(mFileListTimer);
    mFileListView->DeleteAll();
    if (!FileTree()->GetFirstSelectedTreeItem()) {
        mFileListView->SetStatus(kStatusEmpty);
        return;
    }
    mFileListView->SetStatus(kStatusLoading);
    Uint32 size = 0;
    TPtrObj* path = FileTree()->GetSelectedFolderPath(size);
    try {
        // A cached list is shown at once. Without one the pane stays on loading until SetContent
        // is called for this path.
        if (TFieldDataObj* cached = gApp->SearchCacheFileList(path, size))
            mFileListView->SetStatus(mFileListView->AddListFromFields(cached) ? kStatusNone : kStatusEmpty);
        else
            gApp->RequestFileList(path, size);
    } catch (...) {
        UMemory::Dispose(path);
        throw;
    }
    UMemory::Dispose(path);
}

// Creates the timer on first use and starts it anew on each call, so quick moves through the tree
// cause one listing: calls at 0 and 300 ms list the folder at 800 ms.
void CMyFileExplWin::GetContentFileListTimer()
{
    if (!mFileListTimer)
        mFileListTimer = UTimer::New(FileListTimer, this);
    UTimer::Start(mFileListTimer, kFollowDelay, 0);
}

void CMyFileExplWin::FileListTimer(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == msg_Timer)
        static_cast<CMyFileExplWin*>(inContext)->GetContentFileList();
}

void CMyFileExplWin::FollowTreeSelection(bool inAtOnce)
{
    if (inAtOnce)
        GetContentFileList();
    else
        GetContentFileListTimer();
}

// False can mean two things: the folder's list could not be had, or it holds no such partial file.
bool CMyFileExplWin::HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder)
{
    if (!gApp->AwaitFileList(inPath, inPathSize, this))
        return false;
    return mFileListView->HasPartialFile(inName, inIsFolder);
}

// The tree's uploads go first; the list is asked only when the tree has none to give.
TFileSysRefObj* CMyFileExplWin::GetItemToUpload()
{
    if (TFileSysRefObj* file = FileTree()->GetItemToUpload())
        return file;
    return mFileListView->GetItemToUpload();
}

void CMyFileExplWin::ClearUploadList()
{
    FileTree()->ClearUploadList();
    mFileListView->ClearUploadList();
}

void CMyFileExplWin::SearchFileName()
{
    Uint8 text[256];
    GetSearchText(text);
    if (!text[0])
        return;
    // The search box is emptied whether or not a name matches.
    mViews.searchText->SetText(nullptr, 0);
    if (TreeHasFocus()) {
        const Uint32 found = FileTree()->SearchNames(text);
        // The old selection is dropped even when nothing was found, so a failed search leaves the
        // pane with no selection. A found index of 0 stands for no match.
        FileTree()->DeselectAllTreeItems();
        if (found) {
            FileTree()->SelectTreeItem(found, true);
            FileTree()->MakeTreeItemVisibleInList(found, 0x180);
        }
    } else if (ListHasFocus()) {
        const Uint32 found = mFileListView->SearchNames(text);
        mFileListView->DeselectAll();
        if (found) {
            mFileListView->SetItemSelect(found, true);
            mFileListView->MakeItemVisible(found, 0x180);
        }
    }
}

// The file shortcuts get the key first; a key they do not take goes on to the window's usual
// handling.
void CMyFileExplWin::KeyDown(const SKeyMsgData& inMsg)
{
    if (!FileKeyDown(inMsg))
        CWindow::KeyDown(inMsg);
}
