// The two-pane splitter: the slider read from the children, drags clamped by the minimums,
// resizes that keep them, and the two-children rule.
#include "ViewKit.h"

#include "CPaneView.h"
#include "RaisedBy.h"
#include "UErrorCodes.h"

#include <algorithm>
#include <memory>

namespace {

struct SPaneCase {
    const char* name;
    SRect first, second;
    Uint32 orientation;
    SRect slider;          // in the pane's handler space: the pane lies at (10, 20)
};

void PrintTo(const SPaneCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class PaneArrangement : public testing::TestWithParam<SPaneCase> {};

TEST_P(PaneArrangement, IsReadFromWhereTheChildrenLie)
{
    const SPaneCase& c = GetParam();
    CLogHandler handler;
    TLog log;
    CPaneView pane(&handler, SRect(10, 20, 410, 320));
    new CLogView(&pane, c.first, "a", log);
    EXPECT_EQ(pane.mOrientation, Uint32(paneOrient_None)) << "one child: nothing to read yet";
    new CLogView(&pane, c.second, "b", log);
    EXPECT_EQ(pane.mOrientation, c.orientation);
    EXPECT_EQ(RectText(pane.mSliderRect), RectText(c.slider));
}

INSTANTIATE_TEST_SUITE_P(Children, PaneArrangement, testing::Values(
    SPaneCase{"FirstLeft", SRect(0, 0, 150, 300), SRect(154, 0, 400, 300), paneOrient_LeftOf,
              SRect(160, 20, 164, 320)},
    SPaneCase{"FirstRight", SRect(154, 0, 400, 300), SRect(0, 0, 150, 300), paneOrient_RightOf,
              SRect(160, 20, 164, 320)},
    SPaneCase{"FirstAboveSpansTheWiderChild", SRect(0, 0, 300, 100), SRect(0, 104, 400, 300), paneOrient_Above,
              SRect(10, 120, 410, 124)},
    SPaneCase{"FirstBelow", SRect(0, 104, 400, 300), SRect(0, 0, 400, 100), paneOrient_Below,
              SRect(10, 120, 410, 124)}),
    [](const testing::TestParamInfo<SPaneCase>& inInfo) { return std::string(inInfo.param.name); });

class Pane : public testing::Test {
protected:
    // Side by side in a pane at (10, 20); by default the first child 150 wide, a 4-pixel
    // slider, the second 246.
    void Build(const SRect& inFirst = SRect(0, 0, 150, 300), const SRect& inSecond = SRect(154, 0, 400, 300))
    {
        mPane = std::make_unique<CPaneView>(&mHandler, SRect(10, 20, 10 + inSecond.right, 320));
        Activate(*mPane);
        mA = new CLogView(mPane.get(), inFirst, "a", mLog);
        mB = new CLogView(mPane.get(), inSecond, "b", mLog);
        mA->SetVisible(true);
        mB->SetVisible(true);
    }

    // A press at x (the pane's handler space), a move by dx, a release.
    void Drag(Int32 inX, Int32 inDx)
    {
        mPane->MouseDown(Mouse(inX, 100));
        mPane->MouseMove(Mouse(inX + inDx, 100));
        mPane->MouseUp(Mouse(inX + inDx, 100));
    }

    CLogHandler mHandler;
    TLog mLog;
    std::unique_ptr<CPaneView> mPane;
    CLogView* mA = nullptr;
    CLogView* mB = nullptr;
};

TEST_F(Pane, DragStopsAtEitherChildsMinimum)
{
    Build();
    mPane->SetViewLimits(mA, 150, 0);
    mPane->SetViewLimits(mB, 150, 0);

    Drag(162, -100);
    EXPECT_EQ(RectText(mA->mBounds), "0,0,150,300") << "the first child is at its minimum already";
    EXPECT_EQ(RectText(mB->mBounds), "154,0,400,300");

    Drag(162, 200);
    EXPECT_EQ(RectText(mA->mBounds), "0,0,246,300") << "96 pixels: the second child keeps 150";
    EXPECT_EQ(RectText(mB->mBounds), "250,0,400,300");
    EXPECT_EQ(RectText(mPane->mSliderRect), "256,20,260,320");
    EXPECT_FALSE(mPane->mMoving);
}

TEST_F(Pane, DragBackAndForthStartsFromTheSizesAtThePress)
{
    Build();
    mPane->MouseDown(Mouse(162, 100));
    for (Int32 dx : {30, -20, 7, 11})
        mPane->MouseMove(Mouse(162 + dx, 100));
    mPane->MouseUp(Mouse(173, 100));
    EXPECT_EQ(RectText(mA->mBounds), "0,0,161,300");
    EXPECT_EQ(RectText(mB->mBounds), "165,0,400,300");
}

TEST_F(Pane, PressOutsideTheSliderGoesToTheChildAndStartsNoDrag)
{
    Build();
    mPane->MouseDown(Mouse(40, 100));
    EXPECT_FALSE(mPane->mMoving);
    mPane->MouseMove(Mouse(300, 100));
    EXPECT_EQ(RectText(mA->mBounds), "0,0,150,300");
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "a down 30,80"), mLog.end());
}

TEST_F(Pane, ResizeKeepsTheMinimumsAndTheSecondWins)
{
    // the first child keeps its width of 200, the second stretches with the pane
    Build(SRect(0, 0, 200, 300), SRect(204, 0, 400, 300));
    mB->mSizing = sizing_MoveRight;
    mPane->SetViewLimits(mA, 100, 0);
    mPane->SetViewLimits(mB, 80, 0);

    mPane->SetBounds(SRect(10, 20, 10 + 294, 320));    // the second child 90 wide: enough
    EXPECT_EQ(RectText(mA->mBounds), "0,0,200,300");
    EXPECT_EQ(RectText(mB->mBounds), "204,0,294,300");

    mPane->SetBounds(SRect(10, 20, 10 + 264, 320));    // 60 wide: 20 pixels come from the first
    EXPECT_EQ(RectText(mA->mBounds), "0,0,180,300");
    EXPECT_EQ(RectText(mB->mBounds), "184,0,264,300");
    EXPECT_EQ(RectText(mPane->mSliderRect), "190,20,194,320");

    // too small for both: the second keeps its 80; the first shrinks to nothing, never less
    mPane->SetBounds(SRect(10, 20, 10 + 50, 320));
    EXPECT_EQ(mB->mBounds.GetWidth(), 80);
    EXPECT_EQ(mA->mBounds.GetWidth(), 0);
}

TEST_F(Pane, StackedChildrenKeepTheirMinimumHeights)
{
    mPane = std::make_unique<CPaneView>(&mHandler, SRect(0, 0, 300, 200));
    mA = new CLogView(mPane.get(), SRect(0, 0, 300, 150), "a", mLog);
    mB = new CLogView(mPane.get(), SRect(0, 154, 300, 200), "b", mLog);
    mA->mSizing = sizing_MoveBottom;
    mB->mSizing = sizing_MoveTop | sizing_MoveBottom;
    mPane->SetViewLimits(mA, 0, 70);
    mPane->SetViewLimits(mB, 0, 30);
    // the first would be 40 high: it takes 70, the second then takes back 14 to keep 30
    mPane->SetBounds(SRect(0, 0, 300, 90));
    EXPECT_EQ(RectText(mA->mBounds), "0,0,300,56");
    EXPECT_EQ(RectText(mB->mBounds), "0,60,300,90");
    EXPECT_EQ(mPane->mOrientation, Uint32(paneOrient_Above));
    EXPECT_EQ(RectText(mPane->mSliderRect), "0,56,300,60");
}

TEST_F(Pane, AThirdChildFailsAndTheTwoStay)
{
    Build();
    EXPECT_EQ(RaisedBy([&] { new CLogView(mPane.get(), SRect(0, 0, 10, 10), "c", mLog); }), kErrWrongState);
    EXPECT_EQ(mPane->mViewList.mCount, 2u);
}

TEST_F(Pane, LimitsOfAnotherViewAreIgnored)
{
    Build();
    CLogView stranger(nullptr, SRect(0, 0, 10, 10), "s", mLog);
    mPane->SetViewLimits(&stranger, 500, 500);
    Drag(162, -100);
    EXPECT_EQ(RectText(mA->mBounds), "0,0,50,300");
}

} // namespace
