// The two-pane splitter: the slider read from the children, kept minimums and the drag (twin: CPaneView.h).
#include "CPaneView.h"

#include "UError.h"
#include "UErrorCodes.h"

#include <algorithm>

namespace {

bool IsHorizontal(Uint32 inOrientation)
{
    return inOrientation == paneOrient_LeftOf || inOrientation == paneOrient_RightOf;
}

// The near (left or top) and far (right or bottom) edge of a rectangle along the pane's axis.
struct SEdges {
    // These refer into the rectangle, so writing an edge moves the rectangle itself; EnforceLimits
    // and MouseMove rely on that.
    Int32& nearEdge;
    Int32& farEdge;
    Int32 Size() const { return farEdge - nearEdge; }
};

SEdges Along(SRect& r, bool inHorizontal)
{
    return inHorizontal ? SEdges{r.left, r.right} : SEdges{r.top, r.bottom};
}

} // namespace

CPaneView::CPaneView(CViewHandler* inHandler, const SRect& inBounds) : CContainerView(inHandler, inBounds) {}

CPaneView::~CPaneView() = default;

// Limits are kept by the child's index, so the view has to be installed already; for any other
// view nothing changes.
void CPaneView::SetViewLimits(CView* inView, Int32 inMinWidth, Int32 inMinHeight)
{
    for (Uint32 i = 0; i < 2 && i < mViewList.mCount; i++)
        if (Child(i) == inView)
            mLimit[i] = {inMinWidth, inMinHeight};
}

// --- the slider from the children

void CPaneView::RecalcSlider()
{
    if (!HasBothChildren())
        return;
    const SRect a = Child(0)->mBounds, b = Child(1)->mBounds;
    // Children side by side differ mostly in left and right, stacked ones in top and bottom; a tie
    // counts as stacked. For (0, 0, 100, 200) and (105, 0, 300, 200) the differences are 305
    // across and 0 down, so the first is on the left and the slider spans 100 to 105.
    const Int32 horizDiff = std::abs(a.left - b.left) + std::abs(a.right - b.right);
    const Int32 vertDiff = std::abs(a.top - b.top) + std::abs(a.bottom - b.bottom);
    SRect s;
    if (vertDiff < horizDiff) {
        const bool firstLeft = a.left < b.left && a.right < b.right;
        mOrientation = firstLeft ? paneOrient_LeftOf : paneOrient_RightOf;
        s = firstLeft ? SRect(a.right, 0, b.left, 0) : SRect(b.right, 0, a.left, 0);
        s.top = std::min(a.top, b.top);
        s.bottom = std::max(a.bottom, b.bottom);
    } else {
        const bool firstAbove = a.top < b.top && a.bottom < b.bottom;
        mOrientation = firstAbove ? paneOrient_Above : paneOrient_Below;
        s = firstAbove ? SRect(0, a.bottom, 0, b.top) : SRect(0, b.bottom, 0, a.top);
        s.left = std::min(a.left, b.left);
        s.right = std::max(a.right, b.right);
    }
    // The children's bounds are relative to the pane; the offset puts the slider in the
    // coordinates MouseDown tests it in.
    s.Offset(mBounds.left, mBounds.top);
    mSliderRect = s;
}

void CPaneView::HandleInstall(CView* inView)
{
    // A third child is refused before the base class takes it in.
    if (HasBothChildren())
        __Fail(kErrWrongState);
    CContainerView::HandleInstall(inView);
    RecalcSlider();
}

void CPaneView::HandleSetBounds(CView* inView, const SRect& inNewBounds)
{
    CContainerView::HandleSetBounds(inView, inNewBounds);
    // While the pane moves both children itself, a slider worked out after the first move would
    // mix old and new bounds.
    if (!mIgnoreSetBounds)
        RecalcSlider();
}

// --- resizing

// The first child's minimum first, then the second's, which wins when both cannot hold; the
// child that gives way shrinks to nothing rather than past it.
void CPaneView::EnforceLimits(SRect& a, SRect& b) const
{
    const bool horiz = IsHorizontal(mOrientation);
    const bool firstLeads = mOrientation == paneOrient_LeftOf || mOrientation == paneOrient_Above;
    // The lead is the left or top child, whichever was added first. The outer edges stay put and
    // the gap is kept: with lead 0 to 50, trail 55 to 100 and minimums of 80 and 60, growing the
    // lead gives 0 to 80 and 85 to 100, then growing the trail gives 0 to 35 and 40 to 100.
    SEdges lead = Along(firstLeads ? a : b, horiz);
    SEdges trail = Along(firstLeads ? b : a, horiz);
    auto minimum = [&](Uint32 i) { return horiz ? mLimit[i].minWidth : mLimit[i].minHeight; };
    auto growLead = [&](Int32 inMin) {
        const Int32 shortfall = inMin - lead.Size();
        if (shortfall <= 0)
            return;
        lead.farEdge = lead.nearEdge + inMin;
        trail.nearEdge += shortfall;
    };
    auto growTrail = [&](Int32 inMin) {
        const Int32 shortfall = inMin - trail.Size();
        if (shortfall <= 0)
            return;
        trail.nearEdge = trail.farEdge - inMin;
        lead.farEdge -= shortfall;
    };
    if (firstLeads) {
        growLead(minimum(0));
        growTrail(minimum(1));
    } else {
        growTrail(minimum(0));
        growLead(minimum(1));
    }
    lead.farEdge = std::max(lead.farEdge, lead.nearEdge);
    trail.nearEdge = std::min(trail.nearEdge, trail.farEdge);
}

void CPaneView::ApplyBounds(const SRect& inFirst, const SRect& inSecond)
{
    Child(0)->SetBounds(inFirst);
    Child(1)->SetBounds(inSecond);
}

bool CPaneView::SetBounds(const SRect& inBounds)
{
    if (!HasBothChildren())
        return CContainerView::SetBounds(inBounds);
    // Raised over the whole resize, so the slider is worked out once, from bounds that have been
    // through EnforceLimits. It is lowered on the failing path too, or later moves of a child
    // would no longer update the slider.
    mIgnoreSetBounds = true;
    if (!CContainerView::SetBounds(inBounds)) {
        mIgnoreSetBounds = false;
        return false;
    }
    SRect a = Child(0)->mBounds, b = Child(1)->mBounds;
    EnforceLimits(a, b);
    ApplyBounds(a, b);
    RecalcSlider();
    mIgnoreSetBounds = false;
    return true;
}

// --- dragging the slider

void CPaneView::MouseDown(const SMouseMsgData& inMsg)
{
    if (HasBothChildren() && mSliderRect.IsPointWithin(inMsg.loc)) {
        // MouseMove works from these bounds and the total offset since the press, so steps that
        // were clamped do not add up over the drag.
        mOldBounds[0] = Child(0)->mBounds;
        mOldBounds[1] = Child(1)->mBounds;
        mOldSliderRect = mSliderRect;
        mDownPt = inMsg.loc;
        mOldDPt = SPoint(0, 0);
        mMoving = true;
    }
    CContainerView::MouseDown(inMsg);
}

// With a leading child of 100 and a minimum of 60, an offset of -70 becomes -40. If that child is
// at 50 already, the inner min gives 0 and the slider stays where it is.
Int32 CPaneView::ClampDrag(Int32 inOffset) const
{
    const bool horiz = IsHorizontal(mOrientation);
    const bool firstLeads = mOrientation == paneOrient_LeftOf || mOrientation == paneOrient_Above;
    SRect kept[2] = {mOldBounds[0], mOldBounds[1]};
    const Uint32 leadIndex = firstLeads ? 0 : 1;
    const Int32 leadSize = Along(kept[leadIndex], horiz).Size();
    const Int32 trailSize = Along(kept[1 - leadIndex], horiz).Size();
    const Int32 leadMin = horiz ? mLimit[leadIndex].minWidth : mLimit[leadIndex].minHeight;
    const Int32 trailMin = horiz ? mLimit[1 - leadIndex].minWidth : mLimit[1 - leadIndex].minHeight;
    // a child already under its minimum is not pushed further, nor does the slider jump
    if (inOffset < 0)
        return std::max(inOffset, std::min(0, leadMin - leadSize));
    return std::min(inOffset, std::max(0, trailSize - trailMin));
}

void CPaneView::MouseMove(const SMouseMsgData& inMsg)
{
    CContainerView::MouseMove(inMsg);
    if (!mMoving || !HasBothChildren())
        return;
    const bool horiz = IsHorizontal(mOrientation);
    const Int32 d = ClampDrag(horiz ? inMsg.loc.x - mDownPt.x : inMsg.loc.y - mDownPt.y);
    const SPoint dPt = horiz ? SPoint(d, 0) : SPoint(0, d);
    // Moves across the axis or further past a limit give the same offset and cost no resize.
    if (dPt.x == mOldDPt.x && dPt.y == mOldDPt.y)
        return;
    mOldDPt = dPt;
    mSliderRect = mOldSliderRect;
    // The slider is shifted directly, because the flag raised below keeps HandleSetBounds from
    // working it out.
    mSliderRect.Offset(dPt.x, dPt.y);
    const bool firstLeads = mOrientation == paneOrient_LeftOf || mOrientation == paneOrient_Above;
    SRect a = mOldBounds[0], b = mOldBounds[1];
    Along(firstLeads ? a : b, horiz).farEdge += d;
    Along(firstLeads ? b : a, horiz).nearEdge += d;
    mIgnoreSetBounds = true;
    ApplyBounds(a, b);
    mIgnoreSetBounds = false;
}

void CPaneView::MouseUp(const SMouseMsgData& inMsg)
{
    CContainerView::MouseUp(inMsg);
    mMoving = false;
}
