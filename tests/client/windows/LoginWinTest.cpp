// The connect window on a real window: its layout and first state, typing that enables Connect
// and Save..., Return reaching Connect, the texts moved in and out, and what it looks like.
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CMyLoginWin.h"
#include "CPasswordTextView.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "UEditText.h"

#include <memory>

namespace {

// Stands in for the application around one connect window: it records the hits, answers those of
// the Server box and feeds keys in. Nothing is shown on screen unless a test asks for it.
class LoginWin : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the window is made, so that the resources are in place when its constructor
        // runs.
        UseClientResources();
        mWin = std::make_unique<CMyLoginWin>();
        // the application's part: a change in the Server box updates the buttons
        mHits.mReaction = [this](CWindow*, const SHitMsgData& inHit) {
            // Hits of the buttons are recorded without an answer, so a test can check them without
            // anything else happening.
            if (inHit.id == kLoginAddressHit)
                mWin->UpdateButtons();
        };
    }
    void TearDown() override
    {
        // The window goes first and the loop runs afterwards, so messages still waiting are
        // handled while the hit recorder exists.
        mWin.reset();
        Settle();
    }

    // Keys reach the focused box as in the active window, whichever window of the display
    // holds the system's activation.
    void Focus() { Activate(*mWin->mViews.container); }

    // Sends the key straight to the container, then lets the loop run, since the hit and the
    // button update it causes may arrive later. Keys without a character, such as Backspace, leave
    // inChar at 0.
    void Type(Uint16 inCode, Uint16 inChar = 0)
    {
        mWin->mViews.container->KeyDown(Key(inCode, inChar));
        mWin->mViews.container->KeyUp(Key(inCode, inChar));
        Settle();
    }

    // Reads all three boxes and returns one: 0 Server, 1 Login, 2 Password. Each buffer holds a
    // length byte and up to 255 characters, and starts zeroed, so an output left alone reads as
    // empty.
    std::string Read(int inWhich)
    {
        Uint8 texts[3][256] = {};
        mWin->GetInfo(texts[0], texts[1], texts[2]);
        return FromPText(texts[inWhich]);
    }

    bool ConnectEnabled() const { return mWin->mViews.connectBtn->mIsEnabled; }
    bool SaveEnabled() const { return mWin->mViews.saveBtn->mIsEnabled; }

    // Declared before mWin, so it is destroyed after the window that reports to it.
    StHitRecorder mHits;
    std::unique_ptr<CMyLoginWin> mWin;
};

TEST_F(LoginWin, IsBuiltHiddenWithItsBoxesAndButtonsInPlace)
{
    const CMyLoginWin::SViews& v = mWin->mViews;
    EXPECT_FALSE(UWindow::IsVisible(mWin->mWindow));
    EXPECT_EQ(UWindow::GetLayer(mWin->mWindow), Uint16(windowLayer_Modal));
    EXPECT_EQ(WindowTitle(*mWin), "Connect");
    const SRect b = ContentBounds(*mWin);
    EXPECT_EQ(b.GetWidth(), 340);
    EXPECT_EQ(b.GetHeight(), 226);
    SRect centred;
    // False means there is nothing to move, which is how centring is checked without knowing the
    // screen size.
    EXPECT_FALSE(UWindow::GetAutoBounds(mWin->mWindow, windowPos_Center, 0, centred)) << "already centred";

    // The three boxes are 26 high and 30 apart, so a change to one moves the expected values of
    // those below.
    EXPECT_EQ(RectText(v.addressScr->mBounds), "100,80,320,106");
    EXPECT_EQ(RectText(v.nameScr->mBounds), "100,110,320,136");
    EXPECT_EQ(RectText(v.passwordScr->mBounds), "100,140,320,166");
    // The focus is on the scroller around the text, not on the text view itself.
    EXPECT_EQ(v.container->mFocusView, v.addressScr);
    EXPECT_EQ(v.addressText->mID, Uint32(kLoginAddressHit));
    EXPECT_EQ(v.container->mDefaultView, v.connectBtn);
    EXPECT_EQ(v.connectBtn->mID, Uint32(kLoginConnectHit));
    EXPECT_EQ(v.saveBtn->mID, Uint32(kLoginSaveHit));
    // Fatal, since the next check reads through the pointer.
    ASSERT_NE(v.container->mCancelView, nullptr);
    EXPECT_EQ(v.container->mCancelView->mID, Uint32(kLoginCancelHit));
    EXPECT_FALSE(ConnectEnabled());
    EXPECT_FALSE(SaveEnabled());
}

// Runs the whole loop: a key changes the box, the box reports a hit, the fixture calls
// UpdateButtons, and that sets both buttons by whether the box is empty.
TEST_F(LoginWin, TheFirstCharacterEnablesConnectAndDeletingTheLastDisablesIt)
{
    Focus();
    Type('A', 'a');
    EXPECT_EQ(mHits.Ids(), std::vector<Uint32>({kLoginAddressHit}));
    EXPECT_TRUE(ConnectEnabled());
    EXPECT_TRUE(SaveEnabled());

    // UpdateButtons has to clear the changed mark after the first key; otherwise the second one
    // would go unreported and the count would stay at 1.
    Type('B', 'b');
    EXPECT_EQ(mHits.mHits.size(), 2u) << "the changed mark was cleared: each key reports again";

    // Two characters were typed, so the first Backspace leaves "a" and the buttons must stay
    // enabled.
    Type(key_Backspace);
    EXPECT_TRUE(ConnectEnabled());
    Type(key_Backspace);
    EXPECT_FALSE(ConnectEnabled()) << "the box is empty again";
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(LoginWin, ReturnInTheServerBoxConnects)
{
    Focus();
    Type('A', 'a');
    // Drops the hit from typing, so that the list below holds what Return caused and nothing more.
    mHits.mHits.clear();
    Type(key_Return, '\r');
    // Waits for the hit with a time limit, because the press of the default button may be reported
    // after Type has returned.
    EXPECT_TRUE(RunLoopUntil([&] { return !mHits.mHits.empty(); }, 2000));
    EXPECT_EQ(mHits.Ids(), std::vector<Uint32>({kLoginConnectHit}));
    EXPECT_EQ(Read(0), "a") << "Return is no line break in the box";
}

struct SFocusCase {
    const char* address;
    const char* login;
    const char* password;
    int focus;      // 0 Server, 1 Login, 2 Password
};

// Takes the parameter through WithParamInterface because LoginWin is already a Test; TestWithParam
// would bring in a second Test base.
class LoginWinFocus : public LoginWin, public testing::WithParamInterface<SFocusCase> {};

TEST_P(LoginWinFocus, GoesToTheFirstEmptyBoxElseTheServerBox)
{
    const SFocusCase& c = GetParam();
    mWin->SetInfo(SPText(c.address), SPText(c.login), SPText(c.password));
    CScrollerView* boxes[3] = {mWin->mViews.addressScr, mWin->mViews.nameScr, mWin->mViews.passwordScr};
    EXPECT_EQ(mWin->mViews.container->mFocusView, boxes[c.focus]);
    // No key is typed here, so Connect must follow the address given to SetInfo.
    EXPECT_EQ(ConnectEnabled(), *c.address != 0);
}

// The last two cases both end at the Server box for different reasons: in one no box is empty, in
// the other the Server box is the first empty one.
INSTANTIATE_TEST_SUITE_P(Texts, LoginWinFocus, testing::Values(
    SFocusCase{"server", "", "", 1},
    SFocusCase{"server", "guest", "", 2},
    SFocusCase{"server", "guest", "secret", 0},
    SFocusCase{"", "guest", "secret", 0}));

TEST_F(LoginWin, TextsComeBackAsGivenAndAnEmptyOneLeavesItsBox)
{
    mWin->SetInfo(SPText("server.example:5500"), SPText("guest"), SPText("secret"));
    // Null and empty strings are both tried, and both must keep the earlier text.
    mWin->SetInfo(nullptr, SPText(""), SPText(""));
    EXPECT_EQ(Read(0), "server.example:5500");
    EXPECT_EQ(Read(1), "guest");
    EXPECT_EQ(Read(2), "secret") << "an empty password leaves the box as it was";
    mWin->GetInfo(nullptr, nullptr, nullptr);    // each output may be missing
}

TEST_F(LoginWin, ALongLoginIsReadBackCutTo32Bytes)
{
    const std::string login(40, 'x');
    // Goes to the text view directly, so the box really holds 40 characters and the cut has to
    // happen in GetInfo.
    mWin->mViews.nameText->SetText(login.data(), Uint32(login.size()));
    // One length byte and the longest login, with no room to spare: an uncut text of 40 would run
    // past the end.
    Uint8 out[CMyLoginWin::kMaxLoginSize + 1];
    mWin->GetInfo(nullptr, out, nullptr);
    EXPECT_EQ(FromPText(out), std::string(32, 'x'));
}

TEST_F(LoginWin, DrawsItsTextsAndTheConnectButtonFollowsTheAddress)
{
    CProbeView* probe = ShowWithProbe(*mWin, mWin->mViews.container);
    // Fatal, because without a draw the probe has no pixels to compare.
    ASSERT_GE(probe->mDraws, 1);
    // The Server box inset by 4 on each side, so that its frame is not counted as text.
    const SRect serverText(104, 84, 316, 102), connect = mWin->mViews.connectBtn->mBounds;
    EXPECT_EQ(PixelsOtherThan(*probe, serverText, RGB(255, 255, 255)), 0) << "the Server box starts empty";
    // The background colour is taken from a pixel just outside the label's area, not assumed to be
    // white.
    EXPECT_GT(PixelsOtherThan(*probe, SRect(20, 86, 81, 102), probe->Pixel(19, 85)), 20) << "the label Server:";
    // Must be taken before SetInfo, which enables the button.
    const std::vector<COLORREF> disabled = Pixels(*probe, connect);

    mWin->SetInfo(SPText("server.example"), SPText("guest"), SPText("secret"));
    // Brings the probe's pixels up to date; the comparisons below would otherwise see the old
    // picture.
    Redraw(*mWin);
    EXPECT_GT(PixelsOtherThan(*probe, serverText, RGB(255, 255, 255)), 20) << "the address drawn in its box";
    EXPECT_GT(PixelsChanged(disabled, *probe, connect), 20) << "Connect drawn enabled";
    probe->SaveArtifact("connect-window.bmp");
}

} // namespace
