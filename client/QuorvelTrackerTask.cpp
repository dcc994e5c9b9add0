// The tracker listing task of QuorvelTrackerTask.h: the tracker protocol byte for byte.
#include "QuorvelTrackerTask.h"

#include "CMyTracker.h"
#include "CMyTrackerData.h"
#include "UDateTime.h"
#include "UError.h"
#include "UMemory.h"
#include "UText.h"
#include "UTimer.h"
#include "UTransport.h"

#include <algorithm>
#include <cstring>

Uint32 CMyGetTrackServListTask::sSilenceMillisecs = 30000;

namespace {

constexpr Uint32 kConnectMaxSecs = 30;
constexpr Uint32 kMaxNameInText = 127;
// Process turns errors of this type into a refused listing and lets the others travel on to the
// pump.
constexpr Int16 kNetworkErrorType = 8;

// The length byte is a literal of its own because a hex escape swallows every hex digit after it,
// and the C of Closed is one.
const Uint8 kClosedText[] = "\x06" "Closed";
const Uint8 kRefusedText[] = "\x07" "Refused";

// The browser is looked up at each call, since DeleteTracker can clear gApp->mTracker while a
// listing still runs.
void SetBrowserStatus(Uint16 inID, const Uint8* inText)
{
    if (gApp && gApp->mTracker)
        gApp->mTracker->SetStatusMsg(inID, inText);
}

} // namespace

CMyGetTrackServListTask::CMyGetTrackServListTask(const Uint8* inAddress, const Uint8* inName, Uint16 inTrackerID,
                                                 const Uint8* /*inLogin*/, const Uint8* /*inPassword*/)
    : CMyTransactTask(reinterpret_cast<const Uint8*>("")), mTrackerID(inTrackerID)
{
    mIsStandAlone = 1;
    // A null name counts as an empty one. The length byte is at most 255, so name and length fit
    // the 256 bytes of mName.
    const Uint32 n = inName ? inName[0] : 0;
    mName[0] = Uint8(n);
    if (n)
        std::memcpy(mName + 1, inName + 1, n);
    std::memset(mLoginHeader, 0, sizeof(mLoginHeader));
    WriteBE32(mLoginHeader, kTrackerMagic);
    WriteBE16(mLoginHeader + 4, kTrackerVersion);

    std::memset(&mTrackerAddress, 0, sizeof(mTrackerAddress));
    mTrackerAddress.type = kAddressType_InternetName;
    static const Uint8 kEmpty[] = "";
    mTrackerAddress.port = UMyTrackerData::TrackerHostAndPort(inAddress ? inAddress : kEmpty,
                                                              gApp->mOptions.bUseHttp, mTrackerAddress.name);

    Uint8 text[256];
    text[0] = Uint8(UText::Format(text + 1, 255, "Listing Tracker \"%#s\"", mName));
    SetProgress(0, 1, text);
}

CMyGetTrackServListTask::~CMyGetTrackServListTask()
{
    // A refused task has already been marked finished by EndRefused, so its "Refused" is not
    // overwritten with "Closed" here.
    if (!mIsFinished)
        SetBrowserStatus(mTrackerID, kClosedText);
    UTimer::Dispose(mSilenceTimer);
    UMemory::Dispose(mMsgData);
    if (mTpt) {
        // An error that left a destructor would end the program. It is dropped here, and the
        // transport is still disposed of afterwards.
        try {
            UTransport::Disconnect(mTpt);
        } catch (const SError&) {
        }
        UTransport::Dispose(mTpt);
    }
}

Uint32 CMyGetTrackServListTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Listing tracker: %#s...", mName);
    return UText::Format(outText, inMaxSize, "Listing tracker...");
}

void CMyGetTrackServListTask::Process()
{
    if (mIsFinished)
        return;
    try {
        Step();
    } catch (const SError& err) {
        // The type decides, not the id: a bad magic, error (1,8), has type 1 and is thrown on
        // although its id is 8.
        if (err.type != kNetworkErrorType)
            throw;
        EndRefused();
    }
}

void CMyGetTrackServListTask::Step()
{
    // The two message stages match no case and go straight to ReadMessages below. Once connected,
    // one pass runs through as many stages as the waiting bytes allow.
    switch (mStage) {
        case stage_Connect: {
            mTpt = UTransport::New(kProtocolTCP, !gApp->mOptions.bUseHttp, 0);
            UTransport::SetMessageHandler(mTpt, CApplication::MessageHandler, gApp);
            const Uint32 size = mTrackerAddress.name[0] + 5;
            const SMyNameAddress& firewall = gApp->mFirewallAddress;
            if (firewall.name[0])
                UTransport::StartConnectThruFirewall(mTpt, &mTrackerAddress, size, &firewall, firewall.name[0] + 5,
                                                     kConnectMaxSecs, 0);
            else
                UTransport::StartConnect(mTpt, &mTrackerAddress, size, kConnectMaxSecs);
            mStage = stage_AwaitConnect;
            return;
        }
        case stage_AwaitConnect:
            if (UTransport::GetConnectStatus(mTpt) != kConnectStatus_Connected)
                return;
            UTransport::Send(mTpt, mLoginHeader, kTrackerHeadSize);
            // The timer must exist before Heard is called, which starts it only if it is there.
            // Until then CheckSilence does nothing, and the wait is bounded by the kConnectMaxSecs
            // given to the transport.
            mSilenceTimer = UTimer::New(SilenceTimerProc, this);
            Heard();
            mStage = stage_ReplyHead;
            [[fallthrough]];
        case stage_ReplyHead: {
            // The waiting bytes are tested before the connection, so a reply that came in before
            // the tracker closed is still read.
            if (UTransport::GetReceiveSize(mTpt) < kTrackerHeadSize) {
                if (!UTransport::IsConnected(mTpt))
                    __Fail(kErrNotConnected);
                CheckSilence();
                UTransport::NotifyReceivedSize(mTpt, kTrackerHeadSize);
                return;
            }
            Uint8 head[kTrackerHeadSize];
            UTransport::Receive(mTpt, head, kTrackerHeadSize);
            Heard();
            if (ReadBE32(head) != kTrackerMagic)
                __Fail(kErrBadFormat);
            if (ReadBE16(head + 4) != kTrackerVersion)
                __Fail(kErrBadVersion);
            mStage = stage_MsgHead;
            break;
        }
    }
    if (!ReadMessages())
        return;
}

// True once the task is finished; false to wait for more bytes.
bool CMyGetTrackServListTask::ReadMessages()
{
    // One pass may take several messages. The stage, mMsgDataSize and mRcvdSize keep the place
    // between passes, so a message that arrives in pieces goes on where it stopped.
    for (;;) {
        if (mStage == stage_MsgHead) {
            if (UTransport::GetReceiveSize(mTpt) < kTrackerMsgHeadSize) {
                if (!UTransport::IsConnected(mTpt))
                    __Fail(kErrNotConnected);
                CheckSilence();
                UTransport::NotifyReceivedSize(mTpt, kTrackerMsgHeadSize);
                return false;
            }
            Uint8 head[kTrackerMsgHeadSize];
            UTransport::Receive(mTpt, head, kTrackerMsgHeadSize);
            Heard();
            mMsgType = ReadBE16(head);
            mMsgDataSize = ReadBE16(head + 2);
            // A message without data needs no wait: 0 < 0 is false below, so it goes to
            // TakeMessage at once.
            mRcvdSize = 0;
            if (!mMsgData)
                mMsgData = UMemory::NewHandle(mMsgDataSize);
            else
                UMemory::SetSize(mMsgData, mMsgDataSize);
            mStage = stage_MsgData;
        }
        // stage_MsgData
        if (mRcvdSize < mMsgDataSize) {
            const Uint32 waiting = UTransport::GetReceiveSize(mTpt);
            if (!waiting) {
                if (!UTransport::IsConnected(mTpt))
                    __Fail(kErrNotConnected);
                CheckSilence();
                UTransport::NotifyReceivedSize(mTpt, 1);
                return false;
            }
            // Never reads past this message: with 10 bytes announced, 4 received and 20 waiting it
            // takes 6, and the other 14 stay for the next message head.
            const Uint32 take = std::min(waiting, mMsgDataSize - mRcvdSize);
            {
                StHdlLock lock(mMsgData);
                mRcvdSize += UTransport::Receive(mTpt, lock.Data() + mRcvdSize, take);
            }
            Heard();
            if (mRcvdSize < mMsgDataSize)
                continue;
        }
        mStage = stage_MsgHead;
        TakeMessage();
        if (mIsFinished)
            return true;
    }
}

void CMyGetTrackServListTask::TakeMessage()
{
    // other types, and a server list too short for its own head, are read and dropped
    if (mMsgType != kTrackerMsgServerList || mMsgDataSize < kTrackerListHeadSize)
        return;
    Uint32 added = 0;
    {
        StHdlLock lock(mMsgData);
        // Each list states the total anew, while mCount adds up over the lists: with a total of
        // 120, a list that adds 80 leaves the task running and one that adds 40 more finishes it.
        mTotalCount = ReadBE16(lock.Data());
        mClearedList = true;
        if (gApp->mTracker)
            added = gApp->mTracker->AddListFromData(mTrackerID, lock.Data() + kTrackerListHeadSize,
                                                    mMsgDataSize - kTrackerListHeadSize);
    }
    mCount += added;
    SetProgress(mCount, mTotalCount);
    if (mCount >= mTotalCount) {
        // Fixed numbers show a full bar even when the total is 0, which finishes the task on its
        // first list.
        SetProgress(10, 10);
        Finish();
        UTimer::Stop(mSilenceTimer);
        // the list is complete: the tracker is let go at once
        UTransport::Disconnect(mTpt);
    }
}

void CMyGetTrackServListTask::EndRefused()
{
    if (mTpt) {
        try {
            UTransport::Disconnect(mTpt);
        } catch (const SError&) {
        }
    }
    UTimer::Stop(mSilenceTimer);
    // Finish comes before the last SetProgress, so the refusal text is what the tasks window is
    // told last. The transport is only disconnected here; the destructor disposes of it.
    Finish();
    Uint8 name[kMaxNameInText + 1];
    // At 127 characters the name and the 27 characters around it make 154, so the end of the
    // sentence is not cut off.
    name[0] = Uint8(std::min<Uint32>(mName[0], kMaxNameInText));
    std::memcpy(name + 1, mName + 1, name[0]);
    Uint8 text[256];
    text[0] = Uint8(UText::Format(text + 1, 255, "Tracker %#s refused connection", name));
    SetProgress(0, 2, text);
    SetBrowserStatus(mTrackerID, kRefusedText);
}

void CMyGetTrackServListTask::Heard()
{
    // Called for each piece of data that arrives, so the limit applies to the gap between two
    // arrivals, not to the whole listing.
    mLastHeard = UDateTime::GetMilliseconds();
    if (mSilenceTimer)
        UTimer::Start(mSilenceTimer, sSilenceMillisecs, 0);
}

void CMyGetTrackServListTask::CheckSilence()
{
    if (mSilenceTimer && UDateTime::GetMilliseconds() - mLastHeard >= sSilenceMillisecs)
        __Fail(kErrNoResponse);
}

void CMyGetTrackServListTask::SilenceTimerProc(void*, void*, Uint32 inMsg, const void*, Uint32)
{
    // The timer only asks for a pump pass. CheckSilence then raises the error inside Process,
    // where it can be caught and turned into a refusal.
    if (inMsg == msg_Timer && gApp)
        gApp->ScheduleTaskProcess();
}
