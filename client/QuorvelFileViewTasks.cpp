// The tasks of QuorvelFileTasks.h that open windows: viewing a file while it arrives, a file's information, and the listing of a path given at start-up.
#include "QuorvelFileTasks.h"

#include "CMyFileExplWin.h"
#include "CMyFileInfoWin.h"
#include "CMyFileListWin.h"
#include "CMyFileTreeWin.h"
#include "CMyFileViews.h"
#include "CMyViewTextImageWin.h"
#include "Quorvel.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UFieldData.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"
#include "UTransport.h"
#include "UWindow.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Carries three server requests through to a window: a file streamed into a viewer, the details of
// one file or folder, and a listing opened at start-up. Each Process returns early while what it
// waits for is not there, and picks up again on a later call. The view task walks through mStage,
// from the queue over request, reply and connection to the receiving loop, while the other two
// only wait for one reply. The view task and its viewer window point at each other, so whichever
// goes first has to cut the link. A start-up listing that fails may hand over to a second task for
// the parent folder.
const Uint8 kNoText[] = {0};
const Int16 kViewWinIcon = 417;
const Int16 kInfoWinIcon = 215;
const Int16 kFolderIcon = 401;
const Int16 kDropBoxIcon = 421;
const Int16 kFileWinIcon = 401;
const Int16 kNoteIcon = 1000;
const Int16 kCautionIcon = 1002;
const Uint32 kDateFlags = 36;
const Uint16 kPlaceAuto = 2;

// Builds a Pascal string: the text goes in from byte 1 and its length into byte 0. The limit of
// 255 is what a length byte can express, so outText must be a full Str255.
void PFormat(Uint8* outText, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    outText[0] = Uint8(UText::FormatArg(outText + 1, 255, inFormat, args));
    va_end(args);
}

// An exception that leaves a destructor ends the program, so an SError from the step is dropped
// here. Other exception types still get through.
template <class F>
void InDestructor(F inStep)
{
    try {
        inStep();
    } catch (const SError&) {
    }
}

// Owns what one receive handed over, so the buffer is given back on each way out of a loop pass,
// also when inserting it into the window throws.
struct StTransportBuffer {
    void* data = nullptr;
    Uint32 size = 0;
    ~StTransportBuffer() { UTransport::DisposeBuffer(data); }
};

// Meant for short literals: the length must fit in one byte and nothing checks the room in
// outText.
void PText(Uint8* outText, const char* inText)
{
    outText[0] = Uint8(std::strlen(inText));
    std::memcpy(outText + 1, inText, outText[0]);
}

}  // namespace

// --- CMyViewFileTask

CMyViewFileTask::CMyViewFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, Uint32 inFileType,
                                 bool inQueued, bool inNewWindow)
    : CMyTransactTask(kNoText), mFileType(inFileType), mWasQueued(inQueued), mNewWindow(inNewWindow)
{
    mName[0] = 0;
    // Byte 0 holds the length, so length + 1 bytes copy the whole Pascal string. Without a name
    // the string stays empty.
    if (inName)
        std::memcpy(mName, inName, inName[0] + 1);
    // the texts show the name cut to 31; the window keeps it whole
    mFileName[0] = Uint8(mName[0] > 31 ? 31 : mName[0]);
    std::memcpy(mFileName + 1, mName + 1, mFileName[0]);
    Str255 text;
    PFormat(text, inQueued ? "Viewing \xD2%#s\xD3 (queued)" : "Viewing \xD2%#s\xD3", mFileName);
    SetProgress(0, 1, text);
    if (inPath && inPathSize) {
        mPath = UMemory::New(inPath, inPathSize);
        mPathSize = inPathSize;
    }
    // The fields are filled now although the request leaves only in stage 1, so a queued task has
    // it ready. If filling fails, the path must be released here, because a constructor that
    // throws never gets its destructor run.
    try {
        UFieldData::AddInteger(mFieldData, kFieldTransferOptions, kMyTransferView);
        UFieldData::AddField(mFieldData, kFieldFileName, mName + 1, mName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, mPath, mPathSize);
    } catch (...) {
        UMemory::Dispose(mPath);
        mPath = nullptr;
        throw;
    }
    // Stage 0 makes Process wait for its turn in the queue; otherwise the stage set by the base
    // class stays.
    if (inQueued)
        mStage = 0;
    gApp->ScheduleTaskProcess();
}

CMyViewFileTask::~CMyViewFileTask()
{
    if (mTpt)
        InDestructor([this] { UTransport::Disconnect(mTpt); });
    UTransport::Dispose(mTpt);
    // The link is cleared before the window is told, so that a window asking for GetViewWin in
    // response finds none.
    if (CMyViewTextImageWin* win = mViewWin) {
        mViewWin = nullptr;
        win->EndViewFileTask();
    }
    UMemory::Dispose(mPath);
}

bool CMyViewFileTask::QueueUnder()
{
    return !mIsFinished;
}

// Stages 0 to 3 each wait for one event and return; only stage 4 gets past the switch to the
// receiving loop. Waiting never blocks, as an unmet condition just leaves the stage as it is.
void CMyViewFileTask::Process()
{
    switch (mStage) {
        case 0:
            if (!gApp->IsFirstQueuedTask(this))
                return;
            mStage = 1;
            // A task whose turn has come sends its request in the same call.
            [[fallthrough]];
        case 1:
            // Replaces the text that still says "(queued)".
            if (mWasQueued) {
                Str255 text;
                PFormat(text, "Viewing \xD2%#s\xD3", mFileName);
                SetProgress(0, 10, text);
            }
            SendRequest(kTranDownloadFile);
            mStage = 2;
            return;
        case 2: {
            Uint32 error;
            if (!ReceiveReply(error))
                return;
            gApp->CheckServerError(error, mFieldData);
            mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
            mTotalSize = Uint32(UFieldData::GetInteger(mFieldData, kFieldTotalSize));
            // An empty file ends here, before a connection or a viewer is made; the user gets a
            // note instead.
            if (mTotalSize == 0) {
                Finish();
                Str255 text, title;
                PFormat(text, "%#s is empty", mFileName);
                PText(title, "View");
                gApp->DisplayStandardMessage(title, text, kNoteIcon, 0);
                return;
            }
            // The connection can start only now, since the header it will carry needs the
            // reference number from the reply.
            mTpt = gApp->StartTransferTransportConnect();
            mStage = 3;
            return;
        }
        case 3: {
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            Uint8 header[kXferHeaderSize + 2];
            UTransport::Send(mTpt, header, MakeTransferHeader(header, mRefNum, 0, kXferKind_File));
            // The clock starts once the connection stands, so time spent in the queue or
            // connecting does not lower the rate shown.
            mStats.startSecs = UDateTime::GetSeconds();
            mStage = 4;
            // The window is made before the first byte is read, so the loop below has a place for
            // all data from the start.
            MakeViewWin();
            return;
        }
        case 4:
            break;
        default:
            return;
    }
    // what waits is taken before the connection is judged
    for (;;) {
        StTransportBuffer buf;
        if (!UTransport::ReceiveBuffer(mTpt, buf.data, buf.size))
            break;
        if (mViewWin) {
            if (mFileType == 'TEXT')
                mViewWin->InsertText(buf.data, buf.size);
            else
                mViewWin->InsertImage(buf.data, buf.size);
        }
        // Counted even without a window: the total decides when the task ends, so leaving out
        // dropped bytes would make a complete transfer look unfinished.
        mDownloadedSize += buf.size;
        gApp->mTotalBytesDownloaded += buf.size;
    }
    // Tested before the connection, so a server that closes right after the last byte has still
    // delivered. With a total of 5,000, a close after 5,000 bytes finishes the task, while a close
    // after 4,000 goes on to the failure below.
    if (mDownloadedSize >= mTotalSize) {
        UTransport::Disconnect(mTpt);
        UTransport::Dispose(mTpt);
        // Cleared so that the destructor does not disconnect the same connection again.
        mTpt = nullptr;
        SetProgress(mTotalSize, mTotalSize);
        Finish();
        return;
    }
    if (!UTransport::IsConnected(mTpt)) {
        // Posted first, because __Fail does not return.
        UApplication::PostMessage(kMsgTransferFailed, nullptr, 0, 0);
        __Fail(kErrNotConnected.type, kErrNotConnected.id, __FILE__, __LINE__, false, true);
    }
    Str255 stats, text;
    // When the figures match those shown last, neither case applies and the display stays
    // untouched. As an example, 30,000 of 90,000 bytes after 3 seconds give a rate of 10,000 and 6
    // seconds left, which makes a new text.
    switch (mStats.Make(mDownloadedSize, mTotalSize, stats)) {
        case SMyTransferStats::kStats_Below:
            SetProgress(mDownloadedSize, mTotalSize);
            break;
        case SMyTransferStats::kStats_Text:
            PFormat(text, "Viewing \xD2%#s\xD3 (%#s)", mFileName, stats);
            SetProgress(mDownloadedSize, mTotalSize, text);
            break;
    }
}

// Picks the viewer for this file. mViewWinPos counts from 1 and remembers the window tried last,
// so successive views move on through the viewers. With three viewers and position 1, windows 2
// and 3 are tried; if 3 is taken, the next call finds the position at the end, goes back to 0 and
// starts with window 1.
void CMyViewFileTask::MakeViewWin()
{
    CPtrList<CWindow>& viewers = gApp->mViewWinList;
    CMyViewTextImageWin* win = nullptr;
    if (mNewWindow) {
        // After a view that asked for its own window, the next reuse starts again at the first
        // viewer.
        gApp->mViewWinPos = 0;
    } else {
        if (gApp->mViewWinPos >= viewers.mCount)
            gApp->mViewWinPos = 0;
        // from the position on to the end, without wrapping; the first without a task
        while (!win && gApp->mViewWinPos < viewers.mCount) {
            gApp->mViewWinPos++;
            auto* tried = dynamic_cast<CMyViewTextImageWin*>(viewers.GetItem(gApp->mViewWinPos));
            if (tried && tried->IsEndViewFileTask())
                win = tried;
        }
    }
    // No idle viewer was found, or a new one was asked for. Setting mNewWindow makes the call
    // below treat the window as new in both cases.
    if (!win) {
        win = new CMyViewTextImageWin;
        _SetWinIcon(win->mWindow, kViewWinIcon);
        mNewWindow = true;
    }
    win->SetViewTextImageWin(this, mPath, mPathSize, mName, mFileType, mTotalSize, mNewWindow);
    // From here on the destructor will tell the window that its task is gone.
    mViewWin = win;
    if (mFileType == 'TEXT')
        win->SetTextColor(gApp->mOptions.ColorViewText);
}

// Uses the whole name, unlike the progress texts, as inMaxSize already limits the result.
Uint32 CMyViewFileTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Viewing file: %#s...", mName);
    return UText::Format(outText, inMaxSize, "Viewing file...");
}

// --- CMyGetFileInfoTask

CMyGetFileInfoTask::CMyGetFileInfoTask(const void* inPath, Uint32 inPathSize, const Uint8* inName)
    : CMyTransactTask(kNoText)
{
    mName[0] = 0;
    if (inName)
        std::memcpy(mName, inName, inName[0] + 1);
    Str255 text;
    PFormat(text, "Get info for file/folder \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    // The copy outlives the request because Process later passes it to the information window.
    if (inPath && inPathSize) {
        mPathData = UMemory::New(inPath, inPathSize);
        mPathSize = inPathSize;
    }
    try {
        UFieldData::AddField(mFieldData, kFieldFileName, mName + 1, mName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, mPathData, mPathSize);
        // The request leaves from the constructor, so Process has nothing but the reply to handle.
        SendRequest(kTranGetFileInfo);
    } catch (...) {
        UMemory::Dispose(mPathData);
        mPathData = nullptr;
        throw;
    }
}

CMyGetFileInfoTask::~CMyGetFileInfoTask()
{
    UMemory::Dispose(mPathData);
}

void CMyGetFileInfoTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    Str255 name, comment;
    Uint8 typeText[32], creatorText[16];
    // Each limit equals the size of its buffer, length byte included.
    UFieldData::GetPString(mFieldData, kFieldFileName, name, 256);
    UFieldData::GetPString(mFieldData, kFieldFileTypeText, typeText, 32);
    UFieldData::GetPString(mFieldData, kFieldFileCreatorText, creatorText, 16);
    UFieldData::GetPString(mFieldData, kFieldFileComment, comment, 256);
    // Zeroed first, so bytes that GetField does not fill read as 0 and not as leftovers. The code
    // is read big-endian.
    Uint8 code[4] = {};
    UFieldData::GetField(mFieldData, kFieldFileTypeCode, code, 4);
    const Uint32 typeCode = ReadBE32(code);
    SDateTimeStamp created, modified;
    UMyProtocol::GetDateStamp(mFieldData, kFieldFileCreatedDate, created);
    UMyProtocol::GetDateStamp(mFieldData, kFieldFileModifiedDate, modified);
    const Uint32 size = Uint32(UFieldData::GetInteger(mFieldData, kFieldFileSize));

    Uint8 createdText[64], modifiedText[64], sizeText[32], digits[32];
    createdText[0] = Uint8(UDateTime::DateToText(created, createdText + 1, 63, kDateFlags));
    modifiedText[0] = Uint8(UDateTime::DateToText(modified, modifiedText + 1, 63, kDateFlags));
    sizeText[0] = Uint8(UText::SizeToText(size, sizeText + 1, 31, 1));
    digits[0] = Uint8(UText::IntegerToText(digits + 1, 31, Int32(size), 1));

    const bool isFolder = typeCode == kMyFolderType;
    Int16 icon;
    Str255 info;
    if (isFolder) {
        // A folder's icon depends on its name regardless of case: "My Uploads" becomes "my
        // uploads", contains "upload" and gets the drop box icon. The cast to Uint8 is needed
        // because tolower is undefined for negative values, which characters above 127 can be.
        std::string lower(reinterpret_cast<const char*>(name + 1), name[0]);
        for (char& c : lower)
            c = char(std::tolower(Uint8(c)));
        icon = (lower.find("upload") != std::string::npos || lower.find("drop box") != std::string::npos)
                   ? kDropBoxIcon
                   : kFolderIcon;
        // Keeps the same five lines as the file text below, with "n/a" in place of the size.
        PFormat(info, "%#s\r%#s\rn/a\r%#s\r%#s", typeText, creatorText, createdText, modifiedText);
    } else {
        icon = QuorvelFileTypeToIcon(typeCode);
        PFormat(info, "%#s\r%#s\r%#s (%#s bytes)\r%#s\r%#s", typeText, creatorText, sizeText, digits, createdText,
                modifiedText);
    }

    CMyFileInfoWin* win = new CMyFileInfoWin(isFolder);
    try {
        _SetWinIcon(win->mWindow, kInfoWinIcon);
        // the window takes the path over
        win->mPathData = mPathData;
        win->mPathSize = mPathSize;
        // Cleared at once, so that the task's destructor does not dispose a path the window now
        // holds.
        mPathData = nullptr;
        mPathSize = 0;
        std::memcpy(win->mOrigName, name, name[0] + 1);
        UWindow::SetTitle(win->mWindow, name);
        win->SetInfo(name, comment, info, icon);
        // Shown last, when title and contents are in place.
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    } catch (...) {
        delete win;
        throw;
    }
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyGetFileInfoTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Get info for: %#s...", mName);
    return UText::Format(outText, inMaxSize, "Getting file info...");
}

// --- CMyStartupGetFileListTask

CMyStartupGetFileListTask::CMyStartupGetFileListTask(const void* inPath, Uint32 inPathSize, const Uint8* inFileName)
    : CMyGetFileListTask(inPath, inPathSize)
{
    // An empty name marks the first attempt, where the path itself was asked for. A name means
    // that the path is the parent and the name is to be selected in it.
    mFileName[0] = 0;
    if (inFileName)
        std::memcpy(mFileName, inFileName, inFileName[0] + 1);
}

// An error leads to one more attempt with the parent folder or to a message. A good reply fills a
// window and, when a file name was given, selects that file and starts its download.
void CMyStartupGetFileListTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    Str255 title, text;
    PText(title, "Server Message");
    if (error) {
        Finish();
        if (mPathData && !mFileName[0]) {
            // the path may name a file: its parent is listed, and the file selected there
            Str255 fileName;
            fileName[0] = Uint8(UFileSys::GetPathTargetName(mPathData, mPathSize, fileName + 1, 255));
            // The path starts with a two-byte count of its levels. For three levels, the size of
            // the first two is taken and the count rewritten to 2. A count of 0 is kept from going
            // below zero.
            const Uint16 levels = ReadBE16(mPathData);
            const Uint32 parentSize = UFileSys::GetPathSize(mPathData, mPathSize, levels ? levels - 1 : 0);
            // Two bytes or fewer hold the count but no names, so the parent is the root, which is
            // asked for with a null path.
            if (parentSize <= 2) {
                new CMyStartupGetFileListTask(nullptr, 0, fileName);
            } else {
                // Changes this task's own copy, which the new task copies in turn. As the new task
                // carries a name, its failure shows the message below and does not climb another
                // level.
                WriteBE16(mPathData, Uint16(levels - 1));
                new CMyStartupGetFileListTask(mPathData, parentSize, fileName);
            }
            return;
        }
        PText(text, "The specified folder could not be found.");
        gApp->DisplayStandardMessage(title, text, kCautionIcon, 1);
        return;
    }

    CMyItemsWin* win = mPathData
        ? gApp->GetFolderWinByPath(mPathData, mPathSize, UMemory::Checksum(mPathData, mPathSize))
        : gApp->GetRootFolderWin();
    if (win) {
        // A window already open on this folder is emptied first, so the new listing replaces the
        // old entries.
        if (auto* tree = dynamic_cast<CMyFileTreeWin*>(win))
            tree->FileTree()->DeleteAll();
        else if (auto* list = dynamic_cast<CMyFileListWin*>(win))
            list->FileList()->DeleteAll();
        else if (auto* expl = dynamic_cast<CMyFileExplWin*>(win))
            expl->FileTree()->DeleteAll();
        UWindow::BringToFront(win->mWindow);
    } else {
        // The window gets a copy of its own, since this task goes on using its path below and
        // nothing here disposes the copy.
        TPtrObj* path = mPathData ? UMemory::New(mPathData, mPathSize) : nullptr;
        win = gApp->NewFileWindow(path, mPathData ? mPathSize : 0, mPathData ? UMemory::Checksum(mPathData, mPathSize) : 0);
        try {
            _SetWinIcon(win->mWindow, kFileWinIcon);
            // The length byte is a separate literal because a hex escape takes in all hex digits
            // that follow: joined up, the F of "Files" would become part of the number.
            if (mName[0])
                UWindow::SetTitle(win->mWindow, mName);
            else
                UWindow::SetTitle(win->mWindow, reinterpret_cast<const Uint8*>("\x05" "Files"));
            win->SetAutoBounds(kPlaceAuto, 4);
            UWindow::SetVisible(win->mWindow, windowShow_Front);
        } catch (...) {
            delete win;
            throw;
        }
    }
    CMyFileWin* fileWin = dynamic_cast<CMyFileWin*>(win);
    if (fileWin)
        fileWin->SetContent(mPathData, mPathData ? mPathSize : 0, mFieldData, true);
    Finish();
    // A plain folder listing is done at this point; the rest is for a path that named a file.
    if (!mFileName[0] || !fileWin)
        return;
    Uint32 found = 0;
    if (auto* list = dynamic_cast<CMyFileListWin*>(win))
        found = list->FileList()->SelectNames(mFileName);
    else if (auto* tree = dynamic_cast<CMyFileTreeWin*>(win))
        found = tree->FileTree()->SelectNames(mFileName);
    else if (auto* expl = dynamic_cast<CMyFileExplWin*>(win))
        found = expl->FileTree()->SelectNames(mFileName);
    if (found) {
        // Works on the window whose selection was just made, so SelectNames has to come first.
        gApp->DoFileDownload(win, 0);
        return;
    }
    // The parent was listed but has no such name; its window stays open.
    PText(text, "The specified file could not be found.");
    gApp->DisplayStandardMessage(title, text, kCautionIcon, 1);
}
