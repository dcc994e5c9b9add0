// Private messages, user information, accounts, private chats, broadcasts, the flat news and the
// hidden commands, against the fake server: what each command sends, field by field, and what
// the windows show of the replies and pushes.
#include "AppFixture.h"

#include "CButtonView.h"
#include "CMyBroadcastWin.h"
#include "CMyChatInviteWin.h"
#include "CMyChatWin.h"
#include "CMyEditUserWin.h"
#include "CMyEnterMsgWin.h"
#include "CMyOldNewsWin.h"
#include "CMyPrivMsgWin.h"
#include "CMySecretWin.h"
#include "CMySendPrivMsgWin.h"
#include "CMyUserInfoWin.h"
#include "CMyUserListWin.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "FakeMessages.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelMessageReaders.h"
#include "QuorvelMessageTasks.h"
#include "UApplication.h"
#include "URegularTransport.h"
#include "UTransact.h"
#include "UWindow.h"

#include <cstring>
#include <set>

namespace {

std::string TextOf(CTextView* inView)
{
    // The size is asked first and the buffer made to fit, then cut to the count GetText really
    // gave. An empty view gives an empty string.
    std::string s(UEditText::GetTextSize(inView->mText), '\0');
    s.resize(UEditText::GetText(inView->mText, s.data(), Uint32(s.size())));
    return s;
}

std::string TitleOf(CWindow* inWin)
{
    char title[256];
    // GetTitle runs while the arguments are worked out, so the buffer is filled before the string
    // is built from the returned length.
    return std::string(title, UWindow::GetTitle(inWin->mWindow, title, sizeof(title)));
}

template <class T>
std::vector<T*> WindowsOf()
{
    std::vector<T*> found;
    // gWindowList counts from 1. The result keeps the order of the list, which the tests rely on
    // when they index it, and its pointers are good only until a window closes.
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (T* win = dynamic_cast<T*>(gWindowList.GetItem(i)))
            found.push_back(win);
    return found;
}

template <class T>
T* WindowOf()
{
    // Null when no window of the class is open, so it serves both as a wait condition and as a
    // check that a window has gone.
    std::vector<T*> all = WindowsOf<T>();
    return all.empty() ? nullptr : all.front();
}

void SendHit(CWindow* inWin, Uint32 inID, Uint32 inType = hitType_Activate, Uint32 inMods = 0)
{
    // Goes straight to the window's own Hit, as the tests do to press a button in a modal window:
    // there 1 confirms and 2 cancels. AppHit takes the way through the application instead, which
    // the commands need.
    SHitMsgData hit = {};
    hit.id = inID;
    hit.type = inType;
    hit.param = inMods;
    inWin->Hit(hit);
}

// A hit of a window as the application's dispatcher takes it.
void AppHit(CWindow* inWin, Uint32 inID, Uint32 inType = hitType_Activate, Uint32 inMods = 0)
{
    SHitMsgData hit = {};
    hit.id = inID;
    hit.type = inType;
    hit.param = inMods;
    gApp->WindowHit(inWin, hit);
}

// What the user does in the next modal window of the class, run from the queue once it runs.
template <class T>
void WhenShown(std::function<void(T&)> inAct)
{
    // The action lives on the heap because WhenShown returns before the message is handled; the
    // handler deletes it. Post it before opening the window. Variables it captures by reference
    // must still exist when it runs.
    auto* act = new std::function<void(T&)>(std::move(inAct));
    UApplication::PostMessage(1, nullptr, 0, 0, [](void* inContext, void*, Uint32, const void*, Uint32) {
        auto* a = static_cast<std::function<void(T&)>*>(inContext);
        // If no such window is open when the message comes up, the action is dropped without a
        // failure. A test that must know it ran needs its own sign, such as a counter or the
        // request that results.
        if (T* win = WindowOf<T>())
            (*a)(*win);
        delete a;
    }, act);
}

// The modal seam answering boxes with a chosen button.
Uint16 gBoxAnswer = 1;
Int32 AnswerBox(Uint32 inKind, const Uint8* inPrompt, void*, Uint32)
{
    // Only message boxes are recorded; other kinds of dialog get the same answer without a trace.
    // A null prompt is recorded as an empty string, so the box still counts.
    if (inKind == kModalDialogMsgBox)
        ShownBoxes().push_back(inPrompt ? std::string(reinterpret_cast<const char*>(inPrompt + 1), inPrompt[0]) : "");
    return gBoxAnswer;
}

std::string Bytes(std::initializer_list<int> inBytes)
{
    // Takes int values so that bytes above 0x7F and zeros can be written plainly: Bytes({0, 7}) is
    // the two-byte field of user 7, which a plain literal would end at its first zero.
    std::string s;
    for (int b : inBytes)
        s += char(b);
    return s;
}

// SetUp prepares the server's state, a test may change it, Login connects and sets the base, and
// from then on Sent and Await see just the requests made after the login.
class Messages : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        // The procedure is global, so the former one is kept and put back in TearDown; otherwise
        // later tests would go on getting their boxes answered here.
        mOldSeam = gModalDialogProc;
        gModalDialogProc = AnswerBox;
        gBoxAnswer = 1;
        const SMyPrefs noPlaces = {};
        // Made before any login, because Login waits for this window's list to fill and many
        // commands are sent through it.
        mApp->MakeUsersWindow(noPlaces);
        mState = InstallFakeMessages(Server());
        // User 7 has an information text and user 9 has none. The one account belongs to the login
        // named in that text, so the step from user information to the account can be followed.
        mState->users = {{7, 128, 0, "Ada"}, {9, 130, 0, "Basil"}};
        mState->infos[7] = FakeUserInfoText("Ada", "adalogin", "10.0.0.7");
        mState->accounts = {{"Ada Lovelace", "adalogin", "secret", std::string(8, '\x0F')}};
        mState->subjects[0x2000] = "tea";
    }
    void TearDown() override
    {
        // The former procedure is back in place before the disconnect below, so that call no
        // longer runs with this fixture's answers.
        gModalDialogProc = mOldSeam;
        try {
            // An SError from the disconnect is swallowed, so the windows and the base fixture are
            // still cleaned up after it.
            mApp->DoDisconnect();
        } catch (const SError&) {
        }
        gWindowList.ClearWindowList();
        // Cleared together with the window list, so the base TearDown finds no pointer to a window
        // that is no longer listed.
        mApp->mConnectedUsersWin = nullptr;
        CMyAppTest::TearDown();
    }

    // Logged in to a server of the version with the users online listed.
    void Login(Uint32 inVersion = 149)
    {
        SFakeLogin login;
        login.version = inVersion;
        // The users are copied at this moment, so a test that wants others online has to change
        // mState->users before it calls Login.
        login.users = mState->users;
        InstallFakeLogin(Server(), login);
        // Given the existing mState, not a new one, so what the test has set up and the later
        // changes made by the server are seen by both sides.
        InstallFakeMessages(Server(), mState);
        // a newer server's agreement is agreed to as the user does
        SModalAnswers answers;
        // Lives to the end of Login, so the agreement of a newer server is answered while the wait
        // below runs the loop.
        StModalAnswerer user(answers);
        const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
        mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
        ASSERT_TRUE(RunLoopUntil([this] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000));
        // Every right is granted here, after the login. A test about a missing right must
        // therefore take it away after calling Login.
        std::memset(mApp->mMyAccess.bits, 0xFF, 8);
        ASSERT_TRUE(RunLoopUntil([this] { return List()->GetItemCount() == mState->users.size(); }));
        // Taken last, once the users are listed, so the requests of the login itself stay out of
        // Sent and the first one a test causes is Await(1).
        mBase = Server().GetReceivedCount();
    }

    CMyUserListView* List() const { return mApp->mConnectedUsersWin->mViews.list; }

    void Select(Uint16 inUserID)
    {
        // Rows count from 1. An ID that is not in the list leaves the selection as it was, without
        // a failure.
        for (Uint32 i = 1; i <= List()->GetItemCount(); i++)
            if (List()->mUserList.GetItem(i)->id == inUserID)
                List()->SetItemSelect(i, true);
    }

    // The pushes, then a marker whose arrival shows they were read: bit 63 of the rights flips.
    void Push(Uint16 inType, const SFakeFields& inFields)
    {
        Server().Push(inType, inFields);
        std::string rights(reinterpret_cast<const char*>(mApp->mMyAccess.bits), 8);
        // The rights are read from the client, so those a test has changed are kept; only the
        // lowest bit of byte 7 flips, 0xFF to 0xFE and back with the next push. Pushes are read in
        // order, so seeing the flip means that the one before it was handled.
        rights[7] = char(rights[7] ^ 1);
        Server().Push(kTranUserAccess, FakeUserAccess(rights));
        const Uint8 want = Uint8(rights[7]);
        // A lost connection ends the wait too, since the marker could then no longer arrive.
        ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mTpt || mApp->mMyAccess.bits[7] == want; }));
    }

    // The requests since the login, in order.
    std::vector<SFakeTransaction> Sent()
    {
        std::vector<SFakeTransaction> all = Server().GetReceived();
        // The min keeps the start inside the list if fewer transactions than mBase were received;
        // the result is then empty.
        return std::vector<SFakeTransaction>(all.begin() + std::min(mBase, all.size()), all.end());
    }
    // Waits for the n-th request since the login and gives it.
    SFakeTransaction Await(size_t inNth)
    {
        // Counts from 1. Too few requests give a failure that does not stop the test and an empty
        // transaction, so the caller may read the result either way.
        EXPECT_TRUE(AwaitReceived(Server(), mBase + inNth)) << "request " << inNth << " never came";
        std::vector<SFakeTransaction> sent = Sent();
        return sent.size() >= inNth ? sent[inNth - 1] : SFakeTransaction();
    }
    static std::vector<Uint16> Ids(const SFakeTransaction& inTrn)
    {
        // Repeated IDs are kept and the order is that of the wire, so a comparison covers which
        // fields were sent, how often and in what order.
        std::vector<Uint16> ids;
        for (const SFakeField& f : inTrn.fields)
            ids.push_back(f.id);
        return ids;
    }
    template <class T>
    T* FindTask()
    {
        CMyTask* task;
        // Takes the first task of the class whether finished or not; null means that it has left
        // the list.
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            if (T* found = dynamic_cast<T*>(task))
                return found;
        return nullptr;
    }
    bool TasksDone()
    {
        CMyTask* task;
        // An empty list counts as done, as the loop then finds nothing unfinished. Finished tasks
        // do not have to be gone yet.
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            if (!task->IsFinished())
                return false;
        return true;
    }

    // Shared with the server's handlers, which read and change it while the client runs. Tests
    // that touch it in mid-conversation hold its lock.
    std::shared_ptr<SFakeMessageState> mState;
    size_t mBase = 0;
    TModalDialogProc mOldSeam = nullptr;
};

// --- the readers

TEST(MessageReaders, TheAccountNameLiesBetweenItsTwoMarkers)
{
    struct SCase {
        std::string text;
        // The room offered for the name. With 3, "guest" comes back as "gue"; 63 leaves one byte
        // of the 64-byte buffer unused.
        Uint32 size;
        std::string want;
    } cases[] = {
        {"Name:  x\rAccount:    guest\rAddress:    1.2.3.4\r", 63, "guest"},
        {"Account:    guest\rAddress:    1.2.3.4", 3, "gue"},
        {"Account:    \rAddress:    1.2.3.4", 63, ""},
        {"Account:   guest\rAddress:    1.2.3.4", 63, ""},     // three spaces: no marker
        {"Account:    guest\rAddress: 1.2.3.4", 63, ""},
        {"Address:    x\rAccount:    guest", 63, ""},           // the address must follow
        {"", 63, ""},
    };
    for (const SCase& c : cases) {
        char out[64] = {};
        // The returned count alone says how long the name is, so a text without both markers has
        // to give 0.
        const Uint32 n = UMyMessages::FindAccountName(c.text.data(), Uint32(c.text.size()), out, c.size);
        EXPECT_EQ(std::string(out, n), c.want) << c.text;
    }
}

TEST(MessageReaders, LeechRatingsDivideTheLargerByTheSmaller)
{
    // 30 to 10 gives 3, and swapped it gives -3: the sign tells which argument is the larger.
    // Equal amounts fall on the negative side, as -1.
    EXPECT_EQ(UMyMessages::LeechRating(30 << 20, 10 << 20), 3);
    EXPECT_EQ(UMyMessages::LeechRating(10 << 20, 30 << 20), -3);
    EXPECT_EQ(UMyMessages::LeechRating(5, 5), -1);
}

// --- tasks: the fields as the server received them

TEST_F(Messages, EachTaskSendsItsFieldsInOrder)
{
    Login();
    // The first and the last byte are set, so a shortened or turned-round access field would show.
    SMyUserAccess access = {{0x80, 0, 0, 0, 0, 0, 0, 0x01}};
    const std::string quote = "what you said";
    struct SCase {
        // Making the task is enough to send its request; the application's task list holds it from
        // then on, which is why the pointer is not kept.
        std::function<void()> make;
        Uint16 type;
        std::vector<Uint16> ids;
        // What each field must hold, in the order of ids. Logins and passwords are expected
        // complemented, except in the open request, where the login goes plain, and for the
        // password of a single zero byte, which goes as it is.
        std::vector<std::string> data;
    } cases[] = {
        {[] { new CMySendPrivMsgTask(7, nullptr, 0, 1, nullptr, 0); }, kTranSendPrivMsg, {103, 113},
         {Bytes({0, 7}), Bytes({0, 1})}},
        {[&] { new CMySendPrivMsgTask(7, "hi", 2, 1, quote.data(), Uint32(quote.size())); }, kTranSendPrivMsg,
         {103, 113, 101, 214}, {Bytes({0, 7}), Bytes({0, 1}), "hi", quote}},
        {[] { new CMyBroadcastTask("all", 3); }, kTranUserBroadcast, {101}, {"all"}},
        {[] { new CMyDisconnectUserTask(7, PS("\x03" "Ada"), 0); }, kTranDisconnectUser, {103}, {Bytes({0, 7})}},
        {[] { new CMyDisconnectUserTask(7, PS("\x03" "Ada"), 1); }, kTranDisconnectUser, {103, 113},
         {Bytes({0, 7}), Bytes({0, 1})}},
        {[] { new CMyDisconnectUserTask(7, PS("\x03" "Ada"), 2); }, kTranDisconnectUser, {103, 113, 101},
         {Bytes({0, 7}), Bytes({0, 2}), "Ada"}},
        {[] { new CMyGetClientInfoTask(7, PS("\x03" "Ada")); }, kTranGetClientInfo, {103}, {Bytes({0, 7})}},
        {[&] { new CMyNewUserTask(PS("\x01" "N"), PS("\x02" "ab"), PS("\x02" "pw"), access); }, kTranNewUser,
         {105, 106, 102, 110}, {Bytes({0x9E, 0x9D}), FakeComplement("pw"), "N", Bytes({0x80, 0, 0, 0, 0, 0, 0, 1})}},
        {[&] { new CMySetUserTask(PS("\x01" "N"), PS("\x02" "ab"), PS("\x01\x00"), access); }, kTranSetUser,
         {105, 106, 102, 110}, {Bytes({0x9E, 0x9D}), std::string(1, '\0'), "N", Bytes({0x80, 0, 0, 0, 0, 0, 0, 1})}},
        {[&] { new CMySetUserTask(PS("\x01" "N"), PS("\x02" "ab"), PS("\x02" "pw"), access); }, kTranSetUser,
         {105, 106, 102, 110}, {Bytes({0x9E, 0x9D}), FakeComplement("pw"), "N", Bytes({0x80, 0, 0, 0, 0, 0, 0, 1})}},
        {[] { new CMyDeleteUserTask(PS("\x02" "ab")); }, kTranDeleteUser, {105}, {Bytes({0x9E, 0x9D})}},
        {[] { new CMyOpenUserTask(PS("\x02" "ab")); }, kTranOpenUser, {105}, {"ab"}},
        {[] {
             // Each user becomes a field of its own, in the given order. 300 needs both bytes: 1 *
             // 256 + 44, hence {1, 44}.
             const Uint16 ids[3] = {9, 7, 300};
             new CMyInviteNewChatTask(ids, 3);
         },
         kTranInviteNewChat, {103, 103, 103}, {Bytes({0, 9}), Bytes({0, 7}), Bytes({1, 44})}},
        {[] { new CMyJoinChatTask(0x2000); }, kTranJoinChat, {114}, {Bytes({0x20, 0})}},
    };
    size_t n = 0;
    for (const SCase& c : cases) {
        c.make();
        // Each case has to send exactly one request. An extra one would shift those that follow
        // and show up as wrong types.
        const SFakeTransaction t = Await(++n);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(Ids(t), c.ids) << "type " << c.type;
        // Bounded by both lengths, so a missing field is reported by the comparison of IDs above
        // and not by reading past the end.
        for (size_t i = 0; i < c.data.size() && i < t.fields.size(); i++)
            EXPECT_EQ(t.fields[i].data, c.data[i]) << "type " << c.type << " field " << c.ids[i];
    }
    // The replies are waited for as well: a task that sends correctly but never finishes fails
    // here.
    EXPECT_TRUE(RunLoopUntil([&] { return TasksDone(); }));
}

TEST_F(Messages, AServerRefusalShowsItsTextAndEndsTheTask)
{
    Login();
    // The server's accounts hold just "adalogin", so this deletion is refused.
    new CMyDeleteUserTask(PS("\x05" "ghost"));
    ASSERT_TRUE(RunLoopUntil([&] { return !ShownBoxes().empty(); }));
    EXPECT_EQ(ShownBoxes().back(), "There is no account \"ghost\".");
    // The task must leave the list altogether, since FindTask would still find a finished one.
    EXPECT_TRUE(RunLoopUntil([&] { return !FindTask<CMyDeleteUserTask>(); }));
}

// --- private messages

TEST_F(Messages, AMessageFromTheUsersListGoesToTheSelectedUser)
{
    Login();
    Select(9);
    int shown = 0;
    // Two actions for one window. The first confirms an empty message, which must leave the window
    // open, and then posts the second, which finds that same window, types the text and confirms
    // again.
    WhenShown<CMySendPrivMsgWin>([&](CMySendPrivMsgWin& w) {
        shown++;
        SendHit(&w, 1);     // empty: a beep and the window stays
        WhenShown<CMySendPrivMsgWin>([&](CMySendPrivMsgWin& w2) {
            w2.mViews.msgText->SetText("hello Basil", 11);
            SendHit(&w2, 1);
        });
    });
    AppHit(mApp->mConnectedUsersWin, kCmdPrivateMessage);
    // Proves that the outer action ran once, as WhenShown says nothing when it finds no window.
    EXPECT_EQ(shown, 1);
    const SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 9}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "hello Basil");
    EXPECT_TRUE(WindowsOf<CMySendPrivMsgWin>().empty());
}

TEST_F(Messages, AReceivedMessageShowsByItsOptions)
{
    Login(151);
    // The last argument is the option: none and 4 open a window, the latter without a Reply
    // button, while 2 and 3 show their text in a box. Four pushes thus give two windows and two
    // boxes.
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "plain"));
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "away", 4));
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "refused you", 2));
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "refused chat", 3));
    const std::vector<CMyPrivMsgWin*> wins = WindowsOf<CMyPrivMsgWin>();
    // An ASSERT, because the lines below index both windows.
    ASSERT_EQ(wins.size(), 2u) << "notices 2 and 3 open no window";
    EXPECT_EQ(TitleOf(wins[0]), "Private message from: Ada");
    EXPECT_EQ(TextOf(wins[0]->mViews.msgText), "plain");
    EXPECT_NE(wins[0]->mViews.replyBtn, nullptr);
    EXPECT_EQ(wins[1]->mViews.replyBtn, nullptr) << "an automatic response has no Reply";
    EXPECT_EQ(wins[0]->mUserID, 7);
    EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{"refused you", "refused chat"}));
    EXPECT_TRUE(Sent().empty() || Sent().front().type != kTranSendPrivMsg) << "151 answers for itself";
}

TEST_F(Messages, BelowVersion151TheClientRefusesAndRespondsItself)
{
    Login(150);
    mApp->mOptions.bAutomaticResponse = true;
    // Five bytes: the length 4 and the four characters of "gone".
    std::memcpy(mApp->mOptions.psAutomaticResponseText, "\x04" "gone", 5);
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "hi"));
    SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 4}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "gone");
    EXPECT_EQ(WindowsOf<CMyPrivMsgWin>().size(), 1u) << "answered, and shown: refusal is off";
    // an automatic response is never answered automatically
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "auto", 4));
    EXPECT_EQ(Sent().size(), 1u);

    // Refusal is now tested alone: with the automatic response off, the answer has to carry option
    // 2 and an empty text.
    mApp->mOptions.bAutomaticResponse = false;
    mApp->mOptions.bRefusePrivateMsg = true;
    Push(kTranServerMsg, FakePrivateMessage(9, "Basil", "hi"));
    t = Await(2);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 2}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "");
    // The two windows are those of "hi" and "auto" from user 7; the refused message from user 9
    // must not add a third.
    EXPECT_EQ(WindowsOf<CMyPrivMsgWin>().size(), 2u) << "refused: not shown";
}

TEST_F(Messages, ReplyQuotesTheMessageAndClosesItOnlyWhenSent)
{
    Login();
    // The last argument is the text quoted by the sender, here the words this message answers. The
    // window has to show it apart from the message.
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "question?", 0, "my earlier words"));
    CMyPrivMsgWin* received = WindowOf<CMyPrivMsgWin>();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(TextOf(received->mViews.quotText), "my earlier words");
    EXPECT_TRUE(received->mViews.quotScroll->mIsVisible);

    // Button 2 cancels. The action is posted before DoReplyPrivMsg, which opens the window that it
    // is waiting for.
    WhenShown<CMySendPrivMsgWin>([](CMySendPrivMsgWin& w) { SendHit(&w, 2); });
    mApp->DoReplyPrivMsg(received);
    EXPECT_EQ(WindowOf<CMyPrivMsgWin>(), received) << "cancelled: the message stays";

    WhenShown<CMySendPrivMsgWin>([](CMySendPrivMsgWin& w) {
        EXPECT_EQ(TextOf(w.mViews.quotText), "question?");
        EXPECT_TRUE(w.mViews.quotScroll->mIsVisible);
        w.mViews.msgText->SetText("answer", 6);
        SendHit(&w, 1);
    });
    mApp->DoReplyPrivMsg(received);
    // From here on the received window is gone and its pointer must not be used again.
    EXPECT_EQ(WindowOf<CMyPrivMsgWin>(), nullptr);
    const SFakeTransaction t = Await(1);
    // User, options, text and quote, in that order. The quote is the received message itself, not
    // the older words it had quoted.
    EXPECT_EQ(Ids(t), (std::vector<Uint16>{103, 113, 101, 214}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldQuotedText), "question?");
}

TEST_F(Messages, ShowPrivateMessageRaisesTheFirstInTheWindowList)
{
    Login();
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "one"));
    Push(kTranServerMsg, FakePrivateMessage(9, "Basil", "two"));
    std::vector<CMyPrivMsgWin*> wins = WindowsOf<CMyPrivMsgWin>();
    ASSERT_EQ(wins.size(), 2u);
    SKeyMsgData key = {};
    mApp->KeyCommand(kCmdShowPrivMsg, key);
    EXPECT_EQ(UWindow::GetFront(windowLayer_Document), wins[0]->mWindow);
}

TEST_F(Messages, MessagesShownAtTheBackGoBehindWithoutActivation)
{
    Login();
    mApp->mOptions.bShowPrivMsgAtBack = true;
    auto* other = new CMyUserInfoWin;
    // Brought to the front first, so there is a window whose place the new message could take.
    UWindow::SetVisible(other->mWindow, windowShow_Front);
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "quiet"));
    CMyPrivMsgWin* msg = WindowOf<CMyPrivMsgWin>();
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(UWindow::IsVisible(msg->mWindow));
    // without a window manager Wine raises it on the screen anyway: the window list says where it is
    EXPECT_EQ(UWindow::GetFront(windowLayer_Document), other->mWindow) << "the window in front stays in front";
}

// --- user information

TEST_F(Messages, UserInformationIsOneWindowPerUserRefreshedInPlace)
{
    Login();
    Select(7);
    AppHit(mApp->mConnectedUsersWin, kCmdGetInfo);
    ASSERT_TRUE(RunLoopUntil([] { return WindowOf<CMyUserInfoWin>() != nullptr; }));
    // The pointer is kept across the refresh. Together with the count of one window below, this
    // shows that the text was replaced in the same window.
    CMyUserInfoWin* win = WindowOf<CMyUserInfoWin>();
    EXPECT_EQ(TitleOf(win), "Ada");
    EXPECT_EQ(win->mUserID, 7);
    EXPECT_NE(TextOf(win->mViews.infoText).find("adalogin"), std::string::npos);
    EXPECT_EQ(mApp->mUserInfoWinList.mCount, 1u);

    {
        // The braces release the lock before the refresh is sent. Held any longer, it would keep
        // the server from reading the text for its reply.
        std::lock_guard<std::mutex> hold(mState->lock);
        mState->infos[7] = FakeUserInfoText("Ada", "adalogin", "10.0.0.8");
    }
    AppHit(win, kCmdRefresh);
    ASSERT_TRUE(RunLoopUntil([&] { return TextOf(win->mViews.infoText).find("10.0.0.8") != std::string::npos; }));
    EXPECT_EQ(WindowsOf<CMyUserInfoWin>().size(), 1u);

    // Open User opens the account the text names
    AppHit(win, kCmdOpenUserAccount);
    ASSERT_TRUE(RunLoopUntil([] { return WindowOf<CMyEditUserWin>() != nullptr; }));
    std::vector<SFakeTransaction> sent = Sent();
    // The name comes out of the information text and travels plain, not complemented as in the
    // requests that save or delete an account.
    EXPECT_EQ(FakeFieldData(sent.back().fields, kFieldUserLogin), "adalogin");

    mApp->DoDisconnect();
    EXPECT_EQ(WindowOf<CMyUserInfoWin>(), nullptr) << "the connection's windows go with it";
}

TEST_F(Messages, WithoutTheRightTheUserIsToldAndNothingIsSent)
{
    Login();
    UMyProtocol::SetPriv(mApp->mMyAccess, kPrivGetUserInfo, false);
    UMyProtocol::SetPriv(mApp->mMyAccess, kPrivDisconnectUsers, false);
    UMyProtocol::SetPriv(mApp->mMyAccess, kPrivBroadcast, false);
    // A user is selected so that the missing rights are what stands in the way, not an empty
    // selection.
    Select(7);
    AppHit(mApp->mConnectedUsersWin, kCmdGetInfo);
    AppHit(mApp->mConnectedUsersWin, kCmdDelete);
    mApp->DoBroadcast();
    // Gives a wrongly sent request time to arrive; without the pause the check for an empty list
    // would prove little.
    RunLoopFor(100);
    EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{"You are not allowed to get client information.",
                                                      "You are not allowed to disconnect users.",
                                                      "You are not allowed to broadcast."}));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Messages, DisconnectIsPlainWithAltItAsksAndBansWithControl)
{
    Login();
    Select(7);
    struct SCase {
        Uint16 mods;
        // 1 confirms the box and 2 cancels it. With no modifier no box comes up, so the answer has
        // no effect there.
        Uint16 answer;
        bool asked;
        // The fields of the request; empty means that nothing may be sent. Alt adds the options
        // field, and Control adds the options and the user's name.
        std::vector<Uint16> ids;
    } cases[] = {
        {0, 1, false, {103}},
        {mod_Alt, 2, true, {}},
        {mod_Alt, 1, true, {103, 113}},
        {mod_Control, 2, true, {}},
        {mod_Control, 1, true, {103, 113, 101}},
    };
    size_t sent = 0;
    for (const SCase& c : cases) {
        ShownBoxes().clear();
        gBoxAnswer = c.answer;
        mApp->DoDisconnectUser(c.mods);
        EXPECT_EQ(ShownBoxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_NE(ShownBoxes()[0].find("Ada"), std::string::npos);
        }
        if (c.ids.empty()) {
            // A cancelled case waits a little, so a request sent in spite of the answer would be
            // counted.
            RunLoopFor(50);
            EXPECT_EQ(Sent().size(), sent) << "cancelled";
            continue;
        }
        const SFakeTransaction t = Await(++sent);
        EXPECT_EQ(Ids(t), c.ids);
        if (c.ids.size() == 3) {
            EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "Ada");
        }
        // the server's notice of the leave removes the row; put it back
        ASSERT_TRUE(RunLoopUntil([&] { return TasksDone(); }));
        Push(kTranNotifyChangeUser, FakeUserChange({7, 128, 0, "Ada"}));
        Select(7);
    }
}

// --- accounts

TEST_F(Messages, ANewAccountHasADrawnPasswordAndTheCreatorsDefaultRights)
{
    Login();
    std::memset(mApp->mMyAccess.bits, 0, 8);
    // Broadcast is given to the creator but is missing from the rights expected below, so the
    // editor must pick its defaults and not simply copy what the creator has.
    for (Uint32 priv : {kPrivUploadFiles, kPrivReadChat, kPrivSendChat, kPrivUseAnyName, kPrivBroadcast})
        UMyProtocol::SetPriv(mApp->mMyAccess, priv, true);
    // Collects the passwords of three editors. A set drops repeats, so a size of 3 means that each
    // password was drawn anew.
    std::set<std::string> passwords;
    for (int i = 0; i < 3; i++) {
        mApp->DoNewUser();
        // The editors of the earlier rounds stay open, so the newest is taken from the end of the
        // list.
        CMyEditUserWin* win = WindowsOf<CMyEditUserWin>().back();
        EXPECT_TRUE(win->mIsNewUser);
        EXPECT_EQ(TitleOf(win), "New User");
        EXPECT_FALSE(win->mViews.deleteBtn->mIsVisible);
        ASSERT_NE(win->mViews.passText, nullptr) << "a new account's password is readable";
        const std::string pw = TextOf(win->mViews.passText);
        EXPECT_EQ(pw.size(), 20u);
        EXPECT_EQ(pw.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                  std::string::npos);
        passwords.insert(pw);
        SMyUserAccess got;
        win->GetAccess(got);
        SMyUserAccess want = {};
        for (Uint32 priv : {kPrivUploadFiles, kPrivReadChat, kPrivSendChat, kPrivUseAnyName})
            UMyProtocol::SetPriv(want, priv, true);
        EXPECT_EQ(std::memcmp(got.bits, want.bits, 8), 0) << "no download right: its box starts clear";
    }
    EXPECT_EQ(passwords.size(), 3u);

    CMyEditUserWin* win = WindowsOf<CMyEditUserWin>().back();
    mApp->DoSaveEditUser(win);
    EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"Please enter a login for the new account."});
    ASSERT_EQ(WindowsOf<CMyEditUserWin>().back(), win) << "an empty login keeps the editor";
    win->SetInfo(PS("\x03" "Eve"), PS("\x03" "eve"), nullptr);
    // Read again after SetInfo, so the request is compared with what the box holds at the moment
    // of saving.
    const std::string pw = TextOf(win->mViews.passText);
    mApp->DoSaveEditUser(win);
    // The refused save above sent nothing, so the new account is the first request since the
    // login.
    const SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranNewUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserPassword), FakeComplement(pw));
    ASSERT_TRUE(RunLoopUntil([&] { return TasksDone(); }));
    std::lock_guard<std::mutex> hold(mState->lock);
    EXPECT_EQ(mState->accounts.back().login, "eve");
    EXPECT_EQ(mState->accounts.back().password, pw);
}

TEST_F(Messages, SavingAnOpenedAccountUntouchedChangesNothingOnTheServer)
{
    Login();
    // a user who lacks most rights edits an account holding bits no box shows
    std::memset(mApp->mMyAccess.bits, 0, 8);
    // With nearly every right missing, the user could not grant most of these bits. Saving must
    // still return them as they came.
    UMyProtocol::SetPriv(mApp->mMyAccess, kPrivReadChat, true);
    // 63 characters, as many as the editor's login box shows of a longer login, so a name cut on
    // the way would be noticed.
    const std::string longName(63, 'n');
    const std::string rights = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x0F, 0xAA});
    {
        std::lock_guard<std::mutex> hold(mState->lock);
        mState->accounts.push_back({longName, "keeper", "pw", rights});
    }
    WhenShown<CMyOpenUserWin>([](CMyOpenUserWin& w) {
        EXPECT_FALSE(w.mViews.openBtn->mIsEnabled);
        w.mViews.loginText->SetText("keeper", 6);
        // The button is refreshed by hand, since the text is set by the test and not typed into
        // the box.
        w.UpdateOpenButton();
        EXPECT_TRUE(w.mViews.openBtn->mIsEnabled);
        SendHit(&w, 1);
    });
    mApp->DoOpenUser();
    ASSERT_TRUE(RunLoopUntil([] { return WindowOf<CMyEditUserWin>() != nullptr; }));
    CMyEditUserWin* win = WindowOf<CMyEditUserWin>();
    EXPECT_FALSE(win->mIsNewUser);
    EXPECT_EQ(FakeFieldData(Sent().front().fields, kFieldUserLogin), "keeper") << "352 sends the login as typed";
    EXPECT_EQ(TextOf(win->mViews.loginText), "keeper");
    EXPECT_FALSE(UEditText::IsEditable(win->mViews.loginText->mText));
    ASSERT_NE(win->mViews.bulletPassText, nullptr);
    // The box holds a placeholder, because the real password is not shown. Left untouched, it must
    // go out as a single zero byte and not as a complemented password.
    EXPECT_TRUE(win->IsPasswordDummy());

    AppHit(win, kCmdSaveUser);
    // The second request: the first was the opening, which sent the login plain, while this one
    // sends it complemented.
    const SFakeTransaction t = Await(2);
    EXPECT_EQ(t.type, kTranSetUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), FakeComplement("keeper"));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserPassword), std::string(1, '\0'));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserName), longName) << "a name left alone goes whole";
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserAccess), rights) << "bits without a box or beyond the user keep";
    EXPECT_EQ(WindowOf<CMyEditUserWin>(), nullptr);
}

TEST_F(Messages, DeletingAnAccountAsksFirst)
{
    Login();
    // A second, blank editor stands beside the one under test, so the counts of 2 and then 1 show
    // that only the deleted account's window closes.
    mApp->ShowEditUserWin(nullptr);
    StFieldData reply;
    // The literal is split after the escape because 'A', 'd' and 'a' are hex digits too: written
    // in one piece, they would be read as part of the \x escape.
    UFieldData::AddPString(reply, kFieldUserName, PS("\x03" "Ada"));
    UMyProtocol::AddComplementedPString(reply, kFieldUserLogin, PS("\x08" "adalogin"));
    CMyEditUserWin* win = mApp->ShowEditUserWin(reply);
    EXPECT_FALSE(win->IsPasswordDummy()) << "no password in the reply: the box stays empty";
    // 2 cancels: the box is shown, but both editors stay open and no request goes out, which is
    // why the deletion further on is Await(1).
    gBoxAnswer = 2;
    mApp->DoDeleteEditUser(win);
    EXPECT_EQ(ShownBoxes().back(), "Delete the account \xD2" "adalogin\xD3? This cannot be undone.");
    EXPECT_EQ(WindowsOf<CMyEditUserWin>().size(), 2u);
    gBoxAnswer = 1;
    mApp->DoDeleteEditUser(win);
    const SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranDeleteUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), FakeComplement("adalogin"));
    EXPECT_EQ(WindowsOf<CMyEditUserWin>().size(), 1u);
    ASSERT_TRUE(RunLoopUntil([&] { return TasksDone(); }));
    std::lock_guard<std::mutex> hold(mState->lock);
    EXPECT_TRUE(mState->accounts.empty());
}

TEST_F(Messages, ALongLoginFromTheServerGoesBackAsItCame)
{
    Login();
    // Far longer than the 63 characters the box shows, so sending back the box's text would name
    // another account.
    const std::string login(200, 'L');
    {
        std::lock_guard<std::mutex> hold(mState->lock);
        mState->accounts.push_back({"x", login, "", std::string(8, '\0')});
    }
    StFieldData reply;
    UFieldData::AddPString(reply, kFieldUserName, PS("\x01x"));
    const std::string wire = FakeComplement(login);
    UFieldData::AddField(reply, kFieldUserLogin, wire.data(), Uint32(wire.size()));
    // One of the eight bytes. The missing seven count as zero, so the save sends 1 followed by
    // seven zeros.
    UFieldData::AddField(reply, kFieldUserAccess, "\x01", 1);     // short: the rest zero
    CMyEditUserWin* win = mApp->ShowEditUserWin(reply);
    EXPECT_EQ(TextOf(win->mViews.loginText), login.substr(0, 63)) << "the box shows what fits a window";
    mApp->DoSaveEditUser(win);
    const SFakeTransaction t = Await(1);
    // The editor has to keep the login apart from its box and send all 200 characters, in the same
    // complemented form they arrived in.
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), wire);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserAccess), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
}

// --- private chats

TEST_F(Messages, APrivateChatOpensJoinsTakesASubjectAndIsLeft)
{
    Login();
    Select(9);
    AppHit(mApp->mConnectedUsersWin, kCmdPrivateChat);
    ASSERT_TRUE(RunLoopUntil([] { return WindowOf<CMyChatWin>() != nullptr; }));
    // The server gives the chat its ID, 0x1000. The list starts with one row, as the invited user
    // has not joined.
    CMyChatWin* opened = WindowOf<CMyChatWin>();
    EXPECT_EQ(opened->mChatID, 0x1000u);
    EXPECT_EQ(opened->mViews.list->GetItemCount(), 1u);
    EXPECT_TRUE(UWindow::IsVisible(opened->mWindow));

    // an invitation accepted: the window, then the join fills it
    Push(kTranInviteToChat, FakeChatInvite(0x2000, 7, "Ada"));
    CMyChatInviteWin* invite = WindowOf<CMyChatInviteWin>();
    ASSERT_NE(invite, nullptr);
    AppHit(invite, kCmdAcceptInvite);
    ASSERT_TRUE(RunLoopUntil([] { return WindowsOf<CMyChatWin>().size() == 2; }));
    // The window is there before its contents: it opens on acceptance, and the reply to the join
    // then brings the two users and the subject "tea".
    CMyChatWin* joined = mApp->GetChatWinByID(0x2000);
    ASSERT_NE(joined, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return joined->mViews.list->GetItemCount() == 2; }));
    EXPECT_EQ(TitleOf(joined).find("tea") != std::string::npos, true) << TitleOf(joined);
    EXPECT_EQ(WindowOf<CMyChatInviteWin>(), nullptr);

    // a second acceptance of an open chat only closes the invitation
    Push(kTranInviteToChat, FakeChatInvite(0x2000, 7, "Ada"));
    AppHit(WindowOf<CMyChatInviteWin>(), kCmdAcceptInvite);
    RunLoopFor(50);
    EXPECT_EQ(WindowsOf<CMyChatWin>().size(), 2u);

    // an empty subject goes as the chat id alone
    WhenShown<CMyChatSubjectWin>([](CMyChatSubjectWin& w) {
        EXPECT_EQ(TextOf(w.mTextView), "tea");
        // Clears the old subject, so the confirmed one is empty and the request carries the chat's
        // ID and no subject field.
        w.mTextView->SetText("", 0);
        SendHit(&w, 1);
    });
    AppHit(joined, kCmdSetSubject);
    AppHit(joined, kCmdCloseWindow);
    EXPECT_EQ(mApp->GetChatWinByID(0x2000), nullptr);
    // Four requests from the whole test. A second join for the chat that was already open would
    // make five and spoil the list of types below.
    ASSERT_TRUE(AwaitReceived(Server(), mBase + 4));
    const std::vector<SFakeTransaction> sent = Sent();
    std::vector<Uint16> types;
    for (const SFakeTransaction& t : sent)
        types.push_back(t.type);
    EXPECT_EQ(types, (std::vector<Uint16>{kTranInviteNewChat, kTranJoinChat, kTranSetChatSubject,
                                          kTranClosePrivateChat}));
    EXPECT_EQ(Ids(sent[2]), std::vector<Uint16>{114});
    EXPECT_EQ(FakeFieldData(sent[3].fields, kFieldChatID), Bytes({0x20, 0}));
}

TEST_F(Messages, JoinsOfGoneWindowsAreDroppedAndRefusalsCloseTheWindow)
{
    Login();
    // refused: the window closes and the text is shown
    Push(kTranInviteToChat, FakeChatInvite(0x3000, 7, "Ada"));
    AppHit(WindowOf<CMyChatInviteWin>(), kCmdAcceptInvite);
    ASSERT_TRUE(RunLoopUntil([&] { return !ShownBoxes().empty(); }));
    EXPECT_EQ(ShownBoxes().back(), "That chat has ended.");
    EXPECT_EQ(mApp->GetChatWinByID(0x3000), nullptr);

    // gone before the reply: nothing shown, even for a refusal
    ShownBoxes().clear();
    Push(kTranInviteToChat, FakeChatInvite(0x3001, 7, "Ada"));
    AppHit(WindowOf<CMyChatInviteWin>(), kCmdAcceptInvite);
    // Deleted before the loop runs again, so the reply to the join finds no window for its chat.
    delete mApp->GetChatWinByID(0x3001);
    ASSERT_TRUE(RunLoopUntil([&] { return TasksDone(); }));
    // Time for a late box to appear after the tasks have ended, because the check is that none
    // does.
    RunLoopFor(50);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(Messages, DecliningAndLeavingAfterTheConnectionWentSendNothing)
{
    Login();
    Push(kTranInviteToChat, FakeChatInvite(0x2000, 7, "Ada"));
    Push(kTranInviteToChat, FakeChatInvite(0x2001, 7, "Ada"));
    AppHit(WindowsOf<CMyChatInviteWin>()[0], kCmdDeclineInvite);
    const SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranRejectChatInvite);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatID), Bytes({0x20, 0}));

    // Made by hand with an ID and no join, which is enough for the disconnect to treat it as an
    // open chat.
    auto* chat = new CMyChatWin;
    chat->mChatID = 0x2002;
    mApp->DoDisconnect();     // closes the chats after the connection is gone
    EXPECT_TRUE(ShownBoxes().empty());
    auto* later = new CMyChatWin;
    later->mChatID = 0x2003;
    // Without a connection the window must still close, just with no request to leave. The count
    // of 1 at the end is the declined invitation alone.
    mApp->DoClosePrivateChat(later);
    EXPECT_EQ(mApp->GetChatWinByID(0x2003), nullptr);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Messages, BelowVersion151InvitationsGetTheClientsOwnAnswers)
{
    Login(150);
    mApp->mOptions.bRefusePrivateChat = true;
    Push(kTranInviteToChat, FakeChatInvite(0x2000, 7, "Ada"));
    // Two requests answer one invitation: a message with option 3 telling the user, then the
    // rejection telling the server. Their order is part of the check.
    SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 3}));
    t = Await(2);
    EXPECT_EQ(t.type, kTranRejectChatInvite);
    EXPECT_EQ(WindowOf<CMyChatInviteWin>(), nullptr);

    mApp->mOptions.bAutomaticResponse = true;
    mApp->mOptions.bRefusePrivateChat = false;
    std::memcpy(mApp->mOptions.psAutomaticResponseText, "\x04" "away", 5);
    Push(kTranInviteToChat, FakeChatInvite(0x2001, 7, "Ada"));
    // The third request since the login. The invitation is answered automatically with option 4
    // but not rejected, so its window opens as well.
    t = Await(3);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 4}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "away");
    EXPECT_NE(WindowOf<CMyChatInviteWin>(), nullptr) << "answered, and not refused";
}

// --- broadcasts and the flat news

TEST_F(Messages, BroadcastsGoOutAndComeIn)
{
    Login();
    WhenShown<CMyBroadcastWin>([](CMyBroadcastWin& w) {
        w.mViews.msgText->SetText("to all", 6);
        SendHit(&w, 1);
    });
    SKeyMsgData key = {};
    // The action is already waiting in the queue. KeyCommand opens the window, the action fills in
    // the text and confirms, and the request is then the first since the login.
    mApp->KeyCommand(kCmdBroadcast, key);
    const SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranUserBroadcast);
    EXPECT_EQ(Ids(t), std::vector<Uint16>{101});
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "to all");
    Push(kTranUserBroadcast, FakeBroadcast("from the admin"));
    EXPECT_EQ(ShownBoxes().back(), "from the admin");
}

TEST_F(Messages, TheFlatNewsIsFetchedShownPostedToAndPushedOnTop)
{
    mState->news = "first post\r";
    Login(149);
    mApp->DoShowOldNews();
    // Looked up straight after the command and before the loop runs, while the task is still
    // waiting for its reply.
    auto* task = FindTask<CMyGetOldNewsTask>();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetReplyTimeout(), kGetOldNewsReplyTimeout);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mOldNewsWin != nullptr; }));
    CMyOldNewsWin* win = mApp->mOldNewsWin;
    EXPECT_EQ(TextOf(win->mTextView), "first post\r");
    EXPECT_TRUE(UWindow::IsVisible(win->mWindow));
    // The request for the news carries no fields at all.
    EXPECT_EQ(Sent().front().fields.size(), 0u);

    WhenShown<CMyEnterMsgWin>([](CMyEnterMsgWin& w) {
        w.mViews.msgText->SetText("second", 6);
        SendHit(&w, 1);
    });
    AppHit(win, kCmdPostNews);
    const SFakeTransaction t = Await(2);
    EXPECT_EQ(t.type, kTranOldPostNews);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "second");
    // The post is not put into the window by the command itself; it shows when the server pushes
    // it back, so that is waited for.
    ASSERT_TRUE(RunLoopUntil([&] { return TextOf(win->mTextView).find("second") != std::string::npos; }));
    // Position 0 is the top of the text, so the new post must stand before "first post".
    EXPECT_EQ(TextOf(win->mTextView).find("From a user:\rsecond"), 0u) << "a pushed post goes on top";

    // closing hides; the next show brings it back without asking again
    AppHit(win, kCmdCloseWindow);
    // Closing hides the window and keeps it, so win stays valid and its text is still there for
    // the next show.
    EXPECT_FALSE(UWindow::IsVisible(win->mWindow));
    mApp->DoShowOldNews();
    EXPECT_TRUE(UWindow::IsVisible(win->mWindow));
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(Messages, LargeNewsAndMessagesArriveWhole)
{
    // 65535 is the largest number a Uint16 can hold. The wait for the news is given a longer limit
    // than the others.
    mState->news = std::string(65535, 'n');
    Login(149);
    mApp->DoShowOldNews();
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mOldNewsWin != nullptr; }, 10000));
    EXPECT_EQ(TextOf(mApp->mOldNewsWin->mTextView).size(), 65535u);
    Push(kTranServerMsg, FakePrivateMessage(7, "Ada", std::string(65535, 'm')));
    CMyPrivMsgWin* msg = WindowOf<CMyPrivMsgWin>();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(TextOf(msg->mViews.msgText).size(), 65535u);
    SRect bounds;
    UWindow::GetBounds(msg->mWindow, bounds);
    EXPECT_EQ(bounds.GetHeight(), 250 + 74);
}

// --- bad input

TEST_F(Messages, PushesWithoutTheirFieldsOrForClosedChatsAreDropped)
{
    Login();
    // Still shown, with an empty name and text. Of the seven pushes only this one and the last
    // open a window, which gives the count of 2.
    Push(kTranServerMsg, {FakeInteger(kFieldUserID, 7)});                  // no name, no text
    Push(kTranInviteToChat, {});                                            // nothing at all
    // No window has chat 0x9999, so this change, the leave and the subject after it have nowhere
    // to go and must leave no trace.
    Push(kTranNotifyChatChangeUser, FakeUserChange({7, 1, 0, "x"}, 0x9999));
    Push(kTranNotifyChatDeleteUser, FakeUserLeave(7, 0x9999));
    Push(kTranNotifyChatSubject, FakeChatSubject(0x9999, "x"));
    Push(kTranNewMsg, FakeNewsPost("no window"));
    Push(kTranServerMsg, FakePrivateMessage(7, std::string(300, 'N'), "long name"));
    std::vector<CMyPrivMsgWin*> wins = WindowsOf<CMyPrivMsgWin>();
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(TitleOf(wins[0]), "Private message from: ");
    EXPECT_EQ(wins[1]->mUserName[0], 63) << "a name is kept to 63 characters";
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_TRUE(mApp->mIsConnected);
}

TEST_F(Messages, RepliesWithoutTheirFieldsGiveEmptyWindows)
{
    Login();
    mState->infos[9] = "";
    StFieldData empty;
    // Called directly with no fields, as if a reply had come in empty. The name passed in does not
    // become the title; "Unnamed User" does.
    mApp->SetUserInfoWinContent(5, PS("\x01x"), empty);
    CMyUserInfoWin* info = WindowOf<CMyUserInfoWin>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(TitleOf(info), "Unnamed User");
    EXPECT_EQ(TextOf(info->mViews.infoText), "");
    Uint8 account[64];
    // With no text there are no markers to find, so the account name has length 0.
    EXPECT_EQ(info->GetAccountName(account, sizeof(account)), 0u);
    CMyEditUserWin* edit = mApp->ShowEditUserWin(empty);
    EXPECT_EQ(TextOf(edit->mViews.loginText), "");
    SMyUserAccess access;
    edit->GetAccess(access);
    // Rights that the reply left out must read as none granted, not as whatever the memory held.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(access.bits), 8), std::string(8, '\0'));
}

// --- the hidden commands

TEST_F(Messages, EightDistinctWordsWhateverTheirCase)
{
    const char* words[] = {"totals", "myicon", "icon410", "icon2019", "sendbuf", "joke", "scramble", "leech"};
    std::set<Uint32> checks;
    for (const char* w : words) {
        const std::string lower = P(w);
        std::string upper = lower;
        // The cast keeps the value given to toupper from being negative, which the C library does
        // not allow for a char.
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // Byte 0 is the length and not a letter, but the loop has run over it as well, so it is
        // put back.
        upper[0] = lower[0];
        EXPECT_EQ(CMyApplication::SecretWordCheck(PS(upper)), CMyApplication::SecretWordCheck(PS(lower))) << w;
        checks.insert(CMyApplication::SecretWordCheck(PS(lower)));
    }
    // Eight different checks for eight words, so no two words can be taken for each other.
    EXPECT_EQ(checks.size(), 8u);
    EXPECT_FALSE(mApp->RunSecretCommand(PS("\x05" "hello"), nullptr)) << "no such word: a beep";
}

TEST_F(Messages, IconWordsSetTheIconExceptTheReservedOnes)
{
    mApp->mIconID = 414;
    struct SCase {
        const char* word;
        const char* value;
        // The icon after the row, not always the number asked for: 410, 1002 and 2019 leave the
        // 777 of the first row in place, so the rows depend on their order.
        Uint16 want;
    } cases[] = {
        {"\x06" "MyIcon", "\x03" "777", 777}, {"\x06" "myicon", "\x03" "410", 777},
        {"\x06" "myicon", "\x04" "1002", 777}, {"\x06" "myicon", "\x04" "2019", 777},
        {"\x07" "icon410", "", 410},           {"\x08" "icon2019", "", 2019},
    };
    for (const SCase& c : cases) {
        // True says that the word was known, and a refused number still counts as that.
        EXPECT_TRUE(mApp->RunSecretCommand(PS(c.word), PS(c.value)));
        EXPECT_EQ(mApp->mIconID, c.want) << c.word << " " << c.value + 1;
    }
    // through the command window, as Control+F12 opens it
    WhenShown<CMySecretWin>([](CMySecretWin& w) {
        w.mViews.codeText->SetText("MYICON", 6);
        w.mViews.valText->SetText("1234", 4);
        SendHit(&w, kSecretExecuteHit);
    });
    SKeyMsgData key = {};
    mApp->KeyCommand(kCmdSecret, key);
    EXPECT_EQ(mApp->mIconID, 1234);
    EXPECT_EQ(WindowOf<CMySecretWin>(), nullptr);
}

TEST_F(Messages, TheSendBufferWordSetsTheSocketsSizeWithinItsRange)
{
    Login();
    // The plain transport beneath the transactions, needed to ask for the size on the connection
    // that is open already.
    TTransportObj* tpt = UTransact::GetTransport(mApp->mTpt);
    struct SCase {
        const char* value;
        // In bytes, while the value is in units of 1024: "100" gives 102400. "4" would be 4096 and
        // is raised to 16384.
        Int32 want;
    } cases[] = {
        {"\x01" "4", 16384},
        {"\x03" "100", 102400},
        {"\x07" "2097152", 102400},        // x 1024 would not fit the option: unchanged
        {"\x07" "2097151", 2097151 * 1024},
    };
    for (const SCase& c : cases) {
        mApp->RunSecretCommand(PS("\x07" "sendbuf"), PS(c.value));
        // Null asks for the size kept for new connections, which must match exactly. The open
        // socket is only asked for at least the smaller of that and 65536, since the system
        // decides what it really grants.
        EXPECT_EQ(URegularTransport::GetSendBufferSize(nullptr), c.want) << c.value + 1;
        EXPECT_GE(URegularTransport::GetSendBufferSize(tpt), std::min(c.want, 65536)) << "the open connection";
    }
    // The size is not tied to this test's connection, so it is set to 65536 again before later
    // tests connect.
    URegularTransport::SetSendBufferSize(nullptr, 65536);
}

TEST_F(Messages, UnderAScrambleKeyEveryByteRoundTrips)
{
    mApp->RunSecretCommand(PS("\x08" "Scramble"), PS("\x03" "7x2"));
    ASSERT_TRUE(mApp->mScramChat);
    // The index is a Uint32 so that it can reach 256 and end the loop; a Uint8 would wrap to 0
    // after 255.
    for (Uint32 b = 0; b < 256; b++)
        EXPECT_EQ(mApp->mUnscramTable[mApp->mScramTable[b]], b);
    std::set<Uint8> images(mApp->mScramTable, mApp->mScramTable + 256);
    // 256 different images for 256 bytes: no two bytes scramble to the same value, without which
    // the way back could not exist.
    EXPECT_EQ(images.size(), 256u);
    mApp->RunSecretCommand(PS("\x08" "scramble"), PS("\x02" "ab"));
    EXPECT_FALSE(mApp->mScramChat);
    // This key has three characters, like "7x2" above. It comes first so that the check after the
    // four-character key does not merely see what "ab" left behind.
    mApp->RunSecretCommand(PS("\x08" "scramble"), PS("\x03" "abc"));
    mApp->RunSecretCommand(PS("\x08" "scramble"), PS("\x04" "abcd"));
    EXPECT_FALSE(mApp->mScramChat);
}

TEST_F(Messages, AnnouncementsAndTheJokeGoOutAsTheyShould)
{
    Login();
    // 10 << 20 is 10 * 1048576 bytes. With three times as much downloaded the rating is 3, and
    // after the swap below it is -3.
    mApp->mTotalBytesUploaded = 10 << 20;
    mApp->mTotalBytesDownloaded = 30 << 20;
    mApp->RunSecretCommand(PS("\x05" "LEECH"), nullptr);
    SFakeTransaction t = Await(1);
    EXPECT_EQ(t.type, kTranChatSend);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldMsgKind), Bytes({0, 1}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "announces a LEECH RATING of >>>> 3");
    std::swap(mApp->mTotalBytesUploaded, mApp->mTotalBytesDownloaded);
    mApp->RunSecretCommand(PS("\x05" "leech"), nullptr);
    EXPECT_EQ(FakeFieldData(Await(2).fields, kFieldText), "announces a LEECH RATING of >>>> -3");
    // With nothing uploaded there is no ratio to work out, so a single character stands in place
    // of the number.
    mApp->mTotalBytesUploaded = 0;
    mApp->RunSecretCommand(PS("\x05" "leech"), nullptr);
    EXPECT_EQ(FakeFieldData(Await(3).fields, kFieldText), "announces a LEECH RATING of >>>> \xB0");

    mApp->mIsLeechMode = true;
    mApp->RunSecretCommand(PS("\x06" "totals"), nullptr);
    t = Await(4);
    // Unlike the leech line, which carries a message kind, the totals go out as text alone.
    EXPECT_EQ(Ids(t), std::vector<Uint16>{101});
    const std::string line = FakeFieldData(t.fields, kFieldText);
    // Only the fixed words are looked for, as the amounts and the time online differ from run to
    // run.
    EXPECT_NE(line.find(" leeched, "), std::string::npos) << line;
    EXPECT_NE(line.find(" uploaded, "), std::string::npos) << line;
    EXPECT_NE(line.find(" online"), std::string::npos) << line;

    mApp->RunSecretCommand(PS("\x04" "joke"), nullptr);
    t = Await(5);
    EXPECT_EQ(t.type, kTranClientUserInfo);
    // The icon goes out in the user information that tells the server about the change: 154 as two
    // bytes, high byte first.
    EXPECT_EQ(FakeFieldData(t.fields, kFieldIconID), Bytes({0, 154}));
    EXPECT_TRUE(mApp->mPorkMode);

    mApp->DoDisconnect();
    // The word is still known without a connection, so it must end quietly, with no box.
    mApp->RunSecretCommand(PS("\x05" "leech"), nullptr);     // no connection: nothing, no error
    EXPECT_TRUE(ShownBoxes().empty());
}

} // namespace
