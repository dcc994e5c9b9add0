// The file commands: what the file windows' buttons, rows, drops and keys ask of the application, and the file windows' lifecycle.
#include "Quorvel.h"
#include "CMyFileExplWin.h"
#include "CMyFileInfoWin.h"
#include "CMyFileListWin.h"
#include "CMyFileTreeWin.h"
#include "CMyNewFolderWin.h"
#include "CMyViewTextImageWin.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelFileTasks.h"
#include "UApplication.h"
#include "UDragAndDrop.h"
#include "UError.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "UText.h"
#include "USound.h"

#include <cstring>

namespace {

// --- the message boxes of the file commands
enum {
    kBoxResumeDownload = 133,
    kBoxResumeUpload = 134,
    kBoxDeleteFile = 140,
    kBoxDeleteFolder = 147,
    kBoxAliasDownload = 148
};

constexpr Int16 kIconInformation = 1001;
constexpr Int16 kIconCaution = 1002;
constexpr Int16 kSoundBeep = 1;
constexpr Uint16 kPlaceStagger = 10;
constexpr Uint16 kPlaceFreeSpot = 12;

const Uint8 kServerMessageTitle[] = "\x0E" "Server Message";
// The length byte is a separate literal because F is a hex digit: joined to the text, the escape
// would be read as 0x5F followed by "iles".
const Uint8 kFilesTitle[] = "\x05" "Files";

const Uint8* PT(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

// A path block the command frees on every way out, or one it only borrows.
struct StPath {
    TPtrObj* data = nullptr;
    Uint32 size = 0;
    // False for a path lent by a window, which goes on owning the block.
    bool owned = true;
    StPath() = default;
    // A copy would dispose the same block a second time, so copying is ruled out.
    StPath(const StPath&) = delete;
    StPath& operator=(const StPath&) = delete;
    ~StPath()
    {
        if (owned)
            UMemory::Dispose(data);
    }
};

// The selected item of a file window and the path of the folder holding it.
struct SItemTarget {
    // Has no initial value, so it may be read only after GetItemTarget or a view's
    // GetSelectedItemName has filled it.
    Uint8 name[256];
    Uint32 type = 0;
    bool isFolder = false;
    StPath path;
};

bool GetItemTarget(CMyFileWin* inWin, SItemTarget& outTarget)
{
    // The result of GetSelectedItemName only tells a folder from a file. Whether anything is
    // selected shows in the name, which is empty otherwise, and that is what this function
    // returns. The window decides through path.owned whether the path block is to be freed here.
    outTarget.isFolder = inWin->GetSelectedItemName(outTarget.name, &outTarget.type, nullptr);
    outTarget.path.data = inWin->GetSelectedParentFolderPath(outTarget.path.size, &outTarget.path.owned);
    if (!outTarget.path.data)
        outTarget.path.size = 0;
    return outTarget.name[0] != 0;
}

// The folder a tree or paned window's command acts on: the selected folder, the window's own
// when nothing is selected; a list window's own folder.
void GetActionFolder(CMyFileWin* inWin, StPath& outPath)
{
    // For a tree or paned window the path block belongs to outPath and ends with it. A list window
    // lends its own mPathData, so owned is cleared; that block is good only as long as the window
    // keeps it.
    CMyItemsWin* win = inWin->ItemsWin();
    if (auto* tree = dynamic_cast<CMyFileTreeWin*>(win))
        outPath.data = tree->GetSelectedFolderPath(outPath.size);
    else if (auto* expl = dynamic_cast<CMyFileExplWin*>(win))
        outPath.data = expl->GetSelectedFolderPath(outPath.size);
    else {
        outPath.owned = false;
        outPath.data = win->mPathData;
        outPath.size = win->mPathData ? win->mPathSize : 0;
    }
}

bool SamePath(const void* inA, Uint32 inSizeA, const void* inB, Uint32 inSizeB)
{
    // A null path counts as empty whatever size comes with it, so null and a path of size 0 both
    // mean the root and compare equal. memcmp runs only on two non-empty paths of the same size.
    if (!inA)
        inSizeA = 0;
    if (!inB)
        inSizeB = 0;
    return inSizeA == inSizeB && (inSizeA == 0 || std::memcmp(inA, inB, inSizeA) == 0);
}

Uint16 ReadCount(const void* inPath)
{
    // A path starts with the number of its levels in two bytes, high byte first on every machine:
    // 01 02 gives 258. The caller must know that the block holds at least these two bytes.
    const Uint8* p = static_cast<const Uint8*>(inPath);
    return Uint16((p[0] << 8) | p[1]);
}

// The item's own path: its folder's path with its name added.
TPtrObj* ItemPath(const Uint8* inName, const void* inPath, Uint32 inPathSize, Uint32& outSize)
{
    // One level of a path is two zero bytes, the length byte and the name: "Docs" becomes 00 00 04
    // and its four letters, 7 bytes, hence the length plus 3. The longest name, 255 characters,
    // takes 258 bytes and just fills the array. The new block is the caller's to dispose or hand
    // on.
    Uint8 level[258] = {0, 0};
    std::memcpy(level + 2, inName, inName[0] + 1);
    return CMyPathData::MakePath(inPath, inPathSize, level, inName[0] + 3u, 1, &outSize);
}

bool IsAltHeld(Uint32 inMods)
{
    return (inMods & mod_Alt) != 0;
}

bool IsFileWindow(CWindow* inWin)
{
    // A null window gives false, as dynamic_cast turns null into null, so the front window can be
    // passed in without a test. Information windows do not count as file windows.
    return dynamic_cast<CMyFileListWin*>(inWin) || dynamic_cast<CMyFileTreeWin*>(inWin) ||
           dynamic_cast<CMyFileExplWin*>(inWin);
}

// The view kind of a file by the end of its name, then by its type code; 0 for none.
Uint32 ViewKind(const Uint8* inName, Uint32 inType)
{
    // The zeros match no ending, so a name of up to four characters is judged by its type code
    // alone: "a.txt" has the ending .txt, a file named just ".txt" has none.
    char ending[5] = {};
    if (inName[0] > 4) {
        std::memcpy(ending, inName + 1 + inName[0] - 4, 4);
        UText::MakeLowercase(ending, 4);
    }
    auto is = [&](const char* inEnding) { return std::memcmp(ending, inEnding, 4) == 0; };
    // Each kind is tested by ending and type code together, and the first kind that matches wins:
    // "photo.jpg" with the type 'TEXT' is viewed as text. The ending was put in lowercase above,
    // so "PHOTO.JPG" matches too.
    if (is(".txt") || inType == 'TEXT' || inType == 'ttro')
        return 'TEXT';
    if (is(".gif") || inType == 'GIFf')
        return 'GIFf';
    if (is(".jpg") || inType == 'JPEG' || inType == 'JFIF')
        return 'JPEG';
    if (is(".pct") || inType == 'PICT')
        return 'PICT';
    if (is(".bmp") || is(".dib") || inType == 'BMP ')
        return 'BMP ';
    return 0;
}

// Removes what stands at the target: a folder's contents, or a file.
void RemoveExisting(TFileSysRefObj* inTarget, bool inIsFolder)
{
    // inIsFolder says what is to be downloaded, isFolder what stands there now. A folder in the
    // place of a folder is emptied but stays itself, and a file is deleted in either case. A
    // folder in the place of a file is left untouched.
    bool isFolder = false;
    if (!UFileSys::Exists(inTarget, &isFolder))
        return;
    if (inIsFolder && isFolder)
        UFileSys::DeleteFolderContents(inTarget);
    else if (!isFolder)
        UFileSys::DeleteFile(inTarget);
}

} // namespace

// --- refusals

bool CMyApplication::CheckFilePriv(Uint32 inPriv, const char* inRefusal)
{
    // The refusal is shown here, so a caller only has to return on false. The text gets its length
    // in one byte and must therefore stay within 255 characters.
    if (HasFolderPriv(inPriv))
        return true;
    Str255 text;
    text[0] = Uint8(std::strlen(inRefusal));
    std::memcpy(text + 1, inRefusal, text[0]);
    DisplayStandardMessage(kServerMessageTitle, text, kIconCaution, kSoundBeep);
    return false;
}

// --- the file windows

CMyItemsWin* CMyApplication::NewFileWindow(TPtrObj* inPath, Uint32 inSize, Uint32 inSum)
{
    // The path block goes over to the new window, and DoFileDoubleClick gives up its own pointer
    // before calling this. Any style other than list or tree gives the paned window.
    switch (mOptions.nFilesWindow) {
        case kWindowStyleList: return new CMyFileListWin(inPath, inSize, inSum);
        case kWindowStyleTree: return new CMyFileTreeWin(inPath, inSize, inSum);
        default: return new CMyFileExplWin(inPath, inSize, inSum);
    }
}

void CMyApplication::DoShowPublicFiles()
{
    if (!mIsConnected || !mIsAgreed)
        return;
    // An open root window is brought forward, so this method does not make a second one.
    if (CMyItemsWin* win = GetRootFolderWin()) {
        UWindow::BringToFront(win->mWindow);
        return;
    }
    CMyItemsWin* win = NewFileWindow(nullptr, 0, 0);
    try {
        UWindow::SetTitle(win->mWindow, kFilesTitle);
        // The window is centred first and then moved to a free spot. Its content is asked for only
        // after it has been placed and shown.
        win->SetAutoBounds(windowPos_Center, 0);
        win->SetAutoBounds(kPlaceFreeSpot, 0);
        UWindow::SetVisible(win->mWindow, windowShow_Front);
        win->GetContent();
    } catch (...) {
        // A window that could not be fully set up must not stay open.
        delete win;
        throw;
    }
}

void CMyApplication::CloseFileWindows()
{
    DoCloseAllFileWindows();
    // Information windows are a class of their own and need a round of their own. The list is
    // walked from its end because deleting a window can shorten it, and a rising index would then
    // skip the next one. Indexes run from 1, so the loop stops before 0.
    for (Uint32 i = gWindowList.mCount; i >= 1; i--)
        if (auto* win = dynamic_cast<CMyFileInfoWin*>(gWindowList.GetItem(i)))
            delete win;
}

bool CMyApplication::IsFileWindowOpen(const CMyItemsWin* inWin) const
{
    // The pointer is only looked up in the list, not followed, so the question can also be asked
    // about a window that was deleted meanwhile. An index of 0 means that it is not there.
    return inWin && mFileWinList.GetItemIndex(inWin) != 0;
}

void CMyApplication::RequestFileList(const void* inPath, Uint32 inSize)
{
    new CMyGetFileListTask(inPath, inSize);
}

bool CMyApplication::AwaitFileList(const void* inPath, Uint32 inSize, const CMyItemsWin* inWin)
{
    // A listing already in the cache is used without a request. Otherwise the caller is held in
    // the loop while the application goes on handling events, so the window, the connection and
    // the task can all vanish during the wait. That is why the task is looked up in mTaskList
    // before IsFinished is called: a deleted task may no longer be followed.
    if (!SearchCacheFileList(inPath, inSize) && mIsConnected) {
        CMyTask* task = new CMyGetFileListTask(inPath, inSize);
        // ends when the listing is in, its task has ended or the connection is gone
        while (!SearchCacheFileList(inPath, inSize) && mIsConnected && mTaskList.GetItemIndex(task) &&
               !task->IsFinished())
            UApplication::ProcessAndSleep();
    }
    // The loop can also end without a listing, and the window may have been closed meanwhile. True
    // therefore promises all three: the connection stands, inWin is still open and the listing is
    // in the cache.
    return mIsConnected && IsFileWindowOpen(inWin) && SearchCacheFileList(inPath, inSize);
}

void CMyApplication::StartPromisedDownload(const void* inPath, Uint32 inPathSize, const Uint8* inName,
                                           const Uint8* inLocalName, TFileSysRefObj* inTarget, bool inIsFolder,
                                           bool inResume, bool& ioDone)
{
    // For the file task the fixed false is inCreateNew: it renames the file already standing at
    // the target instead of creating one. ioDone turns true when that task is destroyed, whether
    // it succeeded or not, so the variable must outlive the task.
    if (inIsFolder)
        new CMyDownloadFldrTask(inPath, inPathSize, inName, inTarget, inResume, mOptions.bQueueTransfers, false,
                                &ioDone);
    else
        new CMyDownloadFileTask(inPath, inPathSize, inName, inLocalName, inTarget, inResume,
                                mOptions.bQueueTransfers, false, &ioDone);
}

// --- the dispatchers' part

bool CMyApplication::FileWindowHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    const Uint32 mods = inInfo.param & 0xFFFF;
    if (inInfo.id == kCmdShowFiles) {
        DoShowPublicFiles();
        return true;
    }
    if (inInfo.id == kCmdSaveFileInfo || inInfo.id == kCmdFileInfoEdit) {
        // Both commands count as handled even when they come from another kind of window, so they
        // do not travel on through WindowHit. An edit does no more than enable saving.
        if (auto* info = dynamic_cast<CMyFileInfoWin*>(inWin)) {
            if (inInfo.id == kCmdSaveFileInfo)
                DoFileSaveInfo(info);
            else
                info->EnableSave();
        }
        return true;
    }
    // The rest needs a file window; other hits go back to WindowHit for the news commands and its
    // own switch.
    if (!IsFileWindow(inWin))
        return false;
    switch (inInfo.id) {
        case kCmdFileList:
        case kCmdFileTree:
        case kCmdFileExplTree:
        case kCmdFileExplList:
            FileViewHit(inWin, inInfo);
            return true;
    }
    return FileCommand(inWin, inInfo.id, mods);
}

bool CMyApplication::FileKeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo)
{
    switch (inCmd) {
        case kCmdShowFiles:
            // With Alt the key closes the front document window instead of opening the files.
            if (IsAltHeld(inInfo.mods))
                DoCloseWindow(CWindow::GetFront(windowLayer_Document));
            else
                DoShowPublicFiles();
            return true;
    }
    CWindow* front = CWindow::GetFront(windowLayer_Document);
    // The front window is tested before the command, so FileCommand is not entered for other
    // windows. False, also when no window is open, lets KeyCommand go on to its own switch.
    return IsFileWindow(front) && FileCommand(front, inCmd, inInfo.mods);
}

bool CMyApplication::FileCommand(CWindow* inWin, Uint32 inCmd, Uint32 inMods)
{
    // Buttons and keys meet here. True says that the id is a file command, even if the method
    // called found nothing selected or refused; false lets the dispatcher try further.
    switch (inCmd) {
        case kCmdView: DoFileView(inWin, inMods); return true;
        case kCmdDownload: DoFileDownload(inWin, inMods); return true;
        case kCmdUpload: DoFileUpload(inWin, inMods); return true;
        case kCmdDelete: DoFileDelete(inWin); return true;
        case kCmdRefresh: DoFileRefresh(inWin, inMods); return true;
        case kCmdGetInfo: DoFileGetInfo(inWin); return true;
        case kCmdNewFolder: DoFileNewFolder(inWin); return true;
        case kCmdGoParent: DoFileOpenParent(inWin, inMods); return true;
    }
    return false;
}

// A hit of a file view: local files or a server item dropped, or a row opened.
void CMyApplication::FileViewHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    // In a paned window the id tells the tree half from the list half. The flag goes along because
    // a drop or an opened row finds its folder differently in each.
    const bool treeList = inInfo.id == kCmdFileExplTree;
    // On a drop, param holds the kind of data dropped, so the modifier keys cannot be taken from
    // it; the move below gets them from part. A drop of any other kind matches none of the
    // branches and is ignored.
    if (inInfo.type == hitType_Drop && inInfo.param == kLocalFilesDropParam) {
        DoFileUploadFromDrop(inWin, treeList);
    } else if (inInfo.type == hitType_Drop && inInfo.param == kFileNameFlavor) {
        Uint8 name[256];
        const Uint8* path;
        Uint32 pathSize;
        // the hit's lengths are checked before anything is believed
        if (ReadItemDropData(inInfo.data, inInfo.dataSize, name, path, pathSize))
            DoFileMove(inWin, inInfo.part, name, path, pathSize, treeList);
    } else if (inInfo.type != hitType_Drop) {
        DoFileDoubleClick(inWin, inInfo.param & 0xFFFF, treeList);
    }
}

// --- view

void CMyApplication::DoFileView(CWindow* inWin, Uint32 inMods)
{
    // The commands come in pairs: this form finds the selected item of a window, the other works
    // on plain values and makes its own checks. The path found here is freed by t after the call.
    CMyFileWin* win = AsFileWin(inWin);
    SItemTarget t;
    if (!win || !mIsConnected || !mIsAgreed || !GetItemTarget(win, t))
        return;
    DoFileView(t.name, t.path.data, t.path.size, t.type, inMods);
}

void CMyApplication::DoFileView(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize, Uint32 inTypeCode,
                                Uint32 inMods)
{
    if (!mIsConnected || !mIsAgreed || !inFileName[0])
        return;
    if (!CheckFilePriv(kPrivDownloadFiles, "You are not allowed to view files."))
        return;
    // A file already on view is brought to the front instead of being fetched again.
    for (Uint32 i = 1; i <= mViewWinList.mCount; i++) {
        auto* viewer = dynamic_cast<CMyViewTextImageWin*>(mViewWinList.GetItem(i));
        if (viewer && viewer->IsThisFileViewed(inPathData, inPathSize, inFileName)) {
            UWindow::BringToFront(viewer->mWindow);
            return;
        }
    }
    // The kind is settled before a task is made, so a file that cannot be shown costs no request
    // to the server.
    const Uint32 kind = ViewKind(inFileName, inTypeCode);
    if (!kind) {
        DisplayStandardMessage(PT("\x04" "View"), PT("\x34" "Viewing is not implementeted for files of this type."),
                               kIconInformation, 0);
        return;
    }
    // Shift queues this one transfer even when the option is off.
    const bool queued = mOptions.bQueueTransfers || (inMods & mod_Shift);
    new CMyViewFileTask(inPathData, inPathSize, inFileName, kind, queued, !(inMods & mod_Control));
}

// --- download

void CMyApplication::DoFileDownload(CWindow* inWin, Uint32 inMods)
{
    CMyFileWin* win = AsFileWin(inWin);
    SItemTarget t;
    if (!win || !mIsConnected || !mIsAgreed || !GetItemTarget(win, t))
        return;
    DoFileDownload(t.name, t.path.data, t.path.size, t.type, t.isFolder, inMods);
}

void CMyApplication::DoFileDownload(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize,
                                    Uint32 inTypeCode, bool inIsFolder, Uint32 inMods)
{
    if (!mIsConnected || !mIsAgreed || !inFileName[0])
        return;
    // A null path is the root whatever size came with it, and the refusal below picks its wording
    // by that size.
    if (!inPathData)
        inPathSize = 0;
    if (!CheckFilePriv(kPrivDownloadFiles, inPathSize ? "You are not allowed to download files."
                                                      : "You are not allowed to download this root folder."))
        return;
    if (inTypeCode == kAliasType) {
        MsgBox(kBoxAliasDownload);
        return;
    }
    StFileSysRef target;
    bool resume = false;
    // The plan for the target: kFresh starts a new download, kOffer asks about a partial one, kAsk
    // lets the user choose a place. It stays at kAsk with Alt held, or when the plain name is
    // taken by something that cannot be resumed.
    enum { kAsk, kFresh, kOffer } next = kAsk;
    if (!IsAltHeld(inMods)) {
        StFileSysRef folder(GetDownloadFolder());
        // the server's name stays inside the download folder
        target.Reset(UFileSys::New(folder, nullptr, 0, inFileName));
        // A resumable download is looked for before the name is tested. In the other order a
        // partial file could be missed, because the plain name itself may still be free.
        if (CMyApplication::FindResumableFile(target, inIsFolder))
            next = kOffer;
        else if (!UFileSys::Exists(target))
            next = kFresh;
    }
    if (next == kAsk) {
        // The user picks the place here, so what stands there is removed without another question
        // unless it can be resumed. Cancelling gives no target and ends the command.
        target.Reset(UFileSys::UserSaveFile(inFileName, PT("\x0D" "Save File As:")));
        if (!target)
            return;
        if (CMyApplication::FindResumableFile(target, inIsFolder))
            next = kOffer;
        else {
            RemoveExisting(target, inIsFolder);
            next = kFresh;
        }
    }
    if (next == kOffer) {
        const Uint16 answer = MsgBox(kBoxResumeDownload, inFileName);
        // 1 resumes and 2 starts over; any other answer starts nothing and leaves the partial file
        // as it is.
        if (answer == 1)
            resume = true;
        else if (answer == 2) {
            // Replace: the partial goes and the new download takes the item's own name
            RemoveExisting(target, inIsFolder);
            if (!inIsFolder) {
                Uint8 own[256];
                // The target may still carry the partial ending, and cutting its 4 characters
                // gives the item's own name. This has to follow the removal, which needs the
                // partial name to find the old file. The file is gone by now, so only the
                // reference is renamed.
                UFileSys::GetName(target, own);
                if (IsPartialFileName(own)) {
                    own[0] -= 4;
                    UFileSys::SetRefName(target, own);
                }
            }
        } else
            return;
    }
    const bool queued = mOptions.bQueueTransfers || (inMods & mod_Shift);
    if (inIsFolder) {
        new CMyDownloadFldrTask(inPathData, inPathSize, inFileName, target, resume, queued, true, nullptr);
        return;
    }
    Uint8 localName[256];
    UFileSys::GetName(target, localName);
    if (resume && IsPartialFileName(localName))
        localName[0] -= 4;    // the finished file takes the item's own name
    new CMyDownloadFileTask(inPathData, inPathSize, inFileName, localName, target, resume, queued, true, nullptr);
}

// --- uploads

void CMyApplication::DoFileUpload(CWindow* inWin, Uint32 inMods)
{
    CMyFileWin* win = AsFileWin(inWin);
    if (!win || !mIsConnected || !mIsAgreed)
        return;
    StPath dest;
    GetActionFolder(win, dest);
    DoFileUpload(win, dest.data, dest.size, inMods);
}

void CMyApplication::DoFileUpload(CMyFileWin* inWin, const void* inPathData, Uint32 inPathSize, Uint32 inMods)
{
    if (!CheckFilePriv(kPrivUploadFiles, "You are not allowed to upload files."))
        return;
    StFileSysRef file(UFileSys::UserSelectFile());
    if (!file)
        return;
    Uint8 name[256];
    UFileSys::GetName(file, name);
    bool resume = false;
    // Noted before HasPartialFile, because inWin must not be followed after a wait in which its
    // window may have closed. IsFileWindowOpen then needs only this pointer.
    CMyItemsWin* owner = inWin->ItemsWin();
    if (inWin->HasPartialFile(name, inPathData, inPathSize, false)) {
        // Here 2 gives up and any other answer resumes, unlike the download box with its three
        // outcomes.
        if (MsgBox(kBoxResumeUpload, name) == 2)
            return;
        resume = true;
    }
    // the wait may have outlived the connection or the window
    if (!mIsConnected || !IsFileWindowOpen(owner))
        return;
    const bool queued = mOptions.bQueueTransfers || (inMods & mod_Shift);
    new CMyUploadFileTask(inPathData, inPathSize, file, resume, queued);
}

void CMyApplication::DoFileUploadFromDrop(CWindow* inWin, bool inTreeList)
{
    CMyFileWin* win = AsFileWin(inWin);
    if (!win || !mIsConnected || !mIsAgreed)
        return;
    StPath dest;
    CMyItemsWin* items = win->ItemsWin();
    // A tree takes the drop on the folder it was dropped on. The list half of a paned window shows
    // the folder selected in the tree, so that one is the target there. A list window takes it in
    // its own folder.
    if (auto* tree = dynamic_cast<CMyFileTreeWin*>(items))
        tree->FileTree()->GetDropFolderPath(dest.data, dest.size);
    else if (auto* expl = dynamic_cast<CMyFileExplWin*>(items)) {
        if (inTreeList)
            expl->FileTree()->GetDropFolderPath(dest.data, dest.size);
        else
            dest.data = expl->FileTree()->GetSelectedFolderPath(dest.size);
    } else
        GetActionFolder(win, dest);
    DoFileUploadFromDrop(win, dest.data, dest.size);
}

void CMyApplication::DoFileUploadFromDrop(CMyFileWin* inWin, const void* inPathData, Uint32 inPathSize)
{
    // The dropped files wait in the window's upload list. On a refusal the list is emptied, or
    // they would still be waiting when the next drop is handled.
    if (!HasFolderPriv(kPrivUploadFiles)) {
        CheckFilePriv(kPrivUploadFiles, "You are not allowed to upload files.");
        inWin->ClearUploadList();
        return;
    }
    CMyItemsWin* owner = inWin->ItemsWin();
    // Each round takes one item until none is left. Window and connection are tested again every
    // time, since a round can show a box or wait for a listing.
    while (IsFileWindowOpen(owner) && mIsConnected) {
        StFileSysRef item(inWin->GetItemToUpload());
        if (!item)
            break;
        bool isFolder = false;
        // An item that no longer exists on disk is skipped, and the others still go.
        if (!UFileSys::Exists(item, &isFolder))
            continue;
        Uint8 name[256];
        UFileSys::GetName(item, name);
        bool resume = false;
        if (inWin->HasPartialFile(name, inPathData, inPathSize, isFolder)) {
            // Declining the resume skips this one item, not the rest of the drop.
            if (MsgBox(kBoxResumeUpload, name) == 2)
                continue;
            resume = true;
        }
        if (!mIsConnected || !IsFileWindowOpen(owner))
            break;
        // The folder task is given the reference itself, so Release keeps item from disposing it
        // at the end of the round. For a file, item keeps its reference and disposes it.
        if (isFolder)
            new CMyUploadFldrTask(inPathData, inPathSize, item.Release(), resume, mOptions.bQueueTransfers);
        else
            new CMyUploadFileTask(inPathData, inPathSize, item, resume, mOptions.bQueueTransfers);
    }
}

// --- move or alias

void CMyApplication::DoFileMove(CWindow* inWin, Uint32 inMods, const Uint8* inFileName, const void* inPathData,
                                Uint32 inPathSize, bool inTreeList)
{
    CMyFileWin* win = AsFileWin(inWin);
    if (!win || !mIsConnected || !mIsAgreed || !inFileName[0])
        return;
    StPath dest;
    CMyItemsWin* items = win->ItemsWin();
    if (auto* tree = dynamic_cast<CMyFileTreeWin*>(items))
        tree->FileTree()->GetDropFolderPath(dest.data, dest.size);
    else if (auto* expl = dynamic_cast<CMyFileExplWin*>(items)) {
        // On the list half the target is the folder selected in the tree. Without a selection the
        // drop is ignored instead of being taken as a move to the root.
        if (inTreeList)
            expl->FileTree()->GetDropFolderPath(dest.data, dest.size);
        else if (!expl->FileTree()->GetFirstSelectedTreeItem())
            return;
        else
            dest.data = expl->FileTree()->GetSelectedFolderPath(dest.size);
    } else {
        dest.owned = false;
        dest.data = items->mPathData;
        dest.size = items->mPathData ? items->mPathSize : 0;
    }
    DoFileMove(inMods, inFileName, inPathData, inPathSize, dest.data, dest.size);
}

void CMyApplication::DoFileMove(Uint32 inMods, const Uint8* inFileName, const void* inPathData, Uint32 inPathSize,
                                const void* inDestPathData, Uint32 inDestPathSize)
{
    if (!inPathData)
        inPathSize = 0;
    if (!inDestPathData)
        inDestPathSize = 0;
    // Both paths are checked because the code below reads their level counts and compares their
    // bytes directly. An empty path is the root and has nothing to check.
    if (!inFileName[0] || (inPathSize && !IsWellFormedPath(inPathData, inPathSize)) ||
        (inDestPathSize && !IsWellFormedPath(inDestPathData, inDestPathSize)))
        return;
    // An item dropped on the folder it is already in causes no request, and no alias is made there
    // either.
    if (SamePath(inPathData, inPathSize, inDestPathData, inDestPathSize))
        return;
    // not into the item itself or below it
    Uint32 ownSize = 0;
    TPtrObj* own = ItemPath(inFileName, inPathData, inPathSize, ownSize);
    // The target lies inside the item if it begins with all the levels of the item's own path. For
    // "Docs" in the root that path has 9 bytes and 1 level; the target Docs/Old has 15 bytes and 2
    // levels, and bytes 2 to 8 agree, so it is refused. A folder "Docs2" differs in its length
    // byte. The size is tested first, so an empty target is not read.
    const bool inside = inDestPathSize >= ownSize && ReadCount(inDestPathData) >= ReadCount(own) &&
                        std::memcmp(static_cast<const Uint8*>(inDestPathData) + 2,
                                    reinterpret_cast<const Uint8*>(own) + 2, ownSize - 2) == 0;
    UMemory::Dispose(own);
    if (inside)
        return;
    // Only Alt and Control together make an alias; either key alone still moves the item.
    if ((inMods & mod_Alt) && (inMods & mod_Control)) {
        if (!CheckFilePriv(kPrivMakeAliases, "You are not allowed to make aliases."))
            return;
        new CMyMakeFileAliasTask(inFileName, inPathData, inPathSize, inDestPathData, inDestPathSize);
    } else {
        new CMyMoveFileTask(inFileName, inPathData, inPathSize, inDestPathData, inDestPathSize);
    }
}

// --- delete, information

void CMyApplication::DoFileDelete(CWindow* inWin)
{
    CMyFileWin* win = AsFileWin(inWin);
    SItemTarget t;
    if (!win || !mIsConnected || !mIsAgreed || !GetItemTarget(win, t))
        return;
    DoFileDelete(t.name, t.path.data, t.path.size, t.isFolder);
}

void CMyApplication::DoFileDelete(const Uint8* inFileName, const void* inPathData, Uint32 inPathSize, bool inIsFolder)
{
    // Folders and files have separate delete privileges, and the refusal names the kind concerned.
    if (inIsFolder ? !CheckFilePriv(kPrivDeleteFolders, "You are not allowed to delete folders.")
                   : !CheckFilePriv(kPrivDeleteFiles, "You are not allowed to delete files."))
        return;
    // Only answer 1 deletes; anything else keeps the item.
    if (MsgBox(inIsFolder ? kBoxDeleteFolder : kBoxDeleteFile, inFileName) != 1)
        return;
    new CMyDeleteFileTask(inPathData, inPathSize, inFileName, inIsFolder);
}

void CMyApplication::DoFileGetInfo(CWindow* inWin)
{
    CMyFileWin* win = AsFileWin(inWin);
    SItemTarget t;
    if (!win || !mIsConnected || !mIsAgreed || !GetItemTarget(win, t))
        return;
    new CMyGetFileInfoTask(t.path.data, t.path.size, t.name);
}

void CMyApplication::DoFileSaveInfo(CMyFileInfoWin* inWin)
{
    if (!inWin || !mIsConnected || !mIsAgreed)
        return;
    if (inWin->mIsFolder ? !CheckFilePriv(kPrivCommentFolders, "You are not allowed set comments for folders.")
                         : !CheckFilePriv(kPrivCommentFiles, "You are not allowed set comments for files."))
        return;
    Str255 name, comment;
    inWin->GetInfo(name, comment);
    // An empty name is refused with a beep, and the window stays open with what was typed.
    if (!name[0]) {
        USound::Beep();
        return;
    }
    // an empty comment is sent as one byte 0, so that clearing it reaches the server
    if (!comment[0]) {
        comment[0] = 1;
        comment[1] = 0;
    }
    // An empty string tells the task that this part has not changed. The test must come after the
    // replacement above: the other way round, a comment that was empty all along would be sent as
    // one byte 0.
    if (!inWin->NameChanged())
        name[0] = 0;
    if (!inWin->CommentChanged())
        comment[0] = 0;
    // The original name goes along because the server still knows the item by it. The path and
    // that name belong to the window, so it is deleted only after the task has been made.
    new CMySetFileInfoTask(inWin->mPathData, inWin->mPathSize, inWin->mOrigName, name, comment);
    delete inWin;
}

// --- new folder

void CMyApplication::DoFileNewFolder(CWindow* inWin)
{
    CMyFileWin* win = AsFileWin(inWin);
    if (!win || !mIsConnected || !mIsAgreed)
        return;
    StPath dest;
    GetActionFolder(win, dest);
    DoFileNewFolder(dest.data, dest.size);
}

void CMyApplication::DoFileNewFolder(const void* inPathData, Uint32 inPathSize)
{
    if (!CheckFilePriv(kPrivCreateFolders, "You are not allowed to create folders."))
        return;
    // The window lives on the stack, so it closes on every way out of this method.
    CMyNewFolderWin win(PT("\x20" "Enter a name for the new folder:"));
    UWindow::SetTitle(win.mWindow, PT("\x0D" "Create Folder"));
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    Uint32 hit;
    // Each round handles one hit: a change of the name updates the create button, the default and
    // cancel buttons end the loop, and other hits are ignored.
    for (;;) {
        win.ProcessModal();
        hit = win.GetHitID();
        if (hit == kNewFolderNameHit)
            win.UpdateCreateButton();
        else if (hit == kHitDefault || hit == kHitCancel)
            break;
    }
    if (hit != kHitDefault)
        return;
    Str255 name;
    win.GetName(name);
    // The connection may have gone while the box was open, so it is tested again. An empty name
    // makes no folder.
    if (name[0] && mIsConnected)
        new CMyNewFolderTask(inPathData, inPathSize, name);
}

// --- refresh

void CMyApplication::DoFileRefresh(CWindow* inWin, Uint32 inMods)
{
    if (!mIsConnected || !mIsAgreed)
        return;
    if (auto* list = dynamic_cast<CMyFileListWin*>(inWin)) {
        // The old rows go at once, and the status stands in for them until the new listing is
        // there.
        list->FileList()->DeleteAll();
        list->SetStatus(kStatusLoading);
        RequestFileList(list->mPathData, list->mPathData ? list->mPathSize : 0);
        return;
    }
    CMyFileTreeView* tree = nullptr;
    CMyItemsWin* win = nullptr;
    CMyFileExplWin* expl = dynamic_cast<CMyFileExplWin*>(inWin);
    if (expl) {
        expl->mFileListView->DeleteAll();
        expl->mFileListView->SetStatus(kStatusLoading);
        tree = expl->FileTree();
        win = expl;
    } else if (auto* treeWin = dynamic_cast<CMyFileTreeWin*>(inWin)) {
        tree = treeWin->FileTree();
        win = treeWin;
    } else {
        return;
    }
    // With nothing selected the whole tree is refreshed from the window's own folder. The
    // selection must be dropped before the next step, which takes its path from it.
    if (IsAltHeld(inMods))
        tree->DeselectAllTreeItems();
    StPath path;
    path.data = tree->RefreshSelectedFolderPath(path.size);
    // If the tree has no items left, the window shows that it is loading. The list half then has
    // no folder to show, so its status changes from loading to empty.
    if (tree->GetTreeCount() == 0) {
        win->SetStatus(kStatusLoading);
        if (expl)
            expl->mFileListView->SetStatus(kStatusEmpty);
    }
    RequestFileList(path.data, path.size);
}

// --- opening rows and parents

void CMyApplication::DoFileDoubleClick(CWindow* inWin, Uint32 inMods, bool inTreeList)
{
    CMyFileWin* win = AsFileWin(inWin);
    if (!win || !mIsConnected || !mIsAgreed)
        return;
    auto* expl = dynamic_cast<CMyFileExplWin*>(inWin);
    SItemTarget t;
    // A row of the list half is read from the list view, while its folder is the one selected in
    // the tree. A folder is opened by selecting it in the tree, without a new window; a file is
    // downloaded.
    if (expl && !inTreeList) {
        Uint32 type = 0;
        const bool isFolder = expl->mFileListView->GetSelectedItemName(t.name, &type, nullptr);
        if (!t.name[0])
            return;
        if (isFolder)
            expl->FileTree()->SelectChildNames(t.name);
        else {
            t.path.data = expl->FileTree()->GetSelectedFolderPath(t.path.size);
            DoFileDownload(t.name, t.path.data, t.path.size, type, false, 0);
        }
        return;
    }
    if (!GetItemTarget(win, t))
        return;
    if (!t.isFolder) {
        // a file opens as a download, whatever keys are held
        if (!expl)
            DoFileDownload(t.name, t.path.data, t.path.size, t.type, false, 0);
        return;
    }
    Uint32 size = 0;
    // This new block is handed to the call below, which takes it, so it is not disposed here.
    TPtrObj* folder = ItemPath(t.name, t.path.data, t.path.size, size);
    DoFileDoubleClick(win->ItemsWin(), folder, size, t.name, inMods);
}

// Opens a folder (its new path block, which this takes) from window W.
void CMyApplication::DoFileDoubleClick(CMyItemsWin* inWin, TPtrObj* inPathData, Uint32 inPathSize,
                                       const Uint8* inName, Uint32 inMods)
{
    // path holds the block until a window takes it over. The early return for a folder that is
    // already open thus frees it.
    StPath path;
    path.data = inPathData;
    path.size = inPathSize;
    const Uint32 sum = inPathData ? UMemory::Checksum(inPathData, inPathSize) : 0;
    if (CMyItemsWin* open = GetFolderWinByPath(inPathData, inPathSize, sum)) {
        UWindow::BringToFront(open->mWindow);
        return;
    }
    Str255 title;
    std::memcpy(title, inName, inName[0] + 1);
    CMyItemsWin* shows = inWin;
    // When Alt and the option agree, both set or both clear, the folder replaces what this window
    // shows; otherwise it gets its own window. With the option set and no Alt, for example, a new
    // window opens. DoFileOpenParent decides by the same test.
    if (IsAltHeld(inMods) == mOptions.bBrowseFolders) {
        // The block is given up before the call, not after it. If SetPath threw with the block
        // already taken, path would otherwise dispose it a second time.
        path.data = nullptr;
        inWin->SetPath(inPathData, inPathSize, sum);
        UWindow::SetTitle(inWin->mWindow, title);
    } else {
        path.data = nullptr;
        shows = NewFileWindow(inPathData, inPathSize, sum);
        try {
            UWindow::SetTitle(shows->mWindow, title);
            SRect from;
            UWindow::GetBounds(inWin->mWindow, from);
            // The new window starts at the corner of the one it was opened from, is staggered from
            // there and then moved to a free spot.
            shows->SetLocation(SPoint(from.left, from.top));
            shows->SetAutoBounds(kPlaceStagger, 0);
            shows->SetAutoBounds(kPlaceFreeSpot, 0);
            UWindow::SetVisible(shows->mWindow, windowShow_Front);
        } catch (...) {
            delete shows;
            throw;
        }
    }
    // Asked for last in both cases, when the window already has its new path and title.
    shows->GetContent();
}

void CMyApplication::DoFileOpenParent(CWindow* inWin, Uint32 inMods)
{
    auto* win = dynamic_cast<CMyItemsWin*>(inWin);
    // A window without a path shows the root and has no parent to open.
    if (!win || !IsFileWindow(inWin) || !mIsConnected || !mIsAgreed || !win->mPathData || !win->mPathSize)
        return;
    const Uint32 count = ReadCount(win->mPathData);
    // The parent is the same path without its last level, so with 3 levels the size of the first 2
    // is taken.
    const Uint32 parentSize = count ? UFileSys::GetPathSize(win->mPathData, win->mPathSize, count - 1) : 0;
    const bool browse = IsAltHeld(inMods) == mOptions.bBrowseFolders;
    // The count alone takes 2 bytes, so a larger size means that at least one level is left.
    // Otherwise the parent is the root, which is handled below.
    if (parentSize > 2) {
        auto* parent = reinterpret_cast<Uint8*>(UMemory::New(win->mPathData, parentSize));
        // The copy still begins with the old count, which no longer fits the shortened path. It is
        // rewritten high byte first: 3 levels become 00 02.
        parent[0] = Uint8((count - 1) >> 8);
        parent[1] = Uint8(count - 1);
        Str255 name;
        // The last level left in the path gives the title of the parent's window.
        name[0] = Uint8(UFileSys::GetPathTargetName(parent, parentSize, name + 1, 255));
        DoFileDoubleClick(win, reinterpret_cast<TPtrObj*>(parent), parentSize, name, inMods);
        return;
    }
    if (!browse) {
        DoShowPublicFiles();
        return;
    }
    // A root window that is already open is brought forward, so this one does not become a second
    // root.
    if (CMyItemsWin* root = GetRootFolderWin()) {
        UWindow::BringToFront(root->mWindow);
        return;
    }
    // A null path makes this window the root, with the same values and title that
    // DoShowPublicFiles gives a new one.
    win->SetPath(nullptr, 0, 0);
    UWindow::SetTitle(win->mWindow, kFilesTitle);
    win->GetContent();
}
