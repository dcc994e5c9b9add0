// What the server sends on its own, pushed by the fake server to a logged-in client: messages, rights, broadcasts, disconnects, the agreement, and bad input.
#include "AppFixture.h"

#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "UMemory.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace {

class Pushes : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        ASSERT_TRUE(LogIn());
    }

    // Pushes, then one marker push of rights whose arrival shows the pushes before it were read.
    void PushAndSettle(Uint16 inType, const SFakeFields& inFields)
    {
        Server().Push(inType, inFields);
        Settle();
    }
    void Settle()
    {
        mApp->mMyAccess.bits[7] = 0;
        Server().Push(kTranUserAccess, FakeUserAccess(std::string(7, '\0') + "\x01"));
        ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mTpt || mApp->mMyAccess.bits[7] == 1; }));
    }
};

TEST_F(Pushes, AServerMessageIsShownByItsKind)
{
    PushAndSettle(kTranServerMsg, FakeServerMsg("From the server", 0, 1));
    PushAndSettle(kTranServerMsg, FakeServerMsg("From the admin"));
    RunLoopFor(100);
    EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{"From the server", "From the admin"}));
}

TEST_F(Pushes, RightsReplaceTheBitmapAndAShortFieldGivesOnlyItsBytes)
{
    EXPECT_TRUE(mApp->HasGeneralPriv(kPrivBroadcast)) << "an older server grants everything";
    Server().Push(kTranUserAccess, FakeUserAccess(std::string("\x20\x00", 2)));
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->HasGeneralPriv(kPrivBroadcast); }));
    EXPECT_TRUE(mApp->HasGeneralPriv(kPrivDownloadFiles));
    EXPECT_FALSE(mApp->HasGeneralPriv(kPrivDeleteFiles));
}

TEST_F(Pushes, WithoutAFieldListTheRightsStayAndTheWindowsReadThemAgain)
{
    const SMyUserAccess before = mApp->mMyAccess;
    mApp->ProcessTran_UserAccess(nullptr);
    EXPECT_EQ(std::memcmp(&before, &mApp->mMyAccess, sizeof(before)), 0);
}

TEST_F(Pushes, ABroadcastIsShownAtOnceAndAnEmptyOneNot)
{
    PushAndSettle(kTranUserBroadcast, FakeBroadcast(""));
    EXPECT_TRUE(ShownBoxes().empty());
    PushAndSettle(kTranUserBroadcast, FakeBroadcast("Maintenance soon"));
    EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"Maintenance soon"});
}

TEST_F(Pushes, TheServersDisconnectTextEndsTheConnection)
{
    Server().Push(kTranDisconnectMsg, FakeDisconnectMsg(""));
    Settle();
    EXPECT_NE(mApp->mTpt, nullptr) << "an empty text posts nothing";
    Server().Push(kTranDisconnectMsg, FakeDisconnectMsg("Banned"));
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mTpt == nullptr && !ShownBoxes().empty(); }));
    EXPECT_EQ(ShownBoxes().back(), "The server has disconnected you:\r\rBanned");
}

TEST_F(Pushes, TheAgreementIsKeptWithItsPicture)
{
    const std::string picture = "\xFF\xD8 picture bytes";
    PushAndSettle(kTranShowAgreement, {FakeText(kFieldText, "Be kind."), FakeInteger(kFieldBannerType, 3),
                                       FakeText(kFieldBannerImage, picture),
                                       FakeText(kFieldBannerURL, "http://example.invalid/"),
                                       FakeInteger(kFieldNoAgreement, 1)});
    ASSERT_NE(mApp->mAgreementText, nullptr);
    EXPECT_EQ(UMemory::GetSize(mApp->mAgreementText), 8u);
    EXPECT_EQ(mApp->mAgreementImageType, Uint32('JPEG'));
    ASSERT_NE(mApp->mAgreementImage, nullptr);
    EXPECT_EQ(UMemory::GetSize(mApp->mAgreementImage), picture.size());
    EXPECT_EQ(mApp->mAgreementImageURL[0], 23);
    EXPECT_TRUE(mApp->mNoAgreement);

    struct SKindRow {
        SFakeField kind;
        bool withData;
        Uint32 expected;
    };
    const SKindRow rows[] = {
        {FakeInteger(kFieldBannerType, 2), true, 0},           // no picture kind
        {FakeInteger(kFieldBannerType, 'GIFf'), true, 'GIFf'}, // a code as it is
        {FakeInteger(kFieldBannerType, 6), false, 0},          // a kind without data
        {FakeInteger(kFieldBannerType, 1), true, 0},           // a link, fetched elsewhere
    };
    for (const SKindRow& row : rows) {
        SFakeFields fields = {row.kind};
        if (row.withData)
            fields.push_back(FakeText(kFieldBannerImage, picture));
        PushAndSettle(kTranShowAgreement, fields);
        EXPECT_EQ(mApp->mAgreementImageType, row.expected);
        EXPECT_EQ(mApp->mAgreementImage != nullptr, row.expected != 0);
        EXPECT_EQ(mApp->mAgreementText, nullptr) << "no text clears it";
        EXPECT_FALSE(mApp->mNoAgreement);
    }
}

// A box shown by a handler runs the queue; a disconnect meanwhile must not pull the
// connection from under the reader, which stops once its connection is gone.
TEST_F(Pushes, ADisconnectWhileABroadcastIsShownStopsTheReading)
{
    WhileBoxShown() = [&] {
        WhileBoxShown() = nullptr;
        mApp->DoDisconnect();
    };
    Server().Push(kTranUserBroadcast, FakeBroadcast("first"));
    Server().Push(kTranUserBroadcast, FakeBroadcast("second"));
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mTpt == nullptr; }));
    RunLoopFor(200);
    EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"first"});
    EXPECT_FALSE(mApp->mIsConnected);
}

// The reader is not entered again from the loop a box runs: the second push waits.
TEST_F(Pushes, ABoxDoesNotLetTheReaderInAgain)
{
    size_t boxesDuringFirst = 0;
    WhileBoxShown() = [&] {
        WhileBoxShown() = nullptr;
        RunLoopFor(300);
        boxesDuringFirst = ShownBoxes().size();
    };
    Server().Push(kTranUserBroadcast, FakeBroadcast("first"));
    Server().Push(kTranUserBroadcast, FakeBroadcast("second"));
    ASSERT_TRUE(RunLoopUntil([&] { return ShownBoxes().size() == 2; }));
    EXPECT_EQ(boxesDuringFirst, 1u);
    EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{"first", "second"}));
}

// Missing, short, oversized and unknown fields, and unknown types: dropped or taken as far
// as they go; the connection and its state stay sound.
TEST_F(Pushes, BadInputIsDroppedAndTheConnectionGoesOn)
{
    const std::string huge(60000, 'x');
    struct SRow {
        Uint16 type;
        SFakeFields fields;
    };
    const SRow rows[] = {
        {kTranServerMsg, {}},
        {kTranServerMsg, {FakeText(kFieldText, huge), FakeText(kFieldMsgKind, "\x01\x02\x03")}},
        {kTranUserAccess, {}},
        {kTranUserAccess, {FakeText(kFieldUserAccess, std::string(300, '\xFF'))}},
        {kTranShowAgreement, {FakeText(kFieldBannerType, "\x01\x02\x03"), FakeText(kFieldBannerImage, "")}},
        {kTranShowAgreement, {FakeInteger(kFieldBannerType, 3), FakeText(kFieldBannerImage, huge)}},
        {kTranDisconnectMsg, {FakeText(999, "unknown field")}},
        {kTranUserBroadcast, {FakeText(kFieldText, std::string(1, '\0'))}},
        {4242, {FakeText(kFieldText, "unknown type")}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        PushAndSettle(row.type, row.fields);
        ASSERT_NE(mApp->mTpt, nullptr);
        EXPECT_TRUE(mApp->mIsConnected);
    }
    RunLoopFor(100);
    EXPECT_EQ(Server().GetConnectionCount(), 1u);
}

// Fields of random ids (mostly those the handlers read) and random sizes and bytes, pushed
// as the handled types and an unknown one, from a fixed seed. Disconnect texts are left
// out: ending the connection is what they are for.
TEST_F(Pushes, AThousandMutatedPushesLeaveTheConnectionSound)
{
    std::mt19937 random(2212);
    const Uint16 types[] = {kTranServerMsg, kTranShowAgreement, kTranUserAccess, kTranUserBroadcast, 4242};
    const Uint16 ids[] = {kFieldServerError, kFieldText, kFieldUserID, kFieldMsgKind, kFieldUserAccess,
                          kFieldBannerImage, kFieldBannerType, kFieldBannerURL, kFieldNoAgreement, 7777};
    for (int run = 0; run < 1000; run++) {
        SFakeFields fields;
        const int count = int(random() % 5);
        for (int f = 0; f < count; f++) {
            std::string data(random() % 3 == 0 ? random() % 600 : random() % 9, '\0');
            for (char& ch : data)
                ch = char(random());
            fields.push_back({ids[random() % 10], data});
        }
        Server().Push(types[random() % 5], fields);
        if (run % 50 == 49) {
            Settle();
            ASSERT_NE(mApp->mTpt, nullptr) << "run " << run;
        }
    }
    Settle();
    EXPECT_TRUE(mApp->mIsConnected);
    EXPECT_EQ(mApp->mAgreementImage != nullptr, mApp->mAgreementImageType != 0);
}

// A newer server pushes its agreement after the login's reply: the login's placeholder row
// is finished and the agreement kept for the agreement window.
class AgreementPush : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        // the agreement window stays out: these tests read what the push left for it
        mApp->mInAgreement = true;
    }
};

TEST_F(AgreementPush, FinishesTheLoginsPlaceholder)
{
    StartLogIn(151);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mAgreementText != nullptr; }));
    EXPECT_EQ(UMemory::GetSize(mApp->mAgreementText), SFakeLogin().agreement.size());
    EXPECT_EQ(mApp->mServerVers, 151);
    for (Uint32 i = 1; CMyTask* task = mApp->mTaskList.GetItem(i); i++) {
        if (dynamic_cast<CMyDummyTask*>(task)) {
            EXPECT_TRUE(task->IsFinished());
        }
    }
    EXPECT_FALSE(mApp->mIsAgreed) << "the login waits for the agreement";
}

// The agreement comes before the login's reply has: it waits for the login, which makes
// the placeholder it then finishes.
TEST_F(AgreementPush, ThatOvertakesTheLoginsReplyWaitsForIt)
{
    Server().On(kTranLogin, [](CFakeConnection& c, const SFakeTransaction& t) {
        c.Push(kTranShowAgreement, {FakeText(kFieldText, "Early.")});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.Reply(t, {FakeInteger(kFieldVersion, 151)});
    });
    const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
    mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mAgreementText != nullptr; }));
    EXPECT_EQ(mApp->mServerVers, 151) << "the reply, which makes the placeholder, was read first";
    for (Uint32 i = 1; CMyTask* task = mApp->mTaskList.GetItem(i); i++) {
        if (dynamic_cast<CMyDummyTask*>(task)) {
            EXPECT_TRUE(task->IsFinished());
        }
    }
}

}  // namespace
