// The listing windows' common parts: path data and its building, finding a window by its path,
// the status line of empty list and tree views, and the window frame they share.
#include "ClientWindowKit.h"

#include "CMyItemsWin.h"
#include "CScrollerView.h"

#include <memory>

namespace {

// The size travels with the pointer because path blocks are full of zero bytes. A string built
// from the pointer alone would stop at the first one, and "\x00\x01..." would compare as empty.
std::string Bytes(const void* inData, Uint32 inSize)
{
    return std::string(static_cast<const char*>(inData), inSize);
}

// A path block holding the bytes, as windows take them.
TPtrObj* NewPath(const std::string& inBytes)
{
    // An empty string becomes a null pointer, not a block of size zero, so the windows made with
    // "" below get null and 0, the form in which the top folder is looked up.
    return inBytes.empty() ? nullptr : UMemory::New(inBytes.data(), Uint32(inBytes.size()));
}

// A whole path: a two-byte level count with the high byte first, then for each level two zero
// bytes, a length byte and the name. Here that is 2 + 3 + 6 = 11 bytes. The size must be given
// because of the zeros.
const std::string kPublic("\x00\x01\x00\x00\x06" "Public", 11);
// One level without the count in front, as MakePath takes it: 3 + 7 = 10 bytes.
const std::string kUploadsLevel("\x00\x00\x07" "Uploads", 10);

// One call of MakePath and the bytes it must return. The level is kept apart from the parent
// because the count belongs to the whole path and is not repeated per level.
struct SMakePathCase {
    const char* name;
    std::string parent;
    // Passes a non-null parent pointer with size 0, to show that the size decides whether there is
    // a parent. The parent string must stay empty in such a case, since its size is what gets
    // passed.
    bool parentPointerWithSizeZero;
    std::string level;
    // How much the count rises. MakePath is told this number separately from the level's bytes.
    Uint16 levelsAdded;
    std::string expected;
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const SMakePathCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class MakePath : public testing::TestWithParam<SMakePathCase> {};

// For ChildOfPublic the 11 bytes of the parent and the 10 of the level give 21, and the count in
// front goes from 1 to 2. With no parent a count is created: 4 level bytes become 6.
TEST_P(MakePath, AppendsTheLevelsAndRaisesTheCount)
{
    const SMakePathCase& c = GetParam();
    const void* parent = c.parentPointerWithSizeZero ? "junk" : (c.parent.empty() ? nullptr : c.parent.data());
    Uint32 size = 0;
    TPtrObj* path = CMyPathData::MakePath(parent, Uint32(c.parent.size()), c.level.data(), Uint32(c.level.size()),
                                          c.levelsAdded, &size);
    // A non-fatal check, so the block returned by MakePath is still disposed of when the bytes
    // differ.
    EXPECT_EQ(Bytes(path, size), c.expected);
    UMemory::Dispose(path);
}

// The hex escapes and the names are separate literals on purpose: "\x01A" would be read as the
// single escape 0x1A, because A is a hex digit.
INSTANTIATE_TEST_SUITE_P(Paths, MakePath, testing::Values(
    SMakePathCase{"NoParent", "", false, std::string("\x00\x00\x01" "A", 4), 1, std::string("\x00\x01\x00\x00\x01" "A", 6)},
    SMakePathCase{"ParentOfSizeZeroIgnored", "", true, std::string("\x00\x00\x01" "A", 4), 1,
                  std::string("\x00\x01\x00\x00\x01" "A", 6)},
    SMakePathCase{"ChildOfPublic", kPublic, false, kUploadsLevel, 1,
                  std::string("\x00\x02\x00\x00\x06" "Public" "\x00\x00\x07" "Uploads", 21)}),
    [](const testing::TestParamInfo<SMakePathCase>& inInfo) { return std::string(inInfo.param.name); });

TEST(PathData, ComputesAMissingChecksumAndComparesBytes)
{
    // A sum of 0 asks for the checksum to be computed from the bytes.
    CMyPathData path(NewPath(kPublic), Uint32(kPublic.size()), 0);
    EXPECT_EQ(path.mPathSum, UMemory::Checksum(kPublic.data(), Uint32(kPublic.size())));
    EXPECT_TRUE(path.IsPathEqual(kPublic.data(), Uint32(kPublic.size())));
    // The first 10 of the 11 bytes match, so this fails on the size: a prefix is not an equal
    // path.
    EXPECT_FALSE(path.IsPathEqual(kPublic.data(), 10));

    // Setting the empty path must also replace the sum of the old one, or later searches by sum
    // would miss the window.
    path.SetPath(nullptr, 0, 0);
    EXPECT_EQ(path.mPathSum, 0u);
    EXPECT_TRUE(path.IsPathEqual(nullptr, 0)) << "two empty paths are equal";

    CMyPathData given(NewPath(kPublic), Uint32(kPublic.size()), 1234);
    EXPECT_EQ(given.mPathSum, 1234u) << "the caller's sum is kept";
}

// A listing window with nothing of its own.
class CTestListWin : public CMyItemsListWin {
public:
    // The sum is passed as 0, so each window computes its own from the path. The search test reads
    // it back from mPathSum.
    CTestListWin(const std::string& inPath, const SRect& inBounds = SRect(0, 0, 300, 200))
        : CMyItemsListWin(inBounds, NewPath(inPath), Uint32(inPath.size()), 0)
    {
    }
    void GetContent() override {}
    void SetAccess() override {}
};

// Needs no members: the tree is given addresses of rows, and nothing here reads their contents.
struct SRow {};

class CTestTreeWin : public CMyItemsTreeWin<SRow> {
public:
    // The same set-up as the list window, for the tree template's own copy of the path search.
    explicit CTestTreeWin(const std::string& inPath)
        : CMyItemsTreeWin<SRow>(SRect(0, 0, 300, 200), NewPath(inPath), Uint32(inPath.size()), 0)
    {
    }
    void GetContent() override {}
    void SetAccess() override {}
};

TEST(ItemsWin, FindsTheFirstWindowOfThePathBySumThenBytes)
{
    // "AB" and "BA" have the same byte sum
    const std::string ab("\x00\x01\x00\x00\x02" "AB", 7), ba("\x00\x01\x00\x00\x02" "BA", 7);
    // The list order matters: AB stands before BA, so a search for BA by sum alone would stop at
    // the wrong window, and top stands before secondTop, so returning the last match would show.
    CTestListWin top(""), withAB(ab), withBA(ba), secondTop("");
    CPtrList<CMyItemsWin> list;
    for (CMyItemsWin* w : {static_cast<CMyItemsWin*>(&withAB), static_cast<CMyItemsWin*>(&top),
                           static_cast<CMyItemsWin*>(&withBA), static_cast<CMyItemsWin*>(&secondTop)})
        list.AddItem(w);

    EXPECT_EQ(CMyItemsListWin::FindWindowByPath(list, ba.data(), 7, 0), &withBA) << "a colliding sum is not enough";
    // The caller may also pass the known sum; the other searches pass 0 and still find their
    // window.
    EXPECT_EQ(CMyItemsListWin::FindWindowByPath(list, ab.data(), 7, withAB.mPathSum), &withAB);
    EXPECT_EQ(CMyItemsListWin::FindWindowByPath(list, nullptr, 0, 0), &top) << "the first top-folder window";
    EXPECT_EQ(CMyItemsListWin::FindWindowByPath(list, kPublic.data(), Uint32(kPublic.size()), 0), nullptr);
    CPtrList<CMyItemsWin> empty;
    EXPECT_EQ(CMyItemsListWin::FindWindowByPath(empty, nullptr, 0, 0), nullptr);

    // The search is a static member of the tree template too, so it is checked there on a list of
    // its own.
    CTestTreeWin tree(ab);
    CPtrList<CMyItemsWin> trees;
    trees.AddItem(&tree);
    EXPECT_EQ(CMyItemsTreeWin<SRow>::FindWindowByPath(trees, ab.data(), 7, 0), &tree);
}

TEST(ItemsWin, HasARaisedStripAcrossTheTopThatFollowsTheWidth)
{
    CTestListWin win("", SRect(0, 0, 320, 240));
    EXPECT_EQ(UWindow::GetLayer(win.mWindow), Uint16(windowLayer_Document));
    EXPECT_EQ(RectText(win.mVC->mBounds), "0,0,320,240");
    EXPECT_EQ(RectText(win.mBoxView->mBounds), "0,0,320,30");
    EXPECT_EQ(win.mBoxView->mStyle, Uint16(boxStyle_Raised));
    EXPECT_TRUE(win.mBoxView->mIsVisible);

    win.SetStatus(kStatusEmpty);    // no view yet: nothing to do
    // Moving the right edge alone widens the content from 320 to 400, and the strip must end at
    // 400 as well.
    SRect b = ContentBounds(win);
    b.right += 80;
    win.SetBounds(b);
    EXPECT_EQ(win.mBoxView->mBounds.right, 400);
    win.UserZoom(SMouseMsgData{});
    EXPECT_EQ(RectText(ContentBounds(win)), RectText(b)) << "zooming changes nothing here";
}

// --- the status line

class CRowsListView : public CMyListStatusView {
public:
    using CMyListStatusView::CMyListStatusView;
    // The count comes from a field, so a test can turn the view from empty to filled without
    // building any items.
    Uint32 GetItemCount() override { return mRows; }
    Uint32 mRows = 0;
};

struct SStatusCase {
    const char* name;
    Uint32 status;
    const char* custom;    // null: none set
    Uint32 rows;
    bool drawsText;
};

void PrintTo(const SStatusCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class StatusLine : public testing::TestWithParam<SStatusCase> {};

// Non-white pixels left by drawing the view on white: only the status text draws here.
template <class TView>
int InkOf(TView& ioView)
{
    // Image, view and loops all use 200 by 60. They have to change together, or text outside the
    // counted area would be missed.
    StImage image(200, 60);
    ioView.Draw(image, ioView.mBounds, 8);
    int ink = 0;
    for (Int32 y = 0; y < 60; y++)
        for (Int32 x = 0; x < 200; x++)
            ink += image.Pixel(x, y) != RGB(255, 255, 255);
    return ink;
}

TEST_P(StatusLine, ShowsOnlyWhileTheListIsEmpty)
{
    const SStatusCase& c = GetParam();
    CLogHandler handler;
    CRowsListView view(&handler, SRect(0, 0, 200, 60));
    view.mRows = c.rows;
    // The text goes first because setting it also switches the status to kStatusCustom. The code
    // set afterwards then decides what is shown.
    if (c.custom)
        view.SetStatus(SPText(c.custom));
    view.SetStatus(c.status);
    // Compares ink or no ink rather than a pixel count, which would depend on the font.
    EXPECT_EQ(InkOf(view) > 0, c.drawsText);
}

// kStatusCustom appears with and without a text, since the code alone has nothing to draw.
// RowsHideIt repeats Loading with one row, so the row is the sole difference.
INSTANTIATE_TEST_SUITE_P(Codes, StatusLine, testing::Values(
    SStatusCase{"Loading", kStatusLoading, nullptr, 0, true},
    SStatusCase{"None", kStatusNone, nullptr, 0, false},
    SStatusCase{"Empty", kStatusEmpty, nullptr, 0, true},
    SStatusCase{"CustomWithoutText", kStatusCustom, nullptr, 0, false},
    SStatusCase{"CustomText", kStatusCustom, "Server busy", 0, true},
    SStatusCase{"UnknownCode", 7, nullptr, 0, false},
    SStatusCase{"RowsHideIt", kStatusLoading, nullptr, 1, false}),
    [](const testing::TestParamInfo<SStatusCase>& inInfo) { return std::string(inInfo.param.name); });

TEST(StatusLine, CustomTextReplacesTheCodeAndIsRedrawnWhole)
{
    CLogHandler handler;
    CRowsListView view(&handler, SRect(0, 0, 200, 60));
    Activate(view);
    view.SetStatus(kStatusEmpty);
    // Measured before the text changes, as the reference for the longer one.
    const int emptyInk = InkOf(view);
    view.SetStatus(SPText("Nothing here, and a good deal more text than that"));
    EXPECT_EQ(view.mStatus, Uint32(kStatusCustom));
    EXPECT_GT(InkOf(view), emptyInk);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(handler.mRefreshes.empty());
    EXPECT_EQ(RectText(handler.mRefreshes.back()), "0,0,200,60");
}

TEST(StatusLine, AnEmptyListFillsItsScrollerAndRowsSizeIt)
{
    CLogHandler handler;
    CScrollerView scroller(&handler, SRect(0, 0, 200, 150), scrollOpt_VertBar, 0);
    auto* view = new CRowsListView(&scroller, SRect(0, 0, 180, 10));
    // Without rows the view is as tall as the scroller's visible area, which leaves room for the
    // status line.
    EXPECT_EQ(view->GetFullHeight(), Uint32(scroller.GetVisibleContentHeight()));
    view->mRows = 1;
    EXPECT_EQ(view->GetFullHeight(), 20u) << "a row of 19 and one pixel";
    // The extra pixel is added once, not per row: 3 * 19 + 1 = 58.
    view->mRows = 3;
    EXPECT_EQ(view->GetFullHeight(), 58u);
}

TEST(StatusLine, ATreeShowsItOnlyWithoutItemsAndRedrawsOnlyTheFirstRowsStrip)
{
    CLogHandler handler;
    CMyTreeStatusView<SRow> tree(&handler, SRect(0, 0, 200, 60));
    Activate(tree);
    EXPECT_EQ(tree.mLevelWidth, 20);
    tree.SetStatus(kStatusEmpty);
    ASSERT_FALSE(handler.mRefreshes.empty());
    // The tree refreshes a strip 16 pixels high, from 3 to 19, where the list above refreshes its
    // whole bounds.
    EXPECT_EQ(RectText(handler.mRefreshes.back()), "4,3,200,19");
    EXPECT_GT(InkOf(tree), 0);

    // a collapsed folder and the item inside it: the status adds nothing to the rows drawn
    SRow folder, inside;
    // The inner call runs first and returns the folder's index, which becomes the parent of the
    // second item; 0 puts the folder at the root.
    tree.AddTreeItem(tree.AddTreeItem(0, &folder, true), &inside, false);
    // The rows draw ink themselves, so the count cannot be zero here. Equal counts with and
    // without the status show that it was not drawn.
    const int withStatus = InkOf(tree);
    tree.SetStatus(kStatusNone);
    EXPECT_EQ(InkOf(tree), withStatus);
}

} // namespace
