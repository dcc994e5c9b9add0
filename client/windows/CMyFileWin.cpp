// What the three file windows share: the strip, type-to-search, drags out and drag actions (twin: CMyFileWin.h).
#include "CMyFileWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CStaticViews.h"
#include "Quorvel.h"
#include "QuorvelFileTasks.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "UDragAndDrop.h"
#include "UError.h"
#include "UErrorCodes.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "URegion.h"
#include "UText.h"
#include "UTimer.h"

#include <algorithm>
#include <cstring>

namespace {

// Each letter restarts this wait, so letters typed at 0, 400 and 900 ms lead to one search at
// about 1900 ms.
const Uint32 kSearchDelay = 1000;       // ms after the last typed letter
const Uint32 kSystemFileListFormat = 15;

} // namespace

CMyFileWin::CMyFileWin(const SRect& inBounds, CContainerView* inRoot)
{
    const Int32 w = inBounds.GetWidth();
    // The buttons on the left are 24 wide and start 27 apart: 3 to 27, 30 to 54, up to Refresh at
    // 165 to 189. Delete and the search line are measured from the right edge: in a window 400
    // wide, Delete spans 373 to 397 and the search line ends at 368.
    mViews.parentFolder = MakeBarButton(inRoot, SRect(3, 3, 27, 27), 230, "Go Back", kCmdGoParent);
    mViews.downloadBtn = MakeBarButton(inRoot, SRect(30, 3, 54, 27), 210, "Download", kCmdDownload);
    mViews.uploadBtn = MakeBarButton(inRoot, SRect(57, 3, 81, 27), 211, "Upload", kCmdUpload);
    mViews.viewBtn = MakeBarButton(inRoot, SRect(84, 3, 108, 27), 217, "View", kCmdView);
    mViews.infoBtn = MakeBarButton(inRoot, SRect(111, 3, 135, 27), 215, "Get Info", kCmdGetInfo);
    mViews.newfolderBtn = MakeBarButton(inRoot, SRect(138, 3, 162, 27), 401, "New Folder", kCmdNewFolder);
    // The pointer is not kept, because SetFileAccess leaves Refresh alone whatever is selected.
    MakeBarButton(inRoot, SRect(165, 3, 189, 27), 205, "Refresh", kCmdRefresh);
    mViews.deleteBtn = MakeBarButton(inRoot, SRect(w - 27, 3, w - 3, 27), 212, "Delete", kCmdDelete);
    mViews.deleteBtn->mSizing = sizing_MoveLeft | sizing_MoveRight;

    mViews.searchText = new CLabelView(inRoot, SRect(194, 10, w - 32, 24), nullptr, nullptr);
    if (fd_Default9Bold)
        mViews.searchText->SetFont(fd_Default9Bold);
    else
        mViews.searchText->SetFont(fontName_Default, nullptr, 9, fontEffect_Bold);
    mViews.searchText->mSizing = sizing_MoveRight;
    mViews.searchText->SetVisible(true);
}

CMyFileWin::~CMyFileWin()
{
    // The timer holds this object as its context, so it must not outlive it.
    UTimer::Dispose(mSearchTimer);
}

CMyFileWin* AsFileWin(CWindow* inWin)
{
    // CWindow and CMyFileWin are unrelated bases of a file window, so only a dynamic cast can
    // cross from one to the other; it gives null for a window of another kind.
    return dynamic_cast<CMyFileWin*>(inWin);
}

// --- content and buttons

void CMyFileWin::GetFileContent(const void* inPath, Uint32 inPathSize)
{
    // A cached listing is shown at once, and the false keeps SetContent from adding it to the
    // cache again.
    if (TFieldDataObj* cached = gApp->SearchCacheFileList(inPath, inPathSize))
        SetContent(inPath, inPathSize, cached, false);
    else
        gApp->RequestFileList(inPath, inPathSize);
}

void CMyFileWin::SetFileAccess(const Uint8*, const void* inPath, Uint32 inPathSize, Uint32 inType, bool inIsFolder)
{
    // Type 0 stands for no selection.
    mViews.downloadBtn->SetEnable(inType != 0 && gApp->HasFolderPriv(kPrivDownloadFiles));
    // The top folder has no path, so Upload stays disabled there whatever the privileges are.
    mViews.uploadBtn->SetEnable(inPath && inPathSize && gApp->HasFolderPriv(kPrivUploadFiles));
    mViews.newfolderBtn->SetEnable(gApp->HasFolderPriv(kPrivCreateFolders));
    if (inType == 0) {
        mViews.viewBtn->SetEnable(false);
        mViews.infoBtn->SetEnable(false);
        mViews.deleteBtn->SetVisible(false);
        return;
    }
    mViews.infoBtn->SetEnable(true);
    // Both the flag and the type must say folder; otherwise the item falls under the file
    // privileges.
    if (inIsFolder && inType == kMyFolderType) {
        mViews.viewBtn->SetEnable(false);
        mViews.deleteBtn->SetVisible(gApp->HasFolderPriv(kPrivDeleteFolders));
    } else {
        mViews.viewBtn->SetEnable(gApp->HasFolderPriv(kPrivDownloadFiles));
        mViews.deleteBtn->SetVisible(gApp->HasFolderPriv(kPrivDeleteFiles));
    }
    mViews.deleteBtn->SetEnable(true);
}

void CMyFileWin::EnableGoBack(bool inHasPath)
{
    mViews.parentFolder->SetEnable(inHasPath);
}

// --- type-to-search

void CMyFileWin::GetSearchText(Uint8* outText)
{
    // Set before the early return, so that a label without text gives an empty string and not an
    // unset length byte.
    outText[0] = 0;
    CLabelView* label = mViews.searchText;
    if (!label->mText)
        return;
    // One length byte can count no more than 255, which with the byte itself fills the caller's
    // 256-byte buffer.
    const Uint32 n = std::min<Uint32>(UMemory::GetSize(label->mText), 255);
    StHdlLock lock(label->mText);
    std::memcpy(outText + 1, lock.Data(), n);
    outText[0] = Uint8(n);
}

bool CMyFileWin::FileKeyDown(const SKeyMsgData& inMsg)
{
    // A true result means the key was used. Return with an empty search line gives false, which
    // leaves that key to the caller.
    if (inMsg.keyChar && UText::IsPrinting(inMsg.keyChar)) {
        const Uint8 c = Uint8(inMsg.keyChar);
        mViews.searchText->AppendText(&c, 1);
        if (!mSearchTimer)
            mSearchTimer = UTimer::New(SearchTimer, this);
        UTimer::Start(mSearchTimer, kSearchDelay, 0);
        return true;
    }
    Uint8 text[256];
    GetSearchText(text);
    if (inMsg.keyChar == 13 && text[0]) {
        // Without this stop, the pending timer would run the same search a second time.
        UTimer::Stop(mSearchTimer);
        SearchFileName();
        return true;
    }
    return false;
}

void CMyFileWin::SearchTimer(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    // The cast is right only because FileKeyDown passes a CMyFileWin pointer as the context; a
    // pointer to another base of the window would not convert back through void.
    if (inMsg == msg_Timer)
        static_cast<CMyFileWin*>(inContext)->SearchFileName();
}

// --- dragging a server item

Uint16 CMyFileWin::ActionFor(TDragObj* inDrag, Uint16 inMods)
{
    const Uint32 count = UDragAndDrop::GetFlavourCount(inDrag, 1);
    for (Uint32 i = 1; i <= count; i++) {
        const Uint32 flavor = UDragAndDrop::GetFlavor(inDrag, i, 1);
        // Flavours are compared by their low 16 bits, so 'QVFN' (0x5156464E) is matched as 0x464E.
        // Alt and Control must both be down for a link; either key alone still gives a move.
        if (flavor == kSystemFileListFormat || flavor == (kFileNameFlavor & 0xFFFF))
            return (inMods & mod_Alt) && (inMods & mod_Control) ? dragAction_Link : dragAction_Move;
    }
    return dragAction_None;
}

void CMyFileWin::HandleSetDragAction(CDragAndDroppable*, const SDragMsgData& inMsg)
{
    // an item may not be dropped into the list it comes from
    if (mCurrentDrag && UDragAndDrop::Equals(inMsg.drag, mCurrentDrag)) {
        UDragAndDrop::SetDragAction(inMsg.drag, dragAction_None);
        return;
    }
    UDragAndDrop::SetDragAction(inMsg.drag, ActionFor(inMsg.drag, inMsg.mods));
}

bool CMyFileWin::HandleDrop(CDragAndDroppable*, const SDragMsgData&)
{
    return false;
}

void CMyFileWin::HandleDrag(CDragAndDroppable* inView, const SMouseMsgData& inMsg)
{
    if (!UDragAndDrop::IsAvailable())
        return;
    Uint8 name[256];
    Uint32 type = 0;
    // The mouse data limits this to a press on the icon or name of a row. Elsewhere the name comes
    // back empty and no drag starts.
    const bool isFolder = GetSelectedItemName(name, &type, &inMsg);
    if (!name[0])
        return;
    auto* view = dynamic_cast<CSelectableItemsView*>(inView);
    if (!view)
        return;
    Uint32 pathSize = 0;
    bool mustFree = false;
    TPtrObj* path = GetSelectedParentFolderPath(pathSize, &mustFree);
    // The send handler gets the address of this local, so the drag has to be disposed before the
    // function returns; cleanUp does so on both ways out.
    SMyPromisedItem promise = {};
    std::memcpy(promise.name, name, name[0] + 1);
    promise.isFolder = isFolder;
    if (path && pathSize && pathSize <= sizeof(promise.path)) {
        std::memcpy(promise.path, path, pathSize);
        promise.pathSize = pathSize;
    }
    TDragObj* drag = nullptr;
    TRegionObj* outline = nullptr;
    // Captured by reference, so it sees whatever had been created by the time it runs.
    // mCurrentDrag is cleared first, so HandleSetDragAction is not left comparing with a disposed
    // drag.
    auto cleanUp = [&] {
        mCurrentDrag = nullptr;
        URegion::Dispose(outline);
        UDragAndDrop::Dispose(drag);
        if (mustFree)
            UMemory::Dispose(path);
    };
    try {
        drag = UDragAndDrop::New();
        UDragAndDrop::AddFlavor(drag, 1, kFileNameFlavor, name + 1, name[0]);
        const Uint8 folderFlag = isFolder ? 1 : 0;
        UDragAndDrop::AddFlavor(drag, 1, kFileIsFolderFlavor, &folderFlag, 1);
        // Written byte by byte, so the order is big-endian on any machine: 'fldr' becomes 66 6C 64
        // 72.
        const Uint8 code[4] = {Uint8(type >> 24), Uint8(type >> 16), Uint8(type >> 8), Uint8(type)};
        UDragAndDrop::AddFlavor(drag, 1, kFileTypeFlavor, code, 4);
        if (path && pathSize)
            UDragAndDrop::AddFlavor(drag, 1, kFilePathFlavor, path, pathSize);
        UDragAndDrop::AddPromisedFileSysFlavor(drag, name[0], name + 1);
        UDragAndDrop::SetSendHandler(drag, DownloadDragSendProc, &promise);

        Int32 dh, dv;
        // The mouse position and the outline are in the view's coordinates while tracking uses the
        // screen's, so both are moved by the same delta.
        view->GetScreenDelta(dh, dv);
        outline = URegion::New();
        view->GetSelectedItemsRegion(outline);
        URegion::Move(outline, dh, dv);
        URegion::SetOutline(outline, 2, 2);
        // the list window's own folder: its drops onto itself are refused
        if (!mustFree)
            mCurrentDrag = drag;
        UDragAndDrop::Track(drag, SPoint(inMsg.loc.h + dh, inMsg.loc.v + dv), outline);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void CMyFileWin::DownloadDragSendProc(TDragObj* inDrag, Uint32, Uint32, void* inRef, bool& outDone)
{
    const auto* item = static_cast<const SMyPromisedItem*>(inRef);
    // Setting outDone here ends the promise with nothing created. The path is checked only when it
    // has a size, since size 0 means the top folder.
    if (!item || !gApp->mIsConnected || !item->name[0] ||
        (item->pathSize && !IsWellFormedPath(item->path, item->pathSize))) {
        outDone = true;
        return;
    }
    StFileSysRef folder(UDragAndDrop::GetDropFolder(inDrag));
    // the server's name is made valid and kept inside the drop folder
    Uint8 localName[256];
    std::memcpy(localName, item->name, item->name[0] + 1);
    // Validation can change the length as well as the characters. The unchanged item->name is
    // still needed below, because the server knows the item by that name.
    localName[0] = Uint8(UFileSys::ValidateFileName(localName + 1, localName[0]));
    StFileSysRef target(UFileSys::New(folder, nullptr, 0, localName));
    // The order matters: a partial item is looked for before the plain existence test, which would
    // otherwise take it for a finished download.
    bool resume = CMyApplication::FindResumableFile(target, item->isFolder);
    if (!resume) {
        if (UFileSys::Exists(target)) {
            outDone = true;    // a complete earlier download: the drop takes it
            return;
        }
        try {
            if (item->isFolder)
                UFileSys::CreateFolder(target);
            else
                UFileSys::CreateFile(target, kPartialFileType, kPartialFileCreator);
        } catch (const SError& err) {
            Uint32 type = 0, creator = 0;
            // The name can be taken between the existence test and the creation. Such a file is
            // resumed only if it carries the partial type and creator; any other error or file
            // passes the exception on.
            if (err.type != kErrNameExists.type || err.id != kErrNameExists.id)
                throw;
            UFileSys::GetTypeAndCreatorCode(target, &type, &creator);
            if (type != kPartialFileType || creator != kPartialFileCreator)
                throw;
            resume = true;
        }
    }
    // Only a file is reported to the drag as created; a folder goes straight to the download.
    if (!item->isFolder)
        UDragAndDrop::CreatedPromisedFile(inDrag, 1, target);
    // outDone is passed on by reference and set when the download ends, so it may still be false
    // when this handler returns.
    gApp->StartPromisedDownload(item->pathSize ? item->path : nullptr, item->pathSize, item->name, localName, target,
                                item->isFolder, resume, outDone);
}
