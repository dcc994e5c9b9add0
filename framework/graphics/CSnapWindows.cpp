// Window snapping over the native windows; twin of CSnapWindows.h.
#include "CSnapWindows.h"

#include "UError.h"
#include "UKeyboard.h"
#include "USound.h"
#include "UWindow.h"
#include "UWindowObj.h"

// Pulls window frames onto neighbouring frames and screen edges, and makes touching windows travel
// as a group. The hook functions near the top pass window events to the one global object: a press
// records the starting contacts and, on the caption, collects the group; a proposed frame is then
// corrected before it is applied; a completed move drags the group along; a release forgets both.
// The static rectangle functions do the geometry, while the object keeps the lead, its last known
// frame, the group and the current contacts between events. Sounds come from comparing fresh
// contacts with the stored ones, so the press has to be seen before the first move for the
// comparison to start from the right state.
CSnapWindows gSnapWindows;

namespace {

// Pulled onto each other across a gap, pushed out of an overlap, pulled onto a corner.
const Int32 kGapReach = 12;
const Int32 kOverlapReach = 8;
const Int32 kCornerReach = 8;

void PlayFromChain(Int32 inID)
{
    USound::Play(nullptr, inID);
}

// Zero is out of range on purpose: an edge that already touches needs no move, and a negative
// distance means the other window lies on the other side.
bool Within(Int32 inDistance, Int32 inReach)
{
    return inDistance >= 1 && inDistance <= inReach;
}

// Strict comparisons: spans that merely meet, such as 0 to 100 and 100 to 200, do not overlap.
// Such a pair is a corner case instead.
bool VerticalSpansOverlap(const SRect& inA, const SRect& inB)
{
    return inA.top < inB.bottom && inB.top < inA.bottom;
}

bool HorizontalSpansOverlap(const SRect& inA, const SRect& inB)
{
    return inA.left < inB.right && inB.left < inA.right;
}

// Frames touch when the right of one equals the left of the other, or the bottom of one the top of
// the other. That equality alone could hold for windows far apart, so the other axis must overlap
// too, or meet exactly for a corner contact.
bool Touches(const SRect& inA, const SRect& inB)
{
    const bool sideBySide = inA.right == inB.left || inA.left == inB.right;
    const bool stacked = inA.bottom == inB.top || inA.top == inB.bottom;
    return (sideBySide && VerticalSpansOverlap(inA, inB)) || (stacked && HorizontalSpansOverlap(inA, inB))
           || (sideBySide && stacked);
}

// In moving mode the whole frame follows the edge.
void MoveLeft(SRect& ioRect, Int32 inDelta, bool inMoving)
{
    ioRect.left += inDelta;
    if (inMoving)
        ioRect.right += inDelta;
}

void MoveRight(SRect& ioRect, Int32 inDelta, bool inMoving)
{
    ioRect.right += inDelta;
    if (inMoving)
        ioRect.left += inDelta;
}

void MoveTop(SRect& ioRect, Int32 inDelta, bool inMoving)
{
    ioRect.top += inDelta;
    if (inMoving)
        ioRect.bottom += inDelta;
}

void MoveBottom(SRect& ioRect, Int32 inDelta, bool inMoving)
{
    ioRect.bottom += inDelta;
    if (inMoving)
        ioRect.top += inDelta;
}

typedef void (*TEdgeMove)(SRect&, Int32, bool);

// One edge of a onto an edge of b when they differ by 1 to 12 pixels either way.
bool AlignEdge(SRect& ioA, Int32 SRect::*inEdge, Int32 inTarget, TEdgeMove inMove, bool inMoving)
{
    // The distance is signed and passed on unchanged, so one function serves both directions. An
    // edge already in line returns false, which lets the caller's chain go on to its next
    // candidate.
    const Int32 d = inTarget - ioA.*inEdge;
    if (d == 0 || d < -kGapReach || d > kGapReach)
        return false;
    inMove(ioA, d, inMoving);
    return true;
}

// Neighbours side by side share their top and bottom, stacked ones their left and right.
void AlignTouching(SRect& ioA, const SRect& inB, bool inMoving)
{
    if (ioA.right == inB.left || ioA.left == inB.right) {
        // Each chain stops at its first successful alignment, so at most one shift is made here.
        // Example in moving mode with a at 100 to 305 and b at 100 to 300: the tops already agree,
        // the bottoms differ by -5, and the whole frame shifts to 95 to 300. The step below then
        // moves the top alone back to 100, which leaves exactly b's height.
        AlignEdge(ioA, &SRect::top, inB.top, MoveTop, inMoving)
            || AlignEdge(ioA, &SRect::top, inB.bottom, MoveTop, inMoving)
            || AlignEdge(ioA, &SRect::bottom, inB.bottom, MoveBottom, inMoving)
            || AlignEdge(ioA, &SRect::bottom, inB.top, MoveBottom, inMoving);
        // a window moved onto a neighbour of nearly the same height takes that height
        if (inMoving)
            AlignEdge(ioA, &SRect::top, inB.top, MoveTop, false)
                || AlignEdge(ioA, &SRect::bottom, inB.bottom, MoveBottom, false);
    } else if (ioA.bottom == inB.top || ioA.top == inB.bottom) {
        AlignEdge(ioA, &SRect::left, inB.left, MoveLeft, inMoving)
            || AlignEdge(ioA, &SRect::left, inB.right, MoveLeft, inMoving)
            || AlignEdge(ioA, &SRect::right, inB.right, MoveRight, inMoving)
            || AlignEdge(ioA, &SRect::right, inB.left, MoveRight, inMoving);
        if (inMoving)
            AlignEdge(ioA, &SRect::left, inB.left, MoveLeft, false)
                || AlignEdge(ioA, &SRect::right, inB.right, MoveRight, false);
    }
}

// The tooltip is placed under its view, never pulled away from it.
bool TakesPart(TWindowObj* inWindow)
{
    return !_IsTooltipWindow(inWindow) && UWindow::IsVisible(inWindow) && UWindow::GetLayer(inWindow) != windowLayer_Modal;
}

// outFrame is only meaningful when the result is true; it is left untouched when the window is
// refused before its frame is read.
bool OtherTakesPart(TWindowObj* inWindow, TWindowObj* inOther, SRect& outFrame)
{
    if (inOther == inWindow || !TakesPart(inOther))
        return false;
    outFrame = _GetRealWinBounds(inOther);
    return !outFrame.IsEmpty();
}

// Compares pointers against the current window list without using the window itself, so it can be
// asked about a pointer whose window may be gone.
bool IsLiveWindow(TWindowObj* inWindow)
{
    for (TWindowObj* w = _GetNextWindow(nullptr); w; w = _GetNextWindow(w))
        if (w == inWindow)
            return true;
    return false;
}

// --- what the window procedure calls

void HookEnable(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound)
{
    gSnapWindows.EnableSnapWindows(inOn, inSnapSound, inUnsnapSound);
}

bool HookIsOn()
{
    return gSnapWindows.IsEnableSnapWindows();
}

// With Alt held the caption records the contacts only.
void HookPressed(TWindowObj* inWindow, bool inOnCaption)
{
    if (inOnCaption && !UKeyboard::IsOptionKeyDown())
        gSnapWindows.CreateSnapWinList(inWindow);
    else
        gSnapWindows.CreateSnapSound(inWindow);
}

void HookReleased()
{
    gSnapWindows.DestroySnapWinListSound(true);
}

void HookSizing(TWindowObj* inWindow, SRect& ioFrame)
{
    gSnapWindows.WinSnapTogether(inWindow, ioFrame, false);
}

// With Alt held the group is dissolved and the lead moves alone.
void HookMoved(TWindowObj* inWindow)
{
    if (UKeyboard::IsOptionKeyDown())
        gSnapWindows.DestroySnapWinListSound(false);
    else
        gSnapWindows.WinMoveTogether(inWindow);
}

void HookPositionChanging(TWindowObj* inWindow, SRect& ioFrame)
{
    // Keep-on-screen comes last so that it has the final word over a snap, and it applies even
    // while snapping is switched off.
    if (gSnapWindows.IsEnableSnapWindows())
        gSnapWindows.WinSnapTogether(inWindow, ioFrame, true);
    gSnapWindows.WinKeepOnScreen(inWindow, ioFrame);
}

void HookDisposed(TWindowObj* inWindow)
{
    gSnapWindows.RemoveWindow(inWindow);
}

// Filled by position, so the order has to match the fields of SWindowFrameHooks.
const SWindowFrameHooks kFrameHooks = {HookEnable, HookIsOn, HookPressed, HookReleased,
                                       HookSizing, HookMoved, HookPositionChanging, HookDisposed};

} // namespace

TSnapSoundProc CSnapWindows::sSoundProc = PlayFromChain;

void CSnapWindows::InstallFrameHooks()
{
    _SetWindowFrameHooks(&kFrameHooks);
}

// --- switches and registrations

void CSnapWindows::EnableSnapWindows(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound)
{
    mEnabled = inOn;
    mSnapSound = inSnapSound;
    mUnsnapSound = inUnsnapSound;
}

void CSnapWindows::AddKeepOnScreenWin(TWindowObj* inWindow)
{
    mKeepOnScreen.AddItem(CheckObject(inWindow));
}

void CSnapWindows::RemoveWindow(TWindowObj* inWindow)
{
    if (!inWindow)
        return;
    // Registration does not check for a window already listed, so removal repeats until nothing is
    // found.
    while (mKeepOnScreen.RemoveItem(inWindow)) {
    }
    if (inWindow == mLead) {
        DestroySnapWinListSound(true);
        mLead = nullptr;
    }
    mGroup.RemoveItem(inWindow);
    if (inWindow == mPlacing)
        mPlacing = nullptr;
}

// --- the group

void CSnapWindows::CreateSnapWinList(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    mGroup.Clear();
    mRestack = true;
    mLead = inWindow;
    mLeadRect = _GetRealWinBounds(inWindow);
    // The lead goes in first. WinMoveTogether relies on it being item 1, and the search below
    // relies on it being in the group already, so that it is not collected again.
    mGroup.AddItem(inWindow);
    ComposeSnapWinList(inWindow, mLeadRect);
    // Records the starting contacts silently; without this the first move would be compared with
    // stale ones and could sound for a contact that was there all along.
    ComposeSnapSound(inWindow, mLeadRect, false, true);
}

void CSnapWindows::CreateSnapSound(TWindowObj* inWindow)
{
    ComposeSnapSound(CheckObject(inWindow), _GetRealWinBounds(inWindow), false, true);
}

void CSnapWindows::DestroySnapWinListSound(bool inAll)
{
    // With inAll false only the group goes. The lead and the contacts stay, so the window moves on
    // alone and leaving its former neighbours can still sound.
    if (mLead) {
        mRestack = false;
        mGroup.Clear();
        mLeadRect = SRect();
        if (inAll)
            mLead = nullptr;
    }
    if (inAll)
        for (bool& contact : mContacts)
            contact = false;
}

// Follows contacts depth first: with A touching B and B touching C, C joins through B. Membership
// doubles as the visited mark, so a window is added before its own neighbours are searched;
// otherwise two touching windows would send the recursion back and forth without end.
void CSnapWindows::ComposeSnapWinList(TWindowObj* inWindow, const SRect& inFrame)
{
    if (!TakesPart(inWindow))
        return;
    for (TWindowObj* w = _GetNextWindow(nullptr); w; w = _GetNextWindow(w)) {
        SRect frame;
        if (mGroup.GetItemIndex(w) || !OtherTakesPart(inWindow, w, frame) || !Touches(frame, inFrame))
            continue;
        mGroup.AddItem(w);
        ComposeSnapWinList(w, frame);
    }
}

void CSnapWindows::WinMoveTogether(TWindowObj* inWindow)
{
    if (!inWindow || inWindow != mLead || mGroup.mCount < 2)
        return;
    const SRect leadFrame = _GetRealWinBounds(inWindow);
    // The distance is measured from the lead's frame at the last call, so each call carries only
    // the newest step. A lead going from left 100 to 110 takes a member at 300 to 310.
    const Int32 dx = leadFrame.left - mLeadRect.left;
    const Int32 dy = leadFrame.top - mLeadRect.top;
    if (dx == 0 && dy == 0)
        return;

    // On the first move of a new group, each member goes behind the one placed before it, starting
    // from the lead, which keeps the group together in the stacking order. Later moves pass no
    // anchor.
    TWindowObj* anchor = mRestack ? inWindow : nullptr;
    bool someoneLeft = false;
    // Item 1 is the lead, which has already moved. After a removal the next member slides into the
    // same index, so i advances only when the member stays.
    for (Uint32 i = 2; i <= mGroup.mCount;) {
        TWindowObj* member = mGroup.GetItem(i);
        // The liveness test has to come first, since IsVisible is given the pointer itself.
        if (!IsLiveWindow(member) || !UWindow::IsVisible(member)) {
            mGroup.RemoveItem(i);
            someoneLeft = true;
            continue;
        }
        SRect frame = _GetRealWinBounds(member);
        frame.Offset(dx, dy);
        // A member stopped by the screen edge no longer keeps its distance to the lead. It leaves
        // the group but is still placed at the corrected position below.
        if (mKeepOnScreen.GetItemIndex(member) && RectKeepOnScreen(frame)) {
            mGroup.RemoveItem(i);
            someoneLeft = true;
        } else {
            i++;
        }
        // Marks the member being placed so that WinSnapTogether leaves its frame alone; a snap
        // here would break the common distance.
        mPlacing = member;
        _PlaceWindowBehind(member, SPoint(frame.left, frame.top), anchor);
        if (mRestack)
            anchor = member;
    }
    if (mRestack) {
        mRestack = false;
        UWindow::BringToFront(inWindow);
    }
    mPlacing = nullptr;
    mLeadRect = leadFrame;
    // A departed window may have been the only link to others, so the group is collected again
    // from the lead's new position.
    if (someoneLeft)
        CreateSnapWinList(inWindow);
}

// --- snapping

bool CSnapWindows::RectSnapTogether(SRect& ioA, const SRect& inB, bool inMoving)
{
    const SRect before = ioA;
    SRect& a = ioA;
    const SRect& b = inB;
    // Small overlaps are pushed out on both axes independently. With a.right at 205 and b.left at
    // 200 the overlap is 5 and a moves left by 5; an overlap above 8 is taken as intended and
    // stays.
    if (a.Intersects(b)) {
        if (Within(a.right - b.left, kOverlapReach))
            MoveRight(a, -(a.right - b.left), inMoving);
        else if (Within(b.right - a.left, kOverlapReach))
            MoveLeft(a, b.right - a.left, inMoving);
        if (Within(a.bottom - b.top, kOverlapReach))
            MoveBottom(a, -(a.bottom - b.top), inMoving);
        else if (Within(b.bottom - a.top, kOverlapReach))
            MoveTop(a, b.bottom - a.top, inMoving);
    } else if (VerticalSpansOverlap(a, b)) {
        if (Within(b.left - a.right, kGapReach))
            MoveRight(a, b.left - a.right, inMoving);
        else if (Within(a.left - b.right, kGapReach))
            MoveLeft(a, -(a.left - b.right), inMoving);
    } else if (HorizontalSpansOverlap(a, b)) {
        if (Within(b.top - a.bottom, kGapReach))
            MoveBottom(a, b.top - a.bottom, inMoving);
        else if (Within(a.top - b.bottom, kGapReach))
            MoveTop(a, -(a.top - b.bottom), inMoving);
    } else {
        // corner to corner: the first arrangement within reach on both axes
        const Int32 dx1 = b.left - a.right, dx2 = a.left - b.right;
        const Int32 dy1 = a.top - b.bottom, dy2 = b.top - a.bottom;
        // On each axis only one of the two distances can be positive, so at most one arrangement
        // fits. Both axes must be within 1 to 8, or nothing moves.
        if (Within(dx1, kCornerReach) && Within(dy1, kCornerReach)) {
            MoveRight(a, dx1, inMoving);
            MoveTop(a, -dy1, inMoving);
        } else if (Within(dx2, kCornerReach) && Within(dy1, kCornerReach)) {
            MoveLeft(a, -dx2, inMoving);
            MoveTop(a, -dy1, inMoving);
        } else if (Within(dx2, kCornerReach) && Within(dy2, kCornerReach)) {
            MoveLeft(a, -dx2, inMoving);
            MoveBottom(a, dy2, inMoving);
        } else if (Within(dx1, kCornerReach) && Within(dy2, kCornerReach)) {
            MoveRight(a, dx1, inMoving);
            MoveBottom(a, dy2, inMoving);
        }
        // Skips the alignment, which compares edges only and would take a corner contact for a
        // side-by-side pair and could slide the frame along.
        return a != before;
    }
    AlignTouching(a, b, inMoving);
    return a != before;
}

// A distance of 0 counts as snapped, so a frame already on an edge reports true unchanged. In
// moving mode the right and bottom tests see the frame as the left and top tests left it, so they
// win when the frame is nearly as large as the screen.
bool CSnapWindows::RectSnapScreen(SRect& ioRect, bool inMoving)
{
    const SRect s = _GetScreenBounds();
    auto reach = [](Int32 inDistance) { return inDistance >= -kGapReach && inDistance <= kGapReach; };
    bool snapped = false;
    if (reach(s.left - ioRect.left)) {
        MoveLeft(ioRect, s.left - ioRect.left, inMoving);
        snapped = true;
    }
    if (reach(s.right - ioRect.right)) {
        MoveRight(ioRect, s.right - ioRect.right, inMoving);
        snapped = true;
    }
    if (reach(s.top - ioRect.top)) {
        MoveTop(ioRect, s.top - ioRect.top, inMoving);
        snapped = true;
    }
    if (reach(s.bottom - ioRect.bottom)) {
        MoveBottom(ioRect, s.bottom - ioRect.bottom, inMoving);
        snapped = true;
    }
    return snapped;
}

// Shifts without resizing, and the later tests win: on a screen from 0 to 1000, a frame from -20
// to 1100 first goes to 0 to 1120, then to -120 to 1000.
bool CSnapWindows::RectKeepOnScreen(SRect& ioRect)
{
    const SRect s = _GetScreenBounds();
    const SRect before = ioRect;
    if (ioRect.left < s.left)
        ioRect.Offset(s.left - ioRect.left, 0);
    if (ioRect.right > s.right)
        ioRect.Offset(s.right - ioRect.right, 0);
    if (ioRect.top < s.top)
        ioRect.Offset(0, s.top - ioRect.top);
    if (ioRect.bottom > s.bottom)
        ioRect.Offset(0, s.bottom - ioRect.bottom);
    return ioRect != before;
}

bool CSnapWindows::WinSnapTogether(TWindowObj* inWindow, SRect& ioFrame, bool inMoving)
{
    if (!inWindow || !TakesPart(inWindow) || ioFrame.IsEmpty() || inWindow == mPlacing)
        return false;
    // A lead with followers snaps to the screen only. Its members still stand at their old
    // positions at this point, so snapping to them would hold the lead back.
    if (inWindow == mLead && mGroup.mCount >= 2) {
        const bool snapped = RectSnapScreen(ioFrame, inMoving);
        ComposeSnapSound(inWindow, ioFrame, true, false);
        return snapped;
    }
    bool snapped = false;
    // Every window is tried, each against the frame as corrected so far; the call stands before
    // the || so that an earlier snap does not skip it.
    for (TWindowObj* w = _GetNextWindow(nullptr); w; w = _GetNextWindow(w)) {
        SRect frame;
        if (OtherTakesPart(inWindow, w, frame))
            snapped = RectSnapTogether(ioFrame, frame, inMoving) || snapped;
    }
    // A moved frame that has snapped to a window is not shifted again, since that could pull it
    // off its neighbour. Sizing moves single edges, so there the screen is tried as well.
    if (!snapped || !inMoving)
        snapped = RectSnapScreen(ioFrame, inMoving) || snapped;
    ComposeSnapSound(inWindow, ioFrame, true, true);
    return snapped;
}

bool CSnapWindows::WinKeepOnScreen(TWindowObj* inWindow, SRect& ioFrame)
{
    return inWindow && mKeepOnScreen.GetItemIndex(inWindow) && RectKeepOnScreen(ioFrame);
}

// --- contacts and sounds

void CSnapWindows::ComposeSnapSound(TWindowObj* inWindow, const SRect& inFrame, bool inPlay, bool inWithWindows)
{
    // With both sounds off, the stored contacts are left as they are.
    if (!TakesPart(inWindow) || (mSnapSound == 0 && mUnsnapSound == 0))
        return;
    bool now[contact_Count] = {};
    const SRect& r = inFrame;
    if (inWithWindows) {
        for (TWindowObj* w = _GetNextWindow(nullptr); w; w = _GetNextWindow(w)) {
            SRect o;
            if (!OtherTakesPart(inWindow, w, o))
                continue;
            if (VerticalSpansOverlap(o, r)) {
                if (o.right == r.left)
                    now[contact_Left] = true;
                else if (o.left == r.right)
                    now[contact_Right] = true;
            } else if (HorizontalSpansOverlap(o, r)) {
                if (o.bottom == r.top)
                    now[contact_Top] = true;
                else if (o.top == r.bottom)
                    now[contact_Bottom] = true;
            } else if (o.bottom == r.top) {
                if (o.left == r.right)
                    now[contact_TopRight] = true;
                else if (o.right == r.left)
                    now[contact_TopLeft] = true;
            } else if (o.top == r.bottom) {
                if (o.right == r.left)
                    now[contact_BottomLeft] = true;
                else if (o.left == r.right)
                    now[contact_BottomRight] = true;
            }
        }
    }
    const SRect s = _GetScreenBounds();
    // One contact per axis is enough: a frame spanning the whole screen width counts as touching
    // the left edge only.
    if (r.left == s.left)
        now[contact_ScreenLeft] = true;
    else if (r.right == s.right)
        now[contact_ScreenRight] = true;
    if (r.top == s.top)
        now[contact_ScreenTop] = true;
    else if (r.bottom == s.bottom)
        now[contact_ScreenBottom] = true;

    // a corner counts only where neither edge beside it touches
    auto cornerCounts = [&](int inCorner) {
        switch (inCorner) {
            case contact_TopRight: return !now[contact_Top] && !now[contact_Right];
            case contact_TopLeft: return !now[contact_Top] && !now[contact_Left];
            case contact_BottomLeft: return !now[contact_Bottom] && !now[contact_Left];
            case contact_BottomRight: return !now[contact_Bottom] && !now[contact_Right];
        }
        return true;
    };
    bool snapped = false, released = false;
    // The screen contacts come last in the enumeration. Starting there leaves the window contacts
    // as stored when the neighbours were not examined.
    const int first = inWithWindows ? 0 : contact_ScreenLeft;
    for (int i = first; i < contact_Count; i++) {
        if (now[i] != mContacts[i] && cornerCounts(i)) {
            if (now[i])
                snapped = true;
            else
                released = true;
        }
        mContacts[i] = now[i];
    }
    if (!inPlay)
        return;
    // A snap outranks a release in the same step, so passing directly from one neighbour to
    // another plays one sound. An id of 0 stays silent.
    const Uint32 sound = snapped ? mSnapSound : released ? mUnsnapSound : 0;
    if (sound)
        sSoundProc(Int32(sound));
}
