// The server connection: connecting by address, the transaction and transfer connections, the three shown states, the tear-down.
#include "Quorvel.h"
#include "CButtonView.h"
#include "CMyLoginWin.h"
#include "CMyConnectedInfoView.h"
#include "CMyNewToolbarWin.h"
#include "CMyChatWin.h"
#include "CMyTasksWin.h"
#include "CMyUserListWin.h"
#include "QuorvelTasks.h"
#include "UDateTime.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"
#include "UTransport.h"
#include "UWindow.h"

#include <cstring>

// The application keeps addresses in its own record; the transports read it as theirs.
static_assert(sizeof(SMyNameAddress) == sizeof(SInternetNameAddress));
// Equal sizes alone would not show two fields in exchanged places, so the offsets are checked as
// well.
static_assert(offsetof(SMyNameAddress, port) == offsetof(SInternetNameAddress, port));
static_assert(offsetof(SMyNameAddress, name) == offsetof(SInternetNameAddress, name));

constexpr Uint32 kTransactProtocolID = 'QUOR';
constexpr Uint16 kTransactProtocolVersion = 2;
constexpr Uint32 kConnectMaxSecs = 30;
// With a base port of 5000, transactions use 5000 and transfers 5001; through the tunnel they use
// 5002 and 5003.
constexpr Uint16 kTunnelPortOffset = 2;     // the transaction port through the HTTP tunnel
constexpr Uint16 kTransferPortOffset = 1;   // then + 2 again through the tunnel
constexpr Uint32 kMaxShownNameSize = 63;
constexpr Uint32 kMaxTitleSize = 127;
constexpr Uint16 kServerVersSendsAccess = 150;   // older servers send no rights

// The first byte is the length, 13, and has to change with the text.
static const Uint8 kNotConnectedText[] = "\x0DNot Connected";

// --- address rules

static Uint32 AddressRecordSize(const SMyNameAddress& inAddr)
{
    // Counts only the used part of the record: the 5 bytes before the name's characters, its
    // length byte included. A name of 9 characters gives 14.
    return inAddr.name[0] + 5;
}

// Null gives the empty string and longer text is cut. The output needs inMaxLength + 1 bytes for
// the length byte and the text; no terminator is written.
static void CopyPString(const Uint8* inText, Uint8* outText, Uint32 inMaxLength)
{
    const Uint32 length = inText ? (inText[0] < inMaxLength ? inText[0] : inMaxLength) : 0;
    outText[0] = Uint8(length);
    if (length)
        std::memcpy(outText + 1, inText + 1, length);
}

void CMyApplication::ReadServerAddress(const Uint8* inAddress, Uint8* outHost, Uint16& outPort)
{
    static const char kScheme[] = "quorvel:";
    const Uint8* text = inAddress ? inAddress + 1 : nullptr;
    Uint32 size = inAddress ? inAddress[0] : 0;
    if (const Uint8* found = UText::SearchInsensitive(kScheme, 8, text, size)) {
        size -= Uint32(found + 8 - text);
        text = found + 8;
        // Drops two slashes at most, and tests the size before each byte is read.
        for (int i = 0; i < 2 && size && *text == '/'; i++, text++, size--) {
        }
    }
    outPort = 0;
    static const Uint8 kLoopback[] = "\x09" "127.0.0.1";
    // A lone "0" is short for this machine, and "0:5600" below is the same with a port.
    if (size == 1 && text[0] == '0') {
        CopyPString(kLoopback, outHost, 255);
        return;
    }
    if (size > 2 && text[0] == '0' && text[1] == ':') {
        CopyPString(kLoopback, outHost, 255);
        outPort = Uint16(UTransport::GetPortFromAddressText(kAddressType_InternetName, text, size));
        return;
    }
    // Without a colon the whole text is the host. It comes from a length-prefixed string, so its
    // size fits the length byte.
    Uint32 hostSize = 0;
    while (hostSize < size && text[hostSize] != ':')
        hostSize++;
    outHost[0] = Uint8(hostSize);
    if (hostSize)
        std::memcpy(outHost + 1, text, hostSize);
    outPort = Uint16(UTransport::GetPortFromAddressText(kAddressType_InternetName, text, size));
}

// --- connecting

void CMyApplication::DoShowConnect(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword,
                                   bool inKeepStartupPath)
{
    CMyLoginWin win;
    // Without an address the login and password passed in are not used either.
    if (inAddress && inAddress[0])
        win.SetInfo(inAddress, inLogin, inPassword);
    UWindow::SetVisible(win.mWindow, windowShow_Front);
    // Only Connect and Cancel leave the loop. Typing in the address updates the buttons, and
    // saving a bookmark returns to the same window.
    for (;;) {
        win.ProcessModal();
        switch (win.GetHitID()) {
            case kLoginConnectHit: {
                Str255 address;
                Uint8 login[CMyLoginWin::kMaxLoginSize + 1], password[CMyLoginWin::kMaxLoginSize + 1];
                win.GetInfo(address, login, password);
                DoConnect(address, nullptr, login, password, inKeepStartupPath);
                return;
            }
            case kLoginCancelHit:
                return;
            case kLoginAddressHit:
                win.UpdateButtons();
                break;
            case kLoginSaveHit:
                SaveConnectBookmark(win);
                break;
        }
    }
}

void CMyApplication::DoConnect(const Uint8* inAddress, const Uint8* inServerName, const Uint8* inLogin,
                               const Uint8* inPassword, bool inKeepStartupPath)
{
    // Comes before anything is filled in: the tear-down ends with ForgetAccount, which would wipe
    // the new login, password and address.
    DoDisconnect();
    if (!inKeepStartupPath)
        ClearStartupInfo();
    // the connect window gives up to 32 bytes; the buffers hold 31
    CopyPString(inLogin, mUserLogin, sizeof(mUserLogin) - 1);
    CopyPString(inPassword, mUserPassword, sizeof(mUserPassword) - 1);

    Uint16 port;
    ReadServerAddress(inAddress, mAddress.name, port);
    // The base port is kept without the tunnel's offset, because StartTransferTransportConnect
    // adds its own offsets to it.
    mBasePortNum = port ? port : kDefaultBasePort;
    mAddress.type = kAddressType_InternetName;
    mAddress.port = Uint16(mBasePortNum + (mOptions.bUseHttp ? kTunnelPortOffset : 0));

    Uint8 shown[kMaxShownNameSize + 1];
    if (inServerName && inServerName[0])
        CopyPString(inServerName, shown, kMaxShownNameSize);
    else
        CopyPString(mAddress.name, shown, kMaxShownNameSize);
    DisplayServerName(shown);

    new CMyConnectTask;
    // Until a version is set, 0 ranks below every version the code tests for, so the server is
    // treated as an old one.
    mServerVers = 0;
    if (mChatWin)
        mChatWin->Transcript().Clear();
}

void CMyApplication::DoDisconnect()
{
    // mTpt is tested too, since an attempt still under way has a transactor before mIsConnected is
    // set. With neither there is nothing to tear down.
    if (mIsConnected || mTpt)
        KillTasksAndDisconnect();
}

TTransactObj* CMyApplication::MakeTransactor()
{
    DisposeTransactor();
    // Stored in the member at once, so a transactor whose setup fails below can still be disposed
    // of by DisposeTransactor or CloseTransactor.
    mTpt = UTransact::New(kProtocolTCP, !mOptions.bUseHttp, 0);
    UTransact::SetMessageHandler(mTpt, MessageHandler, this);
    UTransact::SetVersion(mTpt, kTransactProtocolID, kTransactProtocolVersion);
    return mTpt;
}

void CMyApplication::DisposeTransactor()
{
    // The member and both flags are cleared first, so code that runs during the disposal finds no
    // connection to use.
    TTransactObj* tpt = mTpt;
    mTpt = nullptr;
    mIsConnected = false;
    mIsAgreed = false;
    UTransact::Dispose(tpt);
}

void CMyApplication::StartTransactorConnect()
{
    // An empty firewall name means a direct connection. The route through a firewall is set up on
    // the transport beneath the transactor, hence GetTransport.
    if (mFirewallAddress.name[0])
        UTransport::StartConnectThruFirewall(UTransact::GetTransport(CheckObject(mTpt)), &mAddress,
                                             AddressRecordSize(mAddress), &mFirewallAddress,
                                             AddressRecordSize(mFirewallAddress), kConnectMaxSecs, 0);
    else
        UTransact::StartConnect(mTpt, &mAddress, AddressRecordSize(mAddress), kConnectMaxSecs);
}

// Starts a connection for a transfer and gives the caller the new transport, which the caller then
// owns.
TTransportObj* CMyApplication::StartTransferTransportConnect()
{
    // A copy, so that mAddress keeps the port of the transaction connection.
    SMyNameAddress target = mAddress;
    target.port = Uint16(mBasePortNum + kTransferPortOffset + (mOptions.bUseHttp ? kTunnelPortOffset : 0));
    TTransportObj* tpt = UTransport::New(kProtocolTCP, !mOptions.bUseHttp, 0);
    try {
        UTransport::SetMessageHandler(tpt, MessageHandler, this);
        if (mFirewallAddress.name[0])
            UTransport::StartConnectThruFirewall(tpt, &target, AddressRecordSize(target), &mFirewallAddress,
                                                 AddressRecordSize(mFirewallAddress), kConnectMaxSecs, 0);
        else
            UTransport::StartConnect(tpt, &target, AddressRecordSize(target), kConnectMaxSecs);
    } catch (...) {
        // Nobody else has the transport yet, so a failed start must dispose of it here.
        UTransport::Dispose(tpt);
        throw;
    }
    return tpt;
}

// --- the tear-down: every step runs; the first error is raised after the last

void CMyApplication::RunEachStep(const TTearDownStep* inSteps, Uint32 inCount)
{
    // The flag, not the value of first, tells whether a step failed. If steps 2 and 5 of 14 throw,
    // all 14 run and the error of step 2 is raised. Only SError is held back; any other exception
    // ends the run at once.
    bool failed = false;
    SError first(0, 0);
    for (Uint32 i = 0; i < inCount; i++) {
        try {
            (this->*inSteps[i])();
        } catch (const SError& err) {
            if (!failed)
                first = err;
            failed = true;
        }
    }
    if (failed)
        throw first;
}

void CMyApplication::KillTasksAndDisconnect()
{
    // The order counts: the tasks go while their transactor still exists, and the account is
    // forgotten last. A new step has to be a method that can run after earlier ones have failed.
    static const TTearDownStep kSteps[] = {
        &CMyApplication::KillConnectionTasks,
        &CMyApplication::CloseTransactor,
        &CMyApplication::ResetConnectionState,
        &CMyApplication::ShowToolbarNotConnected,
        &CMyApplication::ClearServerName,
        &CMyApplication::ShowUsersNotConnected,
        &CMyApplication::EmptyListCaches,
        &CMyApplication::CloseChatWindows,
        &CMyApplication::DoCloseAllNewsWindows,
        &CMyApplication::PurgeNewsHistory,
        &CMyApplication::CloseFileWindows,
        &CMyApplication::CountTimeOnline,
        &CMyApplication::ShowNotConnectedLine,
        &CMyApplication::ForgetAccount,
    };
    RunEachStep(kSteps, sizeof(kSteps) / sizeof(kSteps[0]));
}

void CMyApplication::KillConnectionTasks()
{
    // The index moves only past stand-alone tasks, because a deleted task's successor takes its
    // place. With A stand-alone and B, C not, i stays at 2 while B and then C are deleted.
    Uint32 i = 1;
    while (CMyTask* task = mTaskList.GetItem(i)) {
        if (task->IsStandAlone())
            i++;
        else
            delete task;    // it leaves the list
    }
}

void CMyApplication::CloseTransactor()
{
    if (!mTpt)
        return;
    // Cleared before Disconnect, so nothing called from there or run in a later step reaches the
    // closing transactor through the member.
    TTransactObj* tpt = mTpt;
    mTpt = nullptr;
    UTransact::Disconnect(tpt);
    UTransact::Dispose(tpt);
}

void CMyApplication::ResetConnectionState()
{
    // Tested before the ID is zeroed below. Clearing mIsAppBanner here also makes the later test
    // reset mBannerStartTime; an application banner without a community ID keeps its time.
    if (mCommunityBannerID) {
        mIsAppBanner = false;
        mBannerURL[0] = 0;
    }
    mIsConnected = false;
    mIsAgreed = false;
    mCommunityBannerID = 0;
    ClearAgreementImage();
    if (!mIsAppBanner)
        mBannerStartTime = 0;
    ShowBannerNotConnected();
}

void CMyApplication::ClearServerName()
{
    DisplayServerName(nullptr);
}

void CMyApplication::CountTimeOnline()
{
    // Zero means that no time is running, as after an attempt that never reached ShowConnected. A
    // start at 1000 and an end at 1600 add 600; zeroing the start keeps a second tear-down from
    // adding them again.
    if (!mConnectStartSecs)
        return;
    mTotalSecsOnline += UDateTime::GetSeconds() - mConnectStartSecs;
    mConnectStartSecs = 0;
}

void CMyApplication::ShowNotConnectedLine()
{
    if (mToolsWin)
        mToolsWin->mViews.connectInfo->SetText(kNotConnectedText + 1, kNotConnectedText[0]);
}

void CMyApplication::ForgetAccount()
{
    // A length byte of 0 is enough to make these strings empty.
    mServerName[0] = mUserLogin[0] = mUserPassword[0] = 0;
    std::memset(&mAddress, 0, sizeof(mAddress));
    std::memset(&mMyAccess, 0, sizeof(mMyAccess));
}

// --- the three shown states

void CMyApplication::ShowToolbarNotConnected()
{
    if (!mToolsWin)
        return;
    // The buttons are set after SetAccess, so the not-connected state has the last word on them.
    mToolsWin->SetAccess();
    SetToolbarButtons(false, false);
}

// Disconnect shows from connecting on; Broadcast, New User and Open User show, and News
// and Files are enabled, once connected.
void CMyApplication::SetToolbarButtons(bool inDisconnect, bool inConnected)
{
    if (!mToolsWin)
        return;
    const CMyNewToolbarWin::SViews& views = mToolsWin->mViews;
    views.disconnectBtn->SetVisible(inDisconnect);
    views.broadcastBtn->SetVisible(inConnected);
    views.newUserBtn->SetVisible(inConnected);
    views.openUserBtn->SetVisible(inConnected);
    views.newsBtn->SetEnable(inConnected);
    views.filesBtn->SetEnable(inConnected);
}

// Changes only what is shown: unlike KillTasksAndDisconnect it neither ends tasks nor closes the
// transactor, and the rows of the users list stay.
void CMyApplication::ShowNotConnected()
{
    if (mConnectedUsersWin)
        mConnectedUsersWin->DisableIcons();
    ShowToolbarNotConnected();
    DisplayServerName(nullptr);
}

void CMyApplication::ShowConnecting()
{
    SetToolbarButtons(true, false);
}

void CMyApplication::ShowConnected()
{
    // No rights will arrive from such a server to bring about this call, so it is made here.
    if (mServerVers < kServerVersSendsAccess && mConnectedUsersWin)
        mConnectedUsersWin->SetAccess();
    SetToolbarButtons(true, true);
    // Starts the time that CountTimeOnline adds up.
    mConnectStartSecs = UDateTime::GetSeconds();
}

void CMyApplication::DisplayServerName(const Uint8* inName)
{
    // Null and an empty name both mean no server: the stored name is emptied and the titles lose
    // their brackets.
    const bool named = inName && inName[0];
    if (named)
        CopyPString(inName, mServerName, sizeof(mServerName) - 1);
    else
        mServerName[0] = 0;
    // One byte for the length and 127 for the text; Format gets that limit and its result becomes
    // the length byte.
    Uint8 title[kMaxTitleSize + 1];
    if (mTasksWin) {
        title[0] = Uint8(named ? UText::Format(title + 1, kMaxTitleSize, "Tasks (%#s)", inName)
                               : UText::Format(title + 1, kMaxTitleSize, "Tasks"));
        UWindow::SetTitle(mTasksWin->mWindow, title);
    }
    if (mChatWin) {
        title[0] = Uint8(named ? UText::Format(title + 1, kMaxTitleSize, "Chat (%#s)", inName)
                               : UText::Format(title + 1, kMaxTitleSize, "Chat"));
        UWindow::SetTitle(mChatWin->mWindow, title);
    }
}

void CMyApplication::GetClientUserInfo(TFieldDataObj* ioFields)
{
    // The caller's list is emptied first, so earlier fields do not go out with these.
    UFieldData::DeleteAllFields(ioFields);
    UFieldData::AddPString(ioFields, kFieldUserName, mUserName);
    UFieldData::AddInteger(ioFields, kFieldIconID, mIconID);
    // One bit per option: refusing messages and answering automatically gives 1 + 4 = 5, refusing
    // both messages and chats gives 3. The answer's text is added only when the 4 is set.
    const Int32 options = (mOptions.bRefusePrivateMsg ? 1 : 0) | (mOptions.bRefusePrivateChat ? 2 : 0) |
                          (mOptions.bAutomaticResponse ? 4 : 0);
    UFieldData::AddInteger(ioFields, kFieldOptions, options);
    if (mOptions.bAutomaticResponse)
        UFieldData::AddPString(ioFields, kFieldAutomaticResponse, mOptions.psAutomaticResponseText);
}
