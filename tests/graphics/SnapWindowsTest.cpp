// Window snapping: frames pulled onto frames and onto the screen, and real Wine windows moved
// through the window procedure snapping, moving as a group, sounding and kept on the screen.
#include "UGraphics(W).h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSnapWindows.h"
#include "RaisedBy.h"
#include "UApplication.h"
#include "UGraphics.h"
#include "URegion.h"
#include "UTimer.h"
#include "UWindow.h"
#include "UWindow(W).h"

namespace {

// --- one frame snapped to another

struct SSnapCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    SRect a;
    // True shifts the whole frame and keeps its size, apart from the row that takes the
    // neighbour's height; false is sizing, where just the snapped edges move.
    bool moving;
    SRect expected;
};

// b stands at (500, 300, 700, 500) in every row.
const SRect kB(500, 300, 700, 500);

class RectSnap : public testing::TestWithParam<SSnapCase> {};

TEST_P(RectSnap, PullsPushesAndAlignsAsTheDistancesSay)
{
    const SSnapCase& c = GetParam();
    SRect a = c.a;
    // The result must be true exactly when the frame was changed.
    EXPECT_EQ(CSnapWindows::RectSnapTogether(a, kB, c.moving), c.a != c.expected);
    EXPECT_EQ(a, c.expected);
}

// A facing edge closes a gap of up to 12 pixels, while an overlap of 6 is undone and one of 9 is
// left. Frames that meet at a corner have the tighter limit of 8 pixels: 495, 296 is 5 and 4 away
// from 500, 300 and joins it, but 491 is 9 away and stays. With tops 5 apart, a bottom at 445
// keeps the height of 140, while one at 495 is also near 500 and stretches the frame from 190 to
// 200.
INSTANTIATE_TEST_SUITE_P(Cases, RectSnap, testing::Values(
    SSnapCase{"GapOf5ClosesOnTheLeft", SRect(295, 320, 495, 460), true, SRect(300, 320, 500, 460)},
    SSnapCase{"GapOf12Closes", SRect(288, 320, 488, 460), true, SRect(300, 320, 500, 460)},
    SSnapCase{"GapOf13Stays", SRect(287, 320, 487, 460), true, SRect(287, 320, 487, 460)},
    SSnapCase{"GapOnTheRightCloses", SRect(710, 320, 800, 460), true, SRect(700, 320, 790, 460)},
    SSnapCase{"GapBelowCloses", SRect(520, 507, 680, 600), true, SRect(520, 500, 680, 593)},
    SSnapCase{"OverlapOf6PushesBack", SRect(306, 320, 506, 460), true, SRect(300, 320, 500, 460)},
    SSnapCase{"OverlapOf9Stays", SRect(309, 320, 509, 460), true, SRect(309, 320, 509, 460)},
    SSnapCase{"SizingMovesOnlyTheEdge", SRect(250, 320, 495, 460), false, SRect(250, 320, 500, 460)},
    SSnapCase{"TopsWithin12Align", SRect(295, 305, 495, 445), true, SRect(300, 300, 500, 440)},
    SSnapCase{"MovedOntoANeighbourTakesItsHeight", SRect(295, 305, 495, 495), true, SRect(300, 300, 500, 500)},
    SSnapCase{"SizedAlignsOnlyTheTop", SRect(250, 305, 495, 495), false, SRect(250, 300, 500, 495)},
    SSnapCase{"CornerWithin8JoinsCorners", SRect(200, 100, 495, 296), true, SRect(205, 104, 500, 300)},
    SSnapCase{"CornerBeyond8Stays", SRect(200, 100, 491, 296), true, SRect(200, 100, 491, 296)},
    SSnapCase{"FarAwayStays", SRect(100, 100, 200, 200), true, SRect(100, 100, 200, 200)}),
    [](const testing::TestParamInfo<SSnapCase>& i) { return std::string(i.param.name); });

TEST(ScreenSnap, EdgesWithin12PixelsGoOntoTheScreenAndKeepOnScreenShiftsInside)
{
    // The screen need not start at 0, 0, so the frames are built from its edges.
    const SRect s = _GetScreenBounds();
    SRect within(s.left + 10, s.top + 100, s.left + 210, s.top + 300);
    EXPECT_TRUE(CSnapWindows::RectSnapScreen(within, true));
    EXPECT_EQ(within, SRect(s.left, s.top + 100, s.left + 200, s.top + 300));

    SRect beyond(s.left + 13, s.top + 100, s.left + 213, s.top + 300);
    EXPECT_FALSE(CSnapWindows::RectSnapScreen(beyond, true));

    // Sizing moves the right edge 5 pixels outward and leaves the left one, so the frame grows.
    SRect sized(s.left + 100, s.top + 100, s.right - 5, s.top + 300);
    EXPECT_TRUE(CSnapWindows::RectSnapScreen(sized, false));
    EXPECT_EQ(sized, SRect(s.left + 100, s.top + 100, s.right, s.top + 300));

    // The bottom is 70 pixels too low, so the frame shifts up by 70 and keeps its height of 120.
    SRect below(s.left + 100, s.bottom - 50, s.left + 300, s.bottom + 70);
    EXPECT_TRUE(CSnapWindows::RectKeepOnScreen(below));
    EXPECT_EQ(below, SRect(s.left + 100, s.bottom - 120, s.left + 300, s.bottom));

    // A frame larger than the screen cannot fit, so just its right and bottom edges are checked.
    SRect huge(s.left - 10, s.top - 10, s.right + 30, s.bottom + 30);
    EXPECT_TRUE(CSnapWindows::RectKeepOnScreen(huge));
    EXPECT_EQ(huge.right, s.right);
    EXPECT_EQ(huge.bottom, s.bottom);
}

// --- real windows

std::vector<Int32> gSounds;

void RecordSound(Int32 inID)
{
    gSounds.push_back(inID);
}

void Ignore(void*, void*, Uint32, const void*, Uint32)
{
}

class SnapWindows : public testing::Test {
protected:
    // Runs once, before the first window of the suite is opened.
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTimer::Init();
        UWindow::Init();
        CSnapWindows::InstallFrameHooks();
        UGraphics::Init();
        URegion::Init();
    }

    void SetUp() override
    {
        // The recorder stands in for the sound player, so tests can compare the sound numbers and
        // their order.
        CSnapWindows::sSoundProc = RecordSound;
        gSounds.clear();
        mScreen = _GetScreenBounds();
    }

    void TearDown() override
    {
        for (TWindowObj* w : mWindows) {
            // The window leaves gSnapWindows before it is disposed, so no pointer to it stays
            // behind there. This also runs for windows that were never registered or were already
            // removed.
            gSnapWindows.RemoveWindow(w);
            UWindow::Dispose(w);
        }
        // The setting outlives the test, and the first test here relies on snapping being off at
        // the start.
        UWindow::EnableSnapWindows(false, 0, 0);
        UApplication::Process();
    }

    // A shown window whose frame stands at the rectangle (offset from the screen's top-left);
    // frames narrower than about 112 pixels are widened by the system.
    TWindowObj* Open(const SRect& inFrame, Uint16 inLayer = windowLayer_Document)
    {
        // This rectangle is temporary, as MoveFrame sets the real frame before the window is
        // shown. Open windows before switching snapping on, or their starting frames may be pulled
        // together.
        TWindowObj* w = UWindow::New(SRect(0, 0, 100, 100), inLayer, 0, 0);
        mWindows.push_back(w);
        UWindow::SetMessageHandler(w, Ignore, nullptr);
        MoveFrame(w, inFrame);
        UWindow::SetVisible(w, windowShow_BackNoActivate);
        UApplication::Process();
        return w;
    }

    // Moves the frame as the system's own move loop does, through the window procedure.
    void MoveFrame(TWindowObj* inWindow, const SRect& inFrame)
    {
        SRect f = inFrame;
        // Tests give frames relative to the screen's corner; Frame takes the same offset off
        // again.
        f.Offset(mScreen.left, mScreen.top);
        ::MoveWindow(_WindowToHandle(inWindow), f.left, f.top, f.GetWidth(), f.GetHeight(), TRUE);
    }

    SRect Frame(TWindowObj* inWindow)
    {
        SRect f = _GetRealWinBounds(inWindow);
        f.Offset(-mScreen.left, -mScreen.top);
        return f;
    }

    SRect mScreen;
    std::vector<TWindowObj*> mWindows;
};

TEST_F(SnapWindows, AWindowMovedNearAnotherEndsTouchingItOnlyWhileSnappingIsOn)
{
    TWindowObj* a = Open(SRect(500, 300, 700, 500));
    TWindowObj* b = Open(SRect(200, 600, 400, 800));

    MoveFrame(b, SRect(295, 300, 495, 500));
    EXPECT_EQ(Frame(b), SRect(295, 300, 495, 500)) << "snapping starts off";

    UWindow::EnableSnapWindows(true, 0, 0);
    // b already stands at 295, so 294 makes this a real move. Its right edge at 494 leaves a gap
    // of 6, which closes; 487 leaves 13, which does not.
    MoveFrame(b, SRect(294, 300, 494, 500));
    EXPECT_EQ(Frame(b), SRect(300, 300, 500, 500));
    MoveFrame(b, SRect(287, 300, 487, 500));
    EXPECT_EQ(Frame(b), SRect(287, 300, 487, 500));
    EXPECT_EQ(Frame(a), SRect(500, 300, 700, 500));
}

// Both directions are tried with a gap of 5 pixels, which would close between document windows:
// first the document moves up to the dialog, then the dialog moves beside the document.
TEST_F(SnapWindows, ModalDialogsNeitherSnapNorAttract)
{
    TWindowObj* dialog = Open(SRect(500, 300, 700, 500), windowLayer_Modal);
    TWindowObj* w = Open(SRect(200, 600, 400, 800));
    UWindow::EnableSnapWindows(true, 0, 0);

    MoveFrame(w, SRect(295, 300, 495, 500));
    EXPECT_EQ(Frame(w), SRect(295, 300, 495, 500));
    MoveFrame(dialog, SRect(500, 320, 700, 520));
    EXPECT_EQ(Frame(dialog), SRect(500, 320, 700, 520));
}

TEST_F(SnapWindows, PlaysTheSnapSoundWhenAnEdgeTouchesAndTheOtherWhenItComesLoose)
{
    Open(SRect(500, 300, 700, 500));
    TWindowObj* w = Open(SRect(200, 300, 400, 500));
    UWindow::EnableSnapWindows(true, 137, 138);

    // The right edge goes to 450, which is too far to snap, then to 496, which is pulled to 500
    // and sounds 137. At 500 it is still touching, so nothing new sounds until the move back to
    // 450 brings 138.
    MoveFrame(w, SRect(250, 300, 450, 500));
    MoveFrame(w, SRect(296, 300, 496, 500));
    MoveFrame(w, SRect(300, 300, 500, 500));
    EXPECT_EQ(gSounds, std::vector<Int32>{137}) << "once, when the edge first touched";

    MoveFrame(w, SRect(250, 300, 450, 500));
    EXPECT_EQ(gSounds, (std::vector<Int32>{137, 138}));
}

TEST_F(SnapWindows, TheGroupFollowsItsLeadUntilDissolved)
{
    TWindowObj* lead = Open(SRect(300, 100, 500, 300));
    TWindowObj* middle = Open(SRect(300, 300, 500, 500));
    // The bottom window touches the middle one but not the lead, so it joins the group through its
    // neighbour.
    TWindowObj* bottom = Open(SRect(330, 500, 480, 600));
    TWindowObj* apart = Open(SRect(800, 100, 950, 250));
    UWindow::EnableSnapWindows(true, 0, 0);

    // The group is formed from the frames as they stand now, so the windows must already touch.
    // Moving the lead by 30, 40 then carries each member by the same amount.
    gSnapWindows.CreateSnapWinList(lead);
    MoveFrame(lead, SRect(330, 140, 530, 340));
    EXPECT_EQ(Frame(lead), SRect(330, 140, 530, 340));
    EXPECT_EQ(Frame(middle), SRect(330, 340, 530, 540));
    EXPECT_EQ(Frame(bottom), SRect(360, 540, 510, 640));
    EXPECT_EQ(Frame(apart), SRect(800, 100, 950, 250));

    // as the window procedure does while Alt is held: the lead moves alone
    gSnapWindows.DestroySnapWinListSound(false);
    MoveFrame(lead, SRect(200, 60, 400, 260));
    EXPECT_EQ(Frame(lead), SRect(200, 60, 400, 260));
    EXPECT_EQ(Frame(middle), SRect(330, 340, 530, 540));
}

TEST_F(SnapWindows, AGroupMemberThatGoesAwayLeavesTheGroup)
{
    TWindowObj* lead = Open(SRect(300, 100, 500, 300));
    TWindowObj* below = Open(SRect(300, 300, 500, 500));
    TWindowObj* gone = Open(SRect(500, 100, 650, 200));
    UWindow::EnableSnapWindows(true, 0, 0);

    gSnapWindows.CreateSnapWinList(lead);
    // This window touches the lead's right edge at 500 and so belongs to the group until it is
    // hidden. After that it must stay behind while the one below still moves by 20, 20.
    UWindow::SetVisible(gone, windowShow_Hide);
    MoveFrame(lead, SRect(320, 120, 520, 320));
    EXPECT_EQ(Frame(below), SRect(320, 320, 520, 520));
    EXPECT_EQ(Frame(gone), SRect(500, 100, 650, 200));
}

TEST_F(SnapWindows, KeepOnScreenWindowsStayInsideWithSnappingOnOrOff)
{
    TWindowObj* w = Open(SRect(300, 100, 500, 300));
    gSnapWindows.AddKeepOnScreenWin(w);
    const Int32 height = mScreen.GetHeight();

    // The bottom would end 100 pixels below the screen, so the frame is shifted up by 100 to start
    // at height - 200.
    MoveFrame(w, SRect(300, height - 100, 500, height + 100));
    EXPECT_EQ(Frame(w), SRect(300, height - 200, 500, height));

    UWindow::EnableSnapWindows(true, 0, 0);
    MoveFrame(w, SRect(300, height - 50, 500, height + 150));
    EXPECT_EQ(Frame(w), SRect(300, height - 200, 500, height));

    // Removing the window also ends its keep-on-screen registration, so WinKeepOnScreen reports no
    // change for it.
    gSnapWindows.RemoveWindow(w);
    SRect frame(0, 0, 10, 10);
    EXPECT_FALSE(gSnapWindows.WinKeepOnScreen(w, frame));
    EXPECT_EQ(RaisedBy([] { gSnapWindows.AddKeepOnScreenWin(nullptr); }), kErrBadArgument);
}

} // namespace
