// The connect, login, agreement and online-users tasks of QuorvelTasks.h: from "Not Connected" to a logged-in session.
#include "QuorvelTasks.h"

#include "Quorvel.h"
#include "UTransact.h"
#include "QuorvelMessages.h"

#include "UApplication.h"
#include "UError.h"
#include "UText.h"

#include <algorithm>
#include <cstring>

namespace {

// From this version on the server sends its agreement and awaits the user's acceptance.
const Uint16 kFirstAgreementVersion = 150;
const Int16 kLoginSound = 133;

// A destructor cannot pass an error on; the state it cleans up is reset on the next connect.
template <class F>
void InDestructor(F inStep)
{
    try {
        inStep();
    } catch (const SError&) {
    }
}

}  // namespace

// --- CMyConnectTask

CMyConnectTask::CMyConnectTask() : CMyTask(reinterpret_cast<const Uint8*>("\x17" "Connecting to Server..."))
{
    // Only the transactor is made here; the connecting itself starts with the first call of
    // Process.
    gApp->MakeTransactor();
    gApp->ScheduleTaskProcess();
}

CMyConnectTask::~CMyConnectTask()
{
    // A finished task leaves the connection alone, as the login that follows it uses the same one.
    if (mIsFinished)
        return;
    // killed or failed: the connection goes, and the windows say so
    InDestructor([] {
        gApp->DisposeTransactor();
        gApp->ShowNotConnected();
    });
}

void CMyConnectTask::Process()
{
    // The first pass starts the connection and returns; each later pass asks for its status once,
    // so the client is not blocked while it waits.
    if (mStage == stage_Start) {
        gApp->StartTransactorConnect();
        gApp->ShowConnecting();
        SetProgress(1, 3);
        mStage = stage_AwaitHandshake;
        return;
    }
    Uint16 status;
    try {
        status = UTransact::GetConnectStatus(gApp->mTpt);
    } catch (const SError& err) {
        if (SErrorCode{err.type, err.id} != kErrBadVersion)
            throw;
        // box 146 says it; the error box would say it twice
        UApplication::PostMessage(kMsgBadVersion, nullptr, 0, 0);
        // Raised again with its own type, id and place, because status has no value here and the
        // task must not go on.
        __Fail(err.type, err.id, err.file, err.line, err.fatal, true);
    }
    // A status that matches neither branch changes nothing; the next pass asks again.
    if (status == kConnectStatus_SettingUp) {
        SetProgress(2, 3);
    } else if (status == kConnectStatus_Connected) {
        SetProgress(3, 3);
        // Finished before the login starts, so that this task's destructor does not dispose of the
        // connection. mIsConnected must be set too, as the reader of incoming transactions does
        // nothing without it.
        Finish();
        gApp->mIsConnected = true;
        new CMyLoginTask(gApp->mUserLogin, gApp->mUserPassword);
    }
}

Uint32 CMyConnectTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Connecting to %#s...", gApp->mServerName);
}

bool CMyConnectTask::IsLoginTask()
{
    return true;
}

// --- CMyLoginTask

CMyLoginTask::CMyLoginTask(const Uint8* inLogin, const Uint8* inPassword)
    : CMyTransactTask(reinterpret_cast<const Uint8*>("\x0D" "Logging in..."))
{
    // empty texts add no field: a guest sends neither
    UMyProtocol::AddComplementedPString(mFieldData, kFieldUserLogin, inLogin);
    UMyProtocol::AddComplementedPString(mFieldData, kFieldUserPassword, inPassword);
    UFieldData::AddInteger(mFieldData, kFieldVersion, kMyProtocolVersion);
    SendRequest(kTranLogin);
    SetProgress(1, 2);
}

void CMyLoginTask::Process()
{
    Uint32 error;
    // False while the reply is still incomplete: the task stays unfinished and tries again on its
    // next pass.
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    Int32 version = UFieldData::GetInteger(mFieldData, kFieldVersion);
    // Clamped before the cast, which keeps only 16 bits: 65686 would otherwise become 150 and -1
    // would become 65535. They give 65535 and 0 instead.
    gApp->mServerVers = Uint16(std::clamp<Int32>(version, 0, 0xFFFF));
    if (gApp->mServerVers < kFirstAgreementVersion)
        FinishOlderServer();
    else
        AwaitAgreement();
    gApp->PlaySound(gApp->mOptions.SoundPrefs.login, kLoginSound);
    SetProgress(2, 2);
    // The agreement's handler waits until this task is finished. Finishing last means that the
    // version is set and the placeholder exists by the time the handler goes on.
    Finish();
}

// An older server sends no agreement: the client introduces itself and is in.
void CMyLoginTask::FinishOlderServer()
{
    // The same field data held the server's reply, which must not be sent back along with the
    // user's name and icon.
    UFieldData::DeleteAllFields(mFieldData);
    UFieldData::AddPString(mFieldData, kFieldUserName, gApp->mUserName);
    UFieldData::AddInteger(mFieldData, kFieldIconID, gApp->mIconID);
    UTransact::SendTransaction(gApp->mTpt, kTranClientUserInfo, mFieldData);
    gApp->mIsAgreed = true;
    gApp->ShowConnected();
    new CMyGetOnlineUsersTask;
    gApp->ProcessStartupPath();
    if (!gApp->mIsAppBanner)
        gApp->GetRemoteBanner();
    // such a server sends no rights: every command is offered, and the server refuses
    std::memset(gApp->mMyAccess.bits, 0xFF, sizeof(gApp->mMyAccess.bits));
    // Null fields keep the rights just set and pass them on to the toolbar and the open windows.
    gApp->ProcessTran_UserAccess(nullptr);
}

void CMyLoginTask::AwaitAgreement()
{
    // Stands in the task list with no request of its own; FinishDummyTasks ends it when the
    // agreement arrives.
    CMyDummyTask* placeholder = new CMyDummyTask(reinterpret_cast<const Uint8*>("\x14" "Loading Agreement..."), true);
    gApp->SetTaskProgress(placeholder, 1, 2, nullptr);
    gApp->mCommunityBannerID = Uint32(UFieldData::GetInteger(mFieldData, kFieldCommunityBannerID));
    // A banner ID other than 0 replaces the current banner, so the old address and start time are
    // cleared before the new one is asked for.
    if (gApp->mCommunityBannerID) {
        gApp->mIsAppBanner = false;
        gApp->mBannerURL[0] = 0;
        gApp->mBannerStartTime = 0;
        gApp->GetResourceBanner();
    }
    // An empty or absent name leaves mServerName as it was, so the task descriptions still have a
    // name to show.
    if (UFieldData::GetFieldSize(mFieldData, kFieldServerName))
        UFieldData::GetPString(mFieldData, kFieldServerName, gApp->mServerName, sizeof(gApp->mServerName));
}

Uint32 CMyLoginTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Logging in to: %#s", gApp->mServerName);
}

bool CMyLoginTask::IsLoginTask()
{
    return true;
}

// --- CMyAgreedTask

CMyAgreedTask::CMyAgreedTask() : CMyTransactTask(reinterpret_cast<const Uint8*>("\x0D" "Logging in..."))
{
    // A server below version 150 got the user's name and icon in FinishOlderServer, so the task
    // ends here without sending anything.
    if (gApp->mServerVers < kFirstAgreementVersion) {
        Finish();
        return;
    }
    gApp->GetClientUserInfo(mFieldData);
    SendRequest(kTranAgreed);
    SetProgress(1, 2);
}

CMyAgreedTask::~CMyAgreedTask()
{
    // Unlike the connect task, this one leaves the transactor alone and only has the windows show
    // the state.
    if (!mIsFinished)
        InDestructor([] { gApp->ShowNotConnected(); });
}

void CMyAgreedTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // Set only once the server has answered; the list of users and the start-up path wait for this
    // as well.
    gApp->mIsAgreed = true;
    gApp->ShowConnected();
    SetProgress(2, 2);
    Finish();
    new CMyGetOnlineUsersTask;
    gApp->ProcessStartupPath();
}

Uint32 CMyAgreedTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Agreeing...");
}

bool CMyAgreedTask::IsLoginTask()
{
    return true;
}

// --- CMyGetOnlineUsersTask

CMyGetOnlineUsersTask::CMyGetOnlineUsersTask()
    : CMyTransactTask(reinterpret_cast<const Uint8*>("\x24" "Transferring list of online users..."))
{
    SendRequest(kTranGetOnlineUsers);
}

void CMyGetOnlineUsersTask::Process()
{
    // Bytes received against the reply's full size, updated on each pass before the test for
    // completeness, so a long list shows its progress while it arrives.
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    gApp->SetOnlineUsers(mFieldData);
    Finish();
}

Uint32 CMyGetOnlineUsersTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Getting list of online users...");
}
