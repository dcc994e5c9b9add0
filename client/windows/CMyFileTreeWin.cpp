// The tree-style file window (twin: CMyFileTreeWin.h).
#include "CMyFileTreeWin.h"

#include "CScrollerView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UMemory.h"

namespace {

// Puts a tree view of one server folder inside a scroller and ties it to the shared file window
// code. The window holds the current path and the tree reads it through pointers, so both agree on
// what the root is. GetContent empties the tree and asks for the listing, SetContent replaces the
// rows of one folder, and SetAccess passes the selection on to SetFileAccess. Uploads,
// partial-file checks and name search are handed to the tree.
const Int32 kWidth = 300;
const Int32 kHeight = 260;
const Uint16 kScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing | 0x04;
const Uint16 kViewBehaviour = itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects |
                              itemBehav_DragItems;

} // namespace

CMyFileTreeWin::CMyFileTreeWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyItemsTreeWin<SMyFileItem>(SRect(0, 0, kWidth, kHeight), inPath, inPathSize, inChecksum),
      CMyFileWin(SRect(0, 0, kWidth, kHeight), mVC)
{
    _SetWinIcon(mWindow, 401);
    // The length byte is a literal of its own because a hex escape takes in every hex digit that
    // follows: written together, \x05F would be read as one character.
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x05" "Files"));
    UWindow::SetLimits(mWindow, 280, 150, 0x7fff, 0x7fff);

    mScroller = new CScrollerView(mVC, SRect(-1, 30, kWidth + 1, kHeight + 1), kScrollOptions, 0);
    mScroller->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mScroller->SetCanFocus(true);
    const SRect content(0, 0, mScroller->GetVisibleContentWidth(), mScroller->GetVisibleContentHeight());
    // The tree gets the addresses of the path fields, not their values, so it follows a later
    // change of path. The last argument makes it list files as well as folders.
    auto* tree = new CMyFileTreeView(mScroller, content, &mPathData, &mPathSize, true);
    mTreeView = tree;
    tree->SetBehaviour(kViewBehaviour);
    tree->mSizing = sizing_MoveRight | sizing_FullHeight;
    tree->SetCanFocus(true);
    tree->mID = kCmdFileTree;
    tree->SetDragAndDropHandler(static_cast<CMyFileWin*>(this));
    tree->SetVisible(true);
    mScroller->SetVisible(true);
    mVC->SetFocusView(mScroller);
    gApp->mFileWinList.AddItem(this);
    // Comes last because it reads the selection through mTreeView.
    SetAccess();
}

CMyFileTreeWin::~CMyFileTreeWin()
{
    // the views outlive this part: they must not call it any more
    FileTree()->SetDragAndDropHandler(nullptr);
    gApp->mFileWinList.RemoveItem(static_cast<CMyItemsWin*>(this));
}

void CMyFileTreeWin::GetContent()
{
    FileTree()->DeleteAll();
    SetStatus(kStatusLoading);
    GetFileContent(mPathData, mPathSize);
}

void CMyFileTreeWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inAddToCache)
{
    // The folder's old rows go first, or a repeated listing would double them. If the path is not
    // in the tree, neither call changes it.
    FileTree()->DeletePath(inPath, inPathSize);
    FileTree()->AddListFromFields(inPath, inPathSize, inFields);
    // Counts the whole tree, so an empty sub-folder does not set the empty status.
    SetStatus(FileTree()->GetTreeCount() ? kStatusNone : kStatusEmpty);
    SetAccess();
    EnableGoBack(mPathData && mPathSize);
    if (inAddToCache)
        gApp->AddCacheFileList(inPath, inPathSize, inFields);
}

void CMyFileTreeWin::SetAccess()
{
    Uint8 name[256];
    Uint32 type = 0, size = 0;
    const bool isFolder = GetSelectedItemName(name, &type, nullptr);
    TPtrObj* path = FileTree()->GetSelectedParentFolderPath(size);
    SetFileAccess(name, path, size, type, isFolder);
    UMemory::Dispose(path);
}

bool CMyFileTreeWin::GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse)
{
    return FileTree()->GetSelectedItemName(outName, outType, inMouse);
}

TPtrObj* CMyFileTreeWin::GetSelectedParentFolderPath(Uint32& outSize, bool* outMustFree)
{
    // The tree builds a new block for each call, so the caller has to free it.
    if (outMustFree)
        *outMustFree = true;
    return FileTree()->GetSelectedParentFolderPath(outSize);
}

TPtrObj* CMyFileTreeWin::GetSelectedFolderPath(Uint32& outSize)
{
    return FileTree()->GetSelectedFolderPath(outSize);
}

bool CMyFileTreeWin::HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder)
{
    if (!gApp->AwaitFileList(inPath, inPathSize, this))
        return false;
    return FileTree()->HasPartialFile(inName, inPath, inPathSize, inIsFolder);
}

TFileSysRefObj* CMyFileTreeWin::GetItemToUpload()
{
    return FileTree()->GetItemToUpload();
}

void CMyFileTreeWin::ClearUploadList()
{
    FileTree()->ClearUploadList();
}

void CMyFileTreeWin::SearchFileName()
{
    Uint8 text[256];
    GetSearchText(text);
    if (!text[0])
        return;
    mViews.searchText->SetText(nullptr, 0);
    const Uint32 found = FileTree()->SearchNames(text);
    // Runs on a miss too, so a failed search leaves nothing selected.
    FileTree()->DeselectAllTreeItems();
    if (found) {
        FileTree()->SelectTreeItem(found, true);
        FileTree()->MakeTreeItemVisibleInList(found, 0x180);
    }
}

void CMyFileTreeWin::KeyDown(const SKeyMsgData& inMsg)
{
    if (!FileKeyDown(inMsg))
        CWindow::KeyDown(inMsg);
}
