// The scroller view: layout, values, drawing and the events of its bars; twin of CScrollerView.h.
#include "CScrollerView.h"

#include <algorithm>

#include "StDrawState.h"
#include "UControls.h"
#include "UDragAndDrop.h"
#include "UGraphics.h"
#include "UKeyboard.h"
#include "URegion.h"
#include "UTimer.h"
#include "UUserInterface.h"

namespace {

// Measured across the bar, including the one unit that IntCalcRects lays over the frame when there
// is one.
const Int32 kBarThickness = 16;
// With both bars, each stops this far short of the far corner.
const Int32 kBarCornerGap = 14;
// The press itself scrolls by this; while the arrow stays held, each timer tick scrolls by
// kArrowRepeatStep instead.
const Int32 kArrowStep = 16;
const Int32 kArrowRepeatStep = 32;
const Uint32 kArrowRepeatMillisecs = 25;
const Uint32 kPageRepeatMillisecs = 100;
// No scroll maximum exceeds it, so the std::min in ScrollTo turns it into the end of the axis, or
// the value becomes 0 where the content fits.
const Uint32 kScrollToEnd = 0xFFFFFFFF;
// ScrollToRect adds these to whatever alignment the caller asks for.
const Uint16 kAlignInside = align_InsideHoriz | align_InsideVert;
// A flag inside the caller's inAlign: ScrollToRect then leaves the position alone if the rectangle
// is already wholly visible.
const Uint16 kAlignOnlyWhenHidden = 0x200;

bool AnyButtonDown(const CView& inView)
{
    return inView.mIsLeftMouseBtnDown || inView.mIsRightMouseBtnDown || inView.mIsMiddleMouseBtnDown;
}

bool IsArrow(Uint32 inPart)
{
    // A range test: it relies on the arrow parts having consecutive values between these two.
    return inPart >= scrollPart_StartArrow && inPart <= scrollPart_StartFwdArrow;
}

bool IsPage(Uint32 inPart)
{
    return inPart == scrollPart_PageBefore || inPart == scrollPart_PageAfter;
}

// Arrows 1 and 3 and the page before the thumb scroll towards the start.
bool TowardsStart(Uint32 inPart)
{
    // The remaining arrows and the page after the thumb answer false, so the answer means
    // something only for a part that IsArrow or IsPage accepts; callers test that first.
    return inPart == scrollPart_StartArrow || inPart == scrollPart_EndBackArrow || inPart == scrollPart_PageBefore;
}

} // namespace

// --- construction

CScrollerView::CScrollerView(CViewHandler* inHandler, const SRect& inBounds)
    : CScrollerView(inHandler, inBounds, kDefaultScrollOptions, 0)
{
}

CScrollerView::CScrollerView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inOptions, Uint16 inMargin)
    : CView(inHandler, inBounds), mOptions(Uint16(inOptions)), mMargin(inMargin)
{
}

CScrollerView::~CScrollerView()
{
    // Stopped first, so that no tick can reach a scroller that is being taken apart.
    UTimer::Dispose(mScrollTimer);
    // deleted while this is still a scroller, so that a capture it holds is passed up
    CView* content = mView;
    // Cleared before the delete, so that HandleRemove, if the dying content calls it, finds no
    // match and neither invalidates nor refreshes this scroller.
    mView = nullptr;
    delete content;
}

// --- layout and values

bool CScrollerView::HasFocusRoom() const
{
    // Such a scroller keeps one extra unit of frame all round, whether or not it has the focus
    // now, so gaining or losing the focus does not move the content.
    return mCanFocus && !(mOptions & scrollOpt_NoFocusRing);
}

// Both flags fall together because the values are derived from the rectangles. Nothing is computed
// here: the next CalcRects or CalcValues does it, so several changes in a row cost one layout.
void CScrollerView::Invalidate()
{
    mRectsValid = 0;
    mValuesValid = 0;
}

// Lays out from the outside in: frame and focus room (f), bars, margin (m), content. o is how far
// a bar overlaps the frame, so that their border lines coincide. Example: bounds (0, 0, 200, 100),
// standard box, no focus room, margin 2, vertical bar alone: f = 2, o = 1, the bar is (183, 1,
// 199, 99) and the content area (4, 4, 181, 96), which leaves the margin of 2 up to the bar.
void CScrollerView::IntCalcRects()
{
    const SRect& b = mBounds;
    const Int32 m = mMargin;
    Int32 f = 0, o = 0;
    if (mOptions & scrollOpt_StandardBox)
        f = 2, o = 1;
    else if (mOptions & scrollOpt_PlainFrame)
        f = 1, o = 1;
    if (HasFocusRoom())
        f++;

    const bool horiz = mOptions & scrollOpt_HorizBar, vert = mOptions & scrollOpt_VertBar;
    const Int32 t = kBarThickness;
    // Read before mContentRect is replaced, because the scroll offset below is measured from the
    // old corner.
    const SPoint oldOrigin = mContentRect.GetTopLeft();
    SRect content(b.left + f + m, b.top + f + m, b.right - f - m, b.bottom - f - m);
    mHScrollRect = mVScrollRect = kZeroRect;
    if (vert) {
        content.right = b.right - f - m - t + o;
        // With a horizontal bar as well, this one stops short at the bottom; in the example above
        // it would end at 84 while the other bar starts at 83, so their borders share a line.
        mVScrollRect = SRect(b.right - f - t + o, b.top + f - o, b.right - f + o,
                             horiz ? b.bottom - f - kBarCornerGap : b.bottom - f + o);
    }
    if (horiz) {
        content.bottom = b.bottom - f - m - t + o;
        mHScrollRect = SRect(b.left + f - o, b.bottom - f - t + o,
                             vert ? b.right - f - kBarCornerGap : b.right - f + o, b.bottom - f + o);
    }
    mContentRect = content;

    // the scroll position survives the layout: the content keeps its offset from the visible area
    SPoint origin = content.GetTopLeft();
    // An all-zero mDestRect means no layout has been made yet, and the content starts at the
    // corner of the visible area. Otherwise the old distance is kept: with the old corner at 4 and
    // the content at -46 (scrolled by 50), a new corner at 5 puts the content at -45.
    if (mDestRect != kZeroRect)
        origin = SPoint(content.left + mDestRect.left - oldOrigin.x, content.top + mDestRect.top - oldOrigin.y);
    // Of the content's own bounds just the size counts; where they lie has no effect on its place
    // in the scroller.
    const Int32 w = mView ? mView->mBounds.GetWidth() : 0, h = mView ? mView->mBounds.GetHeight() : 0;
    mDestRect = SRect(origin.x, origin.y, origin.x + w, origin.y + h);
}

void CScrollerView::IntCalcValues()
{
    const Int32 totalH = mDestRect.GetWidth(), visibleH = mContentRect.GetWidth();
    const Int32 totalV = mDestRect.GetHeight(), visibleV = mContentRect.GetHeight();
    // Unsigned, so this wraps to a huge number when the content is smaller than the visible area.
    // The maxima may therefore be used only together with the enabled flags, which are compared
    // signed below.
    mHScrollMax = Uint32(totalH) - Uint32(visibleH);
    mVScrollMax = Uint32(totalV) - Uint32(visibleV);
    mHScrollVal = Uint32(mContentRect.left - mDestRect.left);
    mVScrollVal = Uint32(mContentRect.top - mDestRect.top);
    mHScrollEnabled = totalH > visibleH;
    mVScrollEnabled = totalV > visibleV;
}

void CScrollerView::CalcRects()
{
    if (mRectsValid)
        return;
    IntCalcRects();
    mRectsValid = 1;
}

// Brings the values up to date on demand. Code that reads a scroll value, maximum or enabled flag
// must call this first, since Invalidate leaves the old ones in place.
void CScrollerView::CalcValues()
{
    if (!mValuesValid) {
        CalcRects();
        IntCalcValues();
        mValuesValid = 1;
    }
    // a content that fits along an axis is shown from its start
    if (!mVScrollEnabled && mVScrollVal != 0)
        ScrollTo(mHScrollVal, 0);
    // ScrollTo and not SetScroll: SetScroll begins with CalcValues, which would find the same
    // value still not 0 and call itself without end.
    if (!mHScrollEnabled && mHScrollVal != 0)
        ScrollTo(0, mVScrollVal);
}

// Differs from CalcValues in comparing the values before and after, so that a bar is redrawn only
// if something it shows has changed. It does nothing while the values are valid, so whoever moves
// or resizes something must clear mValuesValid first.
void CScrollerView::CalcValuesAndRefresh()
{
    if (mValuesValid)
        return;
    const Uint32 oldH = mHScrollVal, oldV = mVScrollVal, oldHMax = mHScrollMax, oldVMax = mVScrollMax;
    const bool oldHOn = mHScrollEnabled, oldVOn = mVScrollEnabled;
    CalcRects();
    IntCalcValues();
    // Set before the calls to SetScroll below, whose CalcValues would otherwise compute everything
    // again.
    mValuesValid = 1;

    SRect bars;
    if (mHScrollVal != oldH || mHScrollMax != oldHMax || bool(mHScrollEnabled) != oldHOn)
        bars |= mHScrollRect;
    if (mVScrollVal != oldV || mVScrollMax != oldVMax || bool(mVScrollEnabled) != oldVOn)
        bars |= mVScrollRect;
    if (!bars.IsEmpty())
        Refresh(bars);

    // The content ends before the visible area does, because one shrank or the other grew; it is
    // pulled back to its end. Example: content 300 high, scrolled by 200, visible height growing
    // from 100 to 150: only 100 are left to show, the new maximum is 150 and the scroll value
    // drops to it. A content that fits goes to 0.
    if (mDestRect.bottom < mContentRect.bottom)
        SetScroll(mHScrollVal, kScrollToEnd);
    if (mDestRect.right < mContentRect.right)
        SetScroll(kScrollToEnd, mVScrollVal);
}

void CScrollerView::SetScroll(Uint32 inH, Uint32 inV)
{
    // ScrollTo limits against the maxima and enabled flags as they stand, so they must be current.
    CalcValues();
    ScrollTo(inH, inV);
}

// Moves mDestRect, from which the scroll values are derived; the values themselves are not set
// here. Expects valid values, and cuts each request to the axis's maximum, or to 0 on an axis that
// does not scroll.
void CScrollerView::ScrollTo(Uint32 inH, Uint32 inV)
{
    const Uint32 h = mHScrollEnabled ? std::min(inH, mHScrollMax) : 0;
    const Uint32 v = mVScrollEnabled ? std::min(inV, mVScrollMax) : 0;
    SRect dest = mDestRect;
    // The std::min keeps the content from starting to the right of, or below, the corner of the
    // visible area.
    dest.MoveTo(std::min(mContentRect.left, Int32(mContentRect.left - Int64(h))),
                std::min(mContentRect.top, Int32(mContentRect.top - Int64(v))));
    // Also ends the chain of calls between this method and CalcValuesAndRefresh once the position
    // is settled.
    if (dest == mDestRect)
        return;
    mDestRect = dest;
    // The rectangles stay valid: scrolling moves the content but does not change the layout.
    mValuesValid = 0;
    if (mView)
        Refresh(mContentRect);
    CalcValuesAndRefresh();
}

void CScrollerView::ScrollBy(bool inVertical, Int64 inDelta)
{
    // Read before SetScroll brings the values up to date, so the callers run CalcValues
    // beforehand. The sum is signed and 64 bits wide: at value 10 a step of -16 gives -6, which
    // becomes 0 instead of wrapping to the far end.
    const Int64 now = inVertical ? mVScrollVal : mHScrollVal;
    const Uint32 to = Uint32(std::clamp<Int64>(now + inDelta, 0, kScrollToEnd));
    if (inVertical)
        SetScroll(mHScrollVal, to);
    else
        SetScroll(to, mVScrollVal);
}

void CScrollerView::GetScroll(Uint32& outH, Uint32& outV)
{
    CalcValues();
    outH = mHScrollVal;
    outV = mVScrollVal;
}

void CScrollerView::ScrollToTop()
{
    // Needed although SetScroll does it too: mHScrollVal is read as an argument before SetScroll
    // runs.
    CalcValues();
    SetScroll(mHScrollVal, 0);
}

void CScrollerView::ScrollToBottom()
{
    CalcValues();
    SetScroll(mHScrollVal, kScrollToEnd);
}

// Takes the rectangle in the content's coordinates, has Align place a copy inside the visible
// part, and scrolls so that the real one appears at that place.
void CScrollerView::ScrollToRect(const SRect& inRect, Uint16 inAlign)
{
    CalcValues();
    SRect visible = mContentRect;
    // From the scroller's coordinates to the content's: with the visible area from 4 to 96 and the
    // content at -46, the visible part is 50 to 142.
    visible.Offset(-mDestRect.left, -mDestRect.top);
    if ((inAlign & kAlignOnlyWhenHidden) && inRect.left >= visible.left && inRect.top >= visible.top
        && inRect.right <= visible.right && inRect.bottom <= visible.bottom)
        return;
    SRect placed = inRect;
    placed.Align(inAlign | kAlignInside, visible);
    // a flush or centred rectangle near the start would ask for a place before 0
    const Int64 h = Int64(inRect.left) - (placed.left - visible.left);
    // Example: a top of 500 with the copy placed at 120 while the visible part starts at 50 gives
    // 500 - 70 = 430, so the rectangle shows 70 below the upper edge. The upper limit is left to
    // ScrollTo.
    const Int64 v = Int64(inRect.top) - (placed.top - visible.top);
    SetScroll(Uint32(std::clamp<Int64>(h, 0, kScrollToEnd)), Uint32(std::clamp<Int64>(v, 0, kScrollToEnd)));
}

Int32 CScrollerView::GetVisibleContentWidth()
{
    CalcRects();
    return mContentRect.GetWidth();
}

Int32 CScrollerView::GetVisibleContentHeight()
{
    CalcRects();
    return mContentRect.GetHeight();
}

// --- settings and state

void CScrollerView::SetOptions(Uint16 inOptions)
{
    if (inOptions == mOptions)
        return;
    mOptions = inOptions;
    // Frame, bars and fill depend on the options, and the first two decide the content area.
    Invalidate();
    Refresh(mBounds);
}

void CScrollerView::SetMargin(Uint16 inMargin)
{
    if (inMargin == mMargin)
        return;
    mMargin = inMargin;
    Invalidate();
    Refresh(mBounds);
}

void CScrollerView::SetContentColor(const SColor& inColor)
{
    if (inColor == mContentColor)
        return;
    mContentColor = inColor;
    Refresh(mBounds);
}

// After its own bounds the scroller adjusts the content as its sizing flags ask, then brings the
// values and bars up to date. The scroll offset survives, unless the content would now end too
// early.
bool CScrollerView::SetBounds(const SRect& inBounds)
{
    const Int32 oldWidth = mBounds.GetWidth(), oldHeight = mBounds.GetHeight();
    if (!CView::SetBounds(inBounds))
        return false;
    Invalidate();
    const Int32 dw = mBounds.GetWidth() - oldWidth, dh = mBounds.GetHeight() - oldHeight;
    if (mView && mView->mSizing && (dw || dh)) {
        CView* content = mView;
        const Uint8 sizing = content->mSizing;
        // Where the content goes if it just follows the change in size; the full-size flags then
        // replace its width, its height or both.
        SRect r = BoundsFollowingHolder(content, dw, dh);
        // twice: a text re-wraps at its new width first, and then knows its new height
        for (int pass = 0; pass < 2 && content == mView; pass++) {
            if ((sizing & sizing_FullHeight) && (sizing & sizing_FullWidth)) {
                Uint32 w, h;
                content->GetFullSize(w, h);
                r.right = r.left + Int32(w);
                r.bottom = r.top + Int32(h);
            } else if (sizing & sizing_FullHeight) {
                r.bottom = r.top + Int32(content->GetFullHeight());
            } else if (sizing & sizing_FullWidth) {
                r.right = r.left + Int32(content->GetFullWidth());
            }
            // This may call back into HandleSetBounds, and the content may even be removed
            // meanwhile, which is why the loop compares it with mView before the second pass.
            content->SetBounds(r);
        }
    }
    CalcValuesAndRefresh();
    return true;
}

bool CScrollerView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    UpdateActive();
    // The content shares the scroller's state; HandleInstall gives a new content the same start.
    if (mView)
        mView->ChangeState(inState);
    return true;
}

bool CScrollerView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    if (mView)
        mView->SetEnable(inEnable);
    UpdateActive();
    return true;
}

void CScrollerView::SetCanFocus(bool inCanFocus)
{
    if (bool(mCanFocus) == inCanFocus)
        return;
    CView::SetCanFocus(inCanFocus);
    // Gaining or losing the focus room changes the frame by one unit, which moves the bars and the
    // content area.
    Invalidate();
    Refresh(mBounds);
}

// Works out the two drawing flags from state, enabling and options, and redraws as little as the
// change allows. Must run after each change of state or enabling, since Draw relies on the stored
// flags.
void CScrollerView::UpdateActive()
{
    const bool disabled = !mIsEnabled || mState == viewState_Blocked;
    const bool focus = !disabled && mCanFocus && mState == viewState_Focus && (mOptions & scrollOpt_StandardBox)
                       && !(mOptions & scrollOpt_NoFocusRing);
    // The focus ring runs round the whole box, so everything is redrawn, which covers a change of
    // the disabled look too.
    if (focus != bool(mIsDrawFocus)) {
        mIsDrawFocus = focus;
        mIsDrawDisabled = disabled;
        Refresh(mBounds);
    } else if (disabled != bool(mIsDrawDisabled)) {
        mIsDrawDisabled = disabled;
        CalcValues();
        // A bar with nothing to scroll is drawn disabled anyway, so its look does not change and
        // it needs no redraw.
        if ((mOptions & scrollOpt_VertBar) && mVScrollEnabled)
            Refresh(mVScrollRect);
        if ((mOptions & scrollOpt_HorizBar) && mHScrollEnabled)
            Refresh(mHScrollRect);
    }
}

// --- drawing

SScrollBarInfo CScrollerView::BarInfo(bool inVertical, Uint32 inDepth) const
{
    SScrollBarInfo info;
    info.value = inVertical ? mVScrollVal : mHScrollVal;
    info.max = inVertical ? mVScrollMax : mHScrollMax;
    info.visible = Uint32(inVertical ? mContentRect.GetHeight() : mContentRect.GetWidth());
    info.total = Uint32(inVertical ? mDestRect.GetHeight() : mDestRect.GetWidth());
    info.options = inDepth < 4 ? kControlOption_LowDepth : 0;
    return info;
}

// The content area with its margin, which is also the area that Draw fills. Expects valid
// rectangles.
SRect CScrollerView::HiliteRect() const
{
    SRect r = mContentRect;
    r.Inset(-Int32(mMargin), -Int32(mMargin));
    return r;
}

// Paints from the back to the front: fill, content, drag hilite, then frame and bars.
void CScrollerView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    CalcRects();
    CalcValues();

    SRect area;
    // A scroller with neither box nor frame is not filled, so whatever lies behind it shows around
    // the content.
    if (!(mOptions & scrollOpt_NoContentFill) && (mOptions & (scrollOpt_StandardBox | scrollOpt_PlainFrame))
        && HiliteRect().GetIntersection(inUpdate, area)) {
        UGraphics::SetInkColor(inImage, mContentColor);
        UGraphics::FillRect(inImage, area);
    }

    if (mView) {
        // Keeps the changes of clip and origin to this block; the hilite and the bars below are
        // drawn in the scroller's own coordinates.
        StDrawState saved(inImage);
        UGraphics::IntersectClip(inImage, mContentRect);
        // the clip stays where it is on the device while the origin moves to the content's
        UGraphics::MoveClip(inImage, -mDestRect.left, -mDestRect.top);
        UGraphics::AddOrigin(inImage, mDestRect.left, mDestRect.top);
        SRect update = inUpdate;
        update.Offset(-mDestRect.left, -mDestRect.top);
        mView->DrawInOwner(inImage, update, inDepth);
    }

    if (mIsDragHilited)
        UDragAndDrop::DrawHilite(inImage, HiliteRect());

    const SRect& c = mContentRect;
    // An update inside the content area touches neither frame nor bars. This is the usual case
    // when the content refreshes itself, as HandleRefresh cuts its rectangles to that area.
    if (inUpdate.left >= c.left && inUpdate.top >= c.top && inUpdate.right <= c.right && inUpdate.bottom <= c.bottom)
        return;
    UGraphics::Reset(inImage);
    if (mOptions & scrollOpt_StandardBox) {
        UUserInterface::DrawStandardBox(inImage, mBounds, nullptr, !mIsEnabled, HasFocusRoom(), mIsDrawFocus);
    } else if (mOptions & scrollOpt_PlainFrame) {
        SRect frame = mBounds;
        // Leaves the outermost unit free, as IntCalcRects counted it into the frame.
        if (HasFocusRoom())
            frame.Inset(1, 1);
        UGraphics::SetInkColor(inImage, color_Black);
        UGraphics::SetPenSize(inImage, 1);
        UGraphics::FrameRect(inImage, frame);
    }
    if ((mOptions & scrollOpt_VertBar) && mVScrollRect.Intersects(inUpdate)) {
        if (!mVScrollEnabled || mIsDrawDisabled)
            UScrollBar::DrawDisabled(inImage, mVScrollRect, BarInfo(true, inDepth));
        else
            UScrollBar::Draw(inImage, mVScrollRect, BarInfo(true, inDepth), mVScrollPart);
    }
    if ((mOptions & scrollOpt_HorizBar) && mHScrollRect.Intersects(inUpdate)) {
        if (!mHScrollEnabled || mIsDrawDisabled)
            UScrollBar::DrawDisabled(inImage, mHScrollRect, BarInfo(false, inDepth));
        else
            UScrollBar::Draw(inImage, mHScrollRect, BarInfo(false, inDepth), mHScrollPart);
    }
}

// --- mouse

template <class TMsg>
TMsg CScrollerView::ToContent(const TMsg& inMsg) const
{
    // Serves mouse and drag messages alike, on a copy, so the caller's message keeps the
    // scroller's coordinates. With the content at -46, a point at 30 becomes 76.
    TMsg msg = inMsg;
    msg.loc.x -= mDestRect.left;
    msg.loc.y -= mDestRect.top;
    return msg;
}

// The point decides who gets the press: content, vertical bar or horizontal bar. On the margin or
// the frame nothing further happens.
void CScrollerView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    CalcValues();
    if (!mIsEnabled || (mState != viewState_Inactive && mState != viewState_Focus))
        return;
    if (mContentRect.IsPointWithin(inMsg.loc)) {
        if (mView)
            mView->MouseDown(ToContent(inMsg));
    } else if ((mOptions & scrollOpt_VertBar) && mVScrollRect.IsPointWithin(inMsg.loc)) {
        PressBar(true, inMsg.loc);
    } else if ((mOptions & scrollOpt_HorizBar) && mHScrollRect.IsPointWithin(inMsg.loc)) {
        PressBar(false, inMsg.loc);
    }
}

// Records the pressed part, which the timer, MouseMove and ReleaseBar go by until the release. An
// arrow scrolls at once; a page waits for the first tick or for the release; the thumb waits for
// the mouse to move.
void CScrollerView::PressBar(bool inVertical, const SPoint& inPt)
{
    if (!(inVertical ? mVScrollEnabled : mHScrollEnabled))
        return;
    const SRect& bar = inVertical ? mVScrollRect : mHScrollRect;
    Uint16& pressed = inVertical ? mVScrollPart : mHScrollPart;
    const Uint32 part = UScrollBar::PointToPart(bar, BarInfo(inVertical, 8), inPt);
    // Pressing the part already held, for instance with a second button, must not scroll again or
    // restart the timer.
    if (part == pressed)
        return;
    // Stored before any scrolling, so that a bar redrawn because of it shows the part pressed.
    pressed = Uint16(part);
    if (IsArrow(part))
        ScrollBy(inVertical, TowardsStart(part) ? -kArrowStep : kArrowStep);
    else if (part == scrollPart_Thumb)
        mThumbDelta = UScrollBar::GetThumbDelta(bar, BarInfo(inVertical, 8), inPt);
    // Asked for after the scrolling, since the parts beside the thumb change with the value.
    SRect partRect;
    UScrollBar::GetPartRect(bar, BarInfo(inVertical, 8), part, partRect);
    Refresh(partRect);
    if (!IsArrow(part) && !IsPage(part))
        return;
    // Made at the first need and kept until the destructor.
    if (!mScrollTimer)
        mScrollTimer = UTimer::New(CView::TimerHandler, this);
    // Tells ReleaseBar whether a page has already been scrolled during this press.
    mScrollTimerWentOff = 0;
    UTimer::Start(mScrollTimer, IsArrow(part) ? kArrowRepeatMillisecs : kPageRepeatMillisecs, 1);
}

void CScrollerView::Timer(TTimerObj*)
{
    // With the pointer outside the scroller the repeats pause while the timer keeps running, so
    // they go on when it comes back. Being within the scroller is enough; the pointer need not be
    // on the pressed part.
    if (!mIsMouseWithin || !AnyButtonDown(*this))
        return;
    CalcValues();
    if (mVScrollPart)
        RepeatBar(true);
    else if (mHScrollPart)
        RepeatBar(false);
}

void CScrollerView::RepeatBar(bool inVertical)
{
    const Uint32 part = inVertical ? mVScrollPart : mHScrollPart;
    const Int64 page = inVertical ? mContentRect.GetHeight() : mContentRect.GetWidth();
    if (IsArrow(part)) {
        ScrollBy(inVertical, TowardsStart(part) ? -kArrowRepeatStep : kArrowRepeatStep);
    } else if (IsPage(part)) {
        // From now on the release must not add a page of its own.
        mScrollTimerWentOff = 1;
        ScrollBy(inVertical, TowardsStart(part) ? -page : page);
    }
}

void CScrollerView::MouseUp(const SMouseMsgData& inMsg)
{
    // Unlike MouseDown, nothing here depends on state or enabling, so a press under way ends
    // properly even if the scroller was disabled meanwhile.
    CView::MouseUp(inMsg);
    CalcValues();
    if (mVScrollPart)
        ReleaseBar(true);
    else if (mHScrollPart)
        ReleaseBar(false);
    // Goes by the content's buttons and not by the point, so a press begun in the content ends
    // there even when the pointer has left it.
    if (mView && AnyButtonDown(*mView))
        mView->MouseUp(ToContent(inMsg));
}

void CScrollerView::ReleaseBar(bool inVertical)
{
    Uint16& pressed = inVertical ? mVScrollPart : mHScrollPart;
    const Uint32 part = pressed;
    // PressBar made the timer for exactly these parts, so it exists here.
    if (IsArrow(part) || IsPage(part))
        UTimer::Stop(mScrollTimer);
    // a click shorter than one repeat still pages once
    if (IsPage(part) && !mScrollTimerWentOff) {
        const Int64 page = inVertical ? mContentRect.GetHeight() : mContentRect.GetWidth();
        ScrollBy(inVertical, TowardsStart(part) ? -page : page);
    }
    SRect partRect;
    UScrollBar::GetPartRect(inVertical ? mVScrollRect : mHScrollRect, BarInfo(inVertical, 8), part, partRect);
    // Cleared before the refresh, so that the part is drawn released; the copy in part keeps its
    // number until then.
    pressed = 0;
    Refresh(partRect);
}

void CScrollerView::MouseMove(const SMouseMsgData& inMsg)
{
    CView::MouseMove(inMsg);
    if (!mIsEnabled || (mState != viewState_Inactive && mState != viewState_Focus))
        return;
    CalcValues();
    // A thumb being dragged comes before the content, which gets no moves until the release, even
    // with the pointer over it.
    if (mVScrollPart == scrollPart_Thumb) {
        SetScroll(mHScrollVal, UScrollBar::GetThumbValue(mVScrollRect, BarInfo(true, 8), inMsg.loc, mThumbDelta));
    } else if (mHScrollPart == scrollPart_Thumb) {
        SetScroll(UScrollBar::GetThumbValue(mHScrollRect, BarInfo(false, 8), inMsg.loc, mThumbDelta), mVScrollVal);
    } else if (mView) {
        // The content fills only a part of the scroller, so its enter and leave are worked out
        // here from the point and its own mIsMouseWithin.
        if (mContentRect.IsPointWithin(inMsg.loc)) {
            if (!mView->mIsMouseWithin)
                mView->MouseEnter(ToContent(inMsg));
            else
                mView->MouseMove(ToContent(inMsg));
        } else if (mView->mIsMouseWithin) {
            mView->MouseLeave(ToContent(inMsg));
        }
    }
}

void CScrollerView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    // Lets a content already under the pointer be entered at once. The class name makes the call
    // non-virtual, so a subclass's MouseMove does not run as part of an enter.
    CScrollerView::MouseMove(inMsg);
}

void CScrollerView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    // The pointer can leave from the content straight to the outside, without a MouseMove over the
    // margin in between.
    if (mView && mView->mIsMouseWithin)
        mView->MouseLeave(ToContent(inMsg));
}

// --- keys

// Home, End, Page Up and Page Down scroll the scroller itself and never reach the content.
bool CScrollerView::ScrollKey(const SKeyMsgData& inMsg)
{
    const Uint16 key = inMsg.keyCode;
    if (key != key_Home && key != key_End && key != key_PageUp && key != key_PageDown)
        return false;
    CalcValues();
    // One page is the visible height. The horizontal position stays as it is for all four keys.
    const Int64 page = mContentRect.GetHeight();
    if (key == key_Home)
        SetScroll(mHScrollVal, 0);
    else if (key == key_End)
        SetScroll(mHScrollVal, kScrollToEnd);
    else
        ScrollBy(true, key == key_PageUp ? -page : page);
    // The key counts as handled even if there was nothing to scroll.
    return true;
}

bool CScrollerView::KeyDown(const SKeyMsgData& inMsg)
{
    if (ScrollKey(inMsg))
        return true;
    return mView && mView->KeyDown(inMsg);
}

bool CScrollerView::KeyRepeat(const SKeyMsgData& inMsg)
{
    if (ScrollKey(inMsg))
        return true;
    return mView && mView->KeyRepeat(inMsg);
}

void CScrollerView::KeyUp(const SKeyMsgData& inMsg)
{
    const Uint16 key = inMsg.keyCode;
    // The content did not see these keys go down, so it does not get their release either.
    if (key == key_Home || key == key_End || key == key_PageUp || key == key_PageDown)
        return;
    if (mView)
        mView->KeyUp(inMsg);
}

// --- drags

void CScrollerView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
    CScrollerView::DragMove(inMsg);
}

void CScrollerView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    if (!mView)
        return;
    CalcRects();
    // Kept apart from mView, because the content's drag methods may remove it.
    CView* content = mView;
    const SDragMsgData msg = ToContent(inMsg);
    if (mContentRect.IsPointWithin(inMsg.loc)) {
        if (content->mIsDragWithin) {
            content->DragMove(msg);
            return;
        }
        // The content enters before the hilite is decided. The comparison with mView has to stay
        // first in the test below: if the content is gone, the pointer may no longer be followed.
        content->DragEnter(msg);
        // decided once, on entering: the content may have gone meanwhile
        if (content == mView && !content->IsSelfDrag(inMsg.drag)
            && UDragAndDrop::GetDragAction(inMsg.drag) != dragAction_None) {
            mIsDragHilited = 1;
            Refresh(HiliteRect());
        }
    } else if (content->mIsDragWithin) {
        content->DragLeave(msg);
    }
}

void CScrollerView::DragLeave(const SDragMsgData& inMsg)
{
    CView::DragLeave(inMsg);
    if (mIsDragHilited) {
        mIsDragHilited = 0;
        // The flag is cleared first, so that this redraw leaves the hilite out.
        Refresh(HiliteRect());
    }
    if (mView && mView->mIsDragWithin)
        mView->DragLeave(ToContent(inMsg));
}

bool CScrollerView::Drop(const SDragMsgData& inMsg)
{
    if (!mView)
        return false;
    // ToContent reads mDestRect, which must match the current layout.
    CalcRects();
    return mView->Drop(ToContent(inMsg));
}

// --- as the content's handler

void CScrollerView::HandleInstall(CView* inView)
{
    if (inView == mView)
        return;
    // Given before the base class installs the view, so the content starts in the scroller's
    // state.
    if (inView)
        inView->ChangeState(mState);
    CSingleViewContainer::HandleInstall(inView);
    Invalidate();
    Refresh(mBounds);
}

void CScrollerView::HandleRemove(CView* inView)
{
    if (!inView || inView != mView)
        return;
    // Forgotten but not deleted: a removed view no longer belongs to the scroller, whose next
    // layout gives an empty mDestRect size.
    mView = nullptr;
    Invalidate();
    Refresh(mBounds);
}

// The content changed its size: mDestRect takes it over with the scroll offset kept, and
// CalcValuesAndRefresh then updates the bars and corrects an offset beyond the new end.
void CScrollerView::HandleSetBounds(CView*, const SRect&)
{
    Invalidate();
    CalcValuesAndRefresh();
}

// Turns the content's rectangle into the scroller's coordinates and cuts it to the visible part.
// With the content at -46, its rows 60 to 80 become 14 to 34.
void CScrollerView::HandleRefresh(CView*, const SRect& inRect)
{
    CalcRects();
    SRect r = inRect;
    r.Offset(mDestRect.left, mDestRect.top);
    r.Constrain(mContentRect);
    Refresh(r);
}

void CScrollerView::HandleHit(CView* inView, const SHitMsgData& inHit)
{
    // Passed on with the content as the sender, so the handler sees which view was hit and not the
    // scroller around it.
    if (mHandler)
        mHandler->HandleHit(inView, inHit);
}

void CScrollerView::HandleGetScreenDelta(CView*, Int32& outH, Int32& outV)
{
    CalcRects();
    // Fills both results, so it must come before the additions. Scrollers inside one another each
    // add their own offset this way.
    GetScreenDelta(outH, outV);
    outH += mDestRect.left;
    outV += mDestRect.top;
}

bool CScrollerView::HandleGetVisibleRect(CView*, SRect& outRect)
{
    CalcRects();
    outRect = mContentRect;
    // In the content's coordinates. The result can reach past the content's edges when the content
    // is smaller than the visible area.
    outRect.Offset(-mDestRect.left, -mDestRect.top);
    return true;
}

void CScrollerView::HandleMakeRectVisible(const SRect& inRect, Uint16 inAlign)
{
    ScrollToRect(inRect, inAlign);
}

void CScrollerView::HandleCaptureMouse(CView*)
{
    // Asked for in the scroller's own name, unlike a hit: mouse messages have to come through the
    // scroller, which converts their points for the content.
    if (mHandler)
        mHandler->HandleCaptureMouse(this);
}

void CScrollerView::HandleReleaseMouse(CView*)
{
    if (mHandler)
        mHandler->HandleReleaseMouse(this);
}

TWindowObj* CScrollerView::HandleGetOwningWindow()
{
    return GetOwningWindow();
}
