// The application object: messages become virtual calls, errors reach Error and the error box.
#include <gtest/gtest.h>

#include "CApplication.h"
#include "CWindow.h"
#include "UApplication.h"
#include "UApplication(W).h"
#include "UEditText.h"
#include "UError.h"
#include "UFileSys.h"
#include "UTimer.h"
#include "UTransport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes down the virtual calls as text, in their order, so that a test can compare the whole
// sequence at once. Error, OpenDocument and HandleMessage go on to the base class after noting the
// call; the other overrides end here, so nothing further happens on a quit or a hit.
class CTestApp : public CApplication {
public:
    void UserQuit() override
    {
        mCalls.push_back("UserQuit");
    }
    void Error(const SError& inError) override
    {
        mCalls.push_back("Error " + std::to_string(inError.type) + "/" + std::to_string(inError.id));
        CApplication::Error(inError);
    }
    void Timer(TTimerObj* inTimer) override
    {
        // The tests store their timer in mTimer first, so a tick from a different timer shows up
        // as such.
        mCalls.push_back(inTimer == mTimer ? "Timer" : "Timer of another");
    }
    void OpenDocuments() override
    {
        mCalls.push_back("OpenDocuments");
    }
    void OpenDocument(TFileSysRefObj* inRef) override
    {
        char path[300];
        // The returned length bounds the string, so no terminator is relied on.
        Uint32 n = UFileSys::_GetWinPath(inRef, path, sizeof(path));
        mCalls.push_back("OpenDocument " + std::string(path, n));
        CApplication::OpenDocument(inRef);
    }
    void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize) override
    {
        // Only URL messages are noted. Everything is still passed on, because the base class turns
        // the messages into the other virtual calls.
        if (inMsg == kMsgOpenURL)
            mCalls.push_back("URL " + std::string(static_cast<const char*>(inData), inDataSize));
        CApplication::HandleMessage(inObject, inMsg, inData, inDataSize);
    }
    void WindowHit(CWindow* inWin, const SHitMsgData& inInfo) override
    {
        // mWindow is null unless a test sets it. Without the check of inWin, a null window would
        // compare equal and be reported as the test's own.
        mCalls.push_back("WindowHit " + std::to_string(inInfo.id) + " with " + std::to_string(inInfo.dataSize)
                         + " bytes" + (inWin && inWin == mWindow ? " of the window" : ""));
    }

    std::vector<std::string> mCalls;
    TTimerObj* mTimer = nullptr;
    CWindow* mWindow = nullptr;
};

std::vector<std::string> gBoxes;

// Stands in for the real error box, which would wait for a click. It keeps "title: text" and
// answers with 1.
Int32 RecordBox(const char* inTitle, const char* inText, Uint32)
{
    gBoxes.push_back(std::string(inTitle) + ": " + inText);
    return 1;
}

// The application is a member, so it exists before SetUp and until after TearDown. The box
// procedure is global and has to be put back for later tests.
class AppObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        gBoxes.clear();
        mSavedBoxProc = gModalBoxProc;
        gModalBoxProc = RecordBox;
    }
    void TearDown() override
    {
        // Messages still queued are delivered while the application lives and the recording
        // procedure is installed; restoring first could bring up a real box.
        UApplication::Process();
        gModalBoxProc = mSavedBoxProc;
    }

    CTestApp mApp;
    TModalBoxProc mSavedBoxProc = nullptr;
};

// A message handler that raises the error its context points to. The error must live until Process
// has run, because the message holds just the pointer.
void FailsWith(void* inContext, void*, Uint32, const void*, Uint32)
{
    const SError* err = static_cast<const SError*>(inContext);
    __Fail(err->type, err->id, nullptr, 0, false, err->silent);
}

TEST_F(AppObjectTest, BecomesTheApplicationAndTheDefaultReceiver)
{
    EXPECT_EQ(gApplication, &mApp);
    // Posting only queues. No handler is given, so Process hands these messages to the current
    // application.
    UApplication::PostMessage(msg_UserQuit, nullptr, 0, 0);
    UApplication::PostMessage(msg_OpenDocuments, nullptr, 0, 0);
    UApplication::PostMessage(555, nullptr, 0, 0);   // unknown numbers are ignored
    UApplication::Process();
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"UserQuit", "OpenDocuments"}));
}

// Brings back the base class's OpenDocuments, which the recording class cuts off, so that the
// command line is really worked through.
class CDocumentsApp : public CTestApp {
public:
    void OpenDocuments() override { CApplication::OpenDocuments(); }
};

TEST(AppDocuments, DocumentsOfTheCommandLineAreOpenedAndURLsPostedAsMessage998)
{
    CDocumentsApp app;
    _KeepCommandLine("quorvel://host:5500/files C:\\docs\\a.qbm b.qbm");
    UApplication::PostMessage(msg_OpenDocuments, nullptr, 0, 0);
    UApplication::Process();
    // The URL stands first on the line but comes last here: it is posted as a message of its own,
    // which is handled after the documents have been opened.
    EXPECT_EQ(app.mCalls, (std::vector<std::string>{"OpenDocument C:\\docs\\a.qbm", "OpenDocument b.qbm",
                                                    "URL quorvel://host:5500/files"}));
    // The kept line is used up, so asking again would not open the documents twice.
    EXPECT_EQ(_gCmdLineStr, nullptr);
}

TEST(AppDocuments, AURLAsTheWholeLineNamesNoDocument)
{
    CDocumentsApp app;
    _KeepCommandLine("\"quorvel:me@host\"");   // one colon: the whole line, quotes dropped
    // The URL is no document, so the result is null, but the call still posts it for the next
    // Process.
    EXPECT_EQ(UApplication::GetDocumentToOpen(), nullptr);
    UApplication::Process();
    EXPECT_EQ(app.mCalls, (std::vector<std::string>{"URL quorvel:me@host"}));
}

TEST_F(AppObjectTest, TimerTicksWithoutProcedureCallTimer)
{
    mApp.mTimer = UTimer::New(nullptr, nullptr);
    // Simulate puts the tick into the queue. The timer is disposed of after Process, so it still
    // exists when the tick is delivered.
    UTimer::Simulate(mApp.mTimer);
    UApplication::Process();
    UTimer::Dispose(mApp.mTimer);
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"Timer"}));
}

TEST_F(AppObjectTest, TheQuitKeyCommandCallsUserQuit)
{
    // The command number sits in the first four bytes of the record. 42 is not the quit command
    // and must cause no call.
    Uint8 data[16] = {};
    Uint32 cmd = 42;
    std::memcpy(data, &cmd, 4);
    UApplication::PostMessage(msg_KeyCommand, data, sizeof(data), 10);
    cmd = kCmdFrameworkQuit;
    // The buffer is overwritten before Process runs. A single UserQuit therefore also shows that
    // the first message kept its own copy of the data.
    std::memcpy(data, &cmd, 4);
    UApplication::PostMessage(msg_KeyCommand, data, sizeof(data), 10);
    UApplication::PostMessage(msg_KeyCommand, data, 3, 10);   // too short to be a key command
    UApplication::Process();
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"UserQuit"}));
}

TEST_F(AppObjectTest, WindowHitsGoToWindowHitWithTheWindowAsContext)
{
    CWindow window(SRect(0, 0, 100, 100), windowLayer_Document, 0, 0);
    mApp.mWindow = &window;
    SHitMsgData hit = {};
    hit.id = 1001;
    hit.dataSize = 200;
    // the whole record; one claiming more data than it carries; one too short to be a hit
    UApplication::PostMessage(msg_WindowHit, &hit, kHitHeaderSize + 200, 10, CApplication::WindowHitHandler,
                              &window);
    UApplication::PostMessage(msg_WindowHit, &hit, kHitHeaderSize + 3, 10, CApplication::WindowHitHandler,
                              &window);
    UApplication::PostMessage(msg_WindowHit, &hit, kHitHeaderSize - 1, 10, CApplication::WindowHitHandler,
                              &window);
    UApplication::Process();
    // The second message claims 200 bytes but carries 3 after the header, so the size is lowered
    // to 3. The third is shorter than the header and reaches nobody.
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"WindowHit 1001 with 200 bytes of the window",
                                                      "WindowHit 1001 with 3 bytes of the window"}));
}

TEST_F(AppObjectTest, AViewsHitClimbsThroughItsWindowToWindowHit)
{
    CWindow window(SRect(0, 0, 100, 100), windowLayer_Document, 0, 0);
    CView* button = new CView(&window, SRect(10, 10, 50, 30));
    button->mID = 1001;
    button->Hit(hitType_Activate);
    UApplication::Process();
    // mWindow is not set in this test, which is why the text lacks "of the window". The hit brings
    // no data, hence 0 bytes.
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"WindowHit 1001 with 0 bytes"}));
}

TEST_F(AppObjectTest, AnErrorEscapingAHandlerReachesErrorAndTheErrorBox)
{
    SError shown(4, 103), silent(8, 102, nullptr, 0, false, true);
    UApplication::PostMessage(31, nullptr, 0, 0, FailsWith, &shown);
    UApplication::PostMessage(31, nullptr, 0, 0, FailsWith, &silent);
    // A single call delivers both messages, so the error from the first handler does not stop the
    // queue.
    UApplication::Process();
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"Error 4/103", "Error 8/102"}));
    ASSERT_EQ(gBoxes.size(), 1u);   // the silent error shows nothing
    // Only the start of the box text is compared; the wording after the title is left open.
    EXPECT_EQ(gBoxes[0].rfind("ERROR: ", 0), 0u) << gBoxes[0];
}

TEST(AppObjectLifetime, DestroyingTheApplicationDeletesTheWindowsLeft)
{
    {
        CApplication app;
        // the application's own: the tooltip's window
        const Uint32 own = gWindowList.mCount;
        // The pointers are not kept, because the application's destructor deletes these windows.
        new CWindow(SRect(0, 0, 100, 100), windowLayer_Document, 0, 0);
        new CWindow(SRect(0, 0, 100, 100), windowLayer_Floating, 0, 0);
        EXPECT_EQ(gWindowList.mCount, own + 2);
    }
    // The count falls to zero rather than to the starting value, as the application's own window
    // goes too.
    EXPECT_EQ(gWindowList.mCount, 0u);
}

TEST(AppObjectLifetime, DestroyingTheApplicationLeavesNoReceiver)
{
    {
        CApplication app;
        EXPECT_EQ(gApplication, &app);
    }
    EXPECT_EQ(gApplication, nullptr);
    UApplication::PostMessage(msg_UserQuit, nullptr, 0, 0);
    UApplication::Process();   // no receiver any more: dropped
}

TEST(AppObjectLifetime, ControlClicksInTextOpenAddressesThroughTheTransportWhileItLives)
{
    {
        CApplication app;
        // The constructor installs the procedure and the destructor takes it out again, so no
        // click can reach the transport after the application is gone.
        EXPECT_EQ(gLaunchURLProc, &UTransport::LaunchURL);
    }
    EXPECT_EQ(gLaunchURLProc, nullptr);
}

} // namespace
