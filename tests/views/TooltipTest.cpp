// The tooltip on a real Wine popup: the show delay, the grace period in which the next tip
// shows at once, switching tips off, and the tip's size and place under its view.
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "CWindow.h"
#include "OwnDesktop.h"
#include "RunLoop.h"
#include "UFontDesc.h"
#include "UTooltip.h"
#include "UWindow(W).h"

#include <memory>

namespace {

// Puts its views' space at a fixed place of the screen.
class CScreenHandler : public CViewHandler {
public:
    CScreenHandler(Int32 inH, Int32 inV) : mH(inH), mV(inV) {}
    void HandleGetScreenDelta(CView*, Int32& outH, Int32& outV) override
    {
        outH = mH;
        outV = mV;
    }
    Int32 mH, mV;
};

const Uint8 kTextA[] = "\x06" "Search";
const Uint8 kTextB[] = "\x0D" "Open the file";

class Tooltip : public testing::Test {
protected:
    static void SetUpTestSuite() { UTooltip::Init(); }

    void SetUp() override { UTooltip::SetEnable(true); }

    void TearDown() override
    {
        UTooltip::SetEnable(false);
        UTooltip::SetEnable(true);
        RunLoopFor(50);
    }

    static bool TipShown() { return UWindow::IsVisible(_TTWin); }

    static SRect TipBounds()
    {
        SRect bounds;
        UWindow::GetBounds(_TTWin, bounds);
        return bounds;
    }

    CScreenHandler mHandler{100, 200};
    CView mViewA{&mHandler, SRect(0, 0, 80, 20)};
    CView mViewB{&mHandler, SRect(200, 0, 300, 20)};
};

TEST_F(Tooltip, ShowsAfterTheDelayAndTheNextTipAtOnceWithinTheGracePeriod)
{
    UTooltip::Activate(&mViewA, reinterpret_cast<const Uint8*>("\x00"));
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Idle) << "an empty text changes nothing";

    UTooltip::Activate(&mViewA, kTextA);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Waiting);
    RunLoopFor(600);
    EXPECT_FALSE(TipShown()) << "not before the second is over";
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Shown; }, 2000));
    EXPECT_TRUE(TipShown());

    UTooltip::Hide();
    EXPECT_EQ(UTooltip::GetState(), tooltipState_JustHidden);
    EXPECT_FALSE(TipShown());
    UTooltip::Activate(&mViewB, kTextB);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Shown);
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(TipBounds().top, 223);

    UTooltip::Hide();
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Idle; }, 2000));
    UTooltip::Activate(&mViewA, kTextA);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Waiting) << "after the grace period the delay is back";
}

TEST_F(Tooltip, HiddenBeforeTheDelayEndsNoTipShows)
{
    UTooltip::Activate(&mViewA, kTextA);
    RunLoopFor(500);
    UTooltip::Hide();
    RunLoopFor(900);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Waiting);
}

TEST_F(Tooltip, SwitchedOffItHidesAndStaysOff)
{
    UTooltip::Activate(&mViewA, kTextA);
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Shown; }, 2000));
    UTooltip::SetEnable(false);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(UTooltip::IsEnabled());
    RunLoopFor(1200);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Disabled);

    UTooltip::Activate(&mViewA, kTextA);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Disabled);

    UTooltip::SetEnable(true);
    UTooltip::Activate(&mViewA, kTextA);
    UTooltip::SetEnable(false);
    RunLoopFor(1300);
    EXPECT_FALSE(TipShown()) << "a delay running when tips went off shows nothing";
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Disabled);
}

TEST_F(Tooltip, FitsTheTextCentredThreePixelsUnderTheView)
{
    UTooltip::Activate(&mViewA, kTextA);

    TImageObj* measure = UGraphics::GetDummyImage();
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 9, 0);
    UGraphics::SetFont(measure, font);
    const Int32 width = Int32(UGraphics::GetTextWidth(measure, kTextA + 1, kTextA[0])) + 7;
    const Int32 height = Int32(UGraphics::GetFontHeight(measure)) + 3;
    UFontDesc::Dispose(font);

    // the view stands at (100, 200, 180, 220) on the screen
    const SRect tip = TipBounds();
    EXPECT_EQ(tip.GetWidth(), width);
    EXPECT_EQ(tip.GetHeight(), height);
    EXPECT_EQ(tip.top, 223);
    EXPECT_EQ(tip.left, 100 + (80 - width) / 2);
}

TEST_F(Tooltip, IsDrawnAsBlackTextOnYellow)
{
    UTooltip::Activate(&mViewA, kTextA);
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Shown; }, 2000));
    RunLoopFor(200);

    HWND tip = _WindowToHandle(_TTWin);
    RECT client;
    ::GetClientRect(tip, &client);
    HDC dc = ::GetDC(tip);
    const COLORREF lemon = ::GetNearestColor(dc, PALETTERGB(color_cadmium_lemon.red >> 8,
                                                            color_cadmium_lemon.green >> 8,
                                                            color_cadmium_lemon.blue >> 8)) & 0xFFFFFF;
    EXPECT_EQ(::GetPixel(dc, 0, 0) & 0xFFFFFF, lemon);
    int dark = 0;
    for (int x = 0; x < client.right; x++)
        for (int y = 0; y < client.bottom; y++)
            if ((::GetPixel(dc, x, y) & 0xFFFFFF) == 0)
                dark++;
    ::ReleaseDC(tip, dc);
    EXPECT_GT(dark, 10) << "the text is drawn";
}

// --- through a window's view tree

class CTipWindow : public CWindow {
public:
    explicit CTipWindow(const SRect& inBounds) : CWindow(inBounds, windowLayer_Document, windowOption_WhiteBack, 0)
    {
        mRoot = new CContainerView(this, SRect(0, 0, inBounds.GetWidth(), inBounds.GetHeight()));
        mRoot->SetVisible(true);
        mTipped = new CView(mRoot, SRect(20, 20, 120, 50));
        mTipped->SetVisible(true);
        mTipped->SetTooltipMsg(kTextA, kTextB);
        mPlain = new CView(mRoot, SRect(150, 20, 250, 50));
        mPlain->SetVisible(true);
    }
    HWND Handle() const { return _WindowToHandle(mWindow); }

    CContainerView* mRoot;
    CView* mTipped;
    CView* mPlain;
};

// The system moves the pointer's windows under it too: the pointer stands where the test's
// moves say, on a desktop of the test's own; as the pointer is the display's, in a band of the
// screen where no other test program puts a window.
class TooltipInAWindow : public Tooltip {
protected:
    void Open()
    {
        mWin = std::make_unique<CTipWindow>(SRect(20, 830, 340, 1000));
        UWindow::SetVisible(mWin->mWindow, windowShow_BackNoActivate);
        RunLoopFor(50);
    }
    void TearDown() override
    {
        mWin.reset();
        Tooltip::TearDown();
    }

    // The pointer to a place of the window's content, as the system reports it.
    void MoveTo(Int32 x, Int32 y, WPARAM inKeys = 0)
    {
        ::SetCursorPos(20 + x, 830 + y);
        ::SendMessageA(mWin->Handle(), WM_MOUSEMOVE, inKeys, MAKELPARAM(x, y));
        RunLoopFor(20);
    }

    std::unique_ptr<CTipWindow> mWin;
};

// Entering a view asks for its tip and captures the mouse; leaving it, to a view without a tip
// or out of the window, hides the tip and gives the capture back.
TEST_F(TooltipInAWindow, EnterAsksForTheTipAndCapturesLeaveHidesAndReleases)
{
    RUN_IN_OWN_DESKTOP();
    Open();
    MoveTo(60, 30);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Waiting);
    EXPECT_EQ(::GetCapture(), mWin->Handle());
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Shown; }, 2000));
    EXPECT_TRUE(TipShown());
    // under the view, through the window's place on the screen
    EXPECT_EQ(TipBounds().top, 830 + 50 + 3);

    MoveTo(200, 30);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(mWin->mTipped->mIsMouseWithin);

    // back within the grace period: at once; then out of the window, where only the capture
    // still brings the move
    MoveTo(60, 30);
    EXPECT_EQ(UTooltip::GetState(), tooltipState_Shown);
    EXPECT_EQ(::GetCapture(), mWin->Handle());
    MoveTo(-10, -10);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// With Control held the alternative text is asked for: a wider tip.
TEST_F(TooltipInAWindow, ControlHeldShowsTheAlternativeText)
{
    RUN_IN_OWN_DESKTOP();
    Open();
    MoveTo(60, 30);
    ASSERT_TRUE(RunLoopUntil([] { return UTooltip::GetState() == tooltipState_Shown; }, 2000));
    const Int32 width = TipBounds().GetWidth();
    MoveTo(200, 30);
    MoveTo(60, 30, MK_CONTROL);
    ASSERT_EQ(UTooltip::GetState(), tooltipState_Shown);
    EXPECT_GT(TipBounds().GetWidth(), width);
}

} // namespace
