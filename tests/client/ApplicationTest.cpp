// The application object's lifecycle: its defaults, the shortcuts, start-up, errors, documents, the about box and quitting.
#include "AppFixture.h"

#include "ModalBoxRecorder.h"

#include "CMyNewToolbarWin.h"
#include "CMyTasksWin.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "QuorvelMessages.h"
#include "UTimer.h"
#include "UApplication.h"
#include "UFileSys.h"
#include "UKeyboard.h"
#include "UTransport.h"
#include "URez.h"
#include "UWindow.h"

namespace {

// Exercises the application object from its first state to the end of a quit, reading its members
// directly through the fixture's mApp. One test calls StartUp; the others work on the object as
// the fixture leaves it, or after LogIn. Time is not waited for where it can be avoided: Timer is
// called by hand with the timer that should have gone off. Boxes are seen in two places,
// ShownBoxes for the client's own and ModalBoxRecorder for the framework's alert, so a test can
// tell which way an error went.
class Lifecycle : public CMyAppTest {};

TEST_F(Lifecycle, ANewApplicationHoldsItsDefaults)
{
    const CMyApplication& app = *mApp;
    EXPECT_EQ(app.mIconID, 414);
    EXPECT_EQ(app.mBasePortNum, 0u);
    EXPECT_EQ(app.mFirewallAddress.type, kAddressType_InternetName);
    EXPECT_EQ(app.mFirewallAddress.name[0], 0);
    EXPECT_EQ(app.mTpt, nullptr);
    EXPECT_FALSE(app.mIsConnected || app.mIsAgreed || app.mScramChat || app.mPorkMode);
    EXPECT_TRUE(app.mFinishTaskTimer && app.mBannerTimer && app.mAboutTimer);
    // The three periods start out equal; a rotation page's timing replaces them later.
    EXPECT_EQ(app.mAppTime, 301228u);
    EXPECT_EQ(app.mServTime, 301228u);
    EXPECT_EQ(app.mTrakTime, 301228u);
    EXPECT_EQ(app.mServRatio, 3u);
    EXPECT_EQ(app.mTrakRatio, 6u);
    // Two settings with nearly the same name: the one inside SoundPrefs starts on, while
    // bMagneticWindows in the options, checked below, starts off.
    EXPECT_TRUE(app.mOptions.SoundPrefs.magneticWindows);
    EXPECT_TRUE(app.mOptions.bQueueTransfers && app.mOptions.bShowJoinLeaveInChat && app.mOptions.bShowDateTime &&
                app.mOptions.bShowTooltips);
    EXPECT_FALSE(app.mOptions.bUseHttp || app.mOptions.bMagneticWindows || app.mOptions.bRefusePrivateMsg);
    EXPECT_EQ(app.mOptions.ColorNews.textSize, 12);
    EXPECT_EQ(app.mOptions.ColorViewText.backColor.red, 0xFFFF);
    EXPECT_EQ(app.mOptions.ColorPublicChat.textColor.blue, 0);
    for (Uint8 byte : app.mMyAccess.bits)
        EXPECT_EQ(byte, 0);
}

// Rows are searched in order and extra modifiers are allowed.
TEST_F(Lifecycle, ShortcutsFindTheirCommandsInOrder)
{
    struct SRow {
        Uint16 keyChar;
        Uint16 keyCode;
        Uint16 mods;
        Uint32 cmd;
    };
    // The first matching row wins, so order decides where extra modifiers fit too. Ctrl+Alt+F also
    // satisfies the Ctrl+F row and must meet the row that closes the windows first. The last entry
    // lacks the needed Ctrl and finds nothing, which gives 0.
    const SRow rows[] = {
        {0, key_F1 + 3, mod_Alt, kCmdShowFiles},        // row 7 comes before Alt+F4's own row
        {0, key_F1 + 3, mod_Control, kCmdPrivateChat},
        {0, key_F1, 0, kCmdConnect},
        {0, key_F1, mod_Control, kCmdOptions},
        {'f', 'F', mod_Control | mod_Alt, kCmdCloseFileWindows},
        {'f', 'F', mod_Control, kCmdShowFiles},
        {'q', 'Q', mod_Control, kCmdQuit},
        {'k', 'K', mod_Control, kCmdConnect},
        {0, key_Up, mod_Control, kCmdGoParent},
        {0, key_F1 + 11, mod_Control, kCmdSecret},
        {'q', 'Q', 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.cmd);
        const SKeyMsgData key = {0, row.keyChar, row.keyCode, row.mods};
        EXPECT_EQ(UKeyboard::FindKeyCommand(key, CMyApplication::kShortcuts, CMyApplication::kShortcutCount), row.cmd);
    }
}

// Without a preferences file: a first run, which shows the tasks window too.
TEST_F(Lifecycle, StartUpOpensTheToolbarAsMainWindowAndTheTasksWindow)
{
    mApp->StartUp();
    ASSERT_NE(mApp->mToolsWin, nullptr);
    ASSERT_NE(mApp->mTasksWin, nullptr);
    EXPECT_TRUE(UWindow::IsVisible(mApp->mToolsWin->mWindow));
    EXPECT_TRUE(UWindow::IsVisible(mApp->mTasksWin->mWindow));
    EXPECT_NE(fd_Default9, nullptr);
    EXPECT_NE(fd_Fixed9, nullptr);
    EXPECT_NE(URez::SearchChain('MSGB', 131), nullptr) << "the client's resource file is in the chain";
    // the about box comes up and goes with a click; a first run's wizard waits for it
    SModalAnswers answers;
    // Has to exist before the loop runs, since the boxes come up inside the loop and wait there
    // for an answer.
    StModalAnswerer user(answers);
    EXPECT_TRUE(RunLoopUntil([&] { return answers.about == 1 && answers.wizard == 1; }, 8000));
    // Goes on a little after both answers, so that a box coming up a second time would raise its
    // count above 1 below.
    RunLoopFor(100);
    EXPECT_EQ(answers.about, 1);
    EXPECT_EQ(answers.wizard, 1);
    EXPECT_EQ(mApp->mAboutWin, nullptr);
}

// A window that only notes the hits it gets.
class CHitCounterWin : public CWindow {
public:
    CHitCounterWin() : CWindow(SRect(0, 0, 50, 50), 4, 0, 0) {}
    void Hit(const SHitMsgData& inHit) override
    {
        mHits++;
        // A sum of unsigned values stands for three checks: a hit with no id, type or data gives
        // 0.
        mLastID = inHit.id + inHit.type + inHit.dataSize;
    }
    int mHits = 0;
    // Starts at a value other than 0, so that the 0 expected later can only come from a call of
    // Hit.
    Uint32 mLastID = 99;
};

TEST_F(Lifecycle, TheAboutTimerClosesTheAboutBoxWithAnEmptyHit)
{
    CHitCounterWin about;
    mApp->mAboutWin = &about;
    mApp->Timer(mApp->mAboutTimer);
    EXPECT_EQ(about.mHits, 1);
    EXPECT_EQ(about.mLastID, 0u);
    // The window is a local of this test and is gone before the fixture's TearDown, so the
    // application must not keep its address.
    mApp->mAboutWin = nullptr;
}

TEST_F(Lifecycle, ErrorsAreSilentShownAsNetworkBoxesOrAlerted)
{
    // The recorder's counts outlast a single test, and the checks below compare with absolute
    // numbers.
    ModalBoxRecorder::Reset();
    SError silent(1, 1);
    silent.silent = true;
    mApp->Error(silent);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);

    mApp->Error(SError(kErrHostNotFound));
    ASSERT_EQ(ShownBoxes().size(), 1u);
    Uint8 text[256];
    // The message is written from the second byte on and its length goes into the first, making a
    // length-prefixed string. The limit of 255 is the most that one length byte can tell.
    text[0] = Uint8(UError::GetMessage(SError(kErrHostNotFound), text + 1, 255));
    EXPECT_EQ(ShownBoxes()[0], std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);

    mApp->Error(SError(kErrBadFormat));
    // The list still holds only the box of the error before, so this error did not take the
    // network way.
    EXPECT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ModalBoxRecorder::Last().count, 1) << "other errors go to the framework's alert";
}

TEST_F(Lifecycle, ADocumentNotOfTheClientIsRefusedByName)
{
    StFileSysRef notes(UFileSys::New(fsParent_TempFolder, nullptr, PS(P("notes.txt"))));
    mApp->OpenDocument(notes);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_NE(ShownBoxes()[0].find("notes.txt"), std::string::npos);
}

TEST_F(Lifecycle, QuittingDisconnectsKillsTasksAndStopsAllThreeTimers)
{
    // A login gives the quit a connection to close; without it the null transport below would
    // prove nothing.
    ASSERT_TRUE(LogIn());
    mApp->UserQuit();
    UApplication::Run();    // the quit ends a loop at once
    EXPECT_EQ(mApp->mTpt, nullptr);
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
    EXPECT_EQ(mApp->mFinishTaskTimer, nullptr);
    EXPECT_EQ(mApp->mBannerTimer, nullptr);
    EXPECT_EQ(mApp->mAboutTimer, nullptr);
}

}  // namespace
