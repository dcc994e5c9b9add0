// The tasks window: its layout, the rows and when they are redrawn, the buttons that follow the
// selected task, and what a row looks like.
#include "ClientWindowKit.h"

#include "CButtonView.h"
#include "CMyTasksWin.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "QuorvelCommands.h"
#include "QuorvelTasks.h"

#include <memory>

namespace {

// Rows only hold task pointers: these are never followed.
CMyTask* FakeTask(int inN)
{
    static char sTasks[8];
    return reinterpret_cast<CMyTask*>(&sTasks[inN]);
}

class TaskRows : public testing::Test {
protected:
    TaskRows() : mList(&mHandler, SRect(0, 0, 200, 200)) { Activate(mList); }

    size_t RefreshesAfter(const std::function<void()>& inChange)
    {
        mHandler.mRefreshes.clear();
        inChange();
        return mHandler.mRefreshes.size();
    }

    CLogHandler mHandler;
    CMyTaskListView mList;
};

TEST_F(TaskRows, ANullDescriptionAddsNoRowAndAnEmptyOneARowWithoutText)
{
    mList.AddTask(FakeTask(0), nullptr);
    EXPECT_EQ(mList.GetItemCount(), 0u);
    mList.AddTask(FakeTask(1), SPText(""));
    mList.AddTask(FakeTask(2), SPText("Downloading \"Readme\""));
    ASSERT_EQ(mList.GetItemCount(), 2u);
    EXPECT_EQ(mList.mTaskList.GetItem(1)->textData, nullptr);
    EXPECT_EQ(mList.mTaskList.GetItem(2)->textSize, 20u);
    EXPECT_EQ(mList.GetFullHeight(), 78u) << "rows of 39";

    mList.RemoveTask(FakeTask(5));    // no row: nothing
    mList.RemoveTask(FakeTask(1));
    ASSERT_EQ(mList.GetItemCount(), 1u);
    EXPECT_EQ(mList.mTaskList.GetItem(1)->task, FakeTask(2));
}

struct SProgressCase {
    const char* name;
    Uint32 value, max;
    const char* text;      // null: none given
    bool redrawn;
};

void PrintTo(const SProgressCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.name;
}

class TaskProgress : public TaskRows, public testing::WithParamInterface<SProgressCase> {};

TEST_P(TaskProgress, RedrawsTheRowOnlyForAChange)
{
    const SProgressCase& c = GetParam();
    mList.AddTask(FakeTask(0), SPText("first"));
    mList.AddTask(FakeTask(1), SPText("second"));
    mList.SetTaskProgress(FakeTask(1), 5, 10, nullptr);
    const size_t n = RefreshesAfter([&] {
        mList.SetTaskProgress(FakeTask(1), c.value, c.max, c.text ? static_cast<const Uint8*>(SPText(c.text)) : nullptr);
    });
    EXPECT_EQ(n, c.redrawn ? 1u : 0u);
    if (c.redrawn) {
        EXPECT_EQ(RectText(mHandler.mRefreshes[0]), "0,39,200,78") << "the second row alone";
    }
    const SMyTaskNameInfo* row = mList.mTaskList.GetItem(2);
    EXPECT_EQ(row->progVal, c.value);
    EXPECT_EQ(row->progMax, c.max);
    if (c.text) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(row->textData), row->textSize), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, TaskProgress, testing::Values(
    SProgressCase{"Unchanged", 5, 10, nullptr, false},
    SProgressCase{"NewValue", 6, 10, nullptr, true},
    SProgressCase{"NewMaximum", 5, 20, nullptr, true},
    SProgressCase{"SameValuesWithAText", 5, 10, "second (queued)", true},
    SProgressCase{"EmptyTextClears", 5, 10, "", true}),
    [](const testing::TestParamInfo<SProgressCase>& inInfo) { return std::string(inInfo.param.name); });

TEST_F(TaskRows, ReportsForATaskWithoutARowAreIgnored)
{
    mList.AddTask(FakeTask(0), SPText("first"));
    EXPECT_EQ(RefreshesAfter([&] {
        mList.SetTaskProgress(FakeTask(3), 1, 2, SPText("x"));
        mList.ShowFinishedBar(FakeTask(3));
    }), 0u);
}

TEST_F(TaskRows, AFinishedBarIsFull)
{
    struct {
        Uint32 value, max, afterValue, afterMax;
        bool redrawn;
    } rows[] = {{5, 5, 5, 5, false}, {0, 0, 100, 100, true}, {3, 10, 100, 100, true}};
    for (auto& r : rows) {
        mList.AddTask(FakeTask(0), SPText("t"));
        mList.SetTaskProgress(FakeTask(0), r.value, r.max, nullptr);
        EXPECT_EQ(RefreshesAfter([&] { mList.ShowFinishedBar(FakeTask(0)); }), r.redrawn ? 1u : 0u);
        EXPECT_EQ(mList.mTaskList.GetItem(1)->progVal, r.afterValue);
        EXPECT_EQ(mList.mTaskList.GetItem(1)->progMax, r.afterMax);
        mList.RemoveTask(FakeTask(0));
    }
}

// --- the window, with the application's tasks

class CTestTask : public CMyTask {
public:
    explicit CTestTask(const char* inDesc) : CMyTask(SPText(inDesc)) {}
};

class TasksWin : public testing::Test {
protected:
    void SetUp() override
    {
        UseClientResources();
        mWin = std::make_unique<CMyTasksWin>();
        mApp->mTasksWin = mWin.get();
    }
    void TearDown() override
    {
        mTasks.clear();
        mApp->mTasksWin = nullptr;
        mWin.reset();
        Settle();
    }

    template <class T, class... A>
    T* Add(A... inArgs)
    {
        mTasks.push_back(std::make_unique<T>(inArgs...));
        return static_cast<T*>(mTasks.back().get());
    }

    // A click in the row: one row selected at a time.
    void Select(Uint32 inRow)
    {
        SRect b = ContentBounds(*mWin);
        b.bottom = b.top + 31 + 4 * 39;    // every row in sight
        mWin->SetBounds(b);
        // the root view as the active window's: the window itself gives its views its own state
        auto* root = static_cast<CContainerView*>(mWin->mViews.box->mHandler);
        Activate(*root);
        const SMouseMsgData click = Mouse(60, 31 + Int32(inRow - 1) * 39 + 20);
        root->MouseDown(click);
        root->MouseUp(click);
    }
    bool KillEnabled() const { return mWin->mViews.stopTaskIcon->mIsEnabled; }
    bool BeginEnabled() const { return mWin->mViews.startTaskIcon->mIsEnabled; }

    StClientApp mApp;
    std::unique_ptr<CMyTasksWin> mWin;
    std::vector<std::unique_ptr<CMyTask>> mTasks;
};

TEST_F(TasksWin, IsBuiltHiddenWithItsButtonsAndList)
{
    const CMyTasksWin::SViews& v = mWin->mViews;
    EXPECT_FALSE(UWindow::IsVisible(mWin->mWindow));
    EXPECT_EQ(WindowTitle(*mWin), "Tasks");
    EXPECT_EQ(ContentBounds(*mWin).GetWidth(), 250) << "the wider minimum holds for the user's resizing";
    EXPECT_EQ(ContentBounds(*mWin).GetHeight(), 120);

    EXPECT_EQ(RectText(v.box->mBounds), "0,0,250,30");
    EXPECT_EQ(RectText(v.stopTaskIcon->mBounds), "3,3,27,27");
    EXPECT_EQ(RectText(v.startTaskIcon->mBounds), "30,3,54,27");
    EXPECT_EQ(v.stopTaskIcon->mID, kCmdKillTask);
    EXPECT_EQ(v.startTaskIcon->mID, kCmdBeginTask);
    EXPECT_FALSE(KillEnabled());
    EXPECT_FALSE(BeginEnabled());
    auto* scroller = dynamic_cast<CScrollerView*>(v.list->mHandler);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetOptions(), 0x76);
    EXPECT_EQ(v.list->mBehaviour, 0x41);
    EXPECT_EQ(v.list->mCellHeight, 39);
}

TEST_F(TasksWin, TheButtonsFollowTheSelectedTask)
{
    Add<CTestTask>("Getting file list");
    Add<CMyDummyTask>(SPText("Logging in..."), true);
    Add<CMyDummyTask>(SPText("Waiting"), false);
    ASSERT_EQ(mWin->mViews.list->GetItemCount(), 3u);

    struct {
        Uint32 row;
        bool kill, begin;
    } rows[] = {{1, false, false}, {2, true, false}, {3, false, false}};
    for (auto& r : rows) {
        Select(r.row);
        EXPECT_EQ(mWin->mViews.list->GetSelectedTask(), mTasks[r.row - 1].get());
        EXPECT_EQ(KillEnabled(), r.kill) << "row " << r.row;
        EXPECT_EQ(BeginEnabled(), r.begin) << "row " << r.row;
    }

    Select(2);
    ASSERT_TRUE(KillEnabled());
    mTasks.erase(mTasks.begin() + 1);    // its row goes with it, and the selection
    EXPECT_EQ(mWin->mViews.list->GetItemCount(), 2u);
    EXPECT_FALSE(KillEnabled());
}

TEST_F(TasksWin, DrawsEachRowWithItsTextAndBar)
{
    CTestTask* half = Add<CTestTask>("Downloading \"Readme\"");
    Add<CTestTask>("Getting file list");
    mApp->SetTaskProgress(half, 50, 100, nullptr);
    SRect b = ContentBounds(*mWin);
    b.bottom = b.top + 31 + 2 * 39 + 10;
    mWin->SetBounds(b);
    CProbeView* probe = ShowWithProbe(*mWin, static_cast<CContainerView*>(mWin->mViews.box->mHandler));
    ASSERT_GE(probe->mDraws, 1);

    // row 1 lies at y 31 to 70 in the window: text at the top, the bar at 50 below 19
    const Int32 rowTop = 31, barY = rowTop + 1 + 24;
    EXPECT_GT(PixelsOtherThan(*probe, SRect(6, rowTop + 5, 200, rowTop + 15), probe->Pixel(250, rowTop + 10)), 20)
        << "the description";
    const Int32 barLeft = 1 + 4, barRight = 250 - 1 - 4;
    EXPECT_NE(probe->Pixel(barLeft + 20, barY), probe->Pixel(barRight - 20, barY)) << "half the bar is filled";
    EXPECT_EQ(probe->Pixel(10, rowTop + 38), RGB(0, 0, 0)) << "the line under the row";
    probe->SaveArtifact("tasks-window.bmp");
}

} // namespace
