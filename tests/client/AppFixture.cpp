// The application object under test of AppFixture.h.
#include "AppFixture.h"

#include "MsgBox.h"
#include "UTransport.h"

namespace {

Int32 RecordBox(Uint32 inKind, const Uint8* inPrompt, void*, Uint32)
{
    if (inKind == kModalDialogMsgBox)
        ShownBoxes().push_back(inPrompt ? std::string(reinterpret_cast<const char*>(inPrompt + 1), inPrompt[0]) : "");
    if (WhileBoxShown())
        WhileBoxShown()();
    return 1;
}

}  // namespace

std::vector<std::string>& ShownBoxes()
{
    static std::vector<std::string> sBoxes;
    return sBoxes;
}

std::function<void()>& WhileBoxShown()
{
    static std::function<void()> sWhile;
    return sWhile;
}

std::string P(const std::string& inText)
{
    const std::string text = inText.substr(0, 255);
    return std::string(1, char(text.size())) + text;
}

void CMyAppTest::SetUp()
{
    ShownBoxes().clear();
    WhileBoxShown() = nullptr;
    mOldDialogProc = gModalDialogProc;
    gModalDialogProc = RecordBox;
    mApp = new CMyApplication;
    gApp = mApp;
    // as the program's entry does, once
    static bool sStarted = false;
    if (!sStarted) {
        UTransport::Init();
        mApp->LoadRezFile();
        sStarted = true;
    }
}

void CMyAppTest::TearDown()
{
    WhileBoxShown() = nullptr;
    if (mApp) {
        try {
            mApp->DoDisconnect();
        } catch (const SError&) {
        }
        mApp->KillAllTasks();
        delete mApp;
    }
    gApp = nullptr;
    mServer.reset();
    gModalDialogProc = mOldDialogProc;
}

CFakeServer& CMyAppTest::Server()
{
    if (!mServer)
        mServer = std::make_unique<CFakeServer>();
    return *mServer;
}

bool CMyAppTest::LogIn(Uint32 inVersion)
{
    StartLogIn(inVersion);
    return RunLoopUntil([this] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000);
}

void CMyAppTest::StartLogIn(Uint32 inVersion)
{
    SFakeLogin login;
    login.version = inVersion;
    InstallFakeLogin(Server(), login);
    const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
    mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
}

bool CMyAppTest::AwaitReceived(CFakeServer& inServer, size_t inCount)
{
    return RunLoopUntil([&] { return inServer.GetReceivedCount() >= inCount; });
}
