// The tabbed view; twin of CTabbedView.h.
#include "CTabbedView.h"

#include <initializer_list>

#include "StDrawState.h"
#include "UError.h"
#include "UGraphics.h"
#include "URegion.h"
#include "UViewTitle.h"

namespace {

// The content area's inset from the bounds and from the strip's bottom.
const Int32 kFrame = 3;
// A tab's width beyond its title's.
const Uint16 kTabMargin = 32;
// Larger than the tab count, so InsertTab brings it down to mTabCount + 1, the place after the
// last tab.
const Uint16 kAppendTab = 0xFFFF;

// The colours of one tab, in the order in which DrawTab takes them.
struct STabLook {
    SColor frame, fill, light, shadow, text;
};

// Reads the button flags of the view it is given: TrackMouse asks about the tabbed view itself,
// MouseUp about the page.
bool IsButtonHeld(const CView& inView)
{
    return inView.mIsLeftMouseBtnDown || inView.mIsRightMouseBtnDown || inView.mIsMiddleMouseBtnDown;
}

// Leaves its colour behind as the ink of the image, so a fill that follows must set its own ink
// first.
void Line(TImageObj* inImage, const SColor& inColor, Int32 x1, Int32 y1, Int32 x2, Int32 y2)
{
    UGraphics::SetInkColor(inImage, inColor);
    UGraphics::DrawLine(inImage, SLine(x1, y1, x2, y2));
}

} // namespace

CTabbedView::CTabbedView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds)
{
    mCanFocus = 1;
}

CTabbedView::~CTabbedView()
{
    // the views first: while they go, their removal still finds the records
    DeleteAllViews();
    // The titles are reachable only through the records, so they go before mTabInfo does.
    for (Uint16 tab = 1; tab <= mTabCount; tab++)
        UMemory::Dispose(GetRecord(tab).title);
    UMemory::Dispose(mTabInfo);
    UFontDesc::Dispose(mFont);
}

// --- tabs

CTabbedView::STabRecord CTabbedView::GetRecord(Uint16 inTab) const
{
    // Tabs count from 1 and records from 0: tab 3 is read at twice the record size. The result is
    // a copy, so a change takes effect only through PutRecord. The number is not checked here;
    // callers keep it within 1 to mTabCount.
    STabRecord record;
    UMemory::Read(mTabInfo, (inTab - 1) * sizeof(record), &record, sizeof(record));
    return record;
}

void CTabbedView::PutRecord(Uint16 inTab, const STabRecord& inRecord)
{
    UMemory::Replace(mTabInfo, (inTab - 1) * sizeof(inRecord), sizeof(inRecord), &inRecord, sizeof(inRecord));
}

void CTabbedView::CheckTab(Uint16 inTab) const
{
    // 0 fails as well, although mCurrentTab, mHilitedTab and mMouseCaptureTab use it to mean no
    // tab.
    if (inTab < 1 || inTab > mTabCount)
        __Fail(kErrBadArgument);
}

CView* CTabbedView::GetCurrentView() const
{
    // The test for 0 has to come first, since GetRecord would turn it into an offset before the
    // first record.
    return mCurrentTab ? GetRecord(mCurrentTab).view : nullptr;
}

void CTabbedView::InsertTab(Uint16 inIndex, const void* inTitle, Uint32 inSize)
{
    STabRecord record = {nullptr, UMemory::NewHandle(inTitle, inSize), 0};
    Uint16 tab;
    try {
        record.width = GetTabWidth(inTitle, inSize);
        // Brings any index into the range 1 to mTabCount + 1. With three tabs, 0 becomes 1, 2
        // stays 2 and 9 becomes 4.
        tab = inIndex > mTabCount ? mTabCount + 1 : inIndex < 1 ? 1 : inIndex;
        if (mTabInfo)
            UMemory::Insert(mTabInfo, (tab - 1) * sizeof(record), &record, sizeof(record));
        else
            mTabInfo = UMemory::NewHandle(&record, sizeof(record));
    } catch (...) {
        // Until the record is in the table nothing else knows the title handle, so a failure in
        // measuring or inserting has to dispose of it here.
        UMemory::Dispose(record.title);
        throw;
    }
    // The count must rise before the refresh, because GetTabLeft checks the tab number against it:
    // a fourth tab would still be out of range while the count is 3. The redraw runs to the last
    // tab, as those after the new one move right.
    mTabCount++;
    RefreshTabs(tab, mTabCount);
}

void CTabbedView::AddTab(const Uint8* inTitle)
{
    InsertTab(kAppendTab, inTitle + 1, inTitle[0]);
}

void CTabbedView::SetFont(TFontDescObj* inFont)
{
    ReplaceFont(mFont, inFont);
}

void CTabbedView::SetTabView(Uint16 inTab, CView* inView)
{
    CheckTab(inTab);
    STabRecord record = GetRecord(inTab);
    if (record.view == inView)
        return;
    CView* old = record.view;
    // The record lets go of the old view before the delete, so calls that come back during the
    // deletion, such as HandleRemove, no longer find a view that is going away.
    record.view = nullptr;
    PutRecord(inTab, record);
    delete old;
    if (inView) {
        inView->SetHandler(this);
        // Deleting the old view and changing the handler can both call back into this class, so
        // the record is read afresh rather than written from the earlier copy.
        record = GetRecord(inTab);
        record.view = inView;
        PutRecord(inTab, record);
        if (inTab == mCurrentTab)
            inView->SetVisible(true);
    }
    // This also runs when inView is null, so that the old page disappears from the screen.
    if (inTab == mCurrentTab)
        RefreshContent();
}

void CTabbedView::SetCurrentTab(Uint16 inTab)
{
    if (inTab == mCurrentTab)
        return;
    // Once a tab is current, 0 fails here, so this method can change the choice but not clear it.
    // The equality test above lets 0 pass only while no tab is current.
    CheckTab(inTab);
    if (CView* old = GetCurrentView())
        old->ChangeState(viewState_Hidden);
    // GetCurrentView goes by mCurrentTab, so the old page must be hidden before this assignment
    // and the new one looked up after it.
    mCurrentTab = inTab;
    if (CView* view = GetCurrentView()) {
        view->ChangeState(mState);
        view->SetVisible(true);
    }
    // The strip changes as well as the page: one tab loses the front look and another gains it,
    // and the gap in the frame's top edge moves.
    Refresh(mBounds);
}

Uint16 CTabbedView::GetTabWidth(const void* inTitle, Uint32 inSize)
{
    TImageObj* measure = UGraphics::GetDummyImage();
    // Measures in the plain font, although the current tab is drawn in bold; the bold text takes
    // its extra width from the margin. A title 50 pixels wide gives a tab of 82.
    UGraphics::SetFont(measure, mFont);
    return Uint16(UGraphics::GetTextWidth(measure, inTitle, inSize) + kTabMargin);
}

Int32 CTabbedView::GetTabLeft(Uint16 inTab)
{
    CheckTab(inTab);
    Int32 left = mBounds.left;
    // Neighbouring tabs share one pixel column, hence the - 1. With widths of 60 and 80, tab 2
    // starts 59 pixels from the left edge and tab 3 starts 138. Draw and PointToTab step in the
    // same way and must stay in agreement with this.
    for (Uint16 tab = 1; tab < inTab; tab++)
        left += GetRecord(tab).width - 1;
    return left;
}

Int32 CTabbedView::GetTabRight(Uint16 inTab)
{
    return GetTabLeft(inTab) + GetRecord(inTab).width;
}

void CTabbedView::GetTabRect(Uint16 inTab, SRect& outRect)
{
    // GetTabLeft goes first because it checks the tab number, which GetRecord does not.
    const Int32 left = GetTabLeft(inTab);
    outRect = SRect(left, mBounds.top, left + GetRecord(inTab).width, mBounds.top + mTabHeight);
}

Uint16 CTabbedView::PointToTab(const SPoint& inPt, SRect* outRect)
{
    SRect r(mBounds.left, mBounds.top, mBounds.left, mBounds.top + mTabHeight);
    // The first match wins, so the column shared by two tabs belongs to the left one. When no tab
    // is hit, outRect is left untouched.
    for (Uint16 tab = 1; tab <= mTabCount; tab++) {
        const Int32 width = GetRecord(tab).width;
        r.right = r.left + width;
        if (r.IsPointWithin(inPt)) {
            if (outRect)
                *outRect = r;
            return tab;
        }
        r.left = r.right - 1;
    }
    return 0;
}

// --- geometry and redraws

SRect CTabbedView::GetContentArea() const
{
    // With bounds of 0, 0, 200, 100 (left, top, right, bottom) and a tab height of 20, the area is
    // 3, 23, 197, 97.
    return SRect(mBounds.left + kFrame, mBounds.top + mTabHeight + kFrame, mBounds.right - kFrame,
                 mBounds.bottom - kFrame);
}

SPoint CTabbedView::GetContentOrigin() const
{
    // This is the top-left corner of GetContentArea and the zero point of page coordinates. The
    // two must change together, or drawing and mouse positions drift apart.
    return SPoint(mBounds.left + kFrame, mBounds.top + mTabHeight + kFrame);
}

template <class TMsg> TMsg CTabbedView::ToContent(const TMsg& inMsg) const
{
    // Only the location differs in the copy. With an origin of 3, 23 the point 10, 30 reaches the
    // page as 7, 7.
    TMsg msg = inMsg;
    const SPoint origin = GetContentOrigin();
    msg.loc = SPoint(inMsg.loc.x - origin.x, inMsg.loc.y - origin.y);
    return msg;
}

bool CTabbedView::IsInContentView(const SPoint& inPt, CView* inView) const
{
    const SPoint origin = GetContentOrigin();
    // Both tests are needed: a page larger than the content area is cut off by it, and a smaller
    // one leaves part of the area uncovered.
    return GetContentArea().IsPointWithin(inPt)
           && inView->mBounds.IsPointWithin(SPoint(inPt.x - origin.x, inPt.y - origin.y));
}

void CTabbedView::RefreshContent()
{
    Refresh(GetContentArea());
}

void CTabbedView::RefreshTabs(Uint16 inFirst, Uint16 inLast)
{
    if (inLast > mTabCount)
        inLast = mTabCount;
    if (inLast < 1)
        return;
    // A first tab of 0 means from the left edge of the strip. Other values go through GetTabLeft
    // and must name an existing tab.
    const Int32 left = inFirst ? GetTabLeft(inFirst) : mBounds.left;
    Refresh(SRect(left, mBounds.top, GetTabRight(inLast), mBounds.top + mTabHeight));
}

void CTabbedView::RefreshTab(Uint16 inTab)
{
    // 0 is accepted and ignored, so TrackMouse can pass an old or new hilite without testing it.
    if (inTab)
        RefreshTabs(inTab, inTab);
}

// --- drawing

void CTabbedView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    const SColor& outline = mIsDrawDisabled ? color_Gray7 : color_Black;
    const SColor& shadow = mIsDrawDisabled ? color_GrayB : color_GrayA;
    DrawFrame(inImage, outline, shadow);

    SRect current;
    if (mTabCount) {
        UGraphics::SetFont(inImage, mFont);
        SRect r(mBounds.left, mBounds.top, mBounds.left, mBounds.top + mTabHeight);
        for (Uint16 tab = 1; tab <= mTabCount; tab++) {
            const STabRecord record = GetRecord(tab);
            r.right = r.left + record.width;
            // The current tab is only remembered here, even outside the update, since
            // DrawCurrentTab needs its place for the gap in the frame. Drawn after the others, it
            // covers the columns it shares with its neighbours.
            if (tab == mCurrentTab) {
                current = r;
            } else if (r.Intersects(inUpdate)) {
                StTitleLock title(record.title);
                if (mIsDrawDisabled)
                    DrawDisabledTab(inImage, r, title.Data(), title.Size(), false);
                else
                    DrawEnabledTab(inImage, r, title.Data(), title.Size(), tab == mHilitedTab);
            }
            r.left = r.right - 1;
        }
    }
    if (mCurrentTab) {
        DrawCurrentTab(inImage, inUpdate, inDepth, current, outline, shadow);
        return;
    }
    // With no current tab the top edge of the frame is one unbroken line, as there is no tab to
    // join with the page.
    const Int32 L = mBounds.left, R = mBounds.right, y = mBounds.top + mTabHeight;
    Line(inImage, outline, L, y, R - 1, y);
    Line(inImage, color_White, L + 1, y + 1, R - 3, y + 1);
    Line(inImage, color_White, L + 1, y + 2, R - 4, y + 2);
}

// The frame's fill and its left, right and bottom edges.
void CTabbedView::DrawFrame(TImageObj* inImage, const SColor& inOutline, const SColor& inShadow)
{
    // Each side is one outline pixel and two shading pixels, which together make up the 3 of
    // kFrame; a change of that constant needs matching changes here. The top edge is left to the
    // caller, as it depends on the current tab.
    const Int32 L = mBounds.left, R = mBounds.right, B = mBounds.bottom, y = mBounds.top + mTabHeight;
    UGraphics::SetInkColor(inImage, color_GrayD);
    UGraphics::FillRect(inImage, GetContentArea());
    Line(inImage, inOutline, L, y, L, B - 1);
    Line(inImage, inOutline, R - 1, y, R - 1, B - 1);
    Line(inImage, inOutline, L, B - 1, R - 1, B - 1);
    Line(inImage, color_White, L + 1, y + 1, L + 1, B - 2);
    Line(inImage, color_White, L + 2, y + 1, L + 2, B - 3);
    Line(inImage, inShadow, R - 2, y + 1, R - 2, B - 2);
    Line(inImage, inShadow, R - 3, y + 1, R - 3, B - 2);
    Line(inImage, inShadow, L + 1, B - 2, R - 2, B - 2);
    Line(inImage, inShadow, L + 2, B - 3, R - 2, B - 3);
}

// The current tab in bold, the frame's top edge open under it, then its view.
void CTabbedView::DrawCurrentTab(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth, const SRect& inTab,
                                 const SColor& inOutline, const SColor& inShadow)
{
    if (inTab.Intersects(inUpdate)) {
        // Draw has already set the font for the whole strip, so only the bold effect is added
        // here. The other tabs are done by now and stay plain.
        UGraphics::SetFontEffect(inImage, fontEffect_Bold);
        StTitleLock title(GetRecord(mCurrentTab).title);
        if (mIsDrawDisabled)
            DrawDisabledTab(inImage, inTab, title.Data(), title.Size(), true);
        else
            DrawEnabledTab(inImage, inTab, title.Data(), title.Size(), true);
    }
    const Int32 L = mBounds.left, R = mBounds.right, y = mBounds.top + mTabHeight;
    const Int32 cl = inTab.left, cr = inTab.right;
    // The outline stops at the tab's left side and goes on at its right side. For a tab from 60 to
    // 140 it runs from L to 60 and from 139 to R - 1.
    Line(inImage, inOutline, L, y, cl, y);
    Line(inImage, inOutline, cr - 1, y, R - 1, y);
    Line(inImage, color_White, L + 1, y + 1, cl + 2, y + 1);
    Line(inImage, color_White, L + 1, y + 2, cl + 2, y + 2);
    Line(inImage, color_White, cr - 3, y + 1, R - 3, y + 1);
    Line(inImage, color_White, cr - 3, y + 2, R - 4, y + 2);
    // The gap gets the same grey as the front tab and the content area, so the three look like one
    // surface.
    UGraphics::SetInkColor(inImage, color_GrayD);
    UGraphics::FillRect(inImage, SRect(cl + 3, y, cr - 3, y + 3));
    // These pixels carry the tab's two light columns on the left and two shadow columns on the
    // right down through the edge row, which lies just below the tab's rectangle.
    UGraphics::SetPixel(inImage, SPoint(cl + 1, y), color_White);
    UGraphics::SetPixel(inImage, SPoint(cl + 2, y), color_White);
    UGraphics::SetPixel(inImage, SPoint(cr - 2, y), inShadow);
    UGraphics::SetPixel(inImage, SPoint(cr - 3, y), inShadow);
    DrawContent(inImage, inUpdate, inDepth);
}

void CTabbedView::DrawContent(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    CView* view = GetCurrentView();
    if (!view || !view->mIsVisible)
        return;
    const SRect content = GetContentArea();
    const SPoint origin = GetContentOrigin();
    // The update is cut to the content area and then moved into page coordinates, so that it can
    // be compared with the page's own bounds.
    SRect area = inUpdate;
    area.Constrain(content);
    area.Offset(-origin.x, -origin.y);
    if (!area.Intersects(view->mBounds))
        return;
    StDrawState state(inImage);
    // The content area is in this view's coordinates, so the clip must be narrowed before the
    // origin moves.
    UGraphics::IntersectClip(inImage, content);
    // the clip stays where it is on the surface while the origin moves to the content
    UGraphics::MoveClip(inImage, -origin.x, -origin.y);
    UGraphics::AddOrigin(inImage, origin.x, origin.y);
    view->DrawInOwner(inImage, area, inDepth);
}

void CTabbedView::DrawTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                          const SColor& inFrame, const SColor& inFill, const SColor& inLight, const SColor& inShadow,
                          const SColor& inText)
{
    const Int32 l = inRect.left, t = inRect.top, r = inRect.right, b = inRect.bottom;
    UGraphics::SetInkColor(inImage, inFill);
    // The fill is inset by 3 on three sides but reaches the bottom. A tab has no bottom line of
    // its own; the frame's top edge closes it, or stays open under the current tab.
    UGraphics::FillRect(inImage, SRect(l + 3, t + 3, r - 3, b));

    Line(inImage, inFrame, l, t + 3, l, b - 1);
    Line(inImage, inFrame, r - 1, t + 3, r - 1, b - 1);
    // The top line is shorter than the tab, and the two diagonals cut its corners. On a tab from 0
    // to 80 it runs from 3 to 76, while the sides start 3 pixels lower at 0 and 79.
    Line(inImage, inFrame, l + 3, t, r - 4, t);
    Line(inImage, inFrame, l, t + 3, l + 3, t);
    Line(inImage, inFrame, r - 1, t + 3, r - 4, t);

    Line(inImage, inLight, l + 1, t + 3, l + 1, b - 1);
    Line(inImage, inLight, l + 2, t + 2, l + 2, b - 1);
    Line(inImage, inLight, l + 3, t + 1, r - 6, t + 1);
    Line(inImage, inLight, l + 3, t + 2, r - 6, t + 2);
    UGraphics::SetPixel(inImage, SPoint(l + 3, t + 3), inLight);

    Line(inImage, inShadow, r - 2, t + 3, r - 2, b - 1);
    Line(inImage, inShadow, r - 3, t + 2, r - 3, b - 1);
    // The light rows above end at r - 6, and these pixels bring the shadow round the upper right
    // corner.
    for (const SPoint& p : {SPoint(r - 4, t + 1), SPoint(r - 5, t + 1), SPoint(r - 4, t + 2), SPoint(r - 5, t + 2),
                            SPoint(r - 4, t + 3)})
        UGraphics::SetPixel(inImage, p, inShadow);

    if (inTitle && inSize) {
        UGraphics::SetInkColor(inImage, inText);
        UGraphics::DrawText(inImage, inRect, inTitle, inSize, 0, align_CenterHoriz | align_CenterVert);
    }
}

void CTabbedView::DrawEnabledTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                                 bool inFront)
{
    static const STabLook front = {color_Black, color_GrayD, color_White, color_GrayA, color_Black};
    static const STabLook back = {color_Gray3, color_GrayC, color_GrayE, color_Gray9, color_Black};
    // Draw asks for the front look for the hilited tab too, so a pressed tab looks like the
    // current one except for the bold title.
    const STabLook& look = inFront ? front : back;
    DrawTab(inImage, inRect, inTitle, inSize, look.frame, look.fill, look.light, look.shadow, look.text);
}

void CTabbedView::DrawDisabledTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                                  bool inCurrent)
{
    DrawTab(inImage, inRect, inTitle, inSize, color_Gray7, color_GrayD, inCurrent ? color_White : color_GrayE,
            color_GrayB, color_Gray7);
}

// --- mouse

void CTabbedView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    mMouseDownInTabs = 0;
    CView* view = GetCurrentView();
    // While a page has captured the mouse the tabs are not looked at, and a press goes to the
    // current page wherever it lands.
    if (!mMouseCaptureTab) {
        const Uint16 tab = PointToTab(inMsg.loc);
        if (tab && tab != mCurrentTab) {
            mHilitedTab = tab;
            // The press only marks the tab; MouseUp does the switching, so the user can still move
            // off and let go elsewhere.
            mMouseDownInTabs = 1;
            RefreshTab(tab);
            return;
        }
        if (tab || !view || !IsInContentView(inMsg.loc, view))
            return;
    } else if (!view) {
        return;
    }
    const SMouseMsgData msg = ToContent(inMsg);
    // The page can become current under a mouse that does not move, so it may not have been
    // entered yet; it gets the enter before the press.
    if (!view->mIsMouseWithin)
        view->MouseEnter(msg);
    view->MouseDown(msg);
}

void CTabbedView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    TrackMouse(inMsg);
}

void CTabbedView::MouseMove(const SMouseMsgData& inMsg)
{
    CView::MouseMove(inMsg);
    TrackMouse(inMsg);
}

void CTabbedView::TrackMouse(const SMouseMsgData& inMsg)
{
    // The hilite follows the pointer only if the press began on a tab other than the current one.
    // Pressed on 2 and dragged to 3, it moves to 3, and a release there selects 3. Over the
    // current tab or outside the strip it goes out.
    if (IsButtonHeld(*this) && mMouseDownInTabs) {
        const Uint16 tab = PointToTab(inMsg.loc);
        if (tab != mHilitedTab) {
            const Uint16 old = mHilitedTab;
            mHilitedTab = tab == mCurrentTab ? 0 : tab;
            RefreshTab(old);
            RefreshTab(mHilitedTab);
        }
    }
    CView* view = GetCurrentView();
    if (!view)
        return;
    const SMouseMsgData msg = ToContent(inMsg);
    // The page has no enter or leave messages from outside, so they are worked out here by
    // comparing where the pointer is with the page's own mIsMouseWithin.
    if (IsInContentView(inMsg.loc, view)) {
        if (view->mIsMouseWithin)
            view->MouseMove(msg);
        else
            view->MouseEnter(msg);
    } else if (view->mIsMouseWithin) {
        view->MouseLeave(msg);
    }
}

void CTabbedView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    CView* view = GetCurrentView();
    if (!mHilitedTab) {
        // The release is sent by the page's button flags and not by position, so a press that
        // began in the page ends there even if the pointer has left it.
        if (view && IsButtonHeld(*view))
            view->MouseUp(ToContent(inMsg));
        return;
    }
    const Uint16 tab = mHilitedTab;
    mHilitedTab = 0;
    // Letting go off the hilited tab cancels the switch and only removes the hilite.
    if (PointToTab(inMsg.loc) != tab) {
        RefreshTab(tab);
        return;
    }
    // The outgoing page gets its release and leave while it is still current; after SetCurrentTab
    // these messages would go to the new page.
    if (view) {
        const SMouseMsgData msg = ToContent(inMsg);
        if (IsButtonHeld(*view))
            view->MouseUp(msg);
        if (view->mIsMouseWithin)
            view->MouseLeave(msg);
    }
    SetCurrentTab(tab);
}

void CTabbedView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    // Only the hilite is dropped. mMouseDownInTabs stays, so TrackMouse can hilite a tab again if
    // the pointer comes back with the button still held.
    if (mHilitedTab) {
        const Uint16 tab = mHilitedTab;
        mHilitedTab = 0;
        RefreshTab(tab);
    }
    CView* view = GetCurrentView();
    if (view && view->mIsMouseWithin)
        view->MouseLeave(ToContent(inMsg));
}

// --- drags

void CTabbedView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
    // Going through DragMove lets the page receive its own DragEnter at once if the drag arrives
    // directly over it.
    DragMove(inMsg);
}

void CTabbedView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    CView* view = GetCurrentView();
    if (!view)
        return;
    const SDragMsgData msg = ToContent(inMsg);
    if (IsInContentView(inMsg.loc, view)) {
        if (view->mIsDragWithin)
            view->DragMove(msg);
        else
            view->DragEnter(msg);
    } else if (view->mIsDragWithin) {
        view->DragLeave(msg);
    }
}

void CTabbedView::DragLeave(const SDragMsgData& inMsg)
{
    CView::DragLeave(inMsg);
    CView* view = GetCurrentView();
    if (view && view->mIsDragWithin)
        view->DragLeave(ToContent(inMsg));
}

bool CTabbedView::Drop(const SDragMsgData& inMsg)
{
    CView* view = GetCurrentView();
    // The drop is refused unless the page has been entered by the drag, so drops on the strip or
    // the frame return false.
    return view && view->mIsDragWithin && view->Drop(ToContent(inMsg));
}

// --- keys and focus

bool CTabbedView::KeyDown(const SKeyMsgData& inMsg)
{
    CView* view = GetCurrentView();
    return view && view->KeyDown(inMsg);
}

void CTabbedView::KeyUp(const SKeyMsgData& inMsg)
{
    if (CView* view = GetCurrentView())
        view->KeyUp(inMsg);
}

bool CTabbedView::KeyRepeat(const SKeyMsgData& inMsg)
{
    CView* view = GetCurrentView();
    return view && view->KeyRepeat(inMsg);
}

bool CTabbedView::TabFocusNext()
{
    return TabFocus(true);
}

bool CTabbedView::TabFocusPrev()
{
    return TabFocus(false);
}

bool CTabbedView::TabFocus(bool inForward)
{
    if (!mCanFocus || !mIsVisible || !mIsEnabled)
        return false;
    // with no tab current there is nothing to focus: the container moves on; the page follows
    // into and out of the focus, as an inactive page refuses every key
    CView* view = GetCurrentView();
    if (view && (inForward ? view->TabFocusNext() : view->TabFocusPrev())) {
        // ChangeState passes the new state on to the page, so both enter the focus together. A
        // view already in focus skips this.
        if (mState == viewState_Inactive)
            ChangeState(viewState_Focus);
        return true;
    }
    // The page has nothing further to focus in this direction, so the focus is given up, and false
    // lets the caller move on.
    if (mState == viewState_Focus)
        ChangeState(viewState_Inactive);
    return false;
}

// --- states and bounds

bool CTabbedView::ChangeState(Uint16 inState)
{
    // A change the base class turns down is not passed on, so the page does not get ahead of its
    // holder.
    if (!CView::ChangeState(inState))
        return false;
    UpdateDisabledLook();
    if (CView* view = GetCurrentView())
        view->ChangeState(inState);
    return true;
}

bool CTabbedView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    UpdateDisabledLook();
    return true;
}

void CTabbedView::UpdateDisabledLook()
{
    // The disabled look has two causes, so ChangeState and SetEnable both call this after the base
    // class has stored the new value. It redraws only when the result differs.
    const bool disabled = !mIsEnabled || mState == viewState_Blocked;
    if (disabled == bool(mIsDrawDisabled))
        return;
    mIsDrawDisabled = disabled;
    Refresh(mBounds);
}

bool CTabbedView::SetBounds(const SRect& inBounds)
{
    // The old size must be taken before the base class changes mBounds.
    const Int32 oldWidth = mBounds.GetWidth(), oldHeight = mBounds.GetHeight();
    if (!CView::SetBounds(inBounds))
        return false;
    const Int32 dw = mBounds.GetWidth() - oldWidth, dh = mBounds.GetHeight() - oldHeight;
    // A move without a change of size needs nothing more, because page coordinates are relative to
    // the content origin.
    if (dw == 0 && dh == 0)
        return true;
    // Hidden pages are resized too, so they already fit when their tab is chosen. Going from 200
    // by 100 to 250 by 90 passes 50 and -10.
    for (Uint16 tab = 1; tab <= mTabCount; tab++)
        FollowHolderSize(GetRecord(tab).view, dw, dh);
    return true;
}

// --- as the content views' handler

void CTabbedView::HandleRemove(CView* inView)
{
    CMultiViewContainer::HandleRemove(inView);
    for (Uint16 tab = 1; tab <= mTabCount; tab++) {
        STabRecord record = GetRecord(tab);
        if (record.view == inView) {
            record.view = nullptr;
            PutRecord(tab, record);
        }
    }
    // Without this, MouseDown would go on skipping the tabs on behalf of a page that is gone.
    if (mMouseCaptureTab && !GetRecord(mMouseCaptureTab).view)
        mMouseCaptureTab = 0;
}

void CTabbedView::HandleRefresh(CView* inView, const SRect& inRect)
{
    // Only the current page is on screen, so requests from the others are dropped; SetCurrentTab
    // redraws everything when their turn comes.
    if (!inView || inView != GetCurrentView())
        return;
    const SPoint origin = GetContentOrigin();
    SRect r = inRect;
    r.Offset(origin.x, origin.y);
    r.Constrain(GetContentArea());
    Refresh(r);
}

void CTabbedView::HandleHit(CView*, const SHitMsgData& inHit)
{
    // The hit is passed on in the name of this view, so the outer handler sees the tabbed view as
    // the source and not the page.
    if (mHandler)
        mHandler->HandleHit(this, inHit);
}

void CTabbedView::HandleGetScreenDelta(CView*, Int32& outH, Int32& outV)
{
    GetScreenDelta(outH, outV);
    // A page's zero point lies at the content origin, so that is added to this view's own delta:
    // 100, 50 with an origin of 3, 23 gives 103, 73.
    const SPoint origin = GetContentOrigin();
    outH += origin.x;
    outV += origin.y;
}

void CTabbedView::HandleCaptureMouse(CView* inView)
{
    for (Uint16 tab = 1; tab <= mTabCount; tab++)
        if (inView && GetRecord(tab).view == inView) {
            // The tab number is kept for MouseDown and HandleRemove, and this view captures the
            // mouse in turn so that messages reach it first. A view found in no record captures
            // nothing.
            mMouseCaptureTab = tab;
            CaptureMouse();
            return;
        }
}

void CTabbedView::HandleReleaseMouse(CView*)
{
    ReleaseMouse();
    mMouseCaptureTab = 0;
}

TWindowObj* CTabbedView::HandleGetOwningWindow()
{
    return GetOwningWindow();
}
