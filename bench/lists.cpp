// Fills a list view with 10,000 rows and a tree view with 10,000 items in 100 open folders, each
// inside a scroller, then sorts, selects, scrolls to the end and draws; prints the time of each
// step, the median of several rounds.
#include "CListView.h"
#include "CScrollerView.h"
#include "CTreeView.h"
#include "UGraphics(W).h"
#include "UKeyboard.h"
#include "URegion.h"
#include "UTimer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The rows must divide evenly by the folders, as TreeRound fills the tree with exactly kRows
// records. Seven rounds, an odd number, give the median a true middle.
static const Uint32 kRows = 10000, kFolders = 100, kRounds = 7;
static const SRect kScrollerBounds(0, 0, 320, 600);

struct SRecord {
    std::string name;
};

// Names that arrive in the reverse of their sorted order, so that sorting has all to do.
static std::string NameFor(Uint32 inNumber)
{
    // Number 0 gives "item 99999" and number 9999 gives "item 90000". All have five digits, so
    // comparing them as text orders them as numbers.
    char name[32];
    std::snprintf(name, sizeof(name), "item %05u", 99999 - inNumber);
    return name;
}

static void DrawName(TImageObj* inImage, const SRect& inRect, const SRecord& inRecord)
{
    UGraphics::SetInkColor(inImage, color_Black);
    UGraphics::DrawText(inImage, inRect, inRecord.name.data(), Uint32(inRecord.name.size()), 0, align_CenterVert);
}

// The view counts its rows from 1 and the vector from 0: row 1 is mRecords[0]. The base class
// learns the number of rows from GetItemCount, so the vector is the one place where it is kept.
class CBenchList : public CListView {
public:
    CBenchList(CViewHandler* inHandler, const SRect& inBounds) : CListView(inHandler, inBounds) { mCellHeight = 19; }

    Uint32 GetItemCount() override { return Uint32(mRecords.size()); }

    void ItemDraw(Uint32 inRow, TImageObj* inImage, const SRect& inRect, const SRect&, Uint32) override
    {
        // The background is filled first, since the name is drawn on top of it.
        if (IsItemSelected(inRow)) {
            UGraphics::SetInkColor(inImage, color_GrayC);
            UGraphics::FillRect(inImage, inRect);
        }
        DrawName(inImage, SRect(inRect.left + 4, inRect.top, inRect.right, inRect.bottom), mRecords[inRow - 1]);
    }

    void Add(const SRecord& inRecord)
    {
        // The record goes in before the view is told, so that GetItemCount already includes it
        // when ItemsInserted runs. The new size is also the 1-based number of the new row.
        mRecords.push_back(inRecord);
        ItemsInserted(Uint32(mRecords.size()), 1);
    }

    void SortByName()
    {
        // Sorts the records themselves, behind the view's back. The number of rows stays the same,
        // so a repaint of the whole view is enough.
        std::sort(mRecords.begin(), mRecords.end(),
                  [](const SRecord& a, const SRecord& b) { return a.name < b.name; });
        Refresh(mBounds);
    }

    std::vector<SRecord> mRecords;
};

// The tree holds pointers to the caller's records, which must stay in place for as long as it
// lives.
class CBenchTree : public CTreeView<SRecord> {
public:
    CBenchTree(CViewHandler* inHandler, const SRect& inBounds) : CTreeView<SRecord>(inHandler, inBounds, 240, 241) {}

protected:
    void ItemDraw(Uint32, Uint32, SRecord* inRecord, SItem*, TImageObj* inImage, const SRect& inRect, const SRect&,
                  Uint32) override
    {
        DrawName(inImage, inRect, *inRecord);
    }
};

// Gives a negative number, zero or a positive one, as the names compare. The items reach it as
// untyped pointers, so the tree must hold nothing but SRecord.
static Int32 CompareNames(void* inA, void* inB, void*)
{
    return static_cast<SRecord*>(inA)->name.compare(static_cast<SRecord*>(inB)->name);
}

class CTopHandler : public CViewHandler {};

static double Milliseconds(const LARGE_INTEGER& inFrom, const LARGE_INTEGER& inTo)
{
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    return double(inTo.QuadPart - inFrom.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// kSteps comes last and so equals the number of steps; it sizes the arrays. The names below must
// follow the order of the values.
enum { kFill, kSort, kSelectScroll, kDraw, kSteps };
static const char* const kStepNames[kSteps] = {"fill", "sort", "select + scroll to end", "first draw"};

struct SRound {
    double step[kSteps];
};

// A stopwatch that writes each step's time into the round.
class CSteps {
public:
    // The first step begins here, so whatever should not count must be done before this object is
    // made. The round is held by reference and must outlive it.
    explicit CSteps(SRound& outRound) : mRound(outRound) { ::QueryPerformanceCounter(&mLast); }
    // Ends one step and starts the next at the same reading, so no time is lost between them. What
    // happens between two calls belongs to the step named in the second. The flush first makes
    // queued GDI calls count here.
    void Done(int inStep)
    {
        ::GdiFlush();
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        mRound.step[inStep] = Milliseconds(mLast, now);
        mLast = now;
    }

private:
    SRound& mRound;
    LARGE_INTEGER mLast;
};

// The scroller belongs to the caller: both rounds delete it at their end.
static CScrollerView* NewScroller(CTopHandler& inHandler)
{
    CScrollerView* scroller = new CScrollerView(&inHandler, kScrollerBounds, 0x32, 0);
    scroller->SetVisible(true);
    scroller->ChangeState(viewState_Focus);
    return scroller;
}

static SRound ListRound(CTopHandler& inHandler, TImageObj* inImage)
{
    // Names and scroller are ready before the stopwatch starts; making the list itself is part of
    // the fill.
    std::vector<SRecord> records(kRows);
    for (Uint32 i = 0; i < kRows; i++)
        records[i].name = NameFor(i);
    SRound round;
    CScrollerView* scroller = NewScroller(inHandler);
    CSteps steps(round);
    CBenchList* list = new CBenchList(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), 0));
    list->mSizing = sizing_FullHeight;
    list->SetVisible(true);
    // One at a time, so the fill includes telling the view of each of the 10,000 rows.
    for (const SRecord& r : records)
        list->Add(r);
    steps.Done(kFill);
    list->SortByName();
    steps.Done(kSort);
    list->SetBehaviour(itemBehav_SelectOne);
    // The events are handed straight to the list, without a window. With cells 19 high, y = 5 lies
    // in the first row, so the End key then has to take the selection through the whole list.
    list->MouseDown(SMouseMsgData{0, SPoint(10, 5), mouseButton_Left, 0, 0});
    list->MouseUp(SMouseMsgData{0, SPoint(10, 5), mouseButton_Left, 0, 0});
    // the list's own End: the last row selected and scrolled into view
    list->KeyDown(SKeyMsgData{0, 0, key_End, 0});
    scroller->ScrollToBottom();
    steps.Done(kSelectScroll);
    scroller->Draw(inImage, kScrollerBounds, 8);
    steps.Done(kDraw);
    // Rows count from 1, so the last one is number kRows. A failed check is reported, but the
    // round's times are kept.
    if (!scroller->IsScrolledToBottom() || list->GetFirstSelectedItem() != kRows)
        std::printf("  list: not at its end after scrolling\n");
    delete scroller;
    return round;
}

static SRound TreeRound(CTopHandler& inHandler, TImageObj* inImage)
{
    // The folder itself takes one of its share of the records: 10,000 / 100 - 1 = 99 children, and
    // 100 folders of 1 + 99 use up all 10,000.
    const Uint32 perFolder = kRows / kFolders - 1;
    // Full size from the start, because the tree is given the addresses of the elements; a vector
    // that grew could move them.
    std::vector<SRecord> records(kRows);
    for (Uint32 i = 0; i < kRows; i++)
        records[i].name = NameFor(i);
    SRound round;
    CScrollerView* scroller = NewScroller(inHandler);
    CSteps steps(round);
    CBenchTree* tree = new CBenchTree(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), 0));
    tree->mSizing = sizing_FullHeight;
    tree->SetVisible(true);
    Uint32 next = 0;
    for (Uint32 f = 0; f < kFolders; f++) {
        // The index returned is the parent for the children below; 0 as parent puts the folder at
        // the top level.
        const Uint32 folder = tree->AddTreeItem(0, &records[next++], true);
        tree->SetDisclosure(folder, disclosure_Disclosed);
        for (Uint32 c = 0; c < perFolder; c++)
            tree->AddTreeItem(folder, &records[next++], false);
    }
    steps.Done(kFill);
    // Sorting works on the children of one parent, so the top level and each folder need their own
    // call. The top level goes first: moving folders changes their indexes, by which the loop
    // below finds its way.
    tree->Sort(0, CompareNames, nullptr);
    SRecord* record;
    for (Uint32 folder = 0; tree->GetNextTreeItem(record, folder, true);)
        tree->Sort(folder, CompareNames, nullptr);
    steps.Done(kSort);
    tree->SetBehaviour(itemBehav_SelectOne);
    // Further right than the click in the list, to stay clear of the left edge, where a tree has
    // its disclosure marks.
    tree->MouseDown(SMouseMsgData{0, SPoint(100, 5), mouseButton_Left, 0, 0});
    tree->MouseUp(SMouseMsgData{0, SPoint(100, 5), mouseButton_Left, 0, 0});
    tree->KeyDown(SKeyMsgData{0, 0, key_End, 0});
    scroller->ScrollToBottom();
    steps.Done(kSelectScroll);
    scroller->Draw(inImage, kScrollerBounds, 8);
    steps.Done(kDraw);
    // Folders and their children are counted together from 1, so the last child of the last folder
    // is item kRows.
    if (!scroller->IsScrolledToBottom() || tree->GetFirstSelectedTreeItem() != kRows)
        std::printf("  tree: not at its end after scrolling\n");
    delete scroller;
    return round;
}

static void Report(const char* inWhat, std::vector<SRound>& ioRounds)
{
    std::printf("%s\n", inWhat);
    std::vector<double> total;
    // The target leaves out selecting and scrolling, so that step is not added. The sum is made
    // per round and the median taken afterwards, which can differ from the sum of the steps'
    // medians printed above it.
    for (const SRound& r : ioRounds)
        total.push_back(r.step[kFill] + r.step[kSort] + r.step[kDraw]);
    for (int s = 0; s < kSteps; s++) {
        std::vector<double> times;
        for (const SRound& r : ioRounds)
            times.push_back(r.step[s]);
        std::sort(times.begin(), times.end());
        std::printf("  %-24s median %7.2f ms  best %7.2f ms\n", kStepNames[s], times[times.size() / 2], times[0]);
    }
    std::sort(total.begin(), total.end());
    std::printf("  %-24s median %7.2f ms  best %7.2f ms  target <= 50 ms\n", "fill + sort + first draw",
                total[total.size() / 2], total[0]);
}

int main()
{
    UTimer::Init();
    UGraphics::Init();
    URegion::Init();
    TImageObj* image = UGraphics::NewCompatibleImage(Uint32(kScrollerBounds.right), Uint32(kScrollerBounds.bottom));
    // DrawName sets a colour but no font, so the one chosen here holds for all rounds.
    UGraphics::SetFont(image, fontName_Default, nullptr, 12, 0);
    CTopHandler handler;

    std::vector<SRound> lists, trees;
    // List and tree take turns, so that a slow spell of the machine touches both.
    for (Uint32 i = 0; i < kRounds; i++) {
        lists.push_back(ListRound(handler, image));
        trees.push_back(TreeRound(handler, image));
    }
    std::printf("lists: %u rows; tree: %u items in %u open folders; scroller %dx%d; %u rounds\n", kRows, kRows,
                kFolders, kScrollerBounds.right, kScrollerBounds.bottom, kRounds);
    Report("list view", lists);
    Report("tree view", trees);
    UGraphics::DisposeImage(image);
    return 0;
}
