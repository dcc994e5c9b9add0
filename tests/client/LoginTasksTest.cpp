// Tests of connecting and logging in against the fake server on loopback: what goes out, what each reply leads to, and every way it fails.
#include "TaskKit.h"

#include "CMyTasksWin.h"

#include "UFieldData.h"
#include "UTransact.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Used both for lists read from the server and for the expected lists in the case tables, so that
// one EXPECT_EQ compares order and length as well as contents.
typedef std::vector<Uint16> TTypes;

// A one-way transaction of no meaning: once the server has it, it has all the client sent before.
const Uint16 kMarker = 9999;

class LoginTasks : public testing::Test {
protected:
    void SetUp() override
    {
        gTransactHandshakeTimeout = 5000;
        // A Pascal string: the length byte 6 and then six characters, so seven bytes are copied
        // and the literal's closing zero is left out.
        std::memcpy(mApp->mUserName, "\x06" "tester", 7);
    }
    void TearDown() override
    {
        // gtest also runs this after an ASSERT has ended a test early. The connection goes first
        // and the tasks after it, while both mApp and mServer still exist.
        mApp->DoDisconnect();
        mApp->KillAllTasks();
    }

    void Connect(const std::string& inLogin = "", const std::string& inPassword = "")
    {
        // The strings are named locals, so they live until DoConnect has returned, whatever PText
        // hands out of them.
        std::string address = FakeServerAddress(mServer), login = PString(inLogin), password = PString(inPassword);
        mApp->DoConnect(PText(address), nullptr, PText(login), PText(password), false);
    }
    void Connect(const SFakeLogin& inLogin)
    {
        // The answers are put in place before the client connects, so the server has them ready
        // when the handshake and the login arrive.
        InstallFakeLogin(mServer, inLogin);
        Connect();
    }

    TTypes Received() { return mServer.GetReceivedTypes(); }
    SFakeTransaction ReceivedOf(Uint16 inType)
    {
        // Gives the first transaction of the type. If there is none, the failure is recorded but
        // the test goes on with an empty transaction, so checks of its fields fail after it.
        for (const SFakeTransaction& t : mServer.GetReceived())
            if (t.type == inType)
                return t;
        ADD_FAILURE() << "the server received no " << inType;
        return SFakeTransaction();
    }
    bool HasReceived(Uint16 inType)
    {
        for (Uint16 t : Received())
            if (t == inType)
                return true;
        return false;
    }
    // Everything the client sent until now has reached the server.
    void AwaitQuiet()
    {
        // An ASSERT in a helper leaves only the helper. After a failure here the test itself
        // continues, with mSent still empty.
        ASSERT_TRUE(mApp->mTpt);
        TFieldDataObj* none = UFieldData::New();
        UTransact::SendTransaction(mApp->mTpt, kMarker, none);
        UFieldData::Dispose(none);
        ASSERT_TRUE(RunLoopUntil([&] { return HasReceived(kMarker); }));
        TTypes types = Received();
        // The marker was sent last, so it stands at the end and is dropped: {kTranLogin, 9999}
        // becomes {kTranLogin}. Call this once per test, since a second call would find the first
        // marker at once and not wait.
        types.pop_back();
        mSent = types;
    }
    bool LoginDone()
    {
        // A login task that does not exist yet counts as not done, so a test can start polling
        // this right after Connect.
        CMyLoginTask* login = mApp->FindTask<CMyLoginTask>();
        return login && login->IsFinished();
    }
    // The client has dropped the connection and nothing of it is left.
    void ExpectNotConnected()
    {
        EXPECT_FALSE(mApp->mTpt);
        EXPECT_FALSE(mApp->mIsConnected);
        EXPECT_FALSE(mApp->mIsAgreed);
        CMyTask* task;
        // GetNextItem moves the index on itself, which is why the loop has no step. Finished tasks
        // may still be listed here; a test that needs the list empty checks mCount as well.
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            EXPECT_TRUE(task->IsFinished()) << "a task outlived the connection";
    }
    bool ReportedOnce(SErrorCode inCode, bool inSilent)
    {
        // The size is tested first, so mErrors[0] is not read from an empty list. Two reports of
        // the same error fail as well as none.
        return mApp->mErrors.size() == 1 && SErrorCode{mApp->mErrors[0].type, mApp->mErrors[0].id} == inCode &&
               bool(mApp->mErrors[0].silent) == inSilent;
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the
    // application connected to it.
    CFakeServer mServer;
    std::unique_ptr<CTestApplication> mApp = std::make_unique<CTestApplication>();
    TTypes mSent;
};

// --- what goes out

TEST_F(LoginTasks, TheLoginTravelsComplementedWithTheClientsVersion)
{
    SFakeLogin older;
    // A server of version 149 lets the client in without an agreement, so no agreement window
    // comes into this test.
    older.version = 149;
    InstallFakeLogin(mServer, older);
    Connect("ab", "pw");
    ASSERT_TRUE(RunLoopUntil([&] { return LoginDone(); }));
    SFakeTransaction login = ReceivedOf(kTranLogin);
    ASSERT_TRUE(login.fieldsValid);
    // The bytes are written out, so this check does not lean on FakeComplement: 'a' is 0x61 and
    // its complement 0x9E, 'b' is 0x62 and gives 0x9D.
    EXPECT_EQ(FakeFieldData(login.fields, kFieldUserLogin), "\x9E\x9D");
    EXPECT_EQ(FakeFieldData(login.fields, kFieldUserPassword), FakeComplement("pw"));
    // The number travels high byte first, 0x0097. The length 2 must be given, because a string
    // made from the literal alone would stop at the leading zero.
    EXPECT_EQ(FakeFieldData(login.fields, kFieldVersion), std::string("\x00\x97", 2));     // 151
    EXPECT_EQ(mServer.GetHandshake().substr(0, 4), "TRTP");
}

TEST_F(LoginTasks, AGuestSendsNeitherLoginNorPassword)
{
    SFakeLogin guest;
    guest.agreement.clear();        // acknowledged without a window
    Connect(guest);
    ASSERT_TRUE(RunLoopUntil([&] { return LoginDone(); }));
    SFakeTransaction login = ReceivedOf(kTranLogin);
    // One field in all means that login and password are left out, not sent empty. It is an ASSERT
    // because the next line reads the first field.
    ASSERT_EQ(login.fields.size(), 1u);
    EXPECT_EQ(login.fields[0].id, kFieldVersion);
}

// The client counts as connected from the handshake on, before any login reply.
TEST_F(LoginTasks, ConnectedOnTheHandshake)
{
    Connect();      // the server records 107 and never answers
    ASSERT_TRUE(RunLoopUntil([&] { return HasReceived(kTranLogin); }));
    EXPECT_TRUE(mApp->mIsConnected);
    EXPECT_FALSE(mApp->mIsAgreed);
    CMyConnectTask* connect = mApp->FindTask<CMyConnectTask>();
    ASSERT_TRUE(connect);
    // A finished connect task is still in the list at this point, so it can be found and asked
    // after its work is done.
    EXPECT_TRUE(connect->IsFinished());
}

// --- the steps, as the tasks window shows them

struct SStepRow {
    // The stage and the finished flag come from the task, the two progress numbers from its row in
    // the window, so comparing a whole SStepRow checks both sides together.
    Uint16 stage;
    Uint32 progress, of;
    bool finished;
    friend bool operator==(const SStepRow&, const SStepRow&) = default;
};

// gtest finds PrintTo by the type of its argument, so it has to stay in the namespace of SStepRow.
// Without it a failure would print raw bytes.
void PrintTo(const SStepRow& inRow, std::ostream* ioOut)
{
    *ioOut << "stage " << inRow.stage << ", " << inRow.progress << " of " << inRow.of
           << (inRow.finished ? ", finished" : "");
}

TEST_F(LoginTasks, TheConnectAndLoginTasksWalkTheirSteps)
{
    SFakeLogin older;
    older.version = 149;
    InstallFakeLogin(mServer, older);
    // The window is made before Connect, so its list is there when the connect task starts and the
    // first step can be read from it.
    mApp->mTasksWin = new CMyTasksWin;
    CMyTaskListView* rows = mApp->mTasksWin->mViews.list;
    auto row = [&](CMyTask* inTask) {
        SMyTaskNameInfo* info;
        for (Uint32 i = 0; rows->mTaskList.GetNextItem(info, i);)
            if (info->task == inTask)
                return SStepRow{inTask->GetStage(), info->progVal, info->progMax, inTask->IsFinished()};
        ADD_FAILURE() << "the task has no row";
        return SStepRow{};
    };
    Connect();
    CMyConnectTask* connect = mApp->FindTask<CMyConnectTask>();
    ASSERT_TRUE(connect);
    // The loop has not run since Connect, so the task still stands at its start with 0 of 0. A
    // single ProcessTasks call then takes it to 1 of 3.
    EXPECT_EQ(row(connect), (SStepRow{CMyConnectTask::stage_Start, 0, 0, false}));
    mApp->ProcessTasks();
    EXPECT_EQ(row(connect), (SStepRow{CMyConnectTask::stage_AwaitHandshake, 1, 3, false}));
    ASSERT_TRUE(RunLoopUntil([&] { return connect->IsFinished(); }));
    // The stage stays at stage_AwaitHandshake when the task ends; the end shows in the finished
    // flag and in 3 of 3.
    EXPECT_EQ(row(connect), (SStepRow{CMyConnectTask::stage_AwaitHandshake, 3, 3, true}));
    // The login task must be there as soon as the connect task has finished, and already stand at
    // 1 of 2, its request sent and the reply outstanding.
    CMyLoginTask* login = mApp->FindTask<CMyLoginTask>();
    ASSERT_TRUE(login);
    EXPECT_EQ(row(login), (SStepRow{CMyLoginTask::stage_AwaitReply, 1, 2, false}));
    ASSERT_TRUE(RunLoopUntil([&] { return login->IsFinished(); }));
    EXPECT_EQ(row(login), (SStepRow{CMyLoginTask::stage_AwaitReply, 2, 2, true}));
    CMyGetOnlineUsersTask* users = mApp->FindTask<CMyGetOnlineUsersTask>();
    ASSERT_TRUE(users);
    ASSERT_TRUE(RunLoopUntil([&] { return users->IsFinished(); }));
    // the users' reply is empty: its progress runs over its few bytes
    EXPECT_EQ(row(users).progress, row(users).of);
    mApp->DoDisconnect();
    delete mApp->mTasksWin;
    // Cleared because TearDown disconnects and kills tasks again and must not meet a pointer to
    // the deleted window.
    mApp->mTasksWin = nullptr;
}

// --- what the reply leads to

struct SReplyCase {
    const char* name;
    Uint32 version;             // 0: no field 160
    // 0 stands for no community banner. Another number is expected back in mCommunityBannerID and
    // must switch the web banner off.
    Uint32 bannerID;
    std::string serverName;
    TTypes sent;                // after the login, until the client is quiet
    // Also chooses what the test checks last: rights and introduction when true, the placeholder
    // task when false.
    bool agreed;
    std::string shownName;      // the client's server name afterwards ("" keeps the host)
};
void PrintTo(const SReplyCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class LoginReply : public LoginTasks, public testing::WithParamInterface<SReplyCase> {};

TEST_P(LoginReply, OlderServersAreInAtOnceNewerOnesAwaitTheAgreement)
{
    const SReplyCase& c = GetParam();
    SFakeLogin login;
    login.version = c.version;
    login.communityBannerID = c.bannerID;
    login.serverName = c.serverName;
    login.users = {{1, 414, 0, "Ada"}};
    mApp->mIsAppBanner = true;
    // A start time other than 0 lets the test tell a banner that was left alone (still 5) from one
    // that was replaced (0).
    mApp->mBannerStartTime = 5;
    // the agreement window is tested elsewhere: here the client is left awaiting the answer
    mApp->mInAgreement = true;
    Connect(login);
    ASSERT_TRUE(RunLoopUntil([&] { return LoginDone(); }));
    if (c.agreed) {
        // LoginDone can turn true before the requests that follow the reply have arrived. Waiting
        // for the users request keeps the marker of AwaitQuiet behind them.
        ASSERT_TRUE(RunLoopUntil([&] { return HasReceived(kTranGetOnlineUsers); }));
    }
    AwaitQuiet();

    EXPECT_EQ(mSent, c.sent);
    EXPECT_EQ(mApp->mServerVers, c.version);
    EXPECT_EQ(bool(mApp->mIsAgreed), c.agreed);
    // mServerName is a Pascal string: the length is in byte 0 and the characters start at byte 1.
    std::string name(reinterpret_cast<const char*>(mApp->mServerName + 1), mApp->mServerName[0]);
    EXPECT_EQ(name, c.shownName.empty() ? "127.0.0.1" : c.shownName);
    // a community banner replaces the web banner; none leaves it alone
    EXPECT_EQ(mApp->mCommunityBannerID, c.bannerID);
    EXPECT_EQ(mApp->mIsAppBanner, c.bannerID == 0);
    EXPECT_EQ(mApp->mBannerStartTime, c.bannerID ? 0u : 5u);
    if (c.agreed) {
        // an older server sends no rights: every command is offered
        for (Uint8 b : mApp->mMyAccess.bits)
            EXPECT_EQ(b, 0xFF);
        SFakeTransaction intro = ReceivedOf(kTranClientUserInfo);
        EXPECT_EQ(FakeFieldData(intro.fields, kFieldUserName), "tester");
        EXPECT_EQ(FakeFieldData(intro.fields, kFieldIconID), std::string("\x01\x9E", 2));     // 414
    } else {
        CMyDummyTask* placeholder = mApp->FindTask<CMyDummyTask>();
        ASSERT_TRUE(placeholder) << "no row stands for the awaited agreement";
        EXPECT_TRUE(placeholder->IsLoginTask());
    }
}

// Versions 149 and 150 stand on either side of the border between being let in at once and
// awaiting the agreement; a reply without a version counts as old. The names become parts of test
// names, so they must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Replies, LoginReply, testing::Values(
    SReplyCase{"Version149", 149, 0, "", {kTranLogin, kTranClientUserInfo, kTranGetOnlineUsers}, true, ""},
    SReplyCase{"NoVersion", 0, 0, "", {kTranLogin, kTranClientUserInfo, kTranGetOnlineUsers}, true, ""},
    SReplyCase{"Version150", 150, 0, "", {kTranLogin}, false, ""},
    SReplyCase{"Version151WithBannerAndName", 151, 7, "Harbour", {kTranLogin}, false, "Harbour"},
    // a name longer than the client keeps is cut to 31 characters
    SReplyCase{"LongServerName", 151, 0, std::string(40, 'n'), {kTranLogin}, false, std::string(31, 'n')}),
    [](const testing::TestParamInfo<SReplyCase>& i) { return std::string(i.param.name); });

// --- the agreement accepted

TEST_F(LoginTasks, AcceptingTheAgreementSendsTheUserAndFetchesTheUsers)
{
    SFakeLogin login;
    // The length 8 keeps the zeros inside the literal. The first and the last byte are set, so
    // rights that arrive cut short or shifted are noticed.
    login.access = std::string("\x80\0\0\0\0\0\0\x01", 8);
    // an empty agreement is accepted at once: the agreement command makes the agreed task
    login.agreement.clear();
    Connect(login);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed && HasReceived(kTranGetOnlineUsers); }));
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mMyAccess.bits[7] == 1; }));

    SFakeTransaction agreed = ReceivedOf(kTranAgreed);
    EXPECT_EQ(FakeFieldData(agreed.fields, kFieldUserName), "tester");
    EXPECT_EQ(FakeFieldData(agreed.fields, kFieldIconID), std::string("\x01\x9E", 2));
    EXPECT_EQ(mApp->mMyAccess.bits[0], 0x80);
}

TEST_F(LoginTasks, AnOlderServerNeedsNoAcceptance)
{
    SFakeLogin older;
    older.version = 149;
    Connect(older);
    ASSERT_TRUE(RunLoopUntil([&] { return LoginDone(); }));
    CMyAgreedTask* agreed = new CMyAgreedTask;
    // Checked before the loop runs again: against an older server the new task must already be
    // finished when its constructor returns. AwaitQuiet then shows that nothing went out for it.
    EXPECT_TRUE(agreed->IsFinished());
    AwaitQuiet();
    for (Uint16 t : mSent)
        EXPECT_NE(t, kTranAgreed);
}

// --- failures

TEST_F(LoginTasks, ARefusedLoginShowsTheServersTextAndDisconnects)
{
    SFakeLogin refused;
    refused.error = 1;
    refused.errorText = "Incorrect login.";
    Connect(refused);
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mErrors.empty(); }));
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mServerTexts.empty(); }));
    EXPECT_EQ(mApp->mServerTexts[0], "Incorrect login.");
    // shown already: the error travels silently
    EXPECT_TRUE(ReportedOnce(kErrFailed, true));
    ExpectNotConnected();
}

TEST_F(LoginTasks, ARefusalWithoutATextIsReportedAsAnError)
{
    SFakeLogin refused;
    refused.error = 1;
    Connect(refused);
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mErrors.empty(); }));
    // The next lines check that something did not happen, so a server text that comes late gets
    // time to appear first.
    RunLoopFor(50);
    EXPECT_TRUE(ReportedOnce(kErrFailed, false));
    EXPECT_TRUE(mApp->mServerTexts.empty());
    ExpectNotConnected();
}

TEST_F(LoginTasks, ARefusedVersionShowsItsBoxAndNoError)
{
    mServer.SetHandshakeError(1);
    Connect(SFakeLogin());
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->Took(kMsgBadVersion); }));
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mErrors.empty(); }));
    EXPECT_TRUE(ReportedOnce(kErrBadVersion, true));
    // Stricter than ExpectNotConnected, which lets finished tasks stay in the list.
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
    ExpectNotConnected();
}

struct SCloseCase {
    const char* name;
    EFakeCloseAt at;
    // Chooses the path to the step: with 149 the users list is asked for straight after the login,
    // with no agreement between.
    Uint32 version;
    bool lostWhileConnected;    // box 131; else the connect itself failed
};
void PrintTo(const SCloseCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class LoginClosed : public LoginTasks, public testing::WithParamInterface<SCloseCase> {};

TEST_P(LoginClosed, TheConnectionClosedAtAnyStepLeavesTheClientNotConnected)
{
    const SCloseCase& c = GetParam();
    SFakeLogin login;
    login.closeAt = c.at;
    login.version = c.version;
    // an empty agreement is accepted at once, which the server answers by closing
    login.agreement.clear();
    Connect(login);
    // Waits for the end state itself, no transport and no tasks, because the number of steps
    // before it differs from case to case.
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mTpt && !mApp->mTaskList.mCount; }));
    EXPECT_EQ(mApp->Took(kMsgConnectionLost), c.lostWhileConnected);
    if (!c.lostWhileConnected) {
        EXPECT_EQ(mApp->mErrors.size(), 1u);
    }
    ExpectNotConnected();
}

INSTANTIATE_TEST_SUITE_P(Steps, LoginClosed, testing::Values(
    SCloseCase{"AtTheHandshake", EFakeCloseAt::handshake, 151, false},
    SCloseCase{"AtTheLogin", EFakeCloseAt::login, 151, true},
    SCloseCase{"AtTheAgreement", EFakeCloseAt::agreed, 151, true},
    SCloseCase{"AtTheUsersList", EFakeCloseAt::onlineUsers, 149, true}),
    [](const testing::TestParamInfo<SCloseCase>& i) { return std::string(i.param.name); });

// --- Kill Task on a step of the login

struct SKillStepCase {
    const char* name;
    bool handshakeAnswered;     // no: the connect task waits; yes: the login task waits
};
void PrintTo(const SKillStepCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class LoginKilled : public LoginTasks, public testing::WithParamInterface<SKillStepCase> {};

TEST_P(LoginKilled, KillTaskOnTheWaitingStepDisconnects)
{
    const SKillStepCase& c = GetParam();
    if (!c.handshakeAnswered)
        mServer.SetHandshakeAnswer("");
    mApp->mTasksWin = new CMyTasksWin;
    Connect();
    ASSERT_TRUE(RunLoopUntil([&] { return c.handshakeAnswered ? HasReceived(kTranLogin) : !mServer.GetHandshake().empty(); }));
    CMyTaskListView* rows = mApp->mTasksWin->mViews.list;
    // Rows count from 1, so the item count is the number of the last row.
    rows->SetItemSelect(rows->GetItemCount(), true);     // the newest row: the step under way
    CMyTask* step = rows->GetSelectedTask();
    EXPECT_TRUE(c.handshakeAnswered ? dynamic_cast<CMyLoginTask*>(step) != nullptr
                                    : dynamic_cast<CMyConnectTask*>(step) != nullptr);

    mApp->DoStopTask();
    // Checked without running the loop: DoStopTask has to clear the tasks and the connection
    // before it returns. The server notices the close later, so that is waited for.
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
    ExpectNotConnected();
    ASSERT_TRUE(RunLoopUntil([&] { return mServer.GetOpenConnectionCount() == 0; }));
    delete mApp->mTasksWin;
    mApp->mTasksWin = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Steps, LoginKilled, testing::Values(SKillStepCase{"WhileConnecting", false},
                                                             SKillStepCase{"WhileLoggingIn", true}),
                         [](const testing::TestParamInfo<SKillStepCase>& i) { return std::string(i.param.name); });

// --- what the tasks say they are doing

TEST_F(LoginTasks, ShortDescriptionsAreCutToTheRoomGiven)
{
    Connect();      // the login is never answered: each task can be asked in turn
    char text[64];
    CMyConnectTask* connect = mApp->FindTask<CMyConnectTask>();
    ASSERT_TRUE(connect);
    // The returned length marks the end of the text, so nothing here depends on a closing zero.
    // The call fills the buffer before the string copies from it.
    EXPECT_EQ(std::string(text, connect->GetShortDesc(text, sizeof(text))), "Connecting to 127.0.0.1...");
    // Room for 7 characters gives the first 7, "Connect"; room for 0, as asked of the login task
    // below, gives an empty text.
    EXPECT_EQ(std::string(text, connect->GetShortDesc(text, 7)), "Connect");
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->FindTask<CMyLoginTask>() != nullptr; }));
    CMyLoginTask* login = mApp->FindTask<CMyLoginTask>();
    EXPECT_EQ(std::string(text, login->GetShortDesc(text, sizeof(text))), "Logging in to: 127.0.0.1");
    EXPECT_EQ(std::string(text, login->GetShortDesc(text, 0)), "");
}

}  // namespace
