// The application object under test of AppFixture.h.
#include "AppFixture.h"

#include "CMyAgreementWin.h"
#include "CMyWizardWin.h"
#include "MsgBox.h"
#include "UApplication.h"
#include "UTimer.h"
#include "UFileSys.h"
#include "UTransport.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <process.h>

namespace {

// ioPath works both ways: it holds the proposed name on entry and the chosen path on an OK return.
// On a cancel it is left as it was.
Int32 AnswerFileDialog(Uint32 inKind, const Uint8* inPrompt, void* ioPath, Uint32 inPathSize)
{
    char* path = static_cast<char*>(ioPath);
    // Recorded before the hook runs and before the answer overwrites the proposed name.
    FileDialogsSeen().push_back({inKind, std::string(reinterpret_cast<const char*>(inPrompt + 1), inPrompt[0]), path});
    if (WhileBoxShown())
        WhileBoxShown()();
    // The answer is looked at after the hook, so the hook may set it. The >= keeps room for the
    // terminating null: a 260-byte buffer takes at most 259 characters, and a longer path counts
    // as a cancel.
    if (FileDialogAnswer().empty() || FileDialogAnswer().size() >= inPathSize)
        return modalAnswer_Cancel;
    std::memcpy(path, FileDialogAnswer().c_str(), FileDialogAnswer().size() + 1);
    return modalAnswer_OK;
}

// Takes the place of gModalDialogProc during a test. File dialogs go to AnswerFileDialog; of the
// other kinds only message boxes are recorded and given BoxAnswer(), and the rest get 1.
Int32 RecordBox(Uint32 inKind, const Uint8* inPrompt, void* ioValue, Uint32 inValueSize)
{
    if (inKind == modalDialog_OpenFile || inKind == modalDialog_SaveFile)
        return AnswerFileDialog(inKind, inPrompt, ioValue, inValueSize);
    // A box without a prompt still adds an entry, an empty one, so the number of entries matches
    // the number of boxes.
    if (inKind == kModalDialogMsgBox)
        ShownBoxes().push_back(inPrompt ? std::string(reinterpret_cast<const char*>(inPrompt + 1), inPrompt[0]) : "");
    // Called after recording and before BoxAnswer() is read, so the hook can inspect the box just
    // shown and choose its answer.
    if (WhileBoxShown())
        WhileBoxShown()();
    return inKind == kModalDialogMsgBox ? BoxAnswer() : 1;
}

}  // namespace

// The static inside lasts for the whole process, as in the accessors below, so SetUp has to clear
// what an earlier test left.
std::vector<std::string>& ShownBoxes()
{
    static std::vector<std::string> sBoxes;
    return sBoxes;
}

Int32& BoxAnswer()
{
    static Int32 sAnswer = 1;
    return sAnswer;
}

std::function<void()>& WhileBoxShown()
{
    static std::function<void()> sWhile;
    return sWhile;
}

std::vector<SFileDialogSeen>& FileDialogsSeen()
{
    static std::vector<SFileDialogSeen> sSeen;
    return sSeen;
}

std::string& FileDialogAnswer()
{
    static std::string sAnswer;
    return sAnswer;
}

std::string ReadFileBytes(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& inPath, const std::string& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(inBytes.data(), std::streamsize(inBytes.size()));
}

std::string P(const std::string& inText)
{
    // Cut before the size is taken, so that the count fits its one byte: 300 characters become a
    // length of 255 and the first 255 characters.
    const std::string text = inText.substr(0, 255);
    return std::string(1, char(text.size())) + text;
}

std::string LocalFolderPath()
{
    // The process ID keeps test processes running at the same time out of each other's folders.
    static const std::string sPath =
        (std::filesystem::temp_directory_path() / ("qrapp-" + std::to_string(_getpid()))).string() + "\\";
    return sPath;
}

void CMyAppTest::SetUp()
{
    // every test process its own preferences, history and downloads
    std::filesystem::remove_all(LocalFolderPath());
    std::filesystem::create_directories(LocalFolderPath());
    // The reference is made from the path without its trailing backslash.
    const std::string folder = LocalFolderPath().substr(0, LocalFolderPath().size() - 1);
    gLocalFilesFolder = UFileSys::_FSNewRefFromWinPath(folder.data(), Uint32(folder.size()));
    ShownBoxes().clear();
    WhileBoxShown() = nullptr;
    BoxAnswer() = 1;
    FileDialogsSeen().clear();
    FileDialogAnswer().clear();
    mOldDialogProc = gModalDialogProc;
    gModalDialogProc = RecordBox;
    mApp = new CMyApplication;
    gApp = mApp;
    // as the program's entry does, once
    static bool sStarted = false;
    // Holds for the process, not the test: later tests make a new CMyApplication but rely on the
    // transport and resource file set up by the first.
    if (!sStarted) {
        UTransport::Init();
        mApp->LoadRezFile();
        sStarted = true;
    }
}

// The order matters. The hook goes first, as it may refer to locals of a test that has ended; the
// client disconnects and is deleted while its server still exists; RecordBox stays installed until
// then, so a box shown on the way out is still answered by it.
void CMyAppTest::TearDown()
{
    WhileBoxShown() = nullptr;
    if (mApp) {
        try {
            // An SError here is swallowed so that the rest of the teardown still runs.
            mApp->DoDisconnect();
        } catch (const SError&) {
        }
        mApp->KillAllTasks();
        delete mApp;
    }
    gApp = nullptr;
    mServer.reset();
    gModalDialogProc = mOldDialogProc;
    UFileSys::Dispose(gLocalFilesFolder);
    gLocalFilesFolder = nullptr;
    // With an error code, remove_all reports a file it can't delete through it instead of
    // throwing; the next SetUp in this process tries the same folder again.
    std::error_code ignored;
    std::filesystem::remove_all(LocalFolderPath(), ignored);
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
    // The login answers are installed before the client connects, so they are in place when its
    // first request arrives.
    InstallFakeLogin(Server(), login);
    // Kept in a local because PS returns a pointer into the string, which must stay alive during
    // DoConnect.
    const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
    mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
}

bool CMyAppTest::AwaitReceived(CFakeServer& inServer, size_t inCount)
{
    return RunLoopUntil([&] { return inServer.GetReceivedCount() >= inCount; });
}

namespace {

void HitWindow(CWindow* inWin, Uint32 inID)
{
    SHitMsgData hit;
    std::memset(&hit, 0, sizeof(hit));
    hit.id = inID;
    inWin->Hit(hit);
}

} // namespace

StModalAnswerer::StModalAnswerer(SModalAnswers& ioAnswers) : mAnswers(ioAnswers)
{
    // a timer, not a message: the queue runs what is posted while it runs
    mTimer = UTimer::StartNew(Answer, this, 20, 20);
}

StModalAnswerer::~StModalAnswerer()
{
    UTimer::Dispose(mTimer);
}

// Looks for waiting modal windows on each timer call. The about box is reached through gApp, the
// wizard and agreement windows through the window list.
void StModalAnswerer::Answer(void* inContext, void*, Uint32, const void*, Uint32)
{
    SModalAnswers& a = static_cast<StModalAnswerer*>(inContext)->mAnswers;
    // A window with a hit still queued is passed over, here and in the loop below, so that another
    // timer call doesn't click and count it again before it has dealt with the first.
    if (gApp && gApp->mAboutWin && UWindow::IsVisible(gApp->mAboutWin->mWindow) && gApp->mAboutWin->mIsModal
        && !gApp->mAboutWin->mHitQueue.mHead) {
        HitWindow(gApp->mAboutWin, 1);
        a.about++;
    }
    // The list counts from 1, so mCount itself is a valid index.
    for (Uint32 i = 1; i <= gWindowList.mCount; i++) {
        CWindow* w = gWindowList.GetItem(i);
        if (!w->mIsModal || !UWindow::IsVisible(w->mWindow) || w->mHitQueue.mHead)
            continue;
        if (dynamic_cast<CWizard*>(w)) {
            HitWindow(w, kWizardCancelHit);
            a.wizard++;
        } else if (dynamic_cast<CMyAgreementWin*>(w)) {
            // The flag is read through the caller's struct at the time of the click, so a test can
            // change its answer while the answerer lives.
            HitWindow(w, a.agree ? kAgreementAgreeHit : kAgreementDisagreeHit);
            a.agreement++;
        }
    }
}
