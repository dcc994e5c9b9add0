// The folder download of QuorvelFileTasks.h: the server announces items, the client answers with actions and receives the files it asks for.
#include "QuorvelFileTasks.h"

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

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Receives a server folder as a dialogue over one transfer connection. The reply to the request
// gives the number of items, the reference and the total size; after connecting, Process loops
// over the steps for header size, header, file size and file data. A step returns true when the
// next can run at once, and false when bytes are lacking or the download has ended. The client
// answers item headers with an action that asks for the file, resumes it or moves on. mFile is set
// only while a file is being received, and CountItem closes the connection with the last item, so
// nothing may be sent after that.
const Int32 kFileTransferSound = 135;
// Both the size of mChunk and the most that one receive may ask for; the two must stay equal.
const Uint32 kChunkSize = 256 * 1024;

// The first four stages run once each. The last four form a cycle: a folder or a file already
// present goes from stage_Header back to stage_HeaderSize, while a file to be received passes
// through all of them.
enum : Uint16 {
    stage_Queued = 0,
    stage_Request = 1,
    stage_Reply = 2,
    stage_Connect = 3,
    stage_HeaderSize = 4,
    stage_Header = 5,
    stage_FileSize = 6,
    stage_FileData = 7
};

void PFormat(Uint8* outText, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    outText[0] = Uint8(UText::FormatArg(outText + 1, 255, inFormat, args));
    va_end(args);
}

// Also used while the constructor cleans up, where an SError from the cleanup would otherwise take
// the place of the one that caused it.
template <class F>
void InDestructor(F inStep)
{
    try {
        inStep();
    } catch (const SError&) {
    }
}

// What the server sent cannot be taken: the transfer ends with the error's own text.
[[noreturn]] void FailBadData(SErrorCode inCode)
{
    __Fail(inCode.type, inCode.id, __FILE__, __LINE__, false, false);
}

}  // namespace

CMyDownloadFldrTask::CMyDownloadFldrTask(const void* inPath, Uint32 inPathSize, const Uint8* inName,
                                         TFileSysRefObj* inFolder, bool /*inResume*/, bool inQueued,
                                         bool /*inCreateNew*/, bool* outDownloadEnd)
    : CMyDownloadTask(inPath, inPathSize, inName, inName)
{
    Str255 text;
    PFormat(text, inQueued ? "Downloading Folder \xD2%#s\xD3 (queued)" : "Downloading Folder \xD2%#s\xD3",
            mFileFldrName);
    mWasQueued = inQueued;
    SetProgress(0, 1, text);
    try {
        UFieldData::AddField(mFieldData, kFieldFileName, mFileFldrName + 1, mFileFldrName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, mPath, mPathSize);
        mFldr = UFileSys::Clone(inFolder);
        // The flag is set only after the folder was really created, so a constructor that fails
        // deletes just its own folder and leaves one that was there before.
        if (!UFileSys::Exists(mFldr)) {
            UFileSys::CreateFolder(mFldr);
            mCreatedFldr = true;
        }
        // Allocated last in the block, so the handler below has no buffer to free.
        mChunk = new Uint8[kChunkSize];
    } catch (...) {
        if (mCreatedFldr)
            InDestructor([this] { UFileSys::DeleteFolder(mFldr); });
        UFileSys::Dispose(mFldr);
        mFldr = nullptr;
        throw;
    }
    if (inQueued)
        mStage = stage_Queued;
    mDownloadEnd = outDownloadEnd;
    gApp->ScheduleTaskProcess();
}

CMyDownloadFldrTask::~CMyDownloadFldrTask()
{
    // An interrupted file is closed, and deleted only if it is empty. One with data stays under
    // its partial name, where a later download can find and resume it.
    if (mFile && !mIsFinished) {
        InDestructor([this] {
            UFileSys::Close(mFile);
            if (UFileSys::Exists(mFile) && UFileSys::GetSize(mFile) == 0)
                UFileSys::DeleteFile(mFile);
        });
    }
    UFileSys::Dispose(mFile);
    UFileSys::Dispose(mFldr);
    delete[] mChunk;
    // The caller's flag must outlive the task, since it is written here at the very end.
    if (mDownloadEnd)
        *mDownloadEnd = true;
}

void CMyDownloadFldrTask::Process()
{
    switch (mStage) {
        case stage_Queued:
            if (!gApp->IsFirstQueuedTask(this))
                return;
            mStage = stage_Request;
            [[fallthrough]];
        case stage_Request:
            if (mWasQueued) {
                Str255 text;
                PFormat(text, "Downloading Folder \xD2%#s\xD3", mFileFldrName);
                SetProgress(0, 10, text);
            }
            SendRequest(kTranDownloadFldr);
            mStage = stage_Reply;
            return;
        case stage_Reply: {
            Uint32 error;
            if (!ReceiveReply(error))
                return;
            gApp->CheckServerError(error, mFieldData);
            mTotalItems = Uint32(UFieldData::GetInteger(mFieldData, kFieldFolderItemCount));
            // An empty folder is finished without a transfer connection. Past this point
            // mTotalItems is at least 1, which CountItem relies on.
            if (mTotalItems == 0) {
                SetProgress(1, 1);
                Finish();
                return;
            }
            mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
            mTotalSize = Uint32(UFieldData::GetInteger(mFieldData, kFieldTotalSize));
            if (const Uint32 position = Uint32(UFieldData::GetInteger(mFieldData, kFieldWaitingCount)))
                ShowQueueText(position);
            mTpt = gApp->StartTransferTransportConnect();
            mStage = stage_Connect;
            return;
        }
        case stage_Connect: {
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            Uint8 header[kXferHeaderSize + 2];
            // The two extra bytes of the buffer are for the action: the header already asks for
            // the first item, so the next step can read without sending anything.
            UTransport::Send(mTpt, header,
                             MakeTransferHeader(header, mRefNum, 0, kXferKind_Folder, kFldrAction_Next));
            mStats.startSecs = UDateTime::GetSeconds();
            mStage = stage_HeaderSize;
            break;
        }
        default:
            break;
    }
    // one item after another for as long as their bytes are there
    for (;;) {
        // A step that waits has left its stage in place, so the next call of Process repeats it.
        // The test of mIsFinished keeps the loop off a connection that EndDownload has disposed.
        bool goOn = false;
        switch (mStage) {
            case stage_HeaderSize: goOn = ReadHeaderSize(); break;
            case stage_Header: goOn = ReadItemHeader(); break;
            case stage_FileSize: goOn = ReadFileSize(); break;
            case stage_FileData: goOn = ReceiveFileData(); break;
            default: return;
        }
        if (!goOn || mIsFinished)
            return;
    }
}

// Nothing is consumed until all inSize bytes are there, so a step that gets false can simply be
// run again from its start.
bool CMyDownloadFldrTask::Await(Uint32 inSize)
{
    if (UTransport::GetReceiveSize(mTpt) >= inSize)
        return true;
    // what waits was looked at first: a close before all of it came is a lost transfer
    if (!UTransport::IsConnected(mTpt))
        FailTransferLost();
    UTransport::NotifyReceivedSize(mTpt, inSize);
    return false;
}

bool CMyDownloadFldrTask::ReadHeaderSize()
{
    if (!Await(2))
        return false;
    Uint8 size[2];
    UTransport::Receive(mTpt, size, 2);
    // Kept in a member because the header itself may arrive only in a later call.
    mHeaderSize = ReadBE16(size);
    // the type, a count and one name of a character at least; nothing this long is a path
    if (mHeaderSize < 8 || mHeaderSize > kMaxFldrItemHeader)
        FailBadData(kErrBadFormat);
    mStage = stage_Header;
    return true;
}

bool CMyDownloadFldrTask::ReadItemHeader()
{
    if (!Await(mHeaderSize))
        return false;
    std::vector<Uint8> header(mHeaderSize);
    UTransport::Receive(mTpt, header.data(), mHeaderSize);
    mHeaderSize = 0;
    SMyFldrItemHeader item;
    const char* problem;
    if (!ReadFldrItemHeader(header.data(), Uint32(header.size()), item, problem))
        FailBadData(kErrBadFormat);
    // names from the server become local names only through the peer form, which keeps
    // them inside the folder
    Uint8* path = header.data() + 2;
    // The path starts after the two type bytes and is changed in place, so the returned size has
    // to be used from here on.
    const Uint32 pathSize = UFileSys::ValidateFilePath(path, item.pathSize);
    // Holds the reference until Release hands it to mFile; in the other cases it is freed when the
    // method returns.
    StFileSysRef ref(UFileSys::New(mFldr, path, pathSize, nullptr));

    // A folder that already exists is accepted and its items are merged into it, but a file of the
    // same name ends the download.
    if (item.isFolder) {
        bool isFolder = false;
        if (!UFileSys::Exists(ref, &isFolder))
            UFileSys::CreateFolder(ref);
        else if (!isFolder)
            FailBadData(kErrNameExists);
        // Sent before counting, because CountItem may close the connection.
        SendAction(kFldrAction_Next);
        if (CountItem())
            return false;
        mStage = stage_HeaderSize;
        return true;
    }

    // A file has three cases: a partial one is resumed, a complete one is passed over, and a
    // missing one is created.
    if (CMyApplication::FindResumableFile(ref, false)) {
        THdlObj* record = UFileSys::ResumeUnflatten(ref);
        const Uint32 size = UMemory::GetSize(record);
        // The action is laid out as two bytes of code, two bytes of length and the resume record,
        // so a record of 40 bytes makes 44. The record must fit a 16-bit length.
        std::vector<Uint8> action(4 + size);
        WriteBE16(action.data(), kFldrAction_Resume);
        WriteBE16(action.data() + 2, Uint16(size));
        UMemory::Read(record, 0, action.data() + 4, size);
        UMemory::Dispose(record);
        mFile = ref.Release();
        // What is already on disk counts as done, so the progress starts where the earlier
        // transfer stopped.
        mDownloadedSize += UFileSys::GetSize(mFile);
        UTransport::Send(mTpt, action.data(), Uint32(action.size()));
    } else if (UFileSys::Exists(ref)) {
        // A file already there under its final name counts as an item, and the server is asked for
        // the next one.
        SendAction(kFldrAction_Next);
        if (CountItem())
            return false;
        mStage = stage_HeaderSize;
        return true;
    } else {
        Str255 name;
        UFileSys::GetName(ref, name);
        // The file is created under the partial name, so an interrupted transfer cannot pass for a
        // complete file and can be recognised for resuming.
        MakePartialFileName(name);
        UFileSys::SetRefName(ref, name);
        UFileSys::CreateFile(ref, kPartialFileType, kPartialFileCreator);
        mFile = ref.Release();
        // Made ready before the server is asked to send.
        UFileSys::StartUnflatten(mFile);
        SendAction(kFldrAction_Send);
    }
    mStage = stage_FileSize;
    return true;
}

bool CMyDownloadFldrTask::ReadFileSize()
{
    if (!Await(4))
        return false;
    Uint8 size[4];
    UTransport::Receive(mTpt, size, 4);
    mFileTotalSize = ReadBE32(size);
    // Count and watch start afresh for each file, as both judge this file alone.
    mFileDlSize = 0;
    mWatch = SMyStreamWatch();
    mStage = stage_FileData;
    return true;
}

bool CMyDownloadFldrTask::ReceiveFileData()
{
    // this file's bytes only: what follows them is the next item's header
    while (mFileDlSize < mFileTotalSize) {
        // With 600,000 bytes left, the receives ask for at most 262,144, 262,144 and 75,712. The
        // loop condition keeps the subtraction from going below zero.
        const Uint32 want = std::min(kChunkSize, mFileTotalSize - mFileDlSize);
        const Uint32 got = UTransport::Receive(mTpt, mChunk, want);
        if (got == 0)
            break;
        // Only the part the watch takes is written, but all received bytes are counted, since the
        // server's size covers them too.
        const Uint32 take = mWatch.Take(mChunk, got);
        if (take)
            UFileSys::ProcessUnflatten(mFile, mChunk, take);
        mFileDlSize += got;
        mDownloadedSize += got;
        gApp->mTotalBytesDownloaded += got;
    }
    // A closed connection is a failure only when nothing is left to read; bytes that came in after
    // the loop ended are taken on the next call.
    if (mFileDlSize < mFileTotalSize) {
        if (!UTransport::IsConnected(mTpt) && UTransport::GetReceiveSize(mTpt) == 0)
            FailTransferLost();
        ShowStats();
        return false;
    }
    // the server's size ends this file: a stream not whole by then keeps its partial name
    if (!mWatch.IsWhole() && mFileTotalSize != 0)
        FailBadData(kErrBadSize);
    UFileSys::ProcessUnflatten(mFile, nullptr, 0);
    Str255 name;
    UFileSys::GetName(mFile, name);
    // Unflattening stops before the rename, so the final name appears only on a file that has been
    // completed.
    UFileSys::StopUnflatten(mFile);
    if (DropPartialFileSuffix(name))
        UFileSys::SetName(mFile, name);
    UFileSys::Dispose(mFile);
    // Cleared so that the destructor does not treat the finished file as an interrupted one.
    mFile = nullptr;
    // Shown before CountItem, because the text adds 1 to the items done to name the current one.
    ShowStats();
    // Here the count comes before the action: after the last item there is no connection left to
    // send on.
    if (CountItem())
        return false;
    mStage = stage_HeaderSize;
    SendAction(kFldrAction_Next);
    return true;
}

bool CMyDownloadFldrTask::CountItem()
{
    mDownloadedItems++;
    if (mDownloadedItems < mTotalItems)
        return false;
    EndDownload();
    return true;
}

void CMyDownloadFldrTask::EndDownload()
{
    UTransport::Disconnect(mTpt);
    UTransport::Dispose(mTpt);
    // Once this is null no step may go on, which is why callers return false as soon as CountItem
    // gives true.
    mTpt = nullptr;
    SetProgress(1, 1);
    Finish();
    gApp->PlaySound(gApp->mOptions.SoundPrefs.fileTransfer, kFileTransferSound);
}

void CMyDownloadFldrTask::SendAction(Uint16 inAction)
{
    Uint8 action[2];
    WriteBE16(action, inAction);
    UTransport::Send(mTpt, action, 2);
}

void CMyDownloadFldrTask::ShowStats()
{
    Str255 stats, text;
    switch (mStats.Make(mDownloadedSize, mTotalSize, stats)) {
        case SMyTransferStats::kStats_Below:
            // Until the first byte has come, the progress shown earlier is left alone.
            if (mDownloadedSize)
                SetProgress(mDownloadedSize, mTotalSize);
            break;
        case SMyTransferStats::kStats_Text:
            // With 4 of 10 items done the text says "5 of 10", the item now arriving; the minimum
            // keeps that number from passing the total.
            PFormat(text, "Downloading folder \xD2%#s\xD3 (%#s) [%lu of %lu]", mFileFldrName, stats,
                    (unsigned long)std::min(mDownloadedItems + 1, mTotalItems), (unsigned long)mTotalItems);
            SetProgress(mDownloadedSize, mTotalSize, text);
            break;
    }
}

Uint32 CMyDownloadFldrTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mFileFldrName[0])
        return UText::Format(outText, inMaxSize, "Downloading folder: %#s...", mFileFldrName);
    return UText::Format(outText, inMaxSize, "Downloading folder...");
}
