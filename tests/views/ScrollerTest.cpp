// The scroller: its layout per option, scroll values and their clamping, the bars under the
// mouse with their repeat, the scrolling keys, drawing through the visible area, drags.
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "CScrollerView.h"
#include "UApplication.h"
#include "UControls.h"
#include "UDragAndDrop.h"
#include "UKeyboard.h"
#include "UTimer.h"

#include <cctype>

namespace {

// Content that paints bands of 50 pixels, red and blue in turn from its top.
class CBandView : public CLogView {
public:
    using CLogView::CLogView;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32) override
    {
        // Paints the whole content whatever the update rectangle says, so any cutting seen in the
        // image is the scroller's work. Rows 0 to 49 are red, 50 to 99 blue, 100 to 149 red again.
        for (Int32 top = mBounds.top; top < mBounds.bottom; top += 50) {
            UGraphics::SetInkColor(inImage, ((top - mBounds.top) / 50) % 2 ? color_Blue : color_Red);
            UGraphics::FillRect(inImage, SRect(mBounds.left, top, mBounds.right, std::min(top + 50, mBounds.bottom)));
        }
        // The rectangle is noted as the content receives it, in the content's own coordinates.
        Note("draw " + RectText(inUpdate));
    }
    void DragEnter(const SDragMsgData& inMsg) override
    {
        CLogView::DragEnter(inMsg);
        if (mAcceptsDrag)
            UDragAndDrop::SetDragAction(inMsg.drag, dragAction_Copy);
    }
    // While this is false the content sets no drag action, which stands for a content that refuses
    // the drag.
    bool mAcceptsDrag = false;
};

// A scroller whose visible area is exactly its bounds (no frame, no bar) unless a test asks
// for options, holding content of a given size.
class Scroller : public testing::Test {
protected:
    void Make(const SRect& inBounds, Uint32 inOptions, Int32 inContentWidth, Int32 inContentHeight)
    {
        mScroller = std::make_unique<CScrollerView>(&mHandler, inBounds, inOptions, 0);
        // The scroller takes the content over on construction and deletes it later, so mContent is
        // only a borrowed pointer.
        mContent = new CBandView(mScroller.get(), SRect(0, 0, inContentWidth, inContentHeight), "c", mLog);
        mScroller->SetVisible(true);
        mContent->SetVisible(true);
        mScroller->ChangeState(viewState_Focus);
        V();     // lays out the rectangles the tests aim at
        // Setting up causes log entries and refreshes of its own, which would otherwise count
        // towards the test.
        mLog.clear();
        mHandler.mRefreshes.clear();
    }

    // The vertical position alone. Asking for it also brings it up to date with the content's
    // present size, which the shrinking test relies on.
    Uint32 V()
    {
        Uint32 h, v;
        mScroller->GetScroll(h, v);
        return v;
    }

    // A press, with the pointer entering first as the container sends it.
    void Press(Int32 x, Int32 y)
    {
        mScroller->MouseEnter(Mouse(x, y, 0));
        mScroller->MouseDown(Mouse(x, y));
    }

    // One tick of the scroller's own timer through the message queue.
    void Tick()
    {
        // In a helper an ASSERT leaves only the helper: the test goes on, marked as failed.
        ASSERT_NE(mScroller->mScrollTimer, nullptr);
        UTimer::Simulate(mScroller->mScrollTimer);
        UApplication::Process();
    }

    // Members are destroyed in reverse order, so the scroller and its content go before the
    // handler and the log they refer to.
    TLog mLog;
    CLogHandler mHandler;
    std::unique_ptr<CScrollerView> mScroller;
    CBandView* mContent = nullptr;
};

struct SLayoutCase {
    Uint32 options;
    Uint16 margin;
    bool canFocus;
    SRect content, vbar, hbar;
    const char* name;
};

class ScrollerLayout : public testing::TestWithParam<SLayoutCase> {};

TEST_P(ScrollerLayout, PlacesTheVisibleAreaAndTheBars)
{
    const SLayoutCase& c = GetParam();
    CScrollerView s(nullptr, SRect(0, 0, 200, 100), c.options, c.margin);
    s.SetCanFocus(c.canFocus);
    EXPECT_EQ(s.GetVisibleContentWidth(), c.content.GetWidth());
    EXPECT_EQ(RectText(s.mContentRect), RectText(c.content));
    EXPECT_EQ(RectText(s.mVScrollRect), RectText(c.vbar));
    EXPECT_EQ(RectText(s.mHScrollRect), RectText(c.hbar));
}

// A bar is 16 wide. The default frame takes 2 pixels and room for the focus ring one more, so the
// content starts at 2 or 3; a margin of 2 brings it to 5. With options 0x36 a focusable scroller
// gets no such extra pixel. With both bars, the vertical one ends at 85 and the horizontal one
// starts at 84, so they share one row.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollerLayout, testing::Values(
    SLayoutCase{kDefaultScrollOptions, 0, false, {2, 2, 183, 98}, {183, 1, 199, 99}, {}, "Default"},
    SLayoutCase{kDefaultScrollOptions, 0, true, {3, 3, 182, 97}, {182, 2, 198, 98}, {}, "DefaultFocusable"},
    SLayoutCase{0x36, 0, true, {1, 1, 184, 99}, {184, 0, 200, 100}, {}, "PlainFrameNoRing"},
    SLayoutCase{0x17, 0, false, {1, 1, 184, 84}, {184, 0, 200, 85}, {0, 84, 185, 100}, "BothBars"},
    SLayoutCase{scrollOpt_HorizBar, 0, false, {0, 0, 200, 84}, {}, {0, 84, 200, 100}, "HorizontalOnly"},
    SLayoutCase{scrollOpt_StandardBox, 2, true, {5, 5, 195, 95}, {}, {}, "BoxWithMargin"},
    SLayoutCase{0, 0, true, {1, 1, 199, 99}, {}, {}, "FocusRoomOnly"}),
    [](const testing::TestParamInfo<SLayoutCase>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(Scroller, PositionIsClampedToTheContentThatDoesNotFit)
{
    Make(SRect(0, 0, 100, 100), 0, 100, 300);
    mScroller->ScrollToBottom();
    // The limit is the content's height less the visible one: 300 - 100 = 200.
    EXPECT_EQ(V(), 200u);
    EXPECT_TRUE(mScroller->IsScrolledToBottom());
    mScroller->SetScroll(0, 5000);
    EXPECT_EQ(V(), 200u);
    mScroller->ScrollToTop();
    EXPECT_EQ(V(), 0u);
    EXPECT_FALSE(mScroller->IsScrolledToBottom());

    // a content that fits does not scroll and is never "at the bottom" unless it just fits
    mContent->SetBounds(SRect(0, 0, 100, 80));
    mScroller->SetScroll(0, 50);
    EXPECT_EQ(V(), 0u);
    EXPECT_FALSE(mScroller->IsScrolledToBottom());
    mContent->SetBounds(SRect(0, 0, 100, 100));
    // At equal heights the limit is 0, so top and bottom are the same position.
    mScroller->ScrollToBottom();
    EXPECT_EQ(V(), 0u);
    EXPECT_TRUE(mScroller->IsScrolledToBottom());
}

TEST_F(Scroller, ShrinkingContentIsPulledBackAndTheBarRedrawn)
{
    Make(SRect(0, 0, 120, 100), scrollOpt_VertBar, 104, 300);
    mScroller->SetScroll(0, 200);
    // Only refreshes caused by the shrinking may count. At a height of 150 the limit drops from
    // 200 to 50, which is below the current position.
    mHandler.mRefreshes.clear();
    mContent->SetBounds(SRect(0, 0, 104, 150));
    EXPECT_EQ(V(), 50u);
    bool barRedrawn = false;
    for (const SRect& r : mHandler.mRefreshes)
        barRedrawn |= r.Intersects(mScroller->mVScrollRect);
    EXPECT_TRUE(barRedrawn);

    // the position survives a resize of the scroller itself
    mScroller->SetBounds(SRect(0, 0, 140, 100));
    EXPECT_EQ(V(), 50u);
}

struct SRectCase {
    const char* name;
    SRect rect;
    Uint16 align;
    Uint32 expected;     // vertical position from 100
};

// GoogleTest takes no spaces or commas in a case name, so "just below" becomes "justbelow"; names
// must still differ once stripped. The cast matters because isalnum is undefined for negative
// values.
std::string CaseName(const testing::TestParamInfo<SRectCase>& inInfo)
{
    std::string name;
    for (const char* c = inInfo.param.name; *c; c++)
        if (std::isalnum(Uint8(*c)))
            name += *c;
    return name;
}

// Scroller is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ScrollerToRect : public Scroller, public testing::WithParamInterface<SRectCase> {};

TEST_P(ScrollerToRect, ScrollsAsLittleAsNeededOrAsAligned)
{
    // From position 100 the rows 100 to 199 are in view, and the furthest position is 900.
    Make(SRect(0, 0, 100, 100), 0, 100, 1000);
    mScroller->SetScroll(0, 100);
    mScroller->ScrollToRect(GetParam().rect, GetParam().align);
    EXPECT_EQ(V(), GetParam().expected) << GetParam().name;
}

// A rectangle ending at 220 needs 20 more than the 200 in view, hence 120; one starting at 40 is
// brought to the top. Flush bottom would ask for 30 - 100 = -70 and centring for 10 - 50 = -40,
// and both stop at 0. An end at 1010 asks for 910 and stops at 900.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollerToRect, testing::Values(
    SRectCase{"visible", {0, 150, 10, 170}, 0x180, 100},
    SRectCase{"just below", {0, 190, 10, 220}, 0x180, 120},
    SRectCase{"above", {0, 40, 10, 60}, 0x180, 40},
    SRectCase{"visible, only when hidden", {0, 150, 10, 170}, 0x380, 100},
    SRectCase{"partly hidden, only when hidden", {0, 190, 10, 220}, 0x380, 120},
    SRectCase{"flush top", {0, 300, 10, 320}, align_Top, 300},
    SRectCase{"flush bottom near the start stops at 0", {0, 10, 10, 30}, align_Bottom, 0},
    SRectCase{"centred near the start stops at 0", {0, 0, 10, 20}, align_CenterVert, 0},
    SRectCase{"beyond the end lands at the end", {0, 990, 10, 1010}, 0x180, 900}),
    CaseName);

TEST_F(Scroller, ArrowScrollsAtOnceThenRepeatsWhileHeldAndWithin)
{
    Make(SRect(0, 0, 116, 200), scrollOpt_VertBar, 100, 1000);
    const SRect bar = mScroller->mVScrollRect;
    // Eight pixels in from the end of the bar lies on its arrow.
    Press(bar.left + 8, bar.bottom - 8);
    EXPECT_EQ(mScroller->mVScrollPart, scrollPart_EndArrow);
    // The press moves by 16 at once and each tick by 32, which gives 16, 48 and later 80. A press
    // on the other arrow takes 16 off again, leaving 64.
    EXPECT_EQ(V(), 16u);
    Tick();
    EXPECT_EQ(V(), 48u);

    // out of the scroller the repeat pauses; back in, it goes on
    mScroller->MouseLeave(Mouse(300, 300, 0));
    Tick();
    EXPECT_EQ(V(), 48u);
    mScroller->MouseEnter(Mouse(bar.left + 8, bar.bottom - 8, 0));
    Tick();
    EXPECT_EQ(V(), 80u);

    mScroller->MouseUp(Mouse(bar.left + 8, bar.bottom - 8));
    EXPECT_EQ(mScroller->mVScrollPart, 0);
    // Tick insists on a timer, so this also shows that the timer object outlives the press and
    // merely does nothing.
    Tick();
    EXPECT_EQ(V(), 80u);

    // the arrow at the start goes back, not below 0
    Press(bar.left + 8, bar.top + 8);
    EXPECT_EQ(V(), 64u);
    mScroller->MouseUp(Mouse(bar.left + 8, bar.top + 8));
}

TEST_F(Scroller, PageAreaPagesOnceOnAQuickClickAndOnEveryTickWhenHeld)
{
    Make(SRect(0, 0, 116, 200), scrollOpt_VertBar, 100, 1000);
    const SRect bar = mScroller->mVScrollRect;
    // The thumb is at the top, so a point 40 above the bar's end falls between the thumb and the
    // end arrow.
    Press(bar.left + 8, bar.bottom - 40);
    EXPECT_EQ(mScroller->mVScrollPart, scrollPart_PageAfter);
    // The page area waits: either the first tick pages or, if none came, the release does. The
    // second press below got its tick, so its release adds nothing.
    EXPECT_EQ(V(), 0u);
    mScroller->MouseUp(Mouse(bar.left + 8, bar.bottom - 40));
    EXPECT_EQ(V(), 200u);

    Press(bar.left + 8, bar.bottom - 40);
    Tick();
    EXPECT_EQ(V(), 400u);
    mScroller->MouseUp(Mouse(bar.left + 8, bar.bottom - 40));
    EXPECT_EQ(V(), 400u);
}

TEST_F(Scroller, ThumbFollowsThePointer)
{
    Make(SRect(0, 0, 116, 200), scrollOpt_VertBar, 100, 1000);
    SRect thumb;
    SScrollBarInfo info = {0, 800, 200, 1000, 0};
    // The thumb's place is worked out from the same numbers as the scroller's bar, with 800 as the
    // furthest position (1000 - 200), so the test need not know how long a thumb is.
    UScrollBar::GetPartRect(mScroller->mVScrollRect, info, scrollPart_Thumb, thumb);
    Press(thumb.left + 4, thumb.top + 4);
    EXPECT_EQ(mScroller->mVScrollPart, scrollPart_Thumb);
    // Far below the bar, so the position stops at its limit of 800. Returning to the point of the
    // press gives exactly 0, because the grip inside the thumb is kept.
    mScroller->MouseMove(Mouse(thumb.left + 4, 1000, 0));
    EXPECT_EQ(V(), 800u);
    mScroller->MouseMove(Mouse(thumb.left + 4, thumb.top + 4, 0));
    EXPECT_EQ(V(), 0u);
    mScroller->MouseUp(Mouse(thumb.left + 4, thumb.top + 4));
    EXPECT_EQ(mScroller->mVScrollPart, 0);
}

TEST_F(Scroller, BarOfAContentThatFitsTakesNoPress)
{
    Make(SRect(0, 0, 116, 200), scrollOpt_VertBar, 100, 150);
    // This is where the end arrow would be: the bar spans 100 to 116 and its last 16 rows start at
    // 184. No timer is made for a press that hits no part.
    Press(108, 190);
    EXPECT_EQ(mScroller->mVScrollPart, 0);
    EXPECT_EQ(mScroller->mScrollTimer, nullptr);
}

TEST_F(Scroller, PressesInTheVisibleAreaReachTheContentInItsOwnSpace)
{
    Make(SRect(10, 20, 126, 220), scrollOpt_VertBar, 100, 1000);
    mScroller->SetScroll(0, 300);
    Press(15, 30);
    mScroller->MouseUp(Mouse(15, 30));
    // The scroller's corner is taken off and the scroll position added: 15 - 10 = 5 across, 30 -
    // 20 + 300 = 310 down.
    EXPECT_EQ(mLog, TLog({"c enter 5,310", "c down 5,310", "c up 5,310"}));
}

TEST_F(Scroller, ScrollingKeysStayWithTheScrollerAndOthersReachTheContent)
{
    Make(SRect(0, 0, 100, 100), 0, 100, 1000);
    EXPECT_TRUE(mScroller->KeyDown(Key(key_End)));
    EXPECT_EQ(V(), 900u);
    EXPECT_TRUE(mScroller->KeyDown(Key(key_PageUp)));
    EXPECT_EQ(V(), 800u);
    EXPECT_TRUE(mScroller->KeyRepeat(Key(key_PageDown)));
    EXPECT_EQ(V(), 900u);
    EXPECT_TRUE(mScroller->KeyDown(Key(key_Home)));
    EXPECT_EQ(V(), 0u);
    // A scrolling key counts as handled even when there is nothing left to scroll, so it does not
    // leak to the content at the ends.
    EXPECT_TRUE(mScroller->KeyDown(Key(key_PageUp)));
    EXPECT_EQ(V(), 0u);
    // The release of a scrolling key is held back too; otherwise the content would get a key up
    // without its key down.
    mScroller->KeyUp(Key(key_Home));
    EXPECT_TRUE(mLog.empty());

    mContent->mTakesKeys = false;
    // The content logs the key but declines it, and the scroller passes that answer on to its
    // caller.
    EXPECT_FALSE(mScroller->KeyDown(Key(key_Down)));
    mScroller->KeyUp(Key(key_Down));
    EXPECT_EQ(mLog, TLog({"c keydown 133", "c keyup 133"}));
}

TEST_F(Scroller, DrawsTheScrolledContentClippedToTheVisibleArea)
{
    Make(SRect(0, 0, 200, 100), 0x36, 183, 400);
    mScroller->SetScroll(0, 75);
    // The image is 20 larger each way than the scroller and painted green first, so content drawn
    // outside would show.
    TImageObj* image = UGraphics::NewCompatibleImage(220, 120);
    UGraphics::SetInkColor(image, color_Green);
    UGraphics::FillRect(image, SRect(0, 0, 220, 120));
    mScroller->Draw(image, SRect(0, 0, 200, 100), 8);
    HDC dc = _ImageToDC(image);
    auto at = [dc](int x, int y) { return ::GetPixel(dc, x, y) & 0xFFFFFF; };
    // content rows 75..99 are the second band (blue), from 100 the third (red)
    EXPECT_EQ(at(10, 1), RGB(0, 0, 255));
    // The visible area starts at y = 1 with content row 75, so y = 25 shows row 99, the last blue
    // one, and y = 26 row 100.
    EXPECT_EQ(at(10, 25), RGB(0, 0, 255));
    EXPECT_EQ(at(10, 26), RGB(255, 0, 0));
    // the frame, and nothing of the content beyond the visible area
    EXPECT_EQ(at(10, 0), RGB(0, 0, 0));
    EXPECT_EQ(at(10, 99), RGB(0, 0, 0));
    EXPECT_EQ(at(210, 50), RGB(0, 255, 0));
    UGraphics::DisposeImage(image);
    // The update rectangle is only moved into the content's space, not cut: 0 - 1 + 75 = 74 at the
    // top and 100 - 1 + 75 = 174 at the bottom.
    EXPECT_EQ(mLog, TLog({"c draw -1,74,199,174"}));
}

TEST_F(Scroller, ContentRefreshesAreTranslatedAndCutToTheVisibleArea)
{
    Make(SRect(10, 10, 110, 110), 0, 100, 1000);
    mScroller->SetScroll(0, 100);
    mHandler.mRefreshes.clear();
    mContent->Refresh(SRect(0, 150, 100, 400));
    mContent->Refresh(SRect(0, 0, 100, 50));
    // Rows 150 to 400 land at 60 to 310 and are cut to the scroller's bottom at 110. Rows 0 to 50
    // lie above the visible part, so nothing is passed on for them.
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(RectText(mHandler.mRefreshes[0]), "10,60,110,110");
}

TEST_F(Scroller, HighlightsADragTheContentTakesUntilItLeavesTheScroller)
{
    for (bool accepts : {false, true}) {
        Make(SRect(0, 0, 116, 100), scrollOpt_VertBar, 100, 1000);
        mContent->mAcceptsDrag = accepts;
        TDragObj* drag = UDragAndDrop::New();
        SDragMsgData msg = {};
        msg.drag = drag;
        msg.loc = SPoint(50, 50);
        mScroller->DragEnter(msg);
        EXPECT_EQ(bool(mScroller->mIsDragHilited), accepts);
        msg.loc = SPoint(108, 50);     // over the bar
        mScroller->DragMove(msg);
        // Over the bar the drag has left the content but not the scroller, so the highlight stays
        // until DragLeave.
        EXPECT_EQ(bool(mScroller->mIsDragHilited), accepts);
        EXPECT_FALSE(mContent->mIsDragWithin);
        mScroller->DragLeave(msg);
        EXPECT_FALSE(mScroller->mIsDragHilited);
        UDragAndDrop::Dispose(drag);
    }
}

TEST_F(Scroller, FocusReachesTheContentAndFitsNewContentAtOnce)
{
    Make(SRect(0, 0, 100, 100), kDefaultScrollOptions, 80, 1000);
    EXPECT_EQ(mContent->mState, viewState_Focus);
    mScroller->ChangeState(viewState_Inactive);
    EXPECT_EQ(mContent->mState, viewState_Inactive);

    // a new content replaces and deletes the old one, and starts at the top
    mScroller->SetScroll(0, 500);
    // Creating a view with the scroller as its handler is enough to replace the content. The old
    // view is deleted by this, so mContent must not be used from here on.
    CLogView* next = new CLogView(mScroller.get(), SRect(0, 0, 80, 50), "n", mLog);
    EXPECT_EQ(mScroller->mView, next);
    // The new content takes over the scroller's present state, which was set to inactive above.
    EXPECT_EQ(next->mState, viewState_Inactive);
    EXPECT_EQ(V(), 0u);
}

} // namespace
