// The view base: refreshes, bounds, visibility, hits, Tab steps and the handler it reports to.
#include "ViewKit.h"

#include "RaisedBy.h"
#include "UApplication.h"

#include <memory>

namespace {

class ViewBase : public testing::Test {
protected:
    // The caller owns the view, 40 wide and 20 high at (10, 10). Showing it and making it inactive
    // may already reach the handler, so those records are cleared and the tests count from zero.
    CLogView* NewShownView()
    {
        CLogView* v = new CLogView(&mHandler, SRect(10, 10, 50, 30), "v", mLog);
        v->SetVisible(true);
        v->ChangeState(viewState_Inactive);
        mHandler.mRefreshes.clear();
        mHandler.mVisibles.clear();
        return v;
    }

    TLog mLog;
    CLogHandler mHandler;
};

TEST_F(ViewBase, NewViewIsHiddenEnabledAndUnfocusable)
{
    CView v(&mHandler, SRect(1, 2, 3, 4));
    EXPECT_EQ(v.mHandler, &mHandler);
    EXPECT_EQ(v.mState, viewState_Hidden);
    EXPECT_FALSE(v.mIsVisible);
    EXPECT_TRUE(v.mIsEnabled);
    EXPECT_FALSE(v.mCanFocus);
    EXPECT_EQ(v.mID, 0u);
    EXPECT_EQ(v.mSizing, 0);
}

TEST_F(ViewBase, RefreshIsClampedAndIgnoredWhenItCannotShow)
{
    std::unique_ptr<CLogView> v(NewShownView());
    // Only the part inside the view is passed on, from (10, 10) to (20, 20). The next rectangle
    // lies wholly outside and asks for nothing.
    v->Refresh(SRect(0, 0, 20, 20));
    v->Refresh(SRect(60, 60, 70, 70));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(10, 10, 20, 20));

    // Three ways in which a refresh cannot show: the hidden state, the visible flag off, and no
    // handler to tell. The flag is written directly, so SetVisible has no chance to ask for a
    // redraw of its own, and the count stays at 1.
    v->ChangeState(viewState_Hidden);
    v->Refresh(v->mBounds);
    v->ChangeState(viewState_Inactive);
    v->mIsVisible = false;
    v->Refresh(v->mBounds);
    CLogView free(nullptr, SRect(0, 0, 5, 5), "free", mLog);
    free.SetVisible(true);
    free.Refresh(free.mBounds);
    EXPECT_EQ(mHandler.mRefreshes.size(), 1u);
}

TEST_F(ViewBase, SetBoundsRedrawsOldAndNewArea)
{
    std::unique_ptr<CLogView> v(NewShownView());
    EXPECT_FALSE(v->SetBounds(v->mBounds));
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    EXPECT_EQ(mHandler.mSetBounds, 0);

    EXPECT_TRUE(v->SetBounds(SRect(40, 10, 80, 30)));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    // One request covers both places: the old area runs from 10 to 50 across, the new one from 40
    // to 80.
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(10, 10, 80, 30));
    EXPECT_EQ(mHandler.mSetBounds, 1);
}

TEST_F(ViewBase, HidingInvalidatesItsAreaOnce)
{
    std::unique_ptr<CLogView> v(NewShownView());
    EXPECT_TRUE(v->SetVisible(false));
    // Hiding a hidden view returns false and reports nothing, so there is one redraw and one
    // visibility change in all.
    EXPECT_FALSE(v->SetVisible(false));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(mHandler.mRefreshes[0], v->mBounds);
    EXPECT_EQ(mHandler.mVisibles, std::vector<bool>({false}));
}

TEST_F(ViewBase, HitCarriesTheViewAndAtMost256Bytes)
{
    std::unique_ptr<CLogView> v(NewShownView());
    v->mID = 7;
    v->mCommandID = 1001;
    // One byte more than the limit, so that both 256 and 257 can be tried. The mark at index 255
    // shows that the last allowed byte arrives.
    Uint8 data[257] = {};
    data[255] = 0x5A;
    v->Hit(hitType_Activate, 2, 3, data, 256);
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    const SHitMsgData& hit = mHandler.mHits[0];
    EXPECT_EQ(hit.view, v.get());
    EXPECT_EQ(hit.id, 7u);
    EXPECT_EQ(hit.cmd, 1001u);
    EXPECT_EQ(hit.type, Uint32(hitType_Activate));
    EXPECT_EQ(hit.part, 2u);
    EXPECT_EQ(hit.param, 3u);
    EXPECT_EQ(hit.dataSize, 256);
    EXPECT_EQ(hit.data[255], 0x5A);

    // One byte too many raises an error before the handler is told, so the count of hits stays at
    // 1.
    EXPECT_EQ(RaisedBy([&] { v->Hit(hitType_Activate, 0, 0, data, 257); }), kErrBadArgument);
    EXPECT_EQ(mHandler.mHits.size(), 1u);

    CLogView free(nullptr, SRect(), "free", mLog);
    // Without a handler there is nobody to tell, and the call returns without an error even for a
    // size over the limit.
    free.Hit(hitType_Activate, 0, 0, data, 300);
}

// The flags and state a view starts with, then what TabFocusNext must return and the state it must
// leave. The name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
struct STabCase {
    const char* name;
    bool canFocus, visible, enabled;
    Uint8 state;
    bool taken;
    Uint8 stateAfter;
};

class ViewTabStep : public testing::TestWithParam<STabCase> {};

TEST_P(ViewTabStep, TakesOrGivesUpTheFocus)
{
    const STabCase& c = GetParam();
    CView v(nullptr, SRect(0, 0, 10, 10));
    // Written straight into the fields, so that TabFocusNext is the one call that can change the
    // state.
    v.mCanFocus = c.canFocus;
    v.mIsVisible = c.visible;
    v.mIsEnabled = c.enabled;
    v.mState = c.state;
    EXPECT_EQ(v.TabFocusNext(), c.taken);
    EXPECT_EQ(v.mState, c.stateAfter);
}

// Each row differs from the first in one input, so a failure points to the condition that broke. A
// focused view returns false and becomes inactive, which lets the focus move on; the other
// refusals leave the state as it was.
INSTANTIATE_TEST_SUITE_P(Cases, ViewTabStep,
    testing::Values(STabCase{"InactiveTakes", true, true, true, viewState_Inactive, true, viewState_Focus},
                    STabCase{"FocusedGivesUp", true, true, true, viewState_Focus, false, viewState_Inactive},
                    STabCase{"Hidden", true, true, true, viewState_Hidden, false, viewState_Hidden},
                    STabCase{"Blocked", true, true, true, viewState_Blocked, false, viewState_Blocked},
                    STabCase{"CannotFocus", false, true, true, viewState_Inactive, false, viewState_Inactive},
                    STabCase{"Invisible", true, false, true, viewState_Inactive, false, viewState_Inactive},
                    STabCase{"Disabled", true, true, false, viewState_Inactive, false, viewState_Inactive}),
    [](const testing::TestParamInfo<STabCase>& i) { return std::string(i.param.name); });

TEST_F(ViewBase, ButtonFlagsFollowPressAndRelease)
{
    CView v(nullptr, SRect(0, 0, 10, 10));
    v.MouseDown(Mouse(1, 1, mouseButton_Right));
    // A button code that matches none of the three flags: it sets nothing and leaves the right
    // button marked as down.
    v.MouseDown(Mouse(1, 1, 0x99));
    EXPECT_TRUE(v.mIsRightMouseBtnDown);
    EXPECT_FALSE(v.mIsLeftMouseBtnDown);
    EXPECT_FALSE(v.mIsMiddleMouseBtnDown);
    v.MouseUp(Mouse(1, 1, mouseButton_Right));
    EXPECT_FALSE(v.mIsRightMouseBtnDown);
}

TEST_F(ViewBase, PlainViewFullSizeIsItsBounds)
{
    std::unique_ptr<CLogView> v(NewShownView());
    v->SetFullSize();
    v->SetFullHeight();
    v->SetFullWidth();
    EXPECT_EQ(v->mBounds, SRect(10, 10, 50, 30));
    // The bounds are already the full size, so the handler hears of no change.
    EXPECT_EQ(mHandler.mSetBounds, 0);
}

TEST_F(ViewBase, CaptureAndScreenDeltaGoThroughTheHandler)
{
    std::unique_ptr<CLogView> v(NewShownView());
    v->CaptureMouse();
    EXPECT_TRUE(v->mHasMouseCapture);
    Int32 h, vv;
    v->GetScreenDelta(h, vv);
    EXPECT_EQ(h, 1000);
    EXPECT_EQ(vv, 2000);
    // a view destroyed while it holds the capture gives it back
    v.reset();
    // The capture is taken once and given back once, by the destruction of the view alone, as the
    // test never releases it.
    EXPECT_EQ(mHandler.mCaptures, 1);
    EXPECT_EQ(mHandler.mReleases, 1);
}

TEST_F(ViewBase, TimerTicksQueuedForADestroyedViewAreNeverDelivered)
{
    struct CTicker : CView {
        // The count is kept by reference in the test, so it can still be read after the view is
        // gone.
        CTicker(int& ioTicks) : CView(nullptr, SRect()), mTicks(ioTicks) {}
        void Timer(TTimerObj*) override { mTicks++; }
        using CView::TimerHandler;
        int& mTicks;
    };
    int ticks = 0;
    CTicker* v = new CTicker(ticks);
    // The first message is delivered while the view lives, which proves that the route works.
    // Without it, the unchanged count at the end would prove nothing.
    UApplication::PostMessage(msg_Timer, nullptr, 0, 0, CTicker::TimerHandler, v);
    UApplication::Process();
    EXPECT_EQ(ticks, 1);
    UApplication::PostMessage(msg_Timer, nullptr, 0, 0, CTicker::TimerHandler, v);
    // The message is still queued and carries a pointer to this view. Destroying the view has to
    // withdraw it, or Process would call Timer on freed memory.
    delete v;
    UApplication::Process();
    EXPECT_EQ(ticks, 1);
}

} // namespace
