// The download base and the file download of QuorvelFileTasks.h: a server file through the transfer connection into a partial file that takes its name once whole.
#include "QuorvelFileTasks.h"

#include "Quorvel.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UFieldData.h"
#include "UFlattenFormat.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"
#include "UTransport.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace {

const Uint8 kNoText[] = {0};
const Int32 kFileTransferSound = 135;
// The receive buffer of 1 MiB is allocated once per task. The wake size of 128 KiB is an eighth of
// it, so a waiting transfer is woken long before a full buffer has gathered.
const Uint32 kChunkSize = 1024 * 1024;
const Uint32 kWakeSize = 128 * 1024;

void PFormat(Uint8* outText, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    // The characters go in from the second byte, at most 255 of them, and their count becomes the
    // length byte, so outText needs 256 bytes. In the formats %#s stands for such a
    // length-prefixed string.
    outText[0] = Uint8(UText::FormatArg(outText + 1, 255, inFormat, args));
    va_end(args);
}

template <class F>
void InDestructor(F inStep)
{
    // An exception that leaves a destructor ends the program, so cleanup steps that can fail run
    // through here and their SError is dropped. Exceptions of other types are not caught.
    try {
        inStep();
    } catch (const SError&) {
    }
}

}  // namespace

// --- CMyDownloadTask

CMyDownloadTask::CMyDownloadTask(const void* inPath, Uint32 inPathSize, const Uint8* inServerName,
                                 const Uint8* inLocalName)
    : CMyTransactTask(kNoText)
{
    // Both names start out empty, so a null argument leaves a valid string of length 0.
    mFileFldrName[0] = 0;
    mValidatedName[0] = 0;
    if (inServerName)
        std::memcpy(mFileFldrName, inServerName, inServerName[0] + 1);
    if (inLocalName)
        std::memcpy(mValidatedName, inLocalName, inLocalName[0] + 1);
    if (inPath && inPathSize) {
        // The task keeps its own copy of the path, which the destructor frees.
        mPath = UMemory::New(inPath, inPathSize);
        mPathSize = inPathSize;
    }
}

CMyDownloadTask::~CMyDownloadTask()
{
    // A failing disconnect must not keep the transport and the path from being released, so only
    // this step is wrapped.
    if (mTpt)
        InDestructor([this] { UTransport::Disconnect(mTpt); });
    UTransport::Dispose(mTpt);
    UMemory::Dispose(mPath);
}

bool CMyDownloadTask::QueueUnder()
{
    return !mIsFinished;
}

void CMyDownloadTask::Start()
{
    // Only a task waiting at stage 0 is moved on; a call for a running task changes nothing. The
    // new stage takes effect in the next Process, which is why processing is scheduled.
    if (mStage != 0)
        return;
    mStage = 1;
    gApp->ScheduleTaskProcess();
}

bool CMyDownloadTask::ShowWaitingCount(Uint32 inRefNum, Uint32 inPosition)
{
    // mRefNum arrives with the download reply at stage 2. False means that the count belongs to
    // some other transfer.
    if (inRefNum != mRefNum)
        return false;
    ShowQueueText(inPosition);
    return true;
}

void CMyDownloadTask::ShowQueueText(Uint32 inPosition)
{
    // The highest position seen so far is the length of the bar: a first position of 5 shows 0 of
    // 5, a later 2 shows 3 of 5. Taking the maximum first also keeps the unsigned subtraction
    // below from wrapping.
    mWaitingCount = std::max(mWaitingCount, inPosition);
    Str255 text;
    PFormat(text, "All downloads slots are full. \xD2%#s\xD3 is number %lu in the server queue. Please wait...",
            mFileFldrName, (unsigned long)inPosition);
    SetProgress(mWaitingCount - inPosition, mWaitingCount, text);
}

void CMyDownloadTask::FailTransferLost()
{
    // The message is only queued here; its box comes up later from HandleMessage, after the error
    // raised on the next line has ended this pass.
    UApplication::PostMessage(kMsgTransferFailed, nullptr, 0, 0);
    __Fail(kErrNotConnected.type, kErrNotConnected.id, __FILE__, __LINE__, false, true);
}

// --- CMyDownloadFileTask

CMyDownloadFileTask::CMyDownloadFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inServerName,
                                         const Uint8* inLocalName, TFileSysRefObj* inFile, bool inResume,
                                         bool inQueued, bool inCreateNew, bool* outDownloadEnd)
    : CMyDownloadTask(inPath, inPathSize, inServerName, inLocalName)
{
    Str255 text;
    PFormat(text, inQueued ? "Downloading \xD2%#s\xD3 (queued)" : "Downloading \xD2%#s\xD3", mFileFldrName);
    mWasQueued = inQueued;
    SetProgress(0, 1, text);

    // The file ends under the local name without any partial ending it was given (a target
    // still on the partial file), unless the server's own name has that ending.
    std::memcpy(mFinalName, mValidatedName, mValidatedName[0] + 1);
    Str255 serverName;
    // The ending is tried on a copy, because mFileFldrName must go to the server unchanged.
    std::memcpy(serverName, mFileFldrName, mFileFldrName[0] + 1);
    if (!DropPartialFileSuffix(serverName))
        DropPartialFileSuffix(mFinalName);

    bool created = false;
    // When a constructor throws, the destructor of this class does not run, only that of its base.
    // The catch block therefore has to release the resume data and the file itself.
    try {
        UFieldData::AddField(mFieldData, kFieldFileName, mFileFldrName + 1, mFileFldrName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, mPath, mPathSize);
        mFile = UFileSys::Clone(inFile);
        if (inResume) {
            // Resuming leaves the partial file as it is and takes a record from it, which stage 1
            // adds to the request.
            mResumeData = UFileSys::ResumeUnflatten(mFile);
        } else {
            std::memcpy(mValidatedName, mFinalName, mFinalName[0] + 1);
            MakePartialFileName(mValidatedName);
            // For a new file only the reference gets the partial name before the file is created;
            // otherwise the file at the target is itself renamed.
            if (inCreateNew) {
                UFileSys::SetRefName(mFile, mValidatedName);
                UFileSys::CreateFile(mFile, kPartialFileType, kPartialFileCreator);
                created = true;
            } else {
                UFileSys::SetName(mFile, mValidatedName);
            }
            UFileSys::SetComment(mFile, gApp->mAddress.name + 1, gApp->mAddress.name[0]);
            UFileSys::StartUnflatten(mFile);
        }
    } catch (...) {
        UMemory::Dispose(mResumeData);
        mResumeData = nullptr;
        // Only a file made here is deleted. A target that already stood there, or a partial file
        // to be resumed, stays.
        if (created)
            InDestructor([this] { UFileSys::Close(mFile); UFileSys::DeleteFile(mFile); });
        UFileSys::Dispose(mFile);
        mFile = nullptr;
        throw;
    }
    if (inQueued)
        mStage = 0;
    // Set last, so a constructor that throws leaves the caller's flag alone. The destructor writes
    // to it, so the flag must outlive the task.
    mDownloadEnd = outDownloadEnd;
    gApp->ScheduleTaskProcess();
}

CMyDownloadFileTask::~CMyDownloadFileTask()
{
    UMemory::Dispose(mResumeData);
    if (mFile && !mIsFinished) {
        // a partial file with data stays for a later resume
        InDestructor([this] {
            // The file is closed before its size is asked and before it is deleted.
            UFileSys::Close(mFile);
            if (UFileSys::Exists(mFile) && UFileSys::GetSize(mFile) == 0)
                UFileSys::DeleteFile(mFile);
        });
    }
    UFileSys::Dispose(mFile);
    delete[] mChunk;
    // The flag says that the task is gone, not that it succeeded: it is also set after a failure
    // or a stop.
    if (mDownloadEnd)
        *mDownloadEnd = true;
}

void CMyDownloadFileTask::Process()
{
    // Each pass does what its stage allows and returns. A stage still waiting for its turn, a
    // reply or the connection returns unchanged and is tried again at the next pass.
    switch (mStage) {
        case 0:
            if (!gApp->IsFirstQueuedTask(this))
                return;
            mStage = 1;
            [[fallthrough]];
        case 1: {
            if (mWasQueued) {
                Str255 text;
                PFormat(text, "Downloading \xD2%#s\xD3", mFileFldrName);
                SetProgress(0, 10, text);
            }
            if (mResumeData) {
                const Uint32 size = UMemory::GetSize(mResumeData);
                void* record = UMemory::Lock(mResumeData);
                // The record has to be in the request before its block is unlocked and freed.
                UFieldData::AddField(mFieldData, kFieldResumeData, record, size);
                UMemory::Unlock(mResumeData);
                UMemory::Dispose(mResumeData);
                mResumeData = nullptr;
            }
            SendRequest(kTranDownloadFile);
            mStage = 2;
            return;
        }
        case 2: {
            Uint32 error;
            if (!ReceiveReply(error))
                return;
            gApp->CheckServerError(error, mFieldData);
            mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
            mTotalSize = Uint32(UFieldData::GetInteger(mFieldData, kFieldTotalSize));
            // A place in the server's queue does not hold the task here: the transfer connection
            // is opened all the same, and the queue text stands meanwhile.
            if (const Uint32 position = Uint32(UFieldData::GetInteger(mFieldData, kFieldWaitingCount)))
                ShowQueueText(position);
            mTpt = gApp->StartTransferTransportConnect();
            mStage = 3;
            return;
        }
        case 3: {
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            Uint8 header[kXferHeaderSize + 2];
            UTransport::Send(mTpt, header, MakeTransferHeader(header, mRefNum, 0, kXferKind_File));
            // The clock starts after the header is sent, so the time spent connecting does not
            // lower the rate shown.
            mStats.startSecs = UDateTime::GetSeconds();
            mStage = 4;
            return;
        }
        case 4:
            // what waits is read before the connection is judged: a server may close right
            // after the last byte
            ReceiveData();
            if (mWatch.IsWhole() || mTotalSize == 0) {
                Complete();
                return;
            }
            // This point is reached only while bytes are still missing, so a closed connection
            // means a broken transfer.
            if (!UTransport::IsConnected(mTpt))
                FailTransferLost();
            Str255 stats, text;
            switch (mStats.Make(mDownloadedSize, mTotalSize, stats)) {
                case SMyTransferStats::kStats_Below:
                    if (mDownloadedSize)
                        SetProgress(mDownloadedSize, mTotalSize);
                    break;
                case SMyTransferStats::kStats_Text:
                    PFormat(text, "Downloading \xD2%#s\xD3 (%#s)", mFileFldrName, stats);
                    SetProgress(mDownloadedSize, mTotalSize, text);
                    break;
            }
            return;
    }
}

void CMyDownloadFileTask::ReceiveData()
{
    if (!mChunk)
        mChunk = new Uint8[kChunkSize];
    // One pass reads until nothing more is waiting.
    for (;;) {
        const Uint32 got = UTransport::Receive(mTpt, mChunk, kChunkSize);
        if (got == 0)
            break;
        // bytes after the end of the stream are not the file's
        const Uint32 take = mWatch.Take(mChunk, got);
        if (take)
            UFileSys::ProcessUnflatten(mFile, mChunk, take);
        mDownloadedSize += got;
        gApp->mTotalBytesDownloaded += got;
    }
    // woken again once a good part of what the stream still needs is there (a close wakes
    // it too), so that a fast transfer is written in large pieces
    if (!mWatch.IsWhole())
        UTransport::NotifyReceivedSize(mTpt, std::min(mWatch.BytesToCome(), kWakeSize));
}

void CMyDownloadFileTask::Complete()
{
    // The empty piece marks the end of the data. The unflattening is then stopped before the file
    // gets its final name.
    UFileSys::ProcessUnflatten(mFile, nullptr, 0);
    UFileSys::StopUnflatten(mFile);
    Str255 name;
    UFileSys::GetName(mFile, name);
    // The lengths are compared first, so that one count holds for both names in memcmp.
    if (name[0] != mFinalName[0] || std::memcmp(name + 1, mFinalName + 1, name[0]) != 0)
        UFileSys::SetName(mFile, mFinalName);
    UTransport::Disconnect(mTpt);
    UTransport::Dispose(mTpt);
    mTpt = nullptr;
    UFileSys::Dispose(mFile);
    // With both pointers cleared the destructors neither disconnect again nor touch the finished
    // file.
    mFile = nullptr;
    // A total of 0 shows as 1 of 1, a full bar.
    SetProgress(mTotalSize ? mTotalSize : 1, mTotalSize ? mTotalSize : 1);
    Finish();
    gApp->PlaySound(gApp->mOptions.SoundPrefs.fileTransfer, kFileTransferSound);
}

Uint32 CMyDownloadFileTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mFileFldrName[0])
        return UText::Format(outText, inMaxSize, "Downloading file: %#s...", mFileFldrName);
    return UText::Format(outText, inMaxSize, "Downloading file...");
}
