// The application's dialog commands against the fake server: the agreement shown and answered
// in each of its forms, the options saved (and 304 only when the server must hear it), the
// first-run wizard, the fixed windows' show and close rules, the about box, the custom
// toolbar's actions and posting to the flat news.
#include "AppFixture.h"

#include "CCheckBoxView.h"
#include "CMyAgreementWin.h"
#include "CMyChatWin.h"
#include "CMyOptIconTab.h"
#include "CMyOptionsWin.h"
#include "CMyWizardWin.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "PictureBuilders.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "UApplication.h"
#include "UEditText.h"
#include "UTimer.h"
#include "ViewKit.h"
#include "WindowProbe.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Plays the user while the program runs a modal window: the step runs every 20 ms, from the
// program's own timer, for the test's life.
class StUser {
public:
    // The timer gets the address of this object, so it must stay where it was made. Declare it
    // after the variables its step refers to: it is then destroyed first, and the step can't run
    // on variables that are gone.
    explicit StUser(std::function<void()> inStep) : mStep(std::move(inStep))
    {
        mTimer = UTimer::StartNew(Run, this, 20, 20);
    }
    // The timer goes before mStep does, because members are destroyed after this body has run.
    ~StUser() { UTimer::Dispose(mTimer); }

private:
    // The timer takes a plain function, so the object comes back through the context pointer.
    static void Run(void* inContext, void*, Uint32, const void*, Uint32)
    {
        static_cast<StUser*>(inContext)->mStep();
    }
    std::function<void()> mStep;
    TTimerObj* mTimer;
};

// Finds the window a user could act on now: modal, visible and with no hit waiting. The last
// condition keeps a step that runs again 20 ms later from pressing a second time before the first
// press was handled. The list counts from 1, and null means that no such window is up yet, so the
// steps simply try again.
template <class T>
T* Shown()
{
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (auto* w = dynamic_cast<T*>(gWindowList.GetItem(i)))
            if (w->mIsModal && UWindow::IsVisible(w->mWindow) && !w->mHitQueue.mHead)
                return w;
    return nullptr;
}

// Hands the window a hit as if the control with this ID had been pressed. The window may handle it
// later, so a step should read what it needs from the window before it calls this.
void Press(CWindow* inWin, Uint32 inID)
{
    SHitMsgData hit;
    // The fields besides the ID must be zero, not whatever lay on the stack.
    std::memset(&hit, 0, sizeof(hit));
    hit.id = inID;
    inWin->Hit(hit);
}

size_t CountOf(const std::vector<Uint16>& inTypes, Uint16 inType)
{
    return size_t(std::count(inTypes.begin(), inTypes.end(), inType));
}

std::string BlueBmp(Int32 inWidth, Int32 inHeight)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, while
    // a width of 200 needs 600 and gets no padding.
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string row(rowSize, '\0');
    // A 24-bit pixel is stored blue first, so setting the first of its three bytes gives blue; the
    // others stay zero.
    for (Int32 x = 0; x < inWidth; x++)
        row[x * 3] = char(0xC0);
    std::string rows;
    for (Int32 y = 0; y < inHeight; y++)
        rows += row;
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

class WindowCommands : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        MakeSharedFonts();
    }

    void Connect(const SFakeLogin& inLogin)
    {
        // The answers are set up before the connection starts, so that the login can't arrive at a
        // server that doesn't know it yet.
        InstallFakeLogin(Server(), inLogin);
        const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
        // This only starts the connection: the tests run the loop afterwards until the state they
        // wait for is reached.
        mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
    }
};

// --- the agreement

struct SAgreementCase {
    // Also becomes part of the test's name, where GoogleTest allows letters, digits and
    // underscores but no spaces.
    const char* name;
    std::string text;
    // Sent beside the text; these decide whether there is a picture, of which kind, or that no
    // agreement is to be shown.
    SFakeFields fields;
    bool window;        // shown before the answer
    bool picture;       // with its picture
};
void PrintTo(const SAgreementCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class AgreementShown : public WindowCommands, public testing::WithParamInterface<SAgreementCase> {};

TEST_P(AgreementShown, IsAgreedToWith121ThenTheRightsArrive)
{
    const SAgreementCase& c = GetParam();
    SFakeLogin login;
    login.agreement = c.text;
    login.agreementFields = c.fields;
    // The length is given because the text holds zero bytes and would otherwise end after the
    // first character. The last byte is 1, and the wait below looks for it in bits[7] to know that
    // the rights have arrived.
    login.access = std::string("\x80\0\0\0\0\0\0\x01", 8);
    int windows = 0;
    bool hadPicture = false, hadText = false;
    StUser user([&] {
        if (auto* w = Shown<CMyAgreementWin>()) {
            // Counted at each press, so a window that came up a second time would show as 2.
            windows++;
            // Noted before the press, while the window is sure to exist.
            hadPicture = w->mImageView != nullptr;
            hadText = w->mTextView != nullptr;
            Press(w, kAgreementAgreeHit);
        }
    });
    Connect(login);
    // Both conditions are needed: the agreement is answered first and the rights come from the
    // server after it.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed && mApp->mMyAccess.bits[7] == 1; }, 8000));
    EXPECT_EQ(windows, c.window ? 1 : 0);
    EXPECT_EQ(hadPicture, c.picture);
    // A picture alone makes a window without a text view.
    EXPECT_EQ(hadText, c.window && !c.text.empty());
    const std::vector<Uint16> types = Server().GetReceivedTypes();
    // One answer goes out in each case, including those where no window was shown and nobody
    // pressed anything.
    EXPECT_EQ(CountOf(types, kTranAgreed), 1u);
    SFakeTransaction agreed;
    for (const SFakeTransaction& t : Server().GetReceived())
        if (t.type == kTranAgreed)
            agreed = t;
    // The icon number travels as two bytes, high byte first: 0x019E is 414.
    EXPECT_EQ(FakeFieldData(agreed.fields, kFieldIconID), std::string("\x01\x9E", 2));
}

// A window needs something to show. A picture that can't be decoded is dropped and the text is
// shown without it; if there is no text either, or the kind is unknown, the agreement is accepted
// without a window. The no-agreement field has the same effect even though a text came with it.
INSTANTIATE_TEST_SUITE_P(Kinds, AgreementShown, testing::Values(
    SAgreementCase{"Text", "Be kind to each other.", {}, true, false},
    SAgreementCase{"BmpPicture", "", {FakeInteger(kFieldBannerType, 5), FakeText(kFieldBannerImage, BlueBmp(200, 60))},
                   true, true},
    SAgreementCase{"GifPictureAndText", "Rules.",
                   {FakeInteger(kFieldBannerType, 4),
                    FakeText(kFieldBannerImage, GifFile(4, 2, {0, 1, 0, 1, 1, 0, 1, 0})),
                    FakeText(kFieldBannerURL, "http://example.invalid/")},
                   true, true},
    SAgreementCase{"UndecodableJpegAndText", "Rules.",
                   {FakeInteger(kFieldBannerType, 3), FakeText(kFieldBannerImage, "not a picture")}, true, false},
    SAgreementCase{"NoAgreement", "Rules.", {FakeInteger(kFieldNoAgreement, 1)}, false, false},
    SAgreementCase{"UnknownKindAlone", "", {FakeInteger(kFieldBannerType, 9), FakeText(kFieldBannerImage, "TIFF")},
                   false, false},
    SAgreementCase{"UndecodablePictureAlone", "",
                   {FakeInteger(kFieldBannerType, 3), FakeText(kFieldBannerImage, "not a picture")}, false, false}),
    [](const testing::TestParamInfo<SAgreementCase>& i) { return std::string(i.param.name); });

TEST_F(WindowCommands, DisagreeingDisconnectsWithoutAnAnswer)
{
    SFakeLogin login;
    StUser user([&] {
        if (auto* w = Shown<CMyAgreementWin>())
            Press(w, kAgreementDisagreeHit);
    });
    Connect(login);
    // The application has no transport before it connects either, so the wait also asks for a
    // received transaction; otherwise it could end before anything had happened.
    ASSERT_TRUE(RunLoopUntil([&] { return Server().GetReceivedCount() >= 1 && !mApp->mTpt; }, 8000));
    // Leaves time for an answer sent by mistake to reach the server before the count is taken.
    RunLoopFor(100);
    EXPECT_EQ(CountOf(Server().GetReceivedTypes(), kTranAgreed), 0u);
    EXPECT_FALSE(mApp->mIsConnected);
}

TEST_F(WindowCommands, ASecondAgreementOfTheSessionOpensNoSecondWindow)
{
    SFakeLogin login;
    // Sent by the server on its own after the login, besides the agreement that the login already
    // brings.
    login.pushes = {{kTranShowAgreement, {FakeText(kFieldText, "Again.")}}};
    // each window shown is agreed to once, a moment after it came: the second agreement
    // arrives while the first is up
    int windows = 0;
    std::chrono::steady_clock::time_point seen;
    CMyAgreementWin* current = nullptr;
    StUser user([&] {
        auto* w = Shown<CMyAgreementWin>();
        if (!w)
            return;
        // A window seen for the first time starts the clock and is left alone in this step.
        if (w != current) {
            current = w;
            seen = std::chrono::steady_clock::now();
            return;
        }
        if (std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(300))
            return;
        windows++;
        // Forgotten when it is pressed, so that a later window would be counted even if it got the
        // same address in memory.
        current = nullptr;
        Press(w, kAgreementAgreeHit);
    });
    Connect(login);
    // Waits for a third transaction so that the login has gone on beyond the answer; the extra 300
    // ms below give a second window time to appear and be counted.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed && Server().GetReceivedCount() >= 3; }, 8000));
    RunLoopFor(300);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(CountOf(Server().GetReceivedTypes(), kTranAgreed), 1u);
}

TEST_F(WindowCommands, AConnectionLostUnderTheAgreementEndsItWithoutAnAnswer)
{
    SFakeLogin login;
    bool closed = false;
    StUser user([&] {
        if (!closed && Shown<CMyAgreementWin>()) {
            // Set before the connection is closed, so that later steps don't close it again while
            // the window is still going away.
            closed = true;
            Server().CloseConnection();
        }
    });
    Connect(login);
    ASSERT_TRUE(RunLoopUntil([&] { return closed && !mApp->mTpt; }, 8000));
    RunLoopFor(100);
    // Shown passes over hidden windows and those with a hit waiting, so the loop below goes
    // through the whole list to prove that the window was destroyed and not just put out of sight.
    EXPECT_EQ(Shown<CMyAgreementWin>(), nullptr);
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        EXPECT_EQ(dynamic_cast<CMyAgreementWin*>(gWindowList.GetItem(i)), nullptr) << "the window is gone";
    EXPECT_EQ(CountOf(Server().GetReceivedTypes(), kTranAgreed), 0u);
}

// --- the options

class Options : public WindowCommands {
protected:
    // Runs the options window, letting the step fill it, then presses Save (or Cancel).
    bool RunOptions(const std::function<void(CMyOptionsWin&)>& inFill, Uint32 inPress = kOptionsSaveHit)
    {
        // The step may run again before the window has gone; the fields are filled and the button
        // is pressed once.
        bool done = false;
        StUser user([&] {
            if (auto* w = Shown<CMyOptionsWin>()) {
                if (done)
                    return;
                inFill(*w);
                done = true;
                Press(w, inPress);
            }
        });
        // Comes back when the window is finished, having run the timer meanwhile: true after a
        // save, false after Cancel.
        return mApp->DoOptions();
    }
    // The tests take an empty result to mean that nothing has been saved yet.
    std::string PrefsBytes() { return ReadFileBytes(LocalFolderPath() + "Data\\Quorvel Prefs"); }
};

TEST_F(Options, ABlankNameShowsBox129AndTheWindowStays)
{
    int saves = 0;
    bool cancelled = false;
    StUser user([&] {
        auto* w = Shown<CMyOptionsWin>();
        if (!w)
            return;
        if (saves < 2) {
            // The counter serves as the length too: the first try is an empty text of length 0,
            // the second a single space of length 1. Both count as blank.
            w->mViews.nameText->SetText(saves == 0 ? "" : " ", saves);
            saves++;
            Press(w, kOptionsSaveHit);
        } else if (ShownBoxes().size() == 2 && !cancelled) {
            // Cancel waits until both boxes have been shown, which proves that the window stayed
            // open after each refused save.
            cancelled = true;
            Press(w, kOptionsCancelHit);
        }
    });
    // The first byte is the length, so 5 bytes are copied for the 4 letters.
    const Str31 before = {4, 'A', 'n', 'n', 'e'};
    std::memcpy(mApp->mUserName, before, 5);
    EXPECT_FALSE(mApp->DoOptions());
    EXPECT_EQ(ShownBoxes().size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mApp->mUserName + 1), mApp->mUserName[0]), "Anne");
    EXPECT_EQ(PrefsBytes(), "") << "nothing saved";
}

TEST_F(Options, OnlyAChangeTheServerMustHearSends304)
{
    std::memcpy(mApp->mUserName, "\x06tester", 7);
    ASSERT_TRUE(LogIn());
    // The transactions of the login have to be in before the count is taken, or a late one would
    // pass for a message sent by the options.
    ASSERT_TRUE(RunLoopUntil([&] { return Server().GetReceivedCount() >= 3; }));
    const size_t before = Server().GetReceivedCount();
    // the colours alone: saved, not told
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) { w.mViews.fontChat.size->SetText("16", 2); }));
    EXPECT_EQ(mApp->mOptions.ColorPublicChat.textSize, 16);
    EXPECT_NE(PrefsBytes(), "");
    // a name with a control character: told, with the character as an asterisk
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) { w.mViews.nameText->SetText("Zo\x8A\tX", 5); }));
    // The wait ends with the first new transaction; the 100 ms after it would let a second one in,
    // and the exact count below would then fail.
    ASSERT_TRUE(RunLoopUntil([&] { return Server().GetReceivedCount() > before; }));
    RunLoopFor(100);
    std::vector<SFakeTransaction> got = Server().GetReceived();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().type, kTranClientUserInfo);
    EXPECT_EQ(FakeFieldData(got.back().fields, kFieldUserName), "Zo\x8A*X") << "the accent stays";
    // the same again: nothing changed, nothing told
    ASSERT_TRUE(RunOptions([](CMyOptionsWin&) {}));
    // refusing private chat: told
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) { w.mViews.refusePrivateChat->SetMark(1); }));
    // Counted from the same start, so the total of 2 also proves that the save without changes in
    // between sent nothing.
    ASSERT_TRUE(RunLoopUntil([&] { return Server().GetReceivedCount() > before + 1; }));
    RunLoopFor(100);
    EXPECT_EQ(Server().GetReceivedCount(), before + 2);
    // A two-byte number, 2, high byte first. The length is given because the first byte is zero
    // and would otherwise end the text at once.
    EXPECT_EQ(FakeFieldData(Server().GetReceived().back().fields, kFieldOptions), std::string("\x00\x02", 2));
}

TEST_F(Options, NotConnectedNothingIsToldAndTheFirewallGetsItsPort)
{
    // The leading spaces are skipped and the address ends at the next space, so "  socks.local
    // second" is stored as "socks.local".
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) {
        w.mViews.nameText->SetText("Basil", 5);
        w.mViews.firewallText->SetText("  socks.local second", 20);
    }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mApp->mFirewallAddress.name + 1), mApp->mFirewallAddress.name[0]),
              "socks.local");
    // An address without a port of its own gets 1080; once the text names one, as in the next
    // save, this field is 0.
    EXPECT_EQ(mApp->mFirewallAddress.port, 1080);
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) { w.mViews.firewallText->SetText("socks.local:1085", 16); }));
    EXPECT_EQ(mApp->mFirewallAddress.port, 0) << "the port comes from the text";
    // an automatic response switched on with its text emptied gets the standard one
    std::memcpy(mApp->mOptions.psAutomaticResponseText, "\x04" "away", 5);
    // The response is switched on with no text at all: the standard sentence must replace it, and
    // the "away" stored before must not come back.
    ASSERT_TRUE(RunOptions([](CMyOptionsWin& w) {
        w.mViews.automaticResponse->SetMark(1);
        w.mViews.automaticResponseText->SetText(nullptr, 0);
    }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mApp->mOptions.psAutomaticResponseText + 1),
                          mApp->mOptions.psAutomaticResponseText[0]),
              "I'm not able to respond right now. Please try later!");
    // The server was running throughout, but this test never connects, so two changes of the
    // user's data had nowhere to go.
    EXPECT_EQ(Server().GetReceivedCount(), 0u);
    // Cancel changes nothing
    EXPECT_FALSE(RunOptions([](CMyOptionsWin& w) { w.mViews.nameText->SetText("Other", 5); }, kOptionsCancelHit));
    // The name is still the one from the first save above, though "Other" stood in the window when
    // Cancel was pressed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mApp->mUserName + 1), mApp->mUserName[0]), "Basil");
}

// --- the first-run wizard

// The wizard as it draws its current pane, kept as a picture.
void SaveWizardPicture(CWizard& inWizard, const char* inName)
{
    CContainerView* c = inWizard.mContainerView;
    // Covers the whole container, so the picture takes in everything the pane draws.
    auto* probe = new CProbeView(c, SRect(0, 0, c->mBounds.GetWidth(), c->mBounds.GetHeight()));
    probe->SetVisible(true);
    // Drawing happens when the loop runs, so the refresh is asked for first and the loop is then
    // given time to carry it out. The user's timer can fire during that time as well, so a step
    // that calls this must expect to be entered again.
    UWindow::Refresh(inWizard.mWindow);
    RunLoopFor(150);
    probe->SaveArtifact(inName);
    delete probe;
}

// Goes down from the current pane to its focused scroller and on to the text box within it. Null
// comes back when one of these is of another type, as on a pane without a name box.
CTextView* WizardNameBox(CWizard& inWizard)
{
    auto* pane = dynamic_cast<CContainerView*>(inWizard.mCurrentPane->view);
    auto* scroller = pane ? dynamic_cast<CScrollerView*>(pane->mFocusView) : nullptr;
    return scroller ? dynamic_cast<CTextView*>(scroller->mView) : nullptr;
}

TEST_F(WindowCommands, TheWizardStoresTheNameAndIconAndConnectsToTheCommunityServer)
{
    InstallFakeLogin(Server(), SFakeLogin{.version = 149});
    // The wizard's server comes from the environment here, pointing at the fake one. It has to be
    // set before the wizard runs and is removed afterwards, so that other tests don't connect
    // there.
    const std::string setting = "QUORVEL_COMMUNITY_SERVER=127.0.0.1:" + std::to_string(Server().GetPort());
    ::_putenv(setting.c_str());
    Int16 chosen = 0;
    // Saving a picture runs the loop inside the step, and the timer then calls the same step
    // again. Without this flag the inner call would walk through the wizard a second time.
    bool busy = false;
    StUser user([&] {
        auto* w = Shown<CWizard>();
        if (!w || busy)
            return;
        busy = true;
        // The whole walk is done in one step from the first pane; a later step finds another pane
        // and leaves it alone.
        if (w->mCurrentPane == w->mHeadPane) {
            SaveWizardPicture(*w, "wizard-welcome.bmp");
            w->GoNext();
            CTextView* box = WizardNameBox(*w);
            ASSERT_NE(box, nullptr);
            // The carriage return is a control character and becomes an asterisk, so "Ed\rna" is
            // stored as "Ed*na".
            box->SetText("Ed\rna", 5);
            SaveWizardPicture(*w, "wizard-name.bmp");
            w->GoNext();
            auto* icons = dynamic_cast<CMyOptIconTab*>(w->mCurrentPane->view);
            ASSERT_NE(icons, nullptr);
            // Clicks the fifth icon, since the array counts from 0. Its number is read from the
            // view now, because the view belongs to a wizard that is about to finish.
            icons->mIcons[4]->MouseDown(Mouse(3, 3));
            chosen = icons->GetIconID();
            SaveWizardPicture(*w, "wizard-icon.bmp");
            w->GoNext();
            Press(w, kWizardFinishHit);
        }
        busy = false;
    });
    mApp->DoWizard();
    ::_putenv("QUORVEL_COMMUNITY_SERVER=");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mApp->mUserName + 1), mApp->mUserName[0]), "Ed*na");
    EXPECT_EQ(mApp->mIconID, Uint16(chosen));
    // The finished wizard has only started the connection, so the loop must run until the
    // agreement is done and the second transaction is in.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mIsAgreed && Server().GetReceivedCount() >= 2; }, 8000))
        << "connected to the setting's server";
    const std::vector<SFakeTransaction> got = Server().GetReceived();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].type, kTranLogin);
    EXPECT_EQ(FakeFieldData(got[0].fields, kFieldUserLogin), "") << "no login";
    // The name that goes to the server is the cleaned one, the same as the application stored.
    EXPECT_EQ(FakeFieldData(got[1].fields, kFieldUserName), "Ed*na");
}

TEST_F(WindowCommands, CancellingTheWizardChangesNothing)
{
    // A known value to compare with afterwards; the name needs none, since it starts empty.
    mApp->mIconID = 128;
    StUser user([&] {
        if (auto* w = Shown<CWizard>()) {
            // Goes on to the name pane and types there first, so that Cancel has something to
            // throw away.
            w->GoNext();
            if (CTextView* box = WizardNameBox(*w))
                box->SetText("Nobody", 6);
            Press(w, kWizardCancelHit);
        }
    });
    mApp->DoWizard();
    EXPECT_EQ(mApp->mUserName[0], 0);
    EXPECT_EQ(mApp->mIconID, 128);
    // No transport: unlike finishing, cancelling doesn't connect.
    EXPECT_EQ(mApp->mTpt, nullptr);
}

TEST_F(WindowCommands, AFirstRunsWizardWaitsForTheAboutBox)
{
    bool aboutGoneFirst = false;
    int wizards = 0;
    StUser user([&] {
        // The same conditions as in Shown, tested on the application's own pointer: the box must
        // be modal and have no hit waiting.
        if (mApp->mAboutWin && mApp->mAboutWin->mIsModal && !mApp->mAboutWin->mHitQueue.mHead) {
            // the about box cannot be entered twice
            mApp->DoAbout();
            // Reached only if the second DoAbout returned at once; had it opened another box, this
            // press would have had to wait for that one.
            Press(mApp->mAboutWin, 1);
        } else if (auto* w = Shown<CWizard>()) {
            wizards++;
            // Taken while the wizard is up, because after the run the about box would be gone in
            // either order.
            aboutGoneFirst = mApp->mAboutWin == nullptr && !mApp->mInAbout;
            Press(w, kWizardCancelHit);
        }
    });
    UApplication::PostMessage(kMsgShowAbout, nullptr, 0, 0);
    // Posted while the about box is still to come. The box runs the loop itself, so this message
    // could otherwise be handled on top of it.
    UApplication::PostMessage(kMsgShowWizard, nullptr, 0, -20);
    RunLoopFor(600);
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(aboutGoneFirst);
    EXPECT_FALSE(mApp->mInAbout);
}

// --- the fixed windows

TEST_F(WindowCommands, FixedWindowsAreShownToggledAndHiddenRatherThanClosed)
{
    // Makes the window without showing it; the first show below does that.
    mApp->MakeChatWindow();
    TWindowObj* chat = mApp->mChatWin->mWindow;
    ASSERT_FALSE(UWindow::IsVisible(chat));
    mApp->DoShowChatWin();
    EXPECT_TRUE(UWindow::IsVisible(chat));
    mApp->DoShowChatWin();
    EXPECT_TRUE(UWindow::IsVisible(chat)) << "without toggling it stays";
    // With this on, showing a window that is already in front hides it.
    mApp->mToggleWinVis = true;
    mApp->DoShowChatWin();
    EXPECT_FALSE(UWindow::IsVisible(chat)) << "in front and toggling: hidden";

    // Toggling is still on, but the window is hidden at this point, so the action shows it.
    mApp->DoCustToolbarAction(6);
    EXPECT_TRUE(UWindow::IsVisible(chat));
    // True means that the request was dealt with, although the window lives on and its pointer
    // stays good.
    EXPECT_TRUE(mApp->DoCloseWindow(mApp->mChatWin));
    EXPECT_FALSE(UWindow::IsVisible(chat));
    EXPECT_NE(mApp->mChatWin, nullptr) << "hidden, never destroyed";
    EXPECT_FALSE(mApp->DoCloseWindow(nullptr));
    // A plain window that the application has no rule for. It is on the stack, so DoCloseWindow
    // must not destroy it.
    CWindow other(SRect(0, 0, 50, 50), windowLayer_Document, 0, 0);
    EXPECT_FALSE(mApp->DoCloseWindow(&other)) << "a window of no known kind stays";

    // command 1015 carries its action in the parameter; 14 does nothing
    SHitMsgData hit;
    std::memset(&hit, 0, sizeof(hit));
    hit.id = kCmdCustToolbar;
    hit.param = 14;
    mApp->WindowHit(&other, hit);
    // The window was hidden by the close above, so it would be visible now if 14 had been taken
    // for the chat action; 6 through the same command shows it again.
    EXPECT_FALSE(UWindow::IsVisible(chat));
    hit.param = 6;
    mApp->WindowHit(&other, hit);
    EXPECT_TRUE(UWindow::IsVisible(chat));
}

TEST_F(WindowCommands, TheApplicationsNewMembersStartEmpty)
{
    EXPECT_EQ(mApp->mWindowPat, 0);
    EXPECT_FALSE(mApp->mToggleWinVis);
    EXPECT_EQ(mApp->mCustToolsWin, nullptr);
}

// --- posting to the flat news

TEST_F(WindowCommands, APostTravelsAs103WithItsTextAndAnEmptyOneSendsNothing)
{
    ASSERT_TRUE(LogIn());
    // Answers with an empty reply, which lets the posting task come to its end.
    Server().On(kTranOldPostNews, [](CFakeConnection& c, const SFakeTransaction& t) { c.Reply(t, {}); });
    const size_t before = Server().GetReceivedCount();
    // An empty text finishes the task as it is made, which is checked before the loop has run at
    // all.
    auto* empty = new CMyOldPostNewsTask("", 0);
    EXPECT_TRUE(empty->IsFinished());
    auto* post = new CMyOldPostNewsTask("Hello, all.", 11);
    // The order of the two conditions matters: a finished task may be taken off the list and be
    // gone, so its index is tested first, and the pointer is used only while the list still holds
    // it. An index of 0 means not in the list.
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mTaskList.GetItemIndex(post) == 0 || post->IsFinished(); }));
    RunLoopFor(100);
    std::vector<SFakeTransaction> posts;
    // Picked out by type, since the login's transactions are in the same record.
    for (const SFakeTransaction& t : Server().GetReceived())
        if (t.type == kTranOldPostNews)
            posts.push_back(t);
    ASSERT_EQ(posts.size(), 1u) << "the empty post sent nothing";
    EXPECT_EQ(FakeFieldData(posts[0].fields, kFieldText), "Hello, all.");
    (void)before;
}

} // namespace
