// The list-style file window (twin: CMyFileListWin.h).
#include "CMyFileListWin.h"

#include "CScrollerView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UKeyboard.h"
#include "UMemory.h"

namespace {

// Shows one folder in a single list. GetContent empties the list and asks for the folder at
// mPathData, and SetContent replaces the rows with the fields it is given. The selection feeds
// SetAccess, which decides what the window's file commands allow. Since the rows all lie in the
// window's own folder, their parent path is mPathData itself, lent out and not copied.
const Int32 kWidth = 300;
const Int32 kHeight = 260;
const Uint16 kScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing | 0x04;
const Uint16 kViewBehaviour = itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects |
                              itemBehav_DragItems;

} // namespace

// The list window is the first base, so mVC is ready when it is passed to the CMyFileWin part.
CMyFileListWin::CMyFileListWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyItemsListWin(SRect(0, 0, kWidth, kHeight), inPath, inPathSize, inChecksum),
      CMyFileWin(SRect(0, 0, kWidth, kHeight), mVC)
{
    _SetWinIcon(mWindow, 401);
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x05" "Files"));
    UWindow::SetLimits(mWindow, 280, 150, 0x7fff, 0x7fff);

    // Starts 30 units down, below the strip at the top of the window, and reaches one unit past
    // the other three edges.
    mScroller = new CScrollerView(mVC, SRect(-1, 30, kWidth + 1, kHeight + 1), kScrollOptions, 0);
    mScroller->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mScroller->SetCanFocus(true);
    // Measured after the scroller is built, because its bar takes part of the width.
    const SRect content(0, 0, mScroller->GetVisibleContentWidth(), mScroller->GetVisibleContentHeight());
    auto* list = new CMyFileListView(mScroller, content, true);
    mListView = list;
    list->SetBehaviour(kViewBehaviour);
    list->mSizing = sizing_MoveRight | sizing_FullHeight;
    list->SetCanFocus(true);
    list->mID = kCmdFileList;
    list->SetDragAndDropHandler(static_cast<CMyFileWin*>(this));
    list->SetVisible(true);
    mScroller->SetVisible(true);
    mVC->SetFocusView(mScroller);
    gApp->mFileWinList.AddItem(this);
    // Comes last because it asks the list for its selection, so mListView must be set.
    SetAccess();
}

CMyFileListWin::~CMyFileListWin()
{
    // the views outlive this part: they must not call it any more
    FileList()->SetDragAndDropHandler(nullptr);
    gApp->mFileWinList.RemoveItem(static_cast<CMyItemsWin*>(this));
}

void CMyFileListWin::GetContent()
{
    FileList()->DeleteAll();
    SetStatus(kStatusLoading);
    GetFileContent(mPathData, mPathSize);
}

// The rows are replaced whatever inPath says; the path serves only as the key for the cache.
void CMyFileListWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inAddToCache)
{
    FileList()->DeleteAll();
    const bool added = FileList()->AddListFromFields(inFields);
    SetStatus(added ? kStatusNone : kStatusEmpty);
    SetAccess();
    // An empty path is the top level, from which there is nowhere to go back.
    EnableGoBack(mPathData && mPathSize);
    if (inAddToCache)
        gApp->AddCacheFileList(inPath, inPathSize, inFields);
}

// With nothing selected, the name and type come from the list view's own answer; the folder is the
// window's in either case.
void CMyFileListWin::SetAccess()
{
    Uint8 name[256];
    Uint32 type = 0;
    const bool isFolder = GetSelectedItemName(name, &type, nullptr);
    SetFileAccess(name, mPathData, mPathSize, type, isFolder);
}

bool CMyFileListWin::GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse)
{
    return FileList()->GetSelectedItemName(outName, outType, inMouse);
}

// Returns the window's own block and says so through outMustFree: disposing of it would leave
// mPathData dangling. A null path is reported with size 0, whatever mPathSize holds.
TPtrObj* CMyFileListWin::GetSelectedParentFolderPath(Uint32& outSize, bool* outMustFree)
{
    outSize = mPathData ? mPathSize : 0;
    if (outMustFree)
        *outMustFree = false;
    return mPathData;
}

// False also when the folder's list could not be had, in which case the rows are not searched.
bool CMyFileListWin::HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder)
{
    if (!gApp->AwaitFileList(inPath, inPathSize, this))
        return false;
    return FileList()->HasPartialFile(inName, inIsFolder);
}

TFileSysRefObj* CMyFileListWin::GetItemToUpload()
{
    return FileList()->GetItemToUpload();
}

void CMyFileListWin::ClearUploadList()
{
    FileList()->ClearUploadList();
}

void CMyFileListWin::SearchFileName()
{
    Uint8 text[256];
    GetSearchText(text);
    if (!text[0])
        return;
    mViews.searchText->SetText(nullptr, 0);
    const Uint32 found = FileList()->SearchNames(text);
    // Runs even without a match, so a failed search clears the selection; 0 means not found.
    FileList()->DeselectAll();
    if (found) {
        FileList()->SetItemSelect(found, true);
        FileList()->MakeItemVisible(found, 0x180);
    }
}

void CMyFileListWin::KeyDown(const SKeyMsgData& inMsg)
{
    // Backspace is taken before the shared shortcuts and opens the parent folder; the modifier
    // keys are passed along. It goes no further, so the other handlers do not see it.
    if (inMsg.keyCode == key_Backspace) {
        gApp->DoFileOpenParent(this, inMsg.mods);
        return;
    }
    if (!FileKeyDown(inMsg))
        CWindow::KeyDown(inMsg);
}
