// The tree view: rows of the shown items as items are added, opened, closed, removed and sorted;
// the hooks it calls; triangles under the mouse and the keys; drawing; deep trees; and a random
// run checked against the rule that decides which items are shown.
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "CTreeView.h"
#include "UKeyboard.h"
#include "UUserInterface.h"

#include <memory>
#include <random>

namespace {

// Checks a tree view through a subclass that writes the tree's hooks and row notifications to a
// log, so a test can compare what happened and in which order. Two numberings run side by side:
// the tree index counts items depth first, hidden ones included, while the row number counts the
// shown ones; both start at 1. Tests on the fixture build a small tree, empty the log with Take,
// act, and then compare log, rows and stored states. Two further tests make their own tree, one
// for great depth and one for a random run against a model.
struct SRec {
    std::string name;
};

// Logs the hooks and the row notifications, and what the row index answers meanwhile.
class CTestTree : public CTreeView<SRec> {
public:
    // The log is held by reference, so it must outlive the tree.
    CTestTree(CViewHandler* inHandler, const SRect& inBounds, TLog& ioLog)
        : CTreeView<SRec>(inHandler, inBounds, 240, 241), mLog(ioLog)
    {
    }

    void VisibilityChanged(Uint32 inIndex, SRec* inRec, bool inShown) override
    {
        Note("vis " + inRec->name + (inShown ? " on" : " off") + At(inIndex));
    }
    void SelectionChanged(Uint32 inIndex, SRec* inRec, bool inSelected) override
    {
        Note("sel " + inRec->name + (inSelected ? " on" : " off") + At(inIndex));
    }
    // The state is logged as a number: in the expected logs 2 is an opened item and 1 a closed
    // one.
    void DisclosureChanged(Uint32 inIndex, SRec* inRec, Uint8 inState) override
    {
        Note("disc " + inRec->name + " " + std::to_string(inState) + At(inIndex));
    }
    // Logs the rectangle but paints nothing, so whatever pixels a test finds in a row come from
    // the tree view's own drawing.
    void ItemDraw(Uint32 inIndex, Uint32 inLevel, SRec* inRec, SItem*, TImageObj*, const SRect& inRect,
                  const SRect&, Uint32) override
    {
        Note("draw " + inRec->name + " level " + std::to_string(inLevel) + " at " + RectText(inRect) + At(inIndex));
    }
    void TreeItemMouseDown(Uint32 inIndex, const SMouseMsgData&) override { Note("down" + At(inIndex)); }

    using CTreeView<SRec>::ConvertListToTree;
    using CTreeView<SRec>::ConvertTreeToList;
    using CTreeView<SRec>::GetListItem;

    // The # marks a tree index in the log; the "ins" and "rem" entries carry a row number and a
    // count without it.
    std::string At(Uint32 inIndex) { return " #" + std::to_string(inIndex); }
    void Note(const std::string& inText)
    {
        if (mLogging)
            mLog.push_back(inText);
    }

    // The names of the rows, top to bottom.
    std::string Rows()
    {
        // A row for which the index holds no item comes out as "?", so a gap shows up in the
        // comparison instead of being dereferenced.
        std::string rows;
        for (Uint32 r = 1; r <= mListCount; r++)
            rows += (r > 1 ? " " : "") + (GetListItem(r) ? GetListItem(r)->pTreeItem->name : "?");
        return rows;
    }

    TLog& mLog;
    bool mLogging = true;
    // Rows not yet in the index that a notification looked up and found something for.
    Uint32 mProbeFrom = 0;
    int mUnfilledRowsFound = 0;

private:
    // Logs and probes before passing the call on, so the lookups run at the moment of the
    // notification, ahead of the base class's own handling.
    void ItemsInserted(Uint32 inRow, Uint32 inCount) override
    {
        Note("ins " + std::to_string(inRow) + " " + std::to_string(inCount));
        Probe();
        CItemsView::ItemsInserted(inRow, inCount);
    }
    void ItemsRemoved(Uint32 inRow, Uint32 inCount) override
    {
        Note("rem " + std::to_string(inRow) + " " + std::to_string(inCount));
        Probe();
        CItemsView::ItemsRemoved(inRow, inCount);
    }
    // Rows past mProbeFrom are not in the index yet: looked up, they must answer nothing.
    void Probe()
    {
        // Zero, the default, switches the probe off for the tests that don't ask for it.
        if (!mProbeFrom)
            return;
        // Begins one past the last row known to be filled, so with mProbeFrom at 1 the first
        // lookup is row 2. A row counts as found when either of the two lookups answers.
        for (Uint32 r = mProbeFrom + 1; r <= mListCount; r++)
            if (ConvertListToTree(r) || GetListItem(r))
                mUnfilledRowsFound++;
    }
};

class Tree : public testing::Test {
protected:
    void SetUp() override
    {
        mTree.SetVisible(true);
        mTree.ChangeState(viewState_Focus);
    }

    // Adds a record named as given; it lives as long as the test.
    Uint32 Add(Uint32 inParent, const char* inName, bool inHasChildren = false)
    {
        // The tree is given a plain pointer, so the record sits in its own allocation: its address
        // stays the same when the vector grows.
        mRecs.push_back(std::make_unique<SRec>(SRec{inName}));
        return mTree.AddTreeItem(inParent, mRecs.back().get(), inHasChildren);
    }

    // Hands out the entries logged since the last call. The swap empties mLog in place, which
    // keeps the tree's reference to it valid.
    TLog Take()
    {
        TLog log;
        log.swap(mLog);
        return log;
    }

    // The same tree seen as a list, where items are numbered by row. Not to be confused with
    // mTree.Rows(), which gives the names as text.
    CSelectableItemsView& Rows() { return mTree; }

    // The middle of a row, at a distance from the view's left edge.
    static SMouseMsgData RowPress(Uint32 inRow, Int32 inX = 100, Uint16 inMods = 0)
    {
        // Rows are 19 pixels high, the first from 0 to 19. Row 2 therefore gives 2 * 19 - 9 = 29,
        // inside its span of 19 to 38.
        return Mouse(inX, Int32(inRow) * 19 - 9, mouseButton_Left, inMods);
    }

    std::vector<std::unique_ptr<SRec>> mRecs;
    TLog mLog;
    CLogHandler mHandler;
    // Declared last so that it is destroyed first, while the records, the log and the handler it
    // points to still exist.
    CTestTree mTree{&mHandler, SRect(0, 0, 200, 400), mLog};
};

// A new item takes the tree index after its parent's existing subtree, and later items move up by
// one: D, added under A, gets index 2 and pushes B from 2 to 3. A starts closed, so D causes no
// row notification.
TEST_F(Tree, ItemsGetRowsOnlyUnderShownOpenParents)
{
    EXPECT_EQ(Add(0, "A", true), 1u);
    EXPECT_EQ(Take(), TLog({"ins 1 1"}));
    EXPECT_EQ(Add(0, "B"), 2u);
    EXPECT_EQ(Add(1, "D"), 2u);
    EXPECT_EQ(mTree.Rows(), "A B");
    EXPECT_EQ(Take(), TLog({"ins 2 1"}));
    EXPECT_EQ(mTree.GetTreeItem(3)->name, "B");

    // Opening reports the child's new visibility first, then its row, and the opened item's own
    // state last. E, added afterwards under the already open A, logs its row but no visibility
    // change.
    EXPECT_TRUE(mTree.Disclose(1));
    EXPECT_EQ(Take(), TLog({"vis D on #2", "ins 2 1", "disc A 2 #1"}));
    EXPECT_EQ(Add(1, "E"), 3u);
    EXPECT_EQ(Take(), TLog({"ins 3 1"}));
    EXPECT_EQ(mTree.Rows(), "A D E B");
    // An item that is already open, and one without children, have nothing to disclose.
    EXPECT_FALSE(mTree.Disclose(1));
    EXPECT_FALSE(mTree.Disclose(2));

    // under a hidden parent, even an open one, nothing shows
    EXPECT_EQ(Add(2, "F", true), 3u);
    EXPECT_TRUE(mTree.SetDisclosure(3, disclosure_Disclosed));
    EXPECT_EQ(Add(3, "G"), 4u);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(mTree.Rows(), "A D E B");

    // The tree has six items, so parent 9 does not exist: the result is 0 and the count stays at
    // six.
    EXPECT_EQ(Add(9, "X"), 0u);
    EXPECT_EQ(mTree.GetTreeCount(), 6u);
    EXPECT_EQ(mTree.GetRootCount(), 2u);
    // Counts direct children, D and E, and leaves out F and G further down.
    EXPECT_EQ(mTree.GetChildTreeCount(1), 2u);
    EXPECT_EQ(mTree.GetParentTreeIndex(4), 3u);
    Uint32 parent = 0;
    EXPECT_EQ(mTree.GetParentTreeItem(4, &parent)->name, "F");
    EXPECT_EQ(parent, 3u);
    // Levels start at 1 for root items: A is 1, D is 2, F is 3 and G is 4.
    EXPECT_EQ(mTree.GetTreeItemLevel(4), 4u);
}

TEST_F(Tree, OpeningShowsOpenDescendantsInDepthFirstOrder)
{
    Add(0, "A", true);
    Add(1, "B", true);
    Add(2, "c1");
    Add(2, "c2");
    Add(1, "C");
    // a hidden item only stores its state
    EXPECT_TRUE(mTree.SetDisclosure(2, disclosure_Disclosed));
    Take();
    EXPECT_TRUE(mTree.SetDisclosure(1, disclosure_Disclosed));
    // Rows go in one at a time, B's children before B's sibling C. There is no "disc" entry for B,
    // since its state was set earlier and does not change here.
    EXPECT_EQ(Take(), TLog({"vis B on #2", "ins 2 1", "vis c1 on #3", "ins 3 1", "vis c2 on #4", "ins 4 1",
                            "vis C on #5", "ins 5 1", "disc A 2 #1"}));
    EXPECT_EQ(mTree.Rows(), "A B c1 c2 C");

    SRec* rec = nullptr;
    Uint32 i = 2;
    // The index is input and output: the search goes on from the item after it, and 0 starts
    // before the first item.
    EXPECT_TRUE(mTree.GetNextVisibleTreeItem(rec, i));
    EXPECT_EQ(rec->name, "c1");
    i = 0;
    EXPECT_TRUE(mTree.GetNextTreeItem(rec, i, false));
    EXPECT_EQ(rec->name, "A");
}

TEST_F(Tree, ClosingHidesAndDeselectsDescendantsWhichKeepTheirStates)
{
    Add(0, "A", true);
    Add(1, "B", true);
    Add(2, "c1");
    Add(1, "C");
    mTree.SetDisclosure(2, disclosure_Disclosed);
    mTree.SetDisclosure(1, disclosure_Disclosed);
    EXPECT_TRUE(mTree.SelectTreeItem(3, true));
    Take();
    EXPECT_TRUE(mTree.SetDisclosure(1, disclosure_Collapsed));
    // Tree indexes stay as they are while items are hidden, so they run 2, 3, 4. The removed row
    // is 2 each time, because the rows below close up. The selected c1 is deselected before its
    // row goes.
    EXPECT_EQ(Take(), TLog({"vis B off #2", "rem 2 1", "vis c1 off #3", "sel c1 off #3", "rem 2 1", "vis C off #4",
                            "rem 2 1", "disc A 1 #1"}));
    EXPECT_EQ(mTree.Rows(), "A");
    EXPECT_EQ(mTree.GetDisclosure(2), disclosure_Disclosed);
    // A hidden item has no row and cannot be selected.
    EXPECT_FALSE(mTree.SelectTreeItem(3, true));

    mTree.SetDisclosure(1, disclosure_Disclosed);
    // c1 is back without B being opened again, as B kept its open state; the selection it lost
    // does not return.
    EXPECT_EQ(mTree.Rows(), "A B c1 C");
    EXPECT_EQ(mTree.GetFirstSelectedTreeItem(), 0u);
    EXPECT_FALSE(mTree.SetDisclosure(9, disclosure_Disclosed));
}

TEST_F(Tree, TrianglePressOnlyTogglesWhileOtherPressesSelect)
{
    mTree.SetBehaviour(itemBehav_SelectOne | itemBehav_ChangeHit);
    Add(0, "A", true);
    Add(1, "a1", true);
    Add(2, "x");
    Add(0, "B");
    Take();
    // For a first-level item x = 24 still belongs to the triangle. The press toggles on its own:
    // no selection, no "down" entry, and no hit sent to the handler.
    mTree.MouseDown(RowPress(1, 24));
    mTree.MouseUp(RowPress(1, 24));
    EXPECT_EQ(Take(), TLog({"vis a1 on #2", "ins 2 1", "disc A 2 #1"}));
    EXPECT_TRUE(mHandler.mHits.empty());

    // the zone of a second-level item starts one indent further in
    mTree.MouseDown(RowPress(2, 5));
    mTree.MouseUp(RowPress(2, 5));
    EXPECT_EQ(Take(), TLog({"sel a1 on #2", "down #2"}));
    EXPECT_EQ(mHandler.mHits.size(), 1u);
    // One level deeper the zone has moved right by 10 pixels, so 34 toggles a1 where 5 selected
    // it.
    mTree.MouseDown(RowPress(2, 34));
    mTree.MouseUp(RowPress(2, 34));
    EXPECT_EQ(Take(), TLog({"vis x on #3", "ins 3 1", "disc a1 2 #2"}));

    // a leaf's zone is a plain press
    mTree.MouseDown(RowPress(4, 3));
    mTree.MouseUp(RowPress(4, 3));
    // B replaces a1 as the selection, yet the log holds no "sel a1 off": this kind of deselection
    // is not reported.
    EXPECT_EQ(Take(), TLog({"sel B on #4", "down #4"}));
    EXPECT_EQ(mTree.GetFirstSelectedTreeItem(), 4u);

    // below the last row there is nothing to press
    EXPECT_EQ(Rows().PointToItem(SPoint(100, 19 * 4 + 1)), 0u);
    mTree.MouseDown(Mouse(100, 300));
    mTree.MouseUp(Mouse(100, 300));
    EXPECT_TRUE(Take().empty());
    // Row 1 ends at 19, so y = 20 falls in row 2, which holds the item with tree index 2.
    EXPECT_EQ(mTree.PointToTreeItem(SPoint(100, 20)), 2u);
}

TEST_F(Tree, LeftAndRightCloseAndOpenTheSelectionAndOtherwiseMoveIt)
{
    mTree.SetBehaviour(itemBehav_SelectOne);
    Add(0, "A");
    Add(0, "B", true);
    Add(2, "b1", true);
    Add(3, "x");
    mTree.SelectTreeItem(2, true);
    Take();
    // Right opens the selected B and shows b1, whose own child x stays hidden because b1 is still
    // closed.
    EXPECT_TRUE(mTree.KeyDown(Key(key_Right)));
    EXPECT_EQ(mTree.Rows(), "A B b1");
    EXPECT_TRUE(mTree.KeyDown(Key(key_Left)));
    EXPECT_EQ(mTree.Rows(), "A B");
    EXPECT_EQ(Take(), TLog({"vis b1 on #3", "ins 3 1", "disc B 2 #2", "vis b1 off #3", "rem 3 1", "disc B 1 #2"}));
    // Left on a closed item moves up; the range deselection reports nothing
    EXPECT_TRUE(mTree.KeyDown(Key(key_Left)));
    EXPECT_EQ(Take(), TLog({"sel A on #1"}));
    EXPECT_EQ(mTree.GetFirstSelectedTreeItem(), 1u);

    // With Shift, Down opens the whole tree and Up closes it, whatever is selected: here it is A,
    // which has no children. Closing works from the deepest item up, b1 before B.
    EXPECT_TRUE(mTree.KeyDown(Key(key_Down, 0, mod_Shift)));
    EXPECT_EQ(mTree.Rows(), "A B b1 x");
    EXPECT_TRUE(mTree.KeyDown(Key(key_Up, 0, mod_Shift)));
    EXPECT_EQ(mTree.Rows(), "A B");
    // b1's stored state is closed too, unlike after closing B alone, which leaves descendants'
    // states as they were.
    EXPECT_EQ(mTree.GetDisclosure(3), disclosure_Collapsed);
    EXPECT_EQ(Take(), TLog({"vis b1 on #3", "ins 3 1", "disc B 2 #2", "vis x on #4", "ins 4 1", "disc b1 2 #3",
                            "vis x off #4", "rem 4 1", "disc b1 1 #3", "vis b1 off #3", "rem 3 1", "disc B 1 #2"}));
}

TEST_F(Tree, RectanglesOfItemsAreRightOfTheirTriangles)
{
    Add(0, "A", true);
    Add(1, "a1");
    Add(1, "a2");
    mTree.Disclose(1);
    mTree.SelectTreeItem(2, true);
    mTree.SelectTreeItem(3, true);
    SRect r;
    EXPECT_TRUE(mTree.GetSelectedTreeItemsRect(r));
    EXPECT_EQ(RectText(r), "34,19,200,38");
    Rows().GetSelectedItemsRect(r);
    // The row rectangle starts at the view's left edge and covers both selected rows, 19 to 57.
    EXPECT_EQ(RectText(r), "0,19,200,57");
    mTree.SetDisclosure(1, disclosure_Collapsed);
    // For a hidden item the call fails and clears the rectangle.
    EXPECT_FALSE(mTree.GetTreeItemRect(2, r));
    EXPECT_EQ(r, kZeroRect);
    // A recognisable value, to show that the call leaves its argument untouched when nothing is
    // selected. Closing A has just deselected both children.
    r = SRect(1, 1, 2, 2);
    EXPECT_FALSE(mTree.GetSelectedTreeItemsRect(r));
    EXPECT_EQ(RectText(r), "1,1,2,2");
}

TEST_F(Tree, RemovingHandsBackTheRecordOfEveryItemRemoved)
{
    Add(0, "A", true);
    Add(1, "a1", true);
    Add(2, "x");
    Add(1, "a2");
    Add(1, "a3");
    Add(0, "B");
    mTree.SetDisclosure(2, disclosure_Disclosed);
    mTree.Disclose(1);
    EXPECT_EQ(mTree.Rows(), "A a1 x a2 a3 B");
    Take();

    CPtrList<SRec> removed;
    EXPECT_TRUE(mTree.RemoveChildTree(1, &removed));
    // The four shown rows go in a single notification, without a visibility or selection hook for
    // the separate items.
    EXPECT_EQ(Take(), TLog({"rem 2 4"}));
    ASSERT_EQ(removed.mCount, 4u);
    EXPECT_EQ(removed.GetItem(1)->name, "a1");
    EXPECT_EQ(removed.GetItem(2)->name, "x");
    // A stays open although it is empty now, which is why a4, added below, has a row at once.
    EXPECT_EQ(mTree.GetDisclosure(1), disclosure_Disclosed);
    // False is the answer for an item without children, and for index 0, which names no item.
    EXPECT_FALSE(mTree.RemoveChildTree(1));
    EXPECT_FALSE(mTree.RemoveChildTree(2));
    EXPECT_FALSE(mTree.RemoveChildTree(0));

    Add(1, "a4");
    Add(3, "b1");
    // Emptied so that the count below covers the next call alone.
    removed.Clear();
    EXPECT_EQ(mTree.RemoveTreeItem(1, &removed)->name, "A");
    // The removed item itself is in the list along with its descendants: A and a4.
    EXPECT_EQ(removed.mCount, 2u);
    EXPECT_EQ(mTree.Rows(), "B");
    EXPECT_EQ(mTree.RemoveTreeItem(7), nullptr);
    // b1 goes together with its parent B, although no list is passed to receive it, and the tree
    // ends up empty.
    EXPECT_EQ(mTree.RemoveTreeItem(1)->name, "B");
    EXPECT_EQ(mTree.GetTreeCount(), 0u);
    // With the last item gone the row index is released as well.
    EXPECT_EQ(mTree.mListIndex, nullptr);
}

TEST_F(Tree, SortingReordersChildrenWithTheirSubtreesAndRedrawsTheView)
{
    Add(0, "R", true);
    Add(1, "c", true);
    Add(2, "c1");
    Add(1, "a");
    Add(1, "b");
    mTree.SetDisclosure(2, disclosure_Disclosed);
    mTree.Disclose(1);
    mHandler.mRefreshes.clear();
    // The last argument is the pointer given to Sort; counting through it shows that it reaches
    // the comparison.
    auto byName = [](void* inA, void* inB, void* inRef) -> Int32 {
        *static_cast<int*>(inRef) += 1;
        return static_cast<SRec*>(inA)->name.compare(static_cast<SRec*>(inB)->name);
    };
    int calls = 0;
    mTree.Sort(1, byName, &calls);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(mTree.Rows(), "R a b c c1");
    // c moved behind a and b and took its child along, so c1 went from index 3 to 5.
    EXPECT_EQ(mTree.GetTreeItem(5)->name, "c1");
    // The comparison is forgotten once the sort is over.
    EXPECT_EQ(mTree.mCompareProc, nullptr);
    ASSERT_FALSE(mHandler.mRefreshes.empty());
    EXPECT_EQ(RectText(mHandler.mRefreshes.back()), "0,0,200,400");
}

TEST_F(Tree, ClearingReportsEveryRowGoneAtOnce)
{
    Add(0, "A", true);
    for (const char* name : {"1", "2", "3", "4"})
        Add(1, name);
    mTree.Disclose(1);
    // Despite its name this item gets a row, since A is open: one row for A and five for its
    // children make the six removed below.
    Add(1, "hidden under nothing", true);
    Take();
    mTree.ClearTree();
    EXPECT_EQ(Take(), TLog({"rem 1 6"}));
    EXPECT_EQ(mTree.GetTreeCount(), 0u);
    EXPECT_EQ(Rows().GetItemCount(), 0u);
    mTree.ClearTree();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Add(0, "again"), 1u);
    EXPECT_EQ(mTree.ConvertTreeToList(1), 1u);
}

// Opening an item with more children than the row index had room for: the notifications
// look up every row counted so far, and only the rows the index holds answer.
TEST_F(Tree, LookupsWhileOpeningReadOnlyTheFilledIndex)
{
    Add(0, "A", true);
    for (int i = 0; i < 60; i++)
        Add(1, "child");
    mTree.mLogging = false;
    // Before the opening the index holds just row 1, so a lookup from row 2 on must find nothing
    // at that time.
    mTree.mProbeFrom = 1;
    mTree.Disclose(1);
    EXPECT_EQ(mTree.mUnfilledRowsFound, 0);
    mTree.mProbeFrom = 0;
    EXPECT_EQ(Rows().GetItemCount(), 61u);
    // With A open nothing is hidden, so row numbers and tree indexes are the same.
    for (Uint32 r = 1; r <= 61; r++)
        EXPECT_EQ(mTree.ConvertListToTree(r), r);
    mTree.SetDisclosure(1, disclosure_Collapsed);
    EXPECT_EQ(mTree.ConvertListToTree(2), 0u);
}

TEST_F(Tree, DrawsSelectedRowsFilledWhenActiveAndFramedWhenNot)
{
    Add(0, "A", true);
    Add(1, "a1");
    Add(0, "B");
    mTree.Disclose(1);
    mTree.SelectTreeItem(2, true);
    SColor hilite;
    UUserInterface::GetHighlightColor(&hilite, nullptr);
    // Colour channels have 16 bits here and RGB takes 8, hence the shift.
    const COLORREF selected = RGB(hilite.red >> 8, hilite.green >> 8, hilite.blue >> 8);
    TImageObj* image = UGraphics::NewCompatibleImage(200, 400);
    HDC dc = _ImageToDC(image);
    for (bool active : {true, false}) {
        mTree.ChangeState(active ? viewState_Focus : viewState_Inactive);
        // Black marks what Draw leaves alone. The image is blackened again in each pass so that
        // the filled selection of the first cannot show through in the second.
        UGraphics::SetInkColor(image, color_Black);
        UGraphics::FillRect(image, SRect(0, 0, 200, 400));
        Take();
        // The update area starts at y = 30, in the middle of row 2. That row is still drawn from
        // its top at 19, while row 1, ending at 19, is skipped.
        mTree.Draw(image, SRect(0, 30, 200, 400), 8);
        EXPECT_EQ(Take(), TLog({"draw a1 level 2 at 34,19,200,38 #2", "draw B level 1 at 24,38,200,57 #3"}));
        EXPECT_EQ(::GetPixel(dc, 100, 1) & 0xFFFFFF, RGB(0, 0, 0));            // row 1 not drawn
        EXPECT_EQ(::GetPixel(dc, 1, 20) & 0xFFFFFF, selected);                 // the selection's edge
        // The middle of the selected row tells the two styles apart: highlight colour when filled,
        // still black when only framed.
        EXPECT_EQ(::GetPixel(dc, 100, 28) & 0xFFFFFF, active ? selected : RGB(0, 0, 0));
        EXPECT_EQ(::GetPixel(dc, 100, 48) & 0xFFFFFF, RGB(0, 0, 0));           // B is not selected
    }
    UGraphics::DisposeImage(image);
}

// A chain 10,000 levels deep: opened, closed, walked and removed without recursion.
TEST(TreeDeep, ChainOfTenThousandLevels)
{
    const Uint32 kDepth = 10000;
    TLog log;
    CLogHandler handler;
    CTestTree tree(&handler, SRect(0, 0, 200, 400), log);
    tree.mLogging = false;
    // Sized once before the loop, so the record addresses given to the tree stay valid.
    std::vector<SRec> recs(kDepth);
    Uint32 parent = 0;
    // Hangs each new item under the one before; the last alone is added without the mark for
    // children.
    for (Uint32 i = 0; i < kDepth; i++)
        parent = tree.AddTreeItem(parent, &recs[i], i + 1 < kDepth);
    ASSERT_EQ(parent, kDepth);
    // Showing the deepest item requires opening its 9,999 ancestors.
    EXPECT_TRUE(tree.MakeTreeItemVisible(kDepth));
    EXPECT_EQ(tree.mListCount, kDepth);
    EXPECT_EQ(tree.ConvertTreeToList(kDepth), kDepth);
    tree.CollapseAllTreeItems();
    EXPECT_EQ(tree.mListCount, 1u);
    // Collapsing closed the inner items as well, so opening the root brings back one child instead
    // of the whole chain.
    tree.SetDisclosure(1, disclosure_Disclosed);
    EXPECT_EQ(tree.mListCount, 2u);

    CPtrList<SRec> removed;
    EXPECT_EQ(tree.RemoveTreeItem(1, &removed), &recs[0]);
    EXPECT_EQ(removed.mCount, kDepth);
    EXPECT_EQ(removed.GetItem(kDepth), &recs[kDepth - 1]);
}

// Random adds, openings, closings, removals and sorts; after each, the rows must be exactly the
// items whose ancestors are all open, in depth-first order.
TEST(TreeModel, RowsAreTheItemsUnderOpenAncestors)
{
    TLog log;
    CLogHandler handler;
    CTestTree tree(&handler, SRect(0, 0, 200, 400), log);
    tree.mLogging = false;
    std::vector<std::unique_ptr<SRec>> recs;
    // A fixed seed makes a failing step repeatable.
    std::mt19937 random(20261218);
    // Gives 0 up to and including the argument. So 0 also turns up, which adds at the root level
    // and names no item for a removal.
    auto pick = [&](Uint32 inBelow) { return Uint32(random() % (inBelow + 1)); };
    auto byName = [](void* inA, void* inB, void*) -> Int32 {
        return static_cast<SRec*>(inA)->name.compare(static_cast<SRec*>(inB)->name);
    };

    for (int step = 0; step < 3000; step++) {
        const Uint32 count = tree.GetTreeCount();
        const int op = int(random() % 10);
        // Half of the steps add an item, so the tree grows in spite of removals that can take
        // whole subtrees.
        if (op < 5 || count == 0) {
            recs.push_back(std::make_unique<SRec>(SRec{std::to_string(random() % 1000)}));
            tree.AddTreeItem(pick(count), recs.back().get(), random() % 2);
        } else if (op < 8) {
            tree.SetDisclosure(pick(count), Uint8(random() % 3));
        } else if (op == 8) {
            if (random() % 2)
                tree.RemoveChildTree(pick(count));
            else
                tree.RemoveTreeItem(pick(count));
        } else {
            tree.Sort(pick(count), byName, nullptr);
        }

        std::vector<Uint32> shown;
        std::vector<bool> isShown(tree.GetTreeCount() + 1, false);
        for (Uint32 i = 1; i <= tree.GetTreeCount(); i++) {
            const Uint32 p = tree.GetParentTreeIndex(i);
            // A parent has a lower index than its children, so its own entry is already settled
            // when it is read here. An item shows when its parent is shown and open.
            isShown[i] = p == 0 || (isShown[p] && tree.GetDisclosure(p) == disclosure_Disclosed);
            if (isShown[i])
                shown.push_back(i);
        }
        // Stops at a wrong count before the rows are compared one by one.
        ASSERT_EQ(tree.mListCount, shown.size()) << "step " << step;
        for (Uint32 r = 1; r <= shown.size(); r++) {
            ASSERT_EQ(tree.ConvertListToTree(r), shown[r - 1]) << "step " << step;
            ASSERT_EQ(tree.ConvertTreeToList(shown[r - 1]), r) << "step " << step;
        }
    }
    // Guards against a run in which the tree stayed so small that the comparisons proved little.
    EXPECT_GT(tree.GetTreeCount(), 100u);
}

} // namespace
