// Mutated login replies and pushes by the thousand, from a fixed seed: each is dropped or ends in a clear error, and the client stays whole.
#include "AppFixture.h"
#include "TaskKit.h"

#include "UTransact.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <typeinfo>

namespace {

bool HasAgreedTask()
{
    for (Uint32 i = 1; i <= gApp->mTaskList.mCount; i++)
        if (dynamic_cast<CMyAgreedTask*>(gApp->mTaskList.GetItem(i)))
            return true;
    return false;
}

// each run mutates its login reply, up to three pushes, then the users list or the
// agreement's reply and rights: over a thousand in all
const int kRuns = 300;
const Uint16 kUnknownType = 777;

struct SMutatedRun {
    Uint32 error = 0;
    SFakeFields reply;
    std::vector<std::pair<Uint16, SFakeFields>> pushes;
    SFakeFields users;
    Uint32 agreedError = 0;
    SFakeFields agreed;         // the reply to 121, and the rights pushed after it
    SFakeFields access;
};

class CMutator {
public:
    explicit CMutator(Uint32 inSeed) : mRandom(inSeed) {}

    SMutatedRun Next()
    {
        SMutatedRun run;
        run.error = Chance(10) ? Pick(3) : 0;
        run.reply = Mutate({FakeInteger(kFieldVersion, Chance(2) ? 149 : 151), FakeInteger(kFieldCommunityBannerID, 7),
                            FakeText(kFieldServerName, "Harbour"), FakeText(kFieldServerError, "Note")});
        if (Chance(4))
            run.reply[0] = FakeInteger(kFieldVersion, Uint32(mRandom()));
        const std::pair<Uint16, SFakeFields> kPushes[] = {
            {kTranServerMsg, FakeServerMsg("hello", 0, 1)},
            {kTranShowAgreement, {FakeText(kFieldText, "Be kind."), FakeInteger(kFieldNoAgreement, 0),
                                  FakeInteger(kFieldBannerType, 3), FakeText(kFieldBannerImage, "not a picture")}},
            {kTranDisconnectMsg, FakeDisconnectMsg("Bye.")},
            {kTranUserAccess, FakeUserAccess(std::string(8, '\x55'))},
            {kTranUserBroadcast, FakeBroadcast("Listen.")},
            {kUnknownType, {FakeText(kFieldText, "?")}}};
        for (Uint32 n = Pick(4); n; n--) {
            const auto& p = kPushes[Pick(std::size(kPushes))];
            run.pushes.push_back({p.first, Mutate(p.second)});
        }
        run.users = Mutate({FakeUserEntry({1, 414, 0, "Ada"}), FakeUserEntry({2, 128, 1, "Basil"})});
        run.agreedError = Chance(10) ? 1 : 0;
        run.agreed = Mutate({FakeText(kFieldServerError, "Thanks")});
        run.access = Mutate(FakeUserAccess(std::string("\xFF\0\0\0\0\0\0\x01", 8)));
        return run;
    }

private:
    Uint32 Pick(Uint32 inCount) { return Uint32(mRandom() % inCount); }
    bool Chance(Uint32 inOneIn) { return Pick(inOneIn) == 0; }

    std::string Bytes(Uint32 inSize)
    {
        std::string b(inSize, '\0');
        for (char& c : b)
            c = char(mRandom());
        return b;
    }

    // Fields left out, cut short, grown past any limit, doubled, of unknown ids, or of
    // integers in sizes no integer has.
    SFakeFields Mutate(SFakeFields ioFields)
    {
        for (Uint32 n = 1 + Pick(3); n; n--) {
            Uint32 i = ioFields.empty() ? 0 : Pick(Uint32(ioFields.size()));
            switch (Pick(7)) {
                case 0:
                    if (!ioFields.empty())
                        ioFields.erase(ioFields.begin() + i);
                    break;
                case 1:
                    if (!ioFields.empty())
                        ioFields[i].data.resize(Pick(Uint32(ioFields[i].data.size()) + 1));
                    break;
                case 2:
                    if (!ioFields.empty())
                        ioFields[i].data = Bytes(Chance(8) ? 65535 : 256 + Pick(2000));
                    break;
                case 3:
                    if (!ioFields.empty())
                        ioFields.push_back(ioFields[i]);
                    break;
                case 4:
                    ioFields.push_back({Uint16(mRandom()), Bytes(Pick(40))});
                    break;
                case 5:
                    if (!ioFields.empty())
                        ioFields[i].data = Bytes(1 + Pick(8));
                    break;
                default:
                    break;      // left as it is
            }
        }
        return ioFields;
    }

    std::mt19937 mRandom;
};

class LoginMutation : public testing::Test {
protected:
    void SetUp() override
    {
        gTransactHandshakeTimeout = 5000;
        mServer.On(kTranLogin, [this](CFakeConnection& c, const SFakeTransaction& t) {
            SMutatedRun run = Current();
            c.Reply(t, run.reply, run.error);
            for (const auto& p : run.pushes)
                c.Push(p.first, p.second);
        });
        mServer.On(kTranGetOnlineUsers, [this](CFakeConnection& c, const SFakeTransaction& t) {
            c.Reply(t, Current().users);
        });
        mServer.On(kTranAgreed, [this](CFakeConnection& c, const SFakeTransaction& t) {
            SMutatedRun run = Current();
            c.Reply(t, run.agreed, run.agreedError);
            c.Push(kTranUserAccess, run.access);
        });
    }
    void TearDown() override
    {
        mApp->DoDisconnect();
        mApp->KillAllTasks();
    }

    SMutatedRun Current()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mRun;
    }

    // What holds at every moment, whatever came.
    bool Consistent()
    {
        return mApp->mServerName[0] <= 31 && (!mApp->mIsAgreed || mApp->mIsConnected) &&
               (!mApp->mIsConnected || mApp->mTpt);
    }
    // The kinds of the tasks still running, for a run that does not settle.
    std::string Unfinished()
    {
        std::string kinds;
        CMyTask* task;
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            if (!task->IsFinished())
                kinds += std::string(typeid(*task).name()) + " ";
        return kinds;
    }
    bool Settled()
    {
        CMyTask* task;
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            if (!task->IsFinished() && !dynamic_cast<CMyDummyTask*>(task))
                return false;
        return true;
    }

    // the server's threads read the run until the server has gone: declared before it
    std::mutex mLock;
    SMutatedRun mRun;
    CFakeServer mServer;
    std::unique_ptr<CTestApplication> mApp = std::make_unique<CTestApplication>();
};

TEST_F(LoginMutation, EveryMutatedReplyAndPushIsDroppedOrEndsInAClearError)
{
    CMutator mutator(22);
    std::string address = FakeServerAddress(mServer);
    bool consistent = true;
    // the agreement windows the pushes open are agreed to
    SModalAnswers answers;
    StModalAnswerer user(answers);
    for (int run = 0; run < kRuns && consistent; run++) {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mRun = mutator.Next();
        }
        mApp->DoConnect(PText(address), nullptr, nullptr, nullptr, false);
        // the login and what follows it run their course; then the server goes
        auto settled = [&] {
            consistent = consistent && Consistent();
            return Settled();
        };
        // A run with an agreement can wait for its users' reply in steps of about two seconds
        // after the agreement is answered (seen up to 10.4 s on a loaded machine; the wake-up
        // it waits for is not found yet): a run that never settles still fails here.
        ASSERT_TRUE(RunLoopUntil(settled, 30000)) << "run " << run << " never settled: " << Unfinished();
        // a login that awaits an agreement the server never sent is accepted here
        if (mApp->mIsConnected && !mApp->mIsAgreed && mApp->mServerVers >= 150 && !HasAgreedTask()) {
            new CMyAgreedTask;
            ASSERT_TRUE(RunLoopUntil(settled, 10000)) << "run " << run << " never settled after agreeing";
        }
        mServer.CloseConnection();
        ASSERT_TRUE(RunLoopUntil([&] {
            consistent = consistent && Consistent();
            return !mApp->mTpt;
        }, 10000)) << "run " << run << " did not see the connection close";
        EXPECT_TRUE(consistent) << "run " << run;
        // nothing of the session is left: the tear-down disposed the connection, whose
        // sessions must be gone before it (asserted there)
        EXPECT_FALSE(mApp->mIsConnected);
        EXPECT_EQ(mApp->mTaskList.mCount, 0u) << "run " << run;
    }
    for (const SError& err : mApp->mErrors)
        EXPECT_TRUE(err.type == 1 || err.type == 8) << "error (" << err.type << ", " << err.id << ")";
}

}  // namespace
