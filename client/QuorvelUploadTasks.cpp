// The upload tasks of QuorvelFileTasks.h and the local folder walker: a file or a whole folder sent to a server folder, paced by a window that grows while the connection keeps up.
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

const Uint8 kNoText[] = {0};
const Int32 kFileTransferSound = 135;
// The most a file upload queues in one step at the start. SendSome raises its own copy step by
// step, up to kMaxWindow.
const Uint32 kFileWindow = 51200;
const Uint32 kFileWindowEmptyGrowth = 20480;
const Uint32 kFldrWindow = 102400;
const Uint32 kMaxWindow = 2097152;
const Uint32 kQuickStepSecs = 10;
const Uint32 kMaxResumeRecord = 1024;
const Uint32 kItemPathRoom = 1024;

// The text gets a length byte in front and at most 255 characters, so outText must hold 256 bytes.
void PFormat(Uint8* outText, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    outText[0] = Uint8(UText::FormatArg(outText + 1, 255, inFormat, args));
    va_end(args);
}

// Runs a cleanup step whose SError must not leave a destructor, since that would end the program.
template <class F>
void InDestructor(F inStep)
{
    try {
        inStep();
    } catch (const SError&) {
    }
}

// Flattens the next bytes of the file into a transport buffer and queues it.
void SendFlattened(TTransportObj* inTpt, TFileSysRefObj* inFile, Uint32 inSize)
{
    // The buffer belongs to this function until SendBuffer takes it, so both failure paths before
    // that dispose of it.
    void* buf = UTransport::NewBuffer(inSize);
    Uint32 written;
    try {
        written = UFileSys::ProcessFlatten(inFile, buf, inSize);
    } catch (...) {
        UTransport::DisposeBuffer(buf);
        throw;
    }
    if (written != inSize) {
        // the file changed size since its length was announced
        UTransport::DisposeBuffer(buf);
        __Fail(kErrBadSize.type, kErrBadSize.id, __FILE__, __LINE__, false, false);
    }
    UTransport::SendBuffer(inTpt, buf);
}

}  // namespace

// --- CMyUploadTask

CMyUploadTask::CMyUploadTask(TFileSysRefObj* inRef) : CMyTransactTask(kNoText)
{
    // The name starts out empty, so the length byte that GetShortDesc tests is set before the file
    // system is asked.
    mFileFldrName[0] = 0;
    UFileSys::GetName(inRef, mFileFldrName);
}

CMyUploadTask::~CMyUploadTask()
{
    // Disconnecting may raise, so it is wrapped, and the lines after it still run. mFile is
    // disposed of here for both kinds of upload, which is why the folder task clears it first when
    // the file belongs to its walker.
    if (mTpt)
        InDestructor([this] { UTransport::Disconnect(mTpt); });
    UTransport::Dispose(mTpt);
    UFileSys::Dispose(mFile);
}

bool CMyUploadTask::QueueUnder()
{
    // True from construction on, also while this task is itself still waiting in the queue.
    return !mIsFinished;
}

void CMyUploadTask::Start()
{
    // Only a waiting task is moved. Going straight to stage 1 skips the IsFirstQueuedTask test
    // that Process makes in stage 0, so the upload starts ahead of its turn. Both upload tasks
    // number their request stage 1.
    if (mStage != 0)
        return;
    mStage = 1;
    gApp->ScheduleTaskProcess();
}

void CMyUploadTask::FailTransferLost()
{
    // Posted before the error is raised, because raising it leaves this function.
    UApplication::PostMessage(kMsgTransferFailed, nullptr, 0, 0);
    __Fail(kErrNotConnected.type, kErrNotConnected.id, __FILE__, __LINE__, false, true);
}

// --- CMyUploadFileTask

CMyUploadFileTask::CMyUploadFileTask(const void* inPath, Uint32 inPathSize, TFileSysRefObj* inFile, bool inResume,
                                     bool inQueued)
    : CMyUploadTask(inFile)
{
    mSendSize = kFileWindow;
    Str255 text;
    PFormat(text, inQueued ? "Uploading \xD2%#s\xD3 (queued)" : "Uploading \xD2%#s\xD3", mFileFldrName);
    mWasQueued = inQueued;
    SetProgress(0, 1, text);
    try {
        UFieldData::AddField(mFieldData, kFieldFileName, mFileFldrName + 1, mFileFldrName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, inPath, inPathSize);
        mFile = UFileSys::Clone(inFile);
        // A fresh upload knows its size now and announces it. A resumed one cannot: what is left
        // to send depends on the server's resume record, so flattening starts in Process when the
        // reply is in.
        if (!inResume) {
            UFileSys::StartFlatten(mFile);
            mTotalSize = UFileSys::GetFlattenSize(mFile);
            UFieldData::AddInteger(mFieldData, kFieldTotalSize, Int32(mTotalSize));
        } else {
            UFieldData::AddInteger(mFieldData, kFieldTransferOptions, kMyTransferResume);
        }
        gApp->ChangedCacheFileList(inPath, inPathSize);
    } catch (...) {
        UFileSys::Dispose(mFile);
        // When a constructor throws, the destructor of the finished base part still runs and
        // disposes of mFile. Clearing it keeps the reference from being disposed of twice.
        mFile = nullptr;
        throw;
    }
    // The base constructor has set stage 1, so a task that is not queued sends its request on its
    // first pass.
    if (inQueued)
        mStage = 0;
    gApp->ScheduleTaskProcess();
}

CMyUploadFileTask::~CMyUploadFileTask()
{
}

void CMyUploadFileTask::Process()
{
    switch (mStage) {
        case 0:
            if (!gApp->IsFirstQueuedTask(this))
                return;
            mStage = 1;
            [[fallthrough]];
        case 1:
            // Takes the "(queued)" off the text the constructor gave the row.
            if (mWasQueued) {
                Str255 text;
                PFormat(text, "Uploading \xD2%#s\xD3", mFileFldrName);
                SetProgress(0, 10, text);
            }
            SendRequest(kTranUploadFile);
            mStage = 2;
            return;
        case 2: {
            Uint32 error;
            if (!ReceiveReply(error))
                return;
            gApp->CheckServerError(error, mFieldData);
            // Not flattening yet means a resumed upload, since the constructor started the fresh
            // ones. The record tells where to go on, and only after ResumeFlatten is the size to
            // send known.
            if (!UFileSys::IsFlattening(mFile)) {
                Uint8 record[kMaxResumeRecord];
                const Uint32 size = UFieldData::GetField(mFieldData, kFieldResumeData, record, sizeof(record));
                // Resuming was asked for, so a reply without a record cannot be used and ends the
                // upload.
                if (!UFieldData::GetFieldSize(mFieldData, kFieldResumeData))
                    __Fail(kErrBadVersion);
                UFileSys::ResumeFlatten(mFile, record, size);
                mTotalSize = UFileSys::GetFlattenSize(mFile);
            }
            mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
            mTpt = gApp->StartTransferTransportConnect();
            mStage = 3;
            return;
        }
        case 3: {
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            Uint8 header[kXferHeaderSize + 2];
            // The header is built while the arguments are evaluated, so it is filled before Send
            // runs. No first action is passed, and 16 of the 18 bytes are used.
            UTransport::Send(mTpt, header, MakeTransferHeader(header, mRefNum, mTotalSize, kXferKind_File));
            mStats.startSecs = UDateTime::GetSeconds();
            mStage = 4;
            break;
        }
        case 4:
            break;
        default:
            return;
    }
    // The task does not close the connection after the last byte; it waits for the connection to
    // end and only then judges the outcome. mFile is tested as well because a total of 0 meets the
    // size test before SendSome has run at all.
    if (!UTransport::IsConnected(mTpt)) {
        // done only when the server has had every byte: all handed over and none left unsent
        if (mUploadedSize < mTotalSize || mFile || UTransport::GetUnsentSize(mTpt) != 0)
            FailTransferLost();
        UTransport::Dispose(mTpt);
        // Cleared so that the destructor does not disconnect a transport that is already gone.
        mTpt = nullptr;
        gApp->PlaySound(gApp->mOptions.SoundPrefs.fileTransfer, kFileTransferSound);
        SetProgress(10, 10);
        Finish();
        return;
    }
    SendSome();
    ShowStats();
}

void CMyUploadFileTask::SendSome()
{
    // The file is let go once its last byte is handed over; later passes only wait for the queue
    // to drain.
    if (!mFile)
        return;
    const Uint32 unsent = UTransport::GetUnsentSize(mTpt);
    // A step is skipped only when more than a window is unsent and the transport is not ready
    // either.
    if (unsent > mSendSize && !UTransport::IsReadyToSend(mTpt))
        return;
    // An empty queue means the connection has outrun the window, so the window grows. A last step
    // less than ten seconds ago raises it again: from 51200, both together give 51200 + 20480 +
    // 51200 = 122880.
    if (unsent == 0)
        mSendSize += kFileWindowEmptyGrowth;
    const Uint32 now = UDateTime::GetSeconds();
    if (now - mSendSecs < kQuickStepSecs)
        mSendSize += kFileWindow;
    mSendSecs = now;
    mSendSize = std::min(mSendSize, kMaxWindow);
    // A whole window goes on top of what is still unsent, but not more than the rest of the file.
    const Uint32 n = std::min(mSendSize, mTotalSize - mUploadedSize);
    // With nothing left to send, as for a total of 0, no buffer is made, but the code below still
    // closes the file.
    if (n)
        SendFlattened(mTpt, mFile, n);
    mUploadedSize += n;
    UTransport::NotifyReadyToSend(mTpt);
    gApp->mTotalBytesUploaded += n;
    if (mUploadedSize >= mTotalSize) {
        UFileSys::Dispose(mFile);
        mFile = nullptr;
    }
}

void CMyUploadFileTask::ShowStats()
{
    const Uint32 unsent = UTransport::GetUnsentSize(mTpt);
    // Bytes still queued do not count as done. The queue can also hold the 16 header bytes, so it
    // may exceed the file bytes handed over: 51200 handed over and 51216 unsent give 0 instead of
    // wrapping round.
    const Uint32 done = unsent < mUploadedSize ? mUploadedSize - unsent : 0;
    Str255 stats, text;
    if (done >= mTotalSize) {
        // The flag lets the finishing text be set once, although passes go on until the connection
        // ends.
        if (!mDisplayedFinish) {
            mDisplayedFinish = true;
            PFormat(text, "Uploading \xD2%#s\xD3 (finishing)", mFileFldrName);
            SetProgress(10, 10, text);
        }
        return;
    }
    // Once the file is handed over, the statistics are no longer made and only the bar moves. A
    // result that is neither of the two below leaves the row as it is.
    const Uint32 made = mFile ? mStats.Make(done, mTotalSize, stats) : Uint32(SMyTransferStats::kStats_Below);
    if (made == SMyTransferStats::kStats_Text) {
        PFormat(text, "Uploading \xD2%#s\xD3 (%#s)", mFileFldrName, stats);
        SetProgress(done, mTotalSize, text);
    } else if (made == SMyTransferStats::kStats_Below) {
        SetProgress(done, mTotalSize);
    }
}

Uint32 CMyUploadFileTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mFileFldrName[0])
        return UText::Format(outText, inMaxSize, "Uploading file: %#s...", mFileFldrName);
    return UText::Format(outText, inMaxSize, "Uploading file...");
}

// --- the walker

CMyDLItem::CMyDLItem(TFileSysRefObj* inParent, const Uint8* inName, Uint32 inType, CMyDLFldr* inRoot)
{
    Uint16 kind = fsKind_Missing;
    // The holder owns the reference until Release, so each early return below disposes of it.
    // Aliases are resolved here, so the comparisons see the real target.
    StFileSysRef ref(UFileSys::New(inParent, nullptr, inName, fsOption_ResolveAliases, &kind));
    bool isFolder = false;
    if (!UFileSys::Exists(ref, &isFolder))
        return;     // a shortcut whose target is gone adds nothing
    if (isFolder || inType == _FSCodeBytes('fldr')) {
        // a folder the walk holds already, even one still being walked into, adds nothing
        if (inRoot->HasItem(ref))
            return;
        TFileSysRefObj* folder = ref.Release();
        // Entered in the root's list before the folder is walked: its item joins the tree only
        // after the walk, so HasItem could not find it otherwise, and an alias inside it that
        // leads back to it would recurse without end. The list only borrows the reference; the new
        // CMyDLFldr disposes of it.
        inRoot->mHeld.AddItem(folder);
        mFldr = new CMyDLFldr(folder, inRoot);
        return;
    }
    // A file reached twice, say directly and through an alias, is held and sent once.
    if (inRoot->HasItem(ref))
        return;
    mFile = ref.Release();
}

CMyDLItem::~CMyDLItem()
{
    // At most one of the two is set; both are null for an item that added nothing.
    UFileSys::Dispose(mFile);
    delete mFldr;
}

TFileSysRefObj* CMyDLItem::GetNextItem(Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels, bool& outIsFolder)
{
    if (mFldr)
        return mFldr->GetNextItem(ioPathStart, ioRoom, ioLevels, outIsFolder);
    if (!mFile || mIsDone)
        return nullptr;
    // A file is handed out once; the next call returns null, which tells the folder above to move
    // on to its next item. The reference stays the item's own.
    mIsDone = true;
    outIsFolder = false;
    Str255 name;
    UFileSys::GetName(mFile, name);
    CMyDLFldr::PrependName(name, ioPathStart, ioRoom, ioLevels);
    return mFile;
}

bool CMyDLItem::HasItem(TFileSysRefObj* inRef) const
{
    if (mFldr)
        return mFldr->HasItem(inRef);
    return mFile && UFileSys::Equals(mFile, inRef);
}

Uint32 CMyDLItem::GetTotalItems() const
{
    if (mFldr)
        return mFldr->GetTotalItems();
    return mFile ? 1 : 0;
}

Uint32 CMyDLItem::GetTotalSize() const
{
    if (mFldr)
        return mFldr->GetTotalSize();
    return mFile ? UFileSys::GetSize(mFile) : 0;
}

// Takes over inRef, also when construction fails. The whole tree is built here by recursion
// through CMyDLItem, and each level passes on the same root so that duplicates are found across
// all of it.
CMyDLFldr::CMyDLFldr(TFileSysRefObj* inRef, CMyDLFldr* inRoot) : mRef(inRef)
{
    CMyDLFldr* root = inRoot ? inRoot : this;
    try {
        THdlObj* listing = UFileSys::GetListing(mRef);
        try {
            Uint32 offset = 0;
            Str255 name;
            Uint32 type = 0;
            while (UFileSys::GetListNext(listing, offset, name, &type, nullptr, nullptr, nullptr, nullptr, nullptr))
                mItems.AddItem(new CMyDLItem(mRef, name, type, root));
        } catch (...) {
            UMemory::Dispose(listing);
            throw;
        }
        UMemory::Dispose(listing);
    } catch (...) {
        CMyDLItem* item;
        // The destructor does not run for an object whose constructor throws, so the items made so
        // far and the reference are released by hand.
        for (Uint32 i = 0; mItems.GetNextItem(item, i);)
            delete item;
        UFileSys::Dispose(mRef);
        throw;
    }
}

CMyDLFldr::~CMyDLFldr()
{
    CMyDLItem* item;
    for (Uint32 i = 0; mItems.GetNextItem(item, i);)
        delete item;
    UFileSys::Dispose(mRef);
}

Uint32 CMyDLFldr::GetTotalItems() const
{
    // The folder counts itself, so one with two files and an empty subfolder gives 4.
    Uint32 total = 1;
    CMyDLItem* item;
    for (Uint32 i = 0; mItems.GetNextItem(item, i);)
        total += item->GetTotalItems();
    return total;
}

Uint32 CMyDLFldr::GetTotalSize() const
{
    Uint32 total = 0;
    CMyDLItem* item;
    for (Uint32 i = 0; mItems.GetNextItem(item, i);)
        total += item->GetTotalSize();
    return total;
}

bool CMyDLFldr::HasItem(TFileSysRefObj* inRef) const
{
    if (UFileSys::Equals(mRef, inRef))
        return true;
    // Only the root's list is filled. It covers the folders still being walked, which the items
    // below do not reach yet.
    TFileSysRefObj* held;
    for (Uint32 i = 0; mHeld.GetNextItem(held, i);)
        if (UFileSys::Equals(held, inRef))
            return true;
    CMyDLItem* item;
    for (Uint32 i = 0; mItems.GetNextItem(item, i);)
        if (item->HasItem(inRef))
            return true;
    return false;
}

void CMyDLFldr::PrependName(const Uint8* inName, Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels)
{
    const Int32 k = inName[0];
    // The path is built backwards from the end of the buffer. When a name does not fit, the room
    // becomes -1, which is too small for any further name, so the failure lasts up to the
    // outermost level and the caller sees it there.
    if (ioRoom < k + 3) {
        ioRoom = -1;
        return;
    }
    // A level takes two zero bytes, the length byte and the name: with a room of 1024, the name
    // "ab" uses 5 and leaves 1019.
    ioRoom = Int16(ioRoom - (k + 3));
    ioPathStart -= k + 1;
    std::memcpy(ioPathStart, inName, k + 1);
    ioPathStart -= 2;
    WriteBE16(ioPathStart, 0);
    ioLevels++;
}

TFileSysRefObj* CMyDLFldr::GetNextItem(Uint8*& ioPathStart, Int16& ioRoom, Uint16& ioLevels, bool& outIsFolder)
{
    Str255 name;
    // The folder comes out before its contents, so the receiving side hears of it first. The value
    // 0 stands for the folder itself, and its items are counted from 1.
    if (mCurrentItem == 0) {
        mCurrentItem = 1;
        outIsFolder = true;
        UFileSys::GetName(mRef, name);
        PrependName(name, ioPathStart, ioRoom, ioLevels);
        return mRef;
    }
    while (CMyDLItem* item = mItems.GetItem(mCurrentItem)) {
        if (TFileSysRefObj* ref = item->GetNextItem(ioPathStart, ioRoom, ioLevels, outIsFolder)) {
            // The item has already put its own path in the buffer, so the name of this folder goes
            // in front of it. On the way back up the recursion, the outermost folder ends up
            // first.
            UFileSys::GetName(mRef, name);
            PrependName(name, ioPathStart, ioRoom, ioLevels);
            return ref;
        }
        // This item has nothing more to give. The position stays with the folder between calls, so
        // the tree can be walked only once.
        mCurrentItem++;
    }
    return nullptr;
}

// --- CMyUploadFldrTask

namespace {

enum : Uint16 {
    // The values 0 and 1 are fixed by the base classes: IsQueued tests for 0, and Start moves a
    // task from 0 to 1.
    fstage_Queued = 0,
    fstage_Request = 1,
    fstage_Reply = 2,
    fstage_Connect = 3,
    fstage_Action = 4,
    fstage_FileAction = 5,
    fstage_Send = 6,
    fstage_ResumeSize = 10,
    fstage_Resume = 11
};

}  // namespace

CMyUploadFldrTask::CMyUploadFldrTask(const void* inPath, Uint32 inPathSize, TFileSysRefObj* inFolder, bool inResume,
                                     bool inQueued)
    : CMyUploadTask(inFolder)
{
    mSendSize = kFldrWindow;
    Str255 text;
    PFormat(text, inQueued ? "Uploading folder \xD2%#s\xD3 (queued)" : "Uploading folder \xD2%#s\xD3",
            mFileFldrName);
    mWasQueued = inQueued;
    SetProgress(0, 1, text);
    try {
        // The walker gets a clone of its own, so the caller keeps inFolder.
        mFldr = new CMyDLFldr(UFileSys::Clone(inFolder), nullptr);
        mTotalSize = mFldr->GetTotalSize();
        // the folder itself comes first, and is not sent
        Uint8 none[4];
        Uint8* start = none + sizeof(none);
        // With no room the name is not written, so the tiny buffer is enough; the call serves only
        // to move the walker past the top folder.
        Int16 room = 0;
        Uint16 levels = 0;
        bool isFolder;
        mFldr->GetNextItem(start, room, levels, isFolder);
        // The top folder counts itself but is not sent, so it is taken off; an empty folder gives
        // 0.
        mTotalItems = mFldr->GetTotalItems() - 1;
        UFieldData::AddField(mFieldData, kFieldFileName, mFileFldrName + 1, mFileFldrName[0]);
        UMyProtocol::AddPathData(mFieldData, kFieldFilePath, inPath, inPathSize);
        UFieldData::AddInteger(mFieldData, kFieldTotalSize, Int32(mTotalSize));
        UFieldData::AddInteger(mFieldData, kFieldFolderItemCount, Int32(mTotalItems));
        if (inResume)
            UFieldData::AddInteger(mFieldData, kFieldTransferOptions, kMyTransferResume);
        gApp->ChangedCacheFileList(inPath, inPathSize);
    } catch (...) {
        // This task's destructor does not run after a throw here, so the walker is deleted by
        // hand.
        delete mFldr;
        mFldr = nullptr;
        throw;
    }
    if (inQueued)
        mStage = fstage_Queued;
    gApp->ScheduleTaskProcess();
}

CMyUploadFldrTask::~CMyUploadFldrTask()
{
    // the current file is the walker's own
    mFile = nullptr;
    delete mFldr;
}

void CMyUploadFldrTask::Process()
{
    switch (mStage) {
        case fstage_Queued:
            if (!gApp->IsFirstQueuedTask(this))
                return;
            mStage = fstage_Request;
            [[fallthrough]];
        case fstage_Request:
            if (mWasQueued) {
                Str255 text;
                PFormat(text, "Uploading folder \xD2%#s\xD3", mFileFldrName);
                SetProgress(0, 10, text);
            }
            SendRequest(kTranUploadFldr);
            mStage = fstage_Reply;
            return;
        case fstage_Reply: {
            Uint32 error;
            if (!ReceiveReply(error))
                return;
            gApp->CheckServerError(error, mFieldData);
            // Nothing to send, so no transfer connection is opened: the accepted request is the
            // whole job.
            if (mTotalItems == 0) {
                SetProgress(1, 1);
                Finish();
                return;
            }
            mRefNum = Uint32(UFieldData::GetInteger(mFieldData, kFieldRefNum));
            mTpt = gApp->StartTransferTransportConnect();
            mStage = fstage_Connect;
            return;
        }
        case fstage_Connect: {
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            Uint8 header[kXferHeaderSize + 2];
            UTransport::Send(mTpt, header, MakeTransferHeader(header, mRefNum, 0, kXferKind_Folder));
            mStats.startSecs = UDateTime::GetSeconds();
            mStage = fstage_Action;
            break;
        }
        // The later stages are handled by the loop below, which goes on through them as long as
        // bytes are waiting.
        default:
            break;
    }
    while (!mIsFinished) {
        Uint8 bytes[2];
        switch (mStage) {
            case fstage_Action:
                // Waiting bytes come before the connection test, so an action that arrived just
                // before the close is still obeyed.
                if (UTransport::GetReceiveSize(mTpt) < 2) {
                    if (!UTransport::IsConnected(mTpt)) {
                        // done only when every item was handled and the server has had it all
                        if (mUploadedItems < mTotalItems || mFile || UTransport::GetUnsentSize(mTpt) != 0)
                            FailTransferLost();
                        Done();
                        return;
                    }
                    UTransport::NotifyReceivedSize(mTpt, 2);
                    return;
                }
                UTransport::Receive(mTpt, bytes, 2);
                // Between items only Next has an effect; another action is read and passed over.
                // When NextItem returns false, the task is finished and its transport is gone, so
                // nothing below may touch it.
                if (ReadBE16(bytes) == kFldrAction_Next && !NextItem())
                    return;
                break;
            case fstage_FileAction:
                if (UTransport::GetReceiveSize(mTpt) < 2) {
                    if (!UTransport::IsConnected(mTpt))
                        FailTransferLost();
                    UTransport::NotifyReceivedSize(mTpt, 2);
                    return;
                }
                UTransport::Receive(mTpt, bytes, 2);
                switch (ReadBE16(bytes)) {
                    case kFldrAction_Next:
                        // The receiver does not want this file. Its size counts as sent all the
                        // same, so that the progress can still reach the total.
                        mUploadedSize += UFileSys::GetSize(mFile);
                        // Only forgotten, not disposed of: the walker owns the reference.
                        mFile = nullptr;
                        if (!NextItem())
                            return;
                        break;
                    case kFldrAction_Send:
                        UFileSys::StartFlatten(mFile);
                        SendFileSize();
                        break;
                    case kFldrAction_Resume:
                        // The record follows in two steps, its two-byte size and then its bytes,
                        // each awaited in a stage of its own so that a pass can end in between.
                        mStage = fstage_ResumeSize;
                        break;
                }
                break;
            case fstage_ResumeSize:
                if (UTransport::GetReceiveSize(mTpt) < 2) {
                    if (!UTransport::IsConnected(mTpt))
                        FailTransferLost();
                    UTransport::NotifyReceivedSize(mTpt, 2);
                    return;
                }
                UTransport::Receive(mTpt, bytes, 2);
                mResumeHdrSize = ReadBE16(bytes);
                mStage = fstage_Resume;
                break;
            case fstage_Resume: {
                // The record is read in one piece, so the stage waits until the whole of it is
                // there.
                if (UTransport::GetReceiveSize(mTpt) < mResumeHdrSize) {
                    if (!UTransport::IsConnected(mTpt))
                        FailTransferLost();
                    UTransport::NotifyReceivedSize(mTpt, mResumeHdrSize);
                    return;
                }
                std::vector<Uint8> record(mResumeHdrSize);
                UTransport::Receive(mTpt, record.data(), mResumeHdrSize);
                UFileSys::ResumeFlatten(mFile, record.data(), mResumeHdrSize);
                SendFileSize();
                break;
            }
            case fstage_Send:
                if (!UTransport::IsConnected(mTpt))
                    FailTransferLost();
                SendSome();
                // Still in this stage means the window is full, and the pass ends. Otherwise the
                // file is done, and the loop looks for the next action at once.
                if (mStage == fstage_Send)
                    return;
                break;
            default:
                return;
        }
    }
}

bool CMyUploadFldrTask::NextItem()
{
    for (;;) {
        Uint8 buf[kItemPathRoom];
        Uint8* start = buf + sizeof(buf);
        // The path is filled in from the end of the buffer, so start moves down while the room
        // shrinks.
        Int16 room = Int16(sizeof(buf));
        Uint16 levels = 0;
        bool isFolder = false;
        TFileSysRefObj* ref = mFldr->GetNextItem(start, room, levels, isFolder);
        // The receiver has asked for another item after the last one, so it is done with them all.
        if (!ref) {
            Done();
            return false;
        }
        // Counted before the room test, so an item that is passed over still counts as handled and
        // the final check against mTotalItems can succeed.
        mUploadedItems++;
        // Catches both the -1 of a path that did not fit and a rest too small for the six header
        // bytes.
        if (room < 6)
            continue;       // its path does not fit: passed over
        // the uploaded folder's own level goes; the item header goes in front of the rest
        start += 3 + start[2];
        levels--;
        // The length covers what follows it: type, level count and path. For "ab" directly in the
        // uploaded folder the path left is 5 bytes, so the length is 9 and 11 bytes are sent.
        const Uint16 length = Uint16(buf + sizeof(buf) - start + 4);
        start -= 6;
        WriteBE16(start, length);
        WriteBE16(start + 2, isFolder ? 1 : 0);
        WriteBE16(start + 4, levels);
        UTransport::Send(mTpt, start, Uint32(buf + sizeof(buf) - start));
        // A folder has no data, so the next thing read is an action for the item after it. A file
        // first gets an answer of its own: send, resume or skip.
        if (isFolder) {
            mStage = fstage_Action;
        } else {
            mFile = ref;
            mStage = fstage_FileAction;
        }
        return true;
    }
}

void CMyUploadFldrTask::SendFileSize()
{
    mFileTotalSize = UFileSys::GetFlattenSize(mFile);
    mFileUlSize = 0;
    Uint8 size[4];
    WriteBE32(size, mFileTotalSize);
    // The size goes out ahead of the data, so the receiver knows where this file ends on a
    // connection that carries many.
    UTransport::Send(mTpt, size, 4);
    const Uint32 present = UFileSys::GetSize(mFile);
    // In a resumed file the part not sent again counts as done: with a size of 500000 and 200000
    // left to flatten, 300000 is added now. If the flattened form is the larger one, nothing is
    // added.
    if (present > mFileTotalSize)
        mUploadedSize += present - mFileTotalSize;
    mStage = fstage_Send;
}

void CMyUploadFldrTask::SendSome()
{
    while (mFile) {
        const Uint32 unsent = UTransport::GetUnsentSize(mTpt);
        if (unsent > mSendSize && !UTransport::IsReadyToSend(mTpt))
            break;
        // Only a file of at least 102400 bytes makes the window grow. With an empty queue and a
        // last step under ten seconds ago, 102400 becomes 307200.
        if (mFileTotalSize >= kFldrWindow) {
            if (unsent == 0)
                mSendSize += kFldrWindow;
            const Uint32 now = UDateTime::GetSeconds();
            if (now - mSendSecs < kQuickStepSecs)
                mSendSize += kFldrWindow;
            mSendSecs = now;
        } else {
            mSendSize = std::max(mSendSize, mFileTotalSize);
        }
        mSendSize = std::min(mSendSize, kMaxWindow);
        const Uint32 n = std::min(mSendSize, mFileTotalSize - mFileUlSize);
        // An empty remainder sends no buffer but still reaches the end of the file below, so the
        // exchange goes on.
        if (n)
            SendFlattened(mTpt, mFile, n);
        mUploadedSize += n;
        mFileUlSize += n;
        gApp->mTotalBytesUploaded += n;
        UTransport::NotifyReadyToSend(mTpt);

        Str255 stats, text;
        // The count here is of bytes handed to the transport, including those still unsent. A
        // result other than these two leaves the row alone.
        switch (mStats.Make(mUploadedSize, mTotalSize, stats)) {
            case SMyTransferStats::kStats_Below:
                SetProgress(mUploadedSize, mTotalSize);
                break;
            case SMyTransferStats::kStats_Text:
                PFormat(text, "Uploading folder \xD2%#s\xD3 (%#s) [%lu of %lu]", mFileFldrName, stats,
                        (unsigned long)mUploadedItems, (unsigned long)mTotalItems);
                SetProgress(mUploadedSize, mTotalSize, text);
                break;
        }
        if (mFileUlSize >= mFileTotalSize) {
            // the walker keeps the reference; its open file closes here
            UFileSys::Close(mFile);
            mFile = nullptr;
            if (mUploadedItems == mTotalItems) {
                PFormat(text, "Uploading folder \xD2%#s\xD3 (finishing)", mFileFldrName);
                SetProgress(10, 10, text);
            }
            mFileTotalSize = mFileUlSize = 0;
            // Back to waiting for the receiver, whose next action brings the next item or ends the
            // upload.
            mStage = fstage_Action;
        }
    }
}

void CMyUploadFldrTask::Done()
{
    UTransport::Dispose(mTpt);
    // Cleared so that the destructor leaves the transport alone.
    mTpt = nullptr;
    gApp->PlaySound(gApp->mOptions.SoundPrefs.fileTransfer, kFileTransferSound);
    SetProgress(10, 10);
    Finish();
}

Uint32 CMyUploadFldrTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mFileFldrName[0])
        return UText::Format(outText, inMaxSize, "Uploading folder: %#s...", mFileFldrName);
    return UText::Format(outText, inMaxSize, "Uploading folder...");
}
