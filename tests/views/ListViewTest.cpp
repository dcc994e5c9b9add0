// Item views through the list view: the selection rules of presses, moves, keys and hover, the
// hits they report, drags, the row geometry, drawing, and the flags following the rows.
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "CListView.h"
#include "CScrollerView.h"
#include "RaisedBy.h"
#include "UKeyboard.h"
#include "URegion.h"

#include <memory>
#include <set>

namespace {

// Row numbers start at 1. A set compares selections without regard to the order in which rows were
// picked.
typedef std::set<Uint32> TRows;

// Rows 10 pixels high; a selected row is drawn red, another white. Logs rows drawn and every
// selection change that reaches SetItemSelect.
class CTestList : public CListView {
public:
    CTestList(CViewHandler* inHandler, const SRect& inBounds, Uint32 inRows, TLog& ioLog)
        : CListView(inHandler, inBounds), mLog(ioLog)
    {
        // The row height is set before the first insertion, because ItemsInserted reports changes
        // to rows whose place depends on it.
        mCellHeight = 10;
        Insert(1, inRows);
    }

    Uint32 GetItemCount() override { return mRows; }

    void ItemDraw(Uint32 inRow, TImageObj* inImage, const SRect& inRect, const SRect&, Uint32) override
    {
        // The colour is the only trace of the selection in the picture, so a pixel read back from
        // a row tells whether it was drawn as selected.
        UGraphics::SetInkColor(inImage, IsItemSelected(inRow) ? color_Red : color_White);
        UGraphics::FillRect(inImage, inRect);
        mLog.push_back("draw " + std::to_string(inRow));
    }

    void SetItemSelect(Uint32 inRow, bool inSelect) override
    {
        // The base class goes first: when it raises an error for a bad row, nothing is logged.
        CListView::SetItemSelect(inRow, inSelect);
        mLog.push_back((inSelect ? "select " : "deselect ") + std::to_string(inRow));
    }

    void Insert(Uint32 inAt, Uint32 inCount)
    {
        // The count changes before the notice, so GetItemCount already gives the new total when
        // ItemsInserted asks for it. Remove keeps the same order.
        mRows += inCount;
        ItemsInserted(inAt, inCount);
    }

    void Remove(Uint32 inAt, Uint32 inCount)
    {
        // The count is unsigned, so inCount must not exceed mRows, or it would wrap to a huge
        // number.
        mRows -= inCount;
        ItemsRemoved(inAt, inCount);
    }

    TRows Selected()
    {
        // Only rows up to mRows are asked about, so the result follows a count that a test has set
        // directly.
        TRows rows;
        for (Uint32 r = 1; r <= mRows; r++)
            if (IsItemSelected(r))
                rows.insert(r);
        return rows;
    }

    void Select(const TRows& inRows)
    {
        // The qualified call goes round the override above, so preparing a selection leaves no
        // entries in the log. Refreshes can still reach the handler, which is why tests clear
        // those themselves.
        for (Uint32 r : inRows)
            CListView::SetItemSelect(r, true);
    }

    using CView::Refresh;

    // Some tests write this directly to change the number of rows without the list being notified.
    Uint32 mRows = 0;
    TLog& mLog;
};

// Records the drags it is asked to start and the drops it is offered.
class CRecordingDragHandler : public CDragAndDropHandler {
public:
    // Keeps the position passed with the request, so a test can tell the press point from the
    // point of the move that set the drag off.
    void HandleDrag(CDragAndDroppable* inSource, const SMouseMsgData& inMsg) override
    {
        mDrags.push_back(inMsg.loc);
        mSource = inSource;
    }
    // The comma expression counts the drop and then returns true, so a true from the list's Drop
    // has come from here.
    bool HandleDrop(CDragAndDroppable*, const SDragMsgData&) override { return ++mDrops, true; }

    std::vector<SPoint> mDrags;
    CDragAndDroppable* mSource = nullptr;
    int mDrops = 0;
};

// A list of 8 rows at (0, 0) in a handler's space, focused and shown.
class List : public testing::Test {
protected:
    void SetUp() override
    {
        mList.SetVisible(true);
        mList.ChangeState(viewState_Focus);
    }

    // The middle of a row.
    static SPoint RowPt(Uint32 inRow) { return SPoint(20, Int32(inRow) * 10 - 5); }

    void Press(Uint32 inRow, Uint16 inMods = 0)
    {
        // RowPt gives the middle of a row: row 3 covers 20 to 29 and is hit at 3 * 10 - 5 = 25.
        mList.MouseDown(Mouse(20, RowPt(inRow).y, mouseButton_Left, inMods));
    }

    void Release(Uint32 inRow) { mList.MouseUp(Mouse(20, RowPt(inRow).y)); }

    // The 0 is the button: a move names none, so tracking depends on the list remembering the
    // press.
    void MoveTo(Uint32 inRow) { mList.MouseMove(Mouse(20, RowPt(inRow).y, 0)); }

    std::vector<std::pair<Uint32, Uint32>> Hits()
    {
        // Returns the type and part of each hit and empties the handler's list, so a second call
        // sees only what came later. The param is dropped here; a test that needs it reads mHits
        // directly.
        std::vector<std::pair<Uint32, Uint32>> hits;
        for (const SHitMsgData& h : mHandler.mHits)
            hits.push_back({h.type, h.part});
        mHandler.mHits.clear();
        return hits;
    }

    // The log and the handler are declared before the list, which takes both when it is built.
    // Members are built in this order and destroyed in reverse.
    TLog mLog;
    CLogHandler mHandler;
    CTestList mList{&mHandler, SRect(0, 0, 100, 200), 8, mLog};
};

// --- presses

struct SPressCase {
    // One press on a prepared selection. tracked is the row that later moves will track from, or 0
    // when the press starts no tracking.
    const char* name;
    Uint16 behaviour;
    TRows before;
    Uint32 row;
    Uint16 mods;
    TRows after;
    Uint32 hitType;     // 0: no hit
    Uint32 tracked;
};

// gtest builds a new fixture for each case, so no selection or behaviour carries over from one to
// the next.
class ListPress : public List, public testing::WithParamInterface<SPressCase> {};

TEST_P(ListPress, SelectsByTheBehaviourBits)
{
    const SPressCase& c = GetParam();
    mList.SetBehaviour(c.behaviour);
    mList.Select(c.before);
    Press(c.row, c.mods);
    EXPECT_EQ(mList.Selected(), c.after);
    EXPECT_EQ(mList.mTrackedItem, c.tracked);
    const auto hits = Hits();
    // A case without a hit must leave the handler's list empty, so an unwanted report fails the
    // test too.
    if (c.hitType) {
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].first, c.hitType);
    } else {
        EXPECT_TRUE(hits.empty());
    }
}

// Change hits are reported only on request, so the cases without this bit expect none even though
// their selection changes.
const Uint16 kChange = itemBehav_ChangeHit;

// Shift extends between the pressed row and the selection: {2, 3} pressed at 6 gives 2 to 6, and 2
// to 6 pressed at 4 is cut to 2 to 4. Only plain presses track the row; toggles, extensions,
// opening and drags leave 0. ClickToggles asks for change hits but expects none on the press.
INSTANTIATE_TEST_SUITE_P(Cases, ListPress, testing::Values(
    SPressCase{"SelectOne", itemBehav_SelectOne | kChange, {1, 5}, 3, 0, {3}, hitType_Change, 3},
    SPressCase{"WithoutSelectOneAdds", 0, {1, 5}, 3, 0, {1, 3, 5}, 0, 3},
    SPressCase{"ShiftExtendsInsideCutsTheRest", itemBehav_ShiftExtends | kChange, {2, 3, 4, 5, 6}, 4, mod_Shift,
               {2, 3, 4}, hitType_Change, 0},
    SPressCase{"ShiftExtendsFromNothing", itemBehav_ShiftExtends, {}, 4, mod_Shift, {4}, 0, 0},
    SPressCase{"ShiftExtendsDown", itemBehav_ShiftExtends, {2, 3}, 6, mod_Shift, {2, 3, 4, 5, 6}, 0, 0},
    SPressCase{"ShiftExtendsUp", itemBehav_ShiftExtends, {4, 6}, 2, mod_Shift, {2, 3, 4, 5, 6}, 0, 0},
    SPressCase{"ShiftTogglesWins", itemBehav_ShiftToggles | itemBehav_ShiftExtends | kChange, {3, 5}, 3,
               mod_Shift, {5}, hitType_Change, 0},
    SPressCase{"ShiftWithoutShiftBitsIsPlain", itemBehav_SelectOne, {1}, 3, mod_Shift, {3}, 0, 3},
    SPressCase{"ClickToggles", itemBehav_ClickToggles | itemBehav_SelectOne | kChange, {3, 5}, 3, 0, {5}, 0, 0},
    SPressCase{"DragArrangeDoesNothing", itemBehav_DragArrange | itemBehav_SelectOne, {1}, 3, 0, {1}, 0, 0},
    SPressCase{"DoubleClickOpens", itemBehav_OpenHit | itemBehav_SelectOne, {1}, 3, mod_DoubleClick, {1},
               hitType_Activate, 0},
    SPressCase{"DoubleClickWithoutOpenHitIsPlain", itemBehav_SelectOne, {1}, 3, mod_DoubleClick, {3}, 0, 3},
    SPressCase{"DragItemsKeepsASelectedGroup", itemBehav_DragItems | itemBehav_SelectOne, {2, 3}, 3, 0, {2, 3}, 0,
               0},
    SPressCase{"DragItemsSelectsAnUnselectedOne", itemBehav_DragItems | itemBehav_SelectOne, {2, 3}, 5, 0, {5},
               0, 0}),
    [](const testing::TestParamInfo<SPressCase>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(List, DoubleClickHitCarriesTheModifiersAsParameter)
{
    mList.SetBehaviour(itemBehav_OpenHit);
    Press(2, mod_DoubleClick | mod_Control);
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    // The double-click's hit has part 0, unlike those from keys, which have part 1.
    EXPECT_EQ(mHandler.mHits[0].part, 0u);
    EXPECT_EQ(mHandler.mHits[0].param, Uint32(mod_DoubleClick | mod_Control));
}

// --- moves

TEST_F(List, TrackingFollowsThePressedMouseAndReportsTheLastItemOnRelease)
{
    // Without itemBehav_TrackDeselects the rows passed over pile up; with it only the current one
    // stays. DeselectAll clears what the first round left.
    for (bool deselects : {false, true}) {
        mList.DeselectAll();
        mList.SetBehaviour(itemBehav_SelectOne | itemBehav_HitOnMouseUp | (deselects ? itemBehav_TrackDeselects : 0));
        Press(2);
        MoveTo(3);
        MoveTo(4);
        EXPECT_EQ(mList.Selected(), deselects ? TRows({4}) : TRows({2, 3, 4}));
        // released anywhere: the hit names the item tracked last
        mList.MouseUp(Mouse(500, 500));
        const std::vector<std::pair<Uint32, Uint32>> activated = {{hitType_Activate, 4}};
        EXPECT_EQ(Hits(), activated);
        EXPECT_EQ(mList.mTrackedItem, 0u);
    }
}

TEST_F(List, TrackedItemThatWentAwayStopsTheTracking)
{
    mList.SetBehaviour(itemBehav_SelectOne | itemBehav_HitOnMouseUp);
    // Eight rows with the last one tracked. Removing two leaves six, so row 8 no longer exists
    // when the move comes; the move ends the tracking and selects nothing, and the release reports
    // nothing.
    Press(8);
    mList.Remove(7, 2);
    MoveTo(3);
    EXPECT_EQ(mList.mTrackedItem, 0u);
    EXPECT_EQ(mList.Selected(), TRows{});
    Release(3);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(List, ArmedDragStartsOnTheFirstMoveFromWhereThePressWas)
{
    CRecordingDragHandler handler;
    mList.SetDragAndDropHandler(&handler);
    mList.SetBehaviour(itemBehav_DragItems | itemBehav_SelectOne);
    mList.Select({2, 3});
    // A height of 27 lies in row 3, which is part of the selected group. The press only arms the
    // drag and keeps the group whole.
    mList.MouseDown(Mouse(20, 27));
    EXPECT_EQ(mList.mDragItem, 3u);
    mList.MouseMove(Mouse(21, 28, 0));
    ASSERT_EQ(handler.mDrags.size(), 1u);
    EXPECT_EQ(handler.mDrags[0], SPoint(20, 27));
    EXPECT_EQ(handler.mSource, static_cast<CDragAndDroppable*>(&mList));
    EXPECT_EQ(mList.Selected(), (TRows{2, 3}));
    // The drag was handed over once. A further move, now over row 4, neither starts another nor
    // changes the selection.
    mList.MouseMove(Mouse(21, 38, 0));
    EXPECT_EQ(handler.mDrags.size(), 1u);
    Release(4);

    SDragMsgData drop = {};
    EXPECT_TRUE(mList.Drop(drop));
    EXPECT_EQ(handler.mDrops, 1);
    // The handler is a local and goes before the fixture's list does, so the list must let go of
    // it. Without one, a drop is refused.
    mList.SetDragAndDropHandler(nullptr);
    EXPECT_FALSE(mList.Drop(drop));
}

TEST_F(List, HoverSelectsWithNoButtonHeld)
{
    mList.SetBehaviour(itemBehav_HoverSelect);
    MoveTo(2);
    MoveTo(5);
    EXPECT_EQ(mList.Selected(), (TRows{2, 5}));
    mList.SetBehaviour(itemBehav_HoverSelect | itemBehav_TrackDeselects);
    // Rows 2 and 5 were still selected from the moves before. With itemBehav_TrackDeselects this
    // one move drops them both.
    MoveTo(6);
    EXPECT_EQ(mList.Selected(), TRows{6});
    EXPECT_TRUE(Hits().empty());
}

TEST_F(List, ItemEventsFollowThePointerAndTheReleaseGoesToThePressedItem)
{
    // Each override logs before calling the base class, so an event stands ahead of the selection
    // change it causes: "enter 3", then "select 3".
    class CEventList : public CTestList {
    public:
        using CTestList::CTestList;
        void ItemMouseEnter(Uint32 inRow, const SMouseMsgData& inMsg) override
            { mLog.push_back("enter " + std::to_string(inRow)); CTestList::ItemMouseEnter(inRow, inMsg); }
        void ItemMouseLeave(Uint32 inRow, const SMouseMsgData& inMsg) override
            { mLog.push_back("leave " + std::to_string(inRow)); CTestList::ItemMouseLeave(inRow, inMsg); }
        void ItemMouseUp(Uint32 inRow, const SMouseMsgData& inMsg) override
            { mLog.push_back("up " + std::to_string(inRow)); CTestList::ItemMouseUp(inRow, inMsg); }
    };
    CEventList list(&mHandler, SRect(0, 0, 100, 30), 3, mLog);
    list.MouseEnter(Mouse(5, 5, 0));
    list.MouseDown(Mouse(5, 5));
    list.MouseDown(Mouse(5, 15, mouseButton_Right));     // a second button reaches no item
    list.MouseMove(Mouse(5, 25, 0));
    // The pointer is over row 3, but the press was on row 1, so the log expects "up 1".
    list.MouseUp(Mouse(5, 25));
    list.MouseLeave(Mouse(500, 25, 0));
    EXPECT_EQ(mLog, TLog({"enter 1", "select 1", "leave 1", "enter 3", "select 3", "up 1", "leave 3"}));
}

// --- keys

struct SKeyCase {
    // One key on a list of the given length. consumed is what KeyDown returns, and hits holds
    // pairs of type and part.
    const char* name;
    Uint32 rows;
    TRows before;
    Uint16 key;
    Uint16 ch;
    bool consumed;
    TRows after;
    std::vector<std::pair<Uint32, Uint32>> hits;
};

class ListKey : public List, public testing::WithParamInterface<SKeyCase> {};

TEST_P(ListKey, MovesTheSelection)
{
    const SKeyCase& c = GetParam();
    // The fixture starts with eight rows. Removing them all first lets a case have any length,
    // including none.
    mList.Remove(1, mList.mRows);
    mList.Insert(1, c.rows);
    mList.SetBehaviour(itemBehav_ChangeHit | itemBehav_OpenHit);
    mList.Select(c.before);
    EXPECT_EQ(mList.KeyDown(Key(c.key, c.ch)), c.consumed);
    EXPECT_EQ(mList.Selected(), c.after);
    EXPECT_EQ(Hits(), c.hits);
}

// The part is 1 whichever row the key selects, so it must not be read as a row number.
const std::vector<std::pair<Uint32, Uint32>> kChangeHit = {{hitType_Change, 1}};
const std::vector<std::pair<Uint32, Uint32>> kNoHit = {};

// With several rows selected, a key moves from the first of them: {2, 5} and Down gives {3}. The
// list takes the keys it knows even when nothing changes, such as Up on the first row or End on an
// empty list; only Tab is passed on.
INSTANTIATE_TEST_SUITE_P(Cases, ListKey, testing::Values(
    SKeyCase{"DownFromTheFirstSelected", 8, {2, 5}, key_Down, 0, true, {3}, kChangeHit},
    SKeyCase{"UpFromTheFirstSelected", 8, {2, 5}, key_Up, 0, true, {1}, kChangeHit},
    SKeyCase{"RightIsDown", 8, {2}, key_Right, 0, true, {3}, kChangeHit},
    SKeyCase{"LeftIsUp", 8, {2}, key_Left, 0, true, {1}, kChangeHit},
    SKeyCase{"UpAtTheTopChangesNothing", 8, {1, 4}, key_Up, 0, true, {1, 4}, kNoHit},
    SKeyCase{"DownAtTheEndChangesNothing", 8, {8}, key_Down, 0, true, {8}, kNoHit},
    SKeyCase{"DownWithNothingSelected", 8, {}, key_Down, 0, true, {1}, kChangeHit},
    SKeyCase{"UpWithNothingSelected", 8, {}, key_Up, 0, true, {1}, kChangeHit},
    SKeyCase{"Home", 8, {5}, key_Home, 0, true, {1}, kChangeHit},
    SKeyCase{"End", 8, {5}, key_End, 0, true, {8}, kChangeHit},
    SKeyCase{"EmptyDown", 0, {}, key_Down, 0, true, {}, kNoHit},
    SKeyCase{"EmptyEnd", 0, {}, key_End, 0, true, {}, kNoHit},
    SKeyCase{"EmptyReturnStillOpens", 0, {}, key_Return, 13, true, {}, {{hitType_Activate, 1}}},
    SKeyCase{"KeypadEnterOpens", 8, {2}, key_Enter, 3, true, {2}, {{hitType_Activate, 1}}},
    SKeyCase{"OtherKeysAreNotTaken", 8, {2}, key_Tab, 9, false, {2}, kNoHit}),
    [](const testing::TestParamInfo<SKeyCase>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(List, ReturnWithoutOpenHitIsTakenSilently)
{
    // The fixture sets no behaviour, so itemBehav_OpenHit is missing. The key is taken all the
    // same, here as a repeat.
    EXPECT_TRUE(mList.KeyRepeat(Key(key_Return, 13)));
    EXPECT_TRUE(Hits().empty());
}

// --- rows

TEST_F(List, PointToItemUsesTheHeightOnly)
{
    // The rows start at 100, so 115 gives (115 - 100) / 10 + 1 = 2. A point above the list counts
    // as row 1 and one below the rows as the last; the x of 500 does not matter.
    CTestList three(&mHandler, SRect(0, 100, 50, 400), 3, mLog);
    EXPECT_EQ(three.PointToItem(SPoint(5, 50)), 1u);
    EXPECT_EQ(three.PointToItem(SPoint(500, 115)), 2u);
    EXPECT_EQ(three.PointToItem(SPoint(5, 300)), 3u);
    three.mRows = 0;
    EXPECT_EQ(three.PointToItem(SPoint(5, 105)), 0u);
}

TEST_F(List, StepsThroughRowsAsNumbers)
{
    // The row is changed even when the result is false: 8 becomes 9 and 1 becomes 0. Callers must
    // check the result before using it. Stepping back from 0 gives the last row, unless the list
    // is empty.
    Uint32 row = 8;
    EXPECT_FALSE(mList.GetNextItem(row));
    EXPECT_EQ(row, 9u);
    row = 1;
    EXPECT_FALSE(mList.GetPrevItem(row));
    EXPECT_EQ(row, 0u);
    EXPECT_TRUE(mList.GetPrevItem(row));
    EXPECT_EQ(row, 8u);
    mList.mRows = 0;
    row = 0;
    EXPECT_FALSE(mList.GetPrevItem(row));
}

TEST_F(List, ListWithoutRowHeightHasNoRowUnderAPointAndDrawsNothing)
{
    // A height of 0 leaves no way to tell which row a point is in. The answer is 0, no row, so the
    // press below selects nothing.
    mList.mCellHeight = 0;
    EXPECT_EQ(mList.PointToItem(SPoint(5, 5)), 0u);
    TImageObj* image = UGraphics::NewCompatibleImage(100, 200);
    mList.Draw(image, SRect(0, 0, 100, 200), 8);
    UGraphics::DisposeImage(image);
    Press(1);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(List, DrawsOnlyTheRowsThatMeetTheUpdate)
{
    mList.Select({2});
    TImageObj* image = UGraphics::NewCompatibleImage(100, 200);
    // Green is used by no row, so a pixel that is still green was not drawn over.
    UGraphics::SetInkColor(image, color_Green);
    UGraphics::FillRect(image, SRect(0, 0, 100, 200));
    mLog.clear();
    mList.Draw(image, SRect(0, 15, 100, 30), 8);
    // a row whose top lies on the update's bottom is drawn too
    EXPECT_EQ(mLog, TLog({"draw 2", "draw 3", "draw 4"}));
    // GetPixel reads the image back through its device context. The mask keeps only the three
    // colour bytes for the comparison with RGB.
    HDC dc = _ImageToDC(image);
    EXPECT_EQ(::GetPixel(dc, 50, 15) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 50, 25) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_EQ(::GetPixel(dc, 50, 5) & 0xFFFFFF, RGB(0, 255, 0));
    // nothing below the last row, where the update starts
    mLog.clear();
    mList.Draw(image, SRect(0, 80, 100, 200), 8);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(::GetPixel(dc, 50, 90) & 0xFFFFFF, RGB(0, 255, 0));
    UGraphics::DisposeImage(image);
}

TEST_F(List, RangeSelectionIsCutToTheRowsAndTouchesOnlyChangedRows)
{
    mList.Select({3});
    mLog.clear();
    mHandler.mRefreshes.clear();
    // The ends come in the wrong order and still mean rows 2 to 5. Row 3 was selected already and
    // so is not logged, though the refresh from 10 to 50 spans it.
    mList.SetItemRangeSelect(5, 2, true);
    EXPECT_EQ(mList.Selected(), (TRows{2, 3, 4, 5}));
    EXPECT_EQ(mLog, TLog({"select 2", "select 4", "select 5"}));
    ASSERT_FALSE(mHandler.mRefreshes.empty());
    EXPECT_EQ(RectText(mHandler.mRefreshes.back()), "0,10,100,50");

    mList.DeselectAll();
    mList.mRows = 3;
    // The upper end is cut to the last row, 3, so the largest number can stand for "to the end".
    // Below, a start of 0 is raised to 1.
    mList.SetItemRangeSelect(2, 0xFFFFFFFF, true);
    EXPECT_EQ(mList.Selected(), (TRows{2, 3}));
    mList.SetItemRangeSelect(0, 1, true);
    EXPECT_EQ(mList.Selected(), (TRows{1, 2, 3}));
}

TEST_F(List, SelectingABadRowFailsAndChangesNothing)
{
    // Valid rows are 1 to 8. Selecting outside them raises an error, while asking about such a row
    // just answers false.
    EXPECT_EQ(RaisedBy([&] { mList.SetItemSelect(0, true); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { mList.SetItemSelect(9, true); }), kErrBadArgument);
    EXPECT_EQ(mList.Selected(), TRows{});
    EXPECT_FALSE(mList.IsItemSelected(9));
}

TEST_F(List, SelectionRectangleSpansWholeRowsFromFirstToLast)
{
    // Filled with other values first, so that the zero rectangle must have been written by the
    // call.
    SRect r(1, 2, 3, 4);
    mList.GetSelectedItemsRect(r);
    EXPECT_EQ(r, kZeroRect);
    mList.Select({2, 4});
    mList.GetSelectedItemsRect(r);
    EXPECT_EQ(RectText(r), "0,10,100,40");

    TRegionObj* region = URegion::New();
    // The rectangle above covers the unselected row 3 between the two selected ones; the region
    // leaves it out, as the point at 25 shows.
    mList.GetSelectedItemsRegion(region);
    EXPECT_TRUE(URegion::IsPointWithin(region, SPoint(5, 15)));
    EXPECT_FALSE(URegion::IsPointWithin(region, SPoint(5, 25)));
    EXPECT_TRUE(URegion::IsPointWithin(region, SPoint(5, 35)));
    URegion::Dispose(region);

    SPoint offset;
    EXPECT_EQ(RaisedBy([&] { mList.GetSelectedItemsImage(offset); }), kErrNotSupported);
}

TEST_F(List, FlagsFollowInsertedRemovedMovedAndSwappedRows)
{
    mList.Select({1, 8});
    mHandler.mRefreshes.clear();
    // Two rows put in at the top push 1 and 8 to 3 and 10, and the whole list is redrawn.
    mList.Insert(1, 2);
    EXPECT_EQ(mList.Selected(), (TRows{3, 10}));
    EXPECT_EQ(RectText(mHandler.mRefreshes.back()), "0,0,100,200");
    mList.Remove(10, 1);
    EXPECT_EQ(mList.GetLastSelectedItem(), 3u);
    mHandler.mRefreshes.clear();
    // Redrawing starts at the top of row 4, (4 - 1) * 10 = 30, and runs to the bottom of the list,
    // since the rows below have moved up.
    mList.Remove(4, 2);
    EXPECT_EQ(RectText(mHandler.mRefreshes.back()), "0,30,100,200");

    // The first number is the destination: row 3 goes to 1 and takes its flag along.
    mList.ItemsMoved(1, 3, 1);
    EXPECT_EQ(mList.Selected(), TRows{1});
    mList.ItemsSwapped(1, 4, 1);
    EXPECT_EQ(mList.Selected(), TRows{4});
    mHandler.mRefreshes.clear();
    // Two rows from 4 and two from 2 are rows 2 to 5, so the redraw covers 10 to 50.
    mList.ItemsSwapped(4, 2, 2);
    EXPECT_EQ(mList.Selected(), TRows{4});
    EXPECT_EQ(RectText(mHandler.mRefreshes.back()), "0,10,100,50");
    // several flags cannot move at once, but the rows are redrawn all the same
    mHandler.mRefreshes.clear();
    EXPECT_EQ(RaisedBy([&] { mList.ItemsMoved(1, 4, 2); }), kErrNotSupported);
    EXPECT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(mList.Selected(), TRows{4});
}

TEST_F(List, StateChangeRedrawsTheSelectionOnlyWhenAskedAndOnlyOnChange)
{
    mList.Select({3});
    mHandler.mRefreshes.clear();
    // The fixture has already given the list the focus, so this is no change and returns false.
    EXPECT_FALSE(mList.ChangeState(viewState_Focus));
    EXPECT_TRUE(mList.ChangeState(viewState_Inactive));
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    // With this set, the change redraws the selected row alone: row 3 lies at 20 to 30.
    mList.mRefreshSelectedOnSetActive = 1;
    EXPECT_TRUE(mList.ChangeState(viewState_Focus));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(RectText(mHandler.mRefreshes[0]), "0,20,100,30");
}

// A list in a scroller that follows its full height: rows added grow it, and keys keep the
// selected row in view.
TEST(ListInScroller, GrowsWithItsRowsAndKeysScrollTheSelectionIntoView)
{
    TLog log;
    CLogHandler handler;
    CScrollerView scroller(&handler, SRect(0, 0, 116, 100), scrollOpt_VertBar, 0);
    CTestList* list = new CTestList(&scroller, SRect(0, 0, 100, 0), 0, log);
    // Set before rows are added, so the insertion makes the list grow from no height to 50 * 10 =
    // 500.
    list->mSizing = sizing_FullHeight;
    scroller.SetVisible(true);
    list->SetVisible(true);
    scroller.ChangeState(viewState_Focus);
    list->Insert(1, 50);
    EXPECT_EQ(list->mBounds.GetHeight(), 500);

    list->Select({9});
    // Keys go to the scroller, which passes them to the list. Row 10 ends at 100 and just fits the
    // view, so nothing scrolls; row 11 ends at 110 and scrolls it by 10.
    EXPECT_TRUE(scroller.KeyDown(Key(key_Down)));
    Uint32 h, v;
    scroller.GetScroll(h, v);
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(scroller.KeyDown(Key(key_Down)));
    scroller.GetScroll(h, v);
    EXPECT_EQ(v, 10u);
    list->MakeItemVisible(50, align_InsideHoriz | align_InsideVert);
    scroller.GetScroll(h, v);
    // Row 50 ends at 500, and 500 less the visible 100 is the furthest scroll.
    EXPECT_EQ(v, 400u);
    EXPECT_TRUE(scroller.IsScrolledToBottom());
    // There is no row 51. The call must simply do no harm, as only the state after the next one is
    // checked.
    list->MakeItemVisible(51, align_InsideHoriz | align_InsideVert);
    list->MakeItemVisible(1, align_InsideHoriz | align_InsideVert);
    scroller.GetScroll(h, v);
    EXPECT_EQ(v, 0u);

    // Five rows, 50 high, remain and fit the view, so the scroll must stay at 0.
    list->Remove(1, 45);
    EXPECT_EQ(list->mBounds.GetHeight(), 50);
    scroller.GetScroll(h, v);
    EXPECT_EQ(v, 0u);
}

} // namespace
