// The server connection: address rules, the ports, the connect state, the transfer connection and the tear-down.
#include "AppFixture.h"

#include "CButtonView.h"
#include "CMyLoginWin.h"
#include "CMyNewToolbarWin.h"
#include "QuorvelTasks.h"
#include "RealPeer.h"
#include "UApplication.h"
#include "UFieldData.h"
#include "UTransport.h"
#include "UTransportProxy(W).h"

#include <cstring>

namespace {

// Reads a string whose first byte is its length; a length of zero gives an empty string.
std::string Str(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// --- the address rules

struct SAddressRow {
    const char* text;
    const char* host;
    // Zero stands for no usable port, whether it is missing, not a number or too large.
    Uint16 port;
};

class AddressRules : public testing::TestWithParam<SAddressRow> {};

TEST_P(AddressRules, NameTheHostAndPort)
{
    const SAddressRow& row = GetParam();
    Str255 host;
    // Starts at a value no row expects, so a call that leaves the port unwritten fails even where
    // 0 is wanted.
    Uint16 port = 99;
    CMyApplication::ReadServerAddress(PS(P(row.text)), host, port);
    EXPECT_EQ(Str(host), row.host);
    EXPECT_EQ(port, row.port);
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressRules, testing::Values(
    SAddressRow{"0", "127.0.0.1", 0},
    SAddressRow{"0:6000", "127.0.0.1", 6000},
    SAddressRow{"0:", "0", 0},
    SAddressRow{"server.example", "server.example", 0},
    SAddressRow{"server.example:5600", "server.example", 5600},
    SAddressRow{"quorvel://server.example:5600", "server.example", 5600},
    SAddressRow{"QUORVEL:/server.example", "server.example", 0},
    SAddressRow{"quorvel:///x", "/x", 0},
    SAddressRow{"go to quorvel:host", "host", 0},
    SAddressRow{"host:99999", "host", 0},
    SAddressRow{"host:port", "host", 0},
    SAddressRow{"", "", 0},
    SAddressRow{":5500", "", 0}));

// --- connecting

class Connecting : public CMyAppTest {};

TEST_F(Connecting, TheBasePortAndTheTunnelsPortsFollowTheAddress)
{
    struct SRow {
        const char* address;
        bool http;
        Uint32 base;
        Uint16 port;
    };
    // Without a port the base is 5500. The tunnel connects to the base + 2, so 6000 becomes 6002
    // while mBasePortNum stays 6000, the number from which the transfer ports are counted.
    const SRow rows[] = {
        {"0", false, 5500, 5500},
        {"0:6000", false, 6000, 6000},
        {"0:6000", true, 6000, 6002},
        {"quorvel://host.example:5600", false, 5600, 5600},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.address);
        // Set before DoConnect, which works out the port from it.
        mApp->mOptions.bUseHttp = row.http;
        mApp->DoConnect(PS(P(row.address)), nullptr, nullptr, nullptr, false);
        EXPECT_EQ(mApp->mBasePortNum, row.base);
        EXPECT_EQ(mApp->mAddress.port, row.port);
        EXPECT_EQ(mApp->mAddress.type, kAddressType_InternetName);
        EXPECT_NE(mApp->mTpt, nullptr) << "the connect task makes the connection";
        // Drops the connection so that each row starts without one, and checks that the transport
        // pointer is cleared.
        mApp->DoDisconnect();
        EXPECT_EQ(mApp->mTpt, nullptr);
    }
}

TEST_F(Connecting, ShowsTheHostOrTheGivenNameAndKeepsAtMost31Characters)
{
    mApp->DoConnect(PS(P("quorvel://host.example:5600")), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(Str(mApp->mServerName), "host.example");

    // Well over the limit: 80 characters are cut to 31, not refused.
    const std::string longHost(80, 'h');
    mApp->DoConnect(PS(P(longHost)), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(Str(mApp->mServerName), std::string(31, 'h'));

    // A name that is given wins over the host taken from the address.
    mApp->DoConnect(PS(P("0")), PS(P("My Server")), nullptr, nullptr, false);
    EXPECT_EQ(Str(mApp->mServerName), "My Server");
}

TEST_F(Connecting, LoginAndPasswordOfThirtyTwoBytesAreCutTo31)
{
    // One byte more than is kept, the smallest length at which the cut shows.
    const std::string login(32, 'l'), password(32, 'p');
    mApp->DoConnect(PS(P("0")), nullptr, PS(P(login)), PS(P(password)), false);
    EXPECT_EQ(Str(mApp->mUserLogin), std::string(31, 'l'));
    EXPECT_EQ(Str(mApp->mUserPassword), std::string(31, 'p'));
    // A null login or password empties the stored one. Otherwise the previous user's would go to
    // the next server.
    mApp->DoConnect(PS(P("0")), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(mApp->mUserLogin[0], 0);
    EXPECT_EQ(mApp->mUserPassword[0], 0);
}

// The system's proxy settings are shared with the other test programs: no proxy here.
bool NoProxy(char*, Uint32, char*, Uint32)
{
    return false;
}

// Plain: the base port + 1; through the tunnel: + 3 (the listener only counts who came: the
// tunnel opens two legs).
TEST_F(Connecting, TheTransferConnectionGoesToItsPort)
{
    // The procedure is global, so the old one is kept and put back at the end for the tests that
    // follow.
    const TProxySettingsProc oldProxy = gProxySettingsProc;
    gProxySettingsProc = NoProxy;
    for (bool http : {false, true}) {
        SCOPED_TRACE(http);
        // A new server for each pass, so its connection count starts at zero and the plain pass
        // cannot satisfy the tunnel pass.
        CFakeServer server;
        mApp->mOptions.bUseHttp = http;
        // Worked backwards from the listening port: with a listener on 50000, the tunnel's base is
        // 49997, and adding 3 leads back to 50000.
        mApp->mBasePortNum = server.GetPort() - (http ? 3 : 1);
        mApp->mAddress.type = kAddressType_InternetName;
        // Ten bytes are the length byte and nine characters. The literal is split because the 1
        // would otherwise join the hex escape.
        std::memcpy(mApp->mAddress.name, "\x09" "127.0.0.1", 10);
        TTransportObj* tpt = mApp->StartTransferTransportConnect();
        // An EXPECT, not an ASSERT: on a timeout the transport must still be disposed of and the
        // proxy procedure restored.
        EXPECT_TRUE(RunLoopUntil([&] { return server.GetConnectionCount() >= 1; }));
        UTransport::Dispose(tpt);
    }
    gProxySettingsProc = oldProxy;
}

TEST_F(Connecting, ALoginGoesThroughTheFirewallWhenOneIsSet)
{
    CRealPeer firewall("socks");
    ASSERT_TRUE(firewall.IsRunning()) << firewall.GetError();
    const std::string text = P(firewall.GetAddress());
    // The length byte is copied along with the text, since the name field is a length-prefixed
    // string.
    std::memcpy(mApp->mFirewallAddress.name, text.data(), text.size());
    mApp->mFirewallAddress.port = 0;
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Server().GetReceived().front().type, kTranLogin);
    // The firewall peer is a local and ends with this test, while the app lives on into TearDown,
    // so the connection through it is closed first.
    mApp->DoDisconnect();
}

// The connect window runs modally: what the test "types" and presses comes through the queue.
struct SPress {
    // Length-prefixed; an empty string leaves the window's fields alone.
    std::string address;
    Uint32 hit;
};

// Runs from the message queue while the window is open. It finds the window by its type in the
// list, which counts from 1, then fills in the address and presses the button through Hit. The
// context points at a local of the test, which has to outlive the message.
void PressInConnectWindow(void* inContext, void*, Uint32, const void*, Uint32)
{
    const SPress& press = *static_cast<const SPress*>(inContext);
    for (Uint32 i = 1; i <= gWindowList.mCount; i++) {
        if (auto* win = dynamic_cast<CMyLoginWin*>(gWindowList.GetItem(i))) {
            if (!press.address.empty())
                win->SetInfo(PS(press.address), nullptr, nullptr);
            SHitMsgData hit;
            std::memset(&hit, 0, sizeof(hit));
            hit.id = press.hit;
            win->Hit(hit);
        }
    }
}

TEST_F(Connecting, TheConnectWindowConnectsToWhatWasTypedOrNothingOnCancel)
{
    // A complete address goes in even here, so the missing connection is due to Cancel and not to
    // an empty box.
    SPress cancel = {P("127.0.0.1:1"), kLoginCancelHit};
    // Posted before the window opens, because DoShowConnect does not return until the window is
    // done; a press placed after it would come too late.
    UApplication::PostMessage(1, nullptr, 0, 0, PressInConnectWindow, &cancel);
    mApp->DoShowConnect(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(mApp->mTpt, nullptr);

    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    SPress connect = {P("127.0.0.1:" + std::to_string(Server().GetPort())), kLoginConnectHit};
    UApplication::PostMessage(1, nullptr, 0, 0, PressInConnectWindow, &connect);
    mApp->DoShowConnect(nullptr, nullptr, nullptr, false);
    // The window's return only starts the connection; login and agreement finish later, in the
    // event loop.
    EXPECT_TRUE(RunLoopUntil([&] { return mApp->mIsConnected && mApp->mIsAgreed; }));
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        EXPECT_EQ(dynamic_cast<CMyLoginWin*>(gWindowList.GetItem(i)), nullptr) << "the window is gone";
}

TEST_F(Connecting, TheUsersOwnInformationGoesInFourFields)
{
    std::memcpy(mApp->mUserName, "\x03" "Ann", 4);
    mApp->mIconID = 130;
    mApp->mOptions.bRefusePrivateChat = true;
    mApp->mOptions.bAutomaticResponse = true;
    std::memcpy(mApp->mOptions.psAutomaticResponseText, "\x04" "away", 5);
    StFieldData fields;
    // A field left over from before. The count of 4 below holds only if GetClientUserInfo clears
    // the list first.
    UFieldData::AddInteger(fields, 999, 1);     // emptied first
    mApp->GetClientUserInfo(fields);
    EXPECT_EQ(UFieldData::GetFieldCount(fields), 4);
    char text[64] = {};
    UFieldData::GetCString(fields, kFieldUserName, text, sizeof(text));
    EXPECT_STREQ(text, "Ann");
    EXPECT_EQ(UFieldData::GetInteger(fields, kFieldIconID), 130);
    // The two options set above share one integer as separate bits, 2 | 4 = 6.
    EXPECT_EQ(UFieldData::GetInteger(fields, kFieldOptions), 2 | 4);
    UFieldData::GetCString(fields, kFieldAutomaticResponse, text, sizeof(text));
    EXPECT_STREQ(text, "away");
}

// --- the three shown states

TEST_F(Connecting, TheToolbarShowsEachConnectionState)
{
    // The toolbar window read on the next line has to exist before any state can be shown on it.
    mApp->StartUp();
    const CMyNewToolbarWin::SViews& v = mApp->mToolsWin->mViews;
    struct SRow {
        void (CMyApplication::*show)();
        bool disconnect;
        bool connected;
    };
    // Disconnect is already visible while connecting, whereas the other buttons wait for the full
    // connection. The last row comes after the connected one, so it also checks that everything is
    // switched back.
    const SRow rows[] = {
        {&CMyApplication::ShowConnecting, true, false},
        {&CMyApplication::ShowConnected, true, true},
        {&CMyApplication::ShowNotConnected, false, false},
    };
    for (const SRow& row : rows) {
        (mApp->*row.show)();
        EXPECT_EQ(bool(v.disconnectBtn->mIsVisible), row.disconnect);
        EXPECT_EQ(bool(v.broadcastBtn->mIsVisible), row.connected);
        EXPECT_EQ(bool(v.newUserBtn->mIsVisible), row.connected);
        EXPECT_EQ(bool(v.openUserBtn->mIsVisible), row.connected);
        EXPECT_EQ(bool(v.newsBtn->mIsEnabled), row.connected);
        EXPECT_EQ(bool(v.filesBtn->mIsEnabled), row.connected);
    }
    EXPECT_EQ(mApp->mServerName[0], 0);
    // Still set although ShowNotConnected ran last: clearing the start time is left to
    // DoDisconnect, as the tear-down test shows.
    EXPECT_NE(mApp->mConnectStartSecs, 0u) << "connected from then on";
}

// --- the tear-down

// A task that lives without the server connection, as the tracker listings do.
class CStandAloneTask : public CMyTask {
public:
    CStandAloneTask() : CMyTask(reinterpret_cast<const Uint8*>("\x05" "alone")) { mIsStandAlone = true; }
};

// The counterpart without the stand-alone flag, which a disconnect has to remove.
class CPlainTask : public CMyTask {
public:
    CPlainTask() : CMyTask(reinterpret_cast<const Uint8*>("\x05" "plain")) {}
};

class TearDown : public CMyAppTest {};

TEST_F(TearDown, ALoggedInConnectionEndsInTheNotConnectedState)
{
    ASSERT_TRUE(LogIn());
    // The start time is set when the connected state is shown, which can be after LogIn returns;
    // it is needed for the online time below.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mConnectStartSecs != 0; }));
    auto* alone = new CStandAloneTask;
    // No pointer is kept: a task enters mTaskList by being constructed, and the disconnect takes
    // this one out again.
    new CPlainTask;
    TFieldDataObj* listing = UFieldData::New();
    mApp->AddCacheFileList(nullptr, 0, listing);
    UFieldData::Dispose(listing);
    // Moves the start five seconds back, so online time can be checked without waiting. The check
    // is "at least 5" because real seconds may be added.
    mApp->mConnectStartSecs -= 5;

    mApp->DoDisconnect();
    EXPECT_EQ(mApp->mTpt, nullptr);
    EXPECT_FALSE(mApp->mIsConnected);
    EXPECT_FALSE(mApp->mIsAgreed);
    // The sum of the four length bytes is zero only if every one of these strings is empty.
    EXPECT_EQ(mApp->mServerName[0] + mApp->mUserLogin[0] + mApp->mUserPassword[0] + mApp->mAddress.name[0], 0);
    EXPECT_FALSE(UMyProtocol::HasPriv(mApp->mMyAccess, kPrivDownloadFiles));
    EXPECT_EQ(mApp->mCacheFileList.mCount, 0u);
    EXPECT_EQ(mApp->mConnectStartSecs, 0u);
    EXPECT_GE(mApp->mTotalSecsOnline, 5u);
    ASSERT_EQ(mApp->mTaskList.mCount, 1u) << "only the stand-alone task survives";
    EXPECT_EQ(mApp->mTaskList.GetItem(1), alone);
    EXPECT_TRUE(ShownBoxes().empty());

    mApp->DoDisconnect();   // nothing to do: nothing happens
    EXPECT_EQ(mApp->mTaskList.mCount, 1u);
}

// Every step runs whatever failed before it; the first failure comes out after the last.
class CStepsApp : public CMyApplication {
public:
    void Ok() { mRan += "o"; }
    // The letter is noted before the throw, so mRan shows that a failing step was reached.
    void FailA() { mRan += "a"; __Fail(kErrBadFormat); }
    void FailB() { mRan += "b"; __Fail(kErrNotConnected); }
    void Run(const TTearDownStep* inSteps, Uint32 inCount) { RunEachStep(inSteps, inCount); }
    std::string mRan;
};

TEST_F(TearDown, EveryStepRunsAndTheFirstErrorComesAfterTheLast)
{
    // The fixture's app is replaced by the derived one. Both mApp and gApp have to follow, or
    // later code would use the deleted object.
    delete mApp;
    CStepsApp* app = new CStepsApp;
    mApp = app;
    gApp = app;
    typedef void (CMyApplication::*TStep)();
    // The casts turn pointers to CStepsApp's methods into pointers to base class methods, as
    // RunEachStep takes them. Calling them is valid only because the object really is a CStepsApp.
    const TStep steps[] = {static_cast<TStep>(&CStepsApp::Ok), static_cast<TStep>(&CStepsApp::FailA),
                           static_cast<TStep>(&CStepsApp::Ok), static_cast<TStep>(&CStepsApp::FailB),
                           static_cast<TStep>(&CStepsApp::Ok)};
    try {
        app->Run(steps, 5);
        ADD_FAILURE() << "no error came out";
    } catch (const SError& err) {
        // Both failing steps throw, and the error that comes out is FailA's; the later one from
        // FailB must not replace it. The "o" after each failure in "oaobo" shows that the run went
        // on.
        EXPECT_EQ(err.type, kErrBadFormat.type);
        EXPECT_EQ(err.id, kErrBadFormat.id);
    }
    EXPECT_EQ(app->mRan, "oaobo");
    app->mRan.clear();
    const TStep fine[] = {static_cast<TStep>(&CStepsApp::Ok)};
    EXPECT_NO_THROW(app->Run(fine, 1));
}

}  // namespace
