// "quorvel:" URLs handed to the program: connecting with their account, going to their place on the server already connected, and what is ignored.
#include "AppFixture.h"

#include "QuorvelMessages.h"
#include "UApplication.h"

#include <string>

namespace {

class QuorvelURL : public CMyAppTest {
protected:
    void Go(const std::string& inURL) { mApp->DoGoQuorvelURL(inURL.data(), Uint32(inURL.size())); }
    std::string Here() { return "127.0.0.1:" + std::to_string(Server().GetPort()); }
    std::string StartupPath()
    {
        return mApp->mStartupPath ? std::string(static_cast<const char*>(mApp->mStartupPath), mApp->mStartupPathSize)
                                  : std::string();
    }
    SFakeTransaction LastLogin()
    {
        SFakeTransaction found;
        for (const SFakeTransaction& t : Server().GetReceived())
            if (t.type == kTranLogin)
                found = t;
        return found;
    }
};

TEST_F(QuorvelURL, OtherTextsAreIgnored)
{
    for (const char* text : {"quorvel:", "QUORVEL", "http://127.0.0.1/", "quorvel://", "quorvel:@/"}) {
        Go(text);
        EXPECT_EQ(mApp->mTpt, nullptr) << text;
        EXPECT_EQ(mApp->mTaskList.mCount, 0u) << text;
    }
}

TEST_F(QuorvelURL, ConnectsWithItsAccountAndKeepsThePathUntilLoggedIn)
{
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    // the path is held while connecting and taken once the login is done
    Go("Quorvel://ab:pw@" + Here() + "/Files/Uploads");
    EXPECT_EQ(StartupPath(), "Files/Uploads");
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000));
    EXPECT_EQ(FakeFieldData(LastLogin().fields, kFieldUserLogin), FakeComplement("ab"));
    EXPECT_EQ(FakeFieldData(LastLogin().fields, kFieldUserPassword), FakeComplement("pw"));
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mStartupPath == nullptr; }));
    // the folder of the path is listed
    ASSERT_TRUE(RunLoopUntil([&] {
        for (const SFakeTransaction& t : Server().GetReceived())
            if (t.type == kTranGetFileList && t.data.find("Uploads") != std::string::npos)
                return true;
        return false;
    })) << "the folder was not asked for";

    // the same server and login: the place at once, on the same connection
    Go("quorvel://ab:pw@" + Here() + "/news/Announcements");
    EXPECT_EQ(mApp->mStartupPath, nullptr);
    EXPECT_EQ(Server().GetConnectionCount(), 1u);
    // the news bundle of the path is listed
    ASSERT_TRUE(RunLoopUntil([&] {
        for (const SFakeTransaction& t : Server().GetReceived())
            if (t.type == kTranGetNewsCatList && t.data.find("Announcements") != std::string::npos)
                return true;
        return false;
    })) << "the bundle was not asked for";

    // the same server with another login connects again
    Go("quorvel://cd:x@" + Here() + "/files/a");
    ASSERT_TRUE(RunLoopUntil([&] { return Server().GetConnectionCount() == 2; }, 8000));
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed; }, 8000));
    EXPECT_EQ(FakeFieldData(LastLogin().fields, kFieldUserLogin), FakeComplement("cd"));
}

TEST_F(QuorvelURL, TheSameHostOnAnotherPortIsAnotherServer)
{
    ASSERT_TRUE(LogIn());
    mApp->mUserLogin[0] = 0;
    // the host as typed but the default port, or another name of the host: not this server
    EXPECT_FALSE(mApp->IsCurrentServer(PS(P("127.0.0.1"))));
    EXPECT_TRUE(mApp->IsCurrentServer(PS(P(Here()))));
    EXPECT_FALSE(mApp->IsCurrentServer(PS(P("localhost:" + std::to_string(Server().GetPort())))));
}

TEST_F(QuorvelURL, TheFrameworksMessageReachesIt)
{
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    const std::string url = "quorvel://" + Here();
    mApp->HandleMessage(nullptr, kMsgOpenURL, url.data(), Uint32(url.size()));
    EXPECT_TRUE(RunLoopUntil([&] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000));
}

}  // namespace
