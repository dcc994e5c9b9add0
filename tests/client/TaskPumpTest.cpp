// Tests of the task list and its pump: a pass over the tasks, errors in a step, the finish timer, the transfer queue, Kill Task.
#include "TaskKit.h"

#include "RaisedBy.h"

#include "CMyTasksWin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

typedef std::vector<std::string> TLog;

// A task that does what its letters say on each step and logs it:
//   "a"   logs "a";   "a!"  raises (1,1);   "a*"  is finished already;   "aq"  waits in the queue;
//   "aH"  holds the transfer queue;         "a+"  makes a new task "n" on its first step.
class CProbeTask : public CMyTask {
public:
    CProbeTask(TLog& ioLog, const std::string& inLetters)
        : CMyTask(reinterpret_cast<const Uint8*>("\x05" "probe")), mLog(ioLog), mName(inLetters.substr(0, 1)),
          mLetters(inLetters)
    {
        if (Has('*'))
            Finish();
        if (Has('q'))
            mStage = 0;
    }
    ~CProbeTask() override { mLog.push_back("~" + mName); }

    void Process() override
    {
        mLog.push_back(mName);
        if (Has('!'))
            __Fail(kErrFailed);
        if (Has('+') && !mMadeOne) {
            mMadeOne = true;
            new CProbeTask(mLog, "n");
        }
    }
    bool QueueUnder() override { return Has('H'); }
    void FinishNow() { Finish(); }

private:
    bool Has(char inFlag) const { return mLetters.find(inFlag, 1) != std::string::npos; }

    TLog& mLog;
    std::string mName;
    std::string mLetters;
    bool mMadeOne = false;
};

class TaskPump : public testing::Test {
protected:
    void TearDown() override { mApp->KillAllTasks(); }

    std::vector<CProbeTask*> Make(const std::vector<std::string>& inLetters)
    {
        std::vector<CProbeTask*> tasks;
        for (const std::string& s : inLetters)
            tasks.push_back(new CProbeTask(mLog, s));
        return tasks;
    }

    std::unique_ptr<CTestApplication> mApp = std::make_unique<CTestApplication>();
    TLog mLog;
};

// --- one pass

struct SPassCase {
    const char* name;
    std::vector<std::string> tasks;
    TLog log;                   // of one pass
    SErrorCode raised;
    Uint16 active, queued;      // the counts after a whole pass
};
void PrintTo(const SPassCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class TaskPumpPass : public TaskPump, public testing::WithParamInterface<SPassCase> {};

TEST_P(TaskPumpPass, RunsEachUnfinishedTaskOnceInOrder)
{
    const SPassCase& c = GetParam();
    Make(c.tasks);
    EXPECT_EQ(RaisedBy([&] { mApp->ProcessTasks(); }), c.raised);
    EXPECT_EQ(mLog, c.log);
    if (c.raised == kNothingRaised) {
        EXPECT_EQ(mApp->mActiveTaskCount, c.active);
        EXPECT_EQ(mApp->mQueuedTaskCount, c.queued);
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, TaskPumpPass, testing::Values(
    SPassCase{"AllInOrder", {"a", "b", "c"}, {"a", "b", "c"}, kNothingRaised, 3, 0},
    // a finished task is passed over, yet keeps its row until the timer deletes it
    SPassCase{"FinishedPassedOver", {"a", "b*", "c"}, {"a", "c"}, kNothingRaised, 3, 0},
    SPassCase{"QueuedCountApart", {"a", "bq", "cq"}, {"a", "b", "c"}, kNothingRaised, 1, 2},
    // a task made during the pass runs in the same pass: the list is read afresh
    SPassCase{"NewTaskRunsInThePass", {"a+", "b"}, {"a", "b", "n"}, kNothingRaised, 3, 0},
    // the failing task is deleted and the error ends the pass
    SPassCase{"ErrorEndsThePass", {"a", "b!", "c"}, {"a", "b", "~b"}, kErrFailed, 0, 0}),
    [](const testing::TestParamInfo<SPassCase>& i) { return std::string(i.param.name); });

TEST_F(TaskPump, TasksAfterAFailingOneRunOnTheNextPass)
{
    Make({"a!", "b"});
    EXPECT_EQ(RaisedBy([&] { mApp->ProcessTasks(); }), kErrFailed);
    mLog.clear();
    mApp->ProcessTasks();
    EXPECT_EQ(mLog, TLog({"b"}));
}

TEST_F(TaskPump, AnErrorFromAStepIsReportedOnceThroughTheApplication)
{
    Make({"a!"});
    mApp->ScheduleTaskProcess();
    ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mErrors.empty(); }));
    RunLoopFor(50);
    ASSERT_EQ(mApp->mErrors.size(), 1u);
    EXPECT_EQ((SErrorCode{mApp->mErrors[0].type, mApp->mErrors[0].id}), kErrFailed);
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
}

// --- registering

TEST_F(TaskPump, RegisteringAndRemovingSchedulesAPass)
{
    EXPECT_EQ(RaisedBy([&] { mApp->AddTask(nullptr, nullptr); }), kErrBadArgument);
    mApp->RemoveTask(nullptr);
    CProbeTask* a = Make({"a"})[0];
    EXPECT_EQ(mApp->mTaskList.GetItem(1), a);
    ASSERT_TRUE(RunLoopUntil([&] { return !mLog.empty(); }));    // message 100 ran the pump
    delete a;
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
}

// --- deleting finished tasks

TEST_F(TaskPump, KillFinishedTasksDeletesEveryFinishedOneNextToEachOther)
{
    Make({"a*", "b*", "c", "d*"});
    mApp->KillFinishedTasks();
    EXPECT_EQ(mLog, TLog({"~a", "~b", "~d"}));
    ASSERT_EQ(mApp->mTaskList.mCount, 1u);
}

TEST_F(TaskPump, KillAllTasksLeavesNone)
{
    Make({"a", "b*", "cq"});
    mApp->KillAllTasks();
    EXPECT_EQ(mLog, TLog({"~a", "~b", "~c"}));
}

TEST_F(TaskPump, AFinishedTaskGoesHalfASecondLater)
{
    CProbeTask* a = Make({"a"})[0];
    auto start = std::chrono::steady_clock::now();
    a->FinishNow();
    ASSERT_TRUE(RunLoopUntil([&] { return mApp->mTaskList.mCount == 0; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(mLog.back(), "~a");
}

// --- the transfer queue

struct SQueueCase {
    const char* name;
    std::vector<std::string> tasks;
    int asked;          // index into the tasks; -1: a task that is not in the list
    bool first;
};
void PrintTo(const SQueueCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class TaskQueue : public TaskPump, public testing::WithParamInterface<SQueueCase> {};

TEST_P(TaskQueue, AskingWhetherFirstInTheQueue)
{
    const SQueueCase& c = GetParam();
    std::vector<CProbeTask*> tasks = Make(c.tasks);
    CMyTask* asked = c.asked >= 0 ? tasks[c.asked] : nullptr;
    std::unique_ptr<CProbeTask> gone;
    if (!asked) {
        gone.reset(new CProbeTask(mLog, "x"));
        mApp->RemoveTask(gone.get());
        asked = gone.get();
    }
    EXPECT_EQ(mApp->IsFirstQueuedTask(asked), c.first);
    if (gone)
        mApp->AddTask(gone.get(), nullptr);     // its destructor takes it out again
}

INSTANTIATE_TEST_SUITE_P(Queues, TaskQueue, testing::Values(
    SQueueCase{"NobodyAheadHolds", {"a", "b", "cq"}, 2, true},
    SQueueCase{"OneAheadHolds", {"a", "bH", "cq"}, 2, false},
    SQueueCase{"HoldersBehindDoNotCount", {"aq", "bH"}, 0, true},
    SQueueCase{"ItselfHoldingIsStillFirst", {"aH", "bH"}, 0, true},
    SQueueCase{"NotInTheList", {"aH"}, -1, true}),
    [](const testing::TestParamInfo<SQueueCase>& i) { return std::string(i.param.name); });

// --- Kill Task

enum class EKilled { nothing, task, connection };

struct SKillCase {
    const char* name;
    std::string selected;   // a probe's letters, "placeholder" or "loginPlaceholder"; "" selects nothing
    EKilled killed;
};
void PrintTo(const SKillCase& inRow, std::ostream* ioOut) { *ioOut << inRow.name; }

class TaskKill : public TaskPump, public testing::WithParamInterface<SKillCase> {
protected:
    void SetUp() override { mApp->mTasksWin = new CMyTasksWin; }
    void TearDown() override
    {
        mApp->KillAllTasks();
        delete mApp->mTasksWin;
        mApp->mTasksWin = nullptr;
    }
};

TEST_P(TaskKill, KillTaskDeletesATaskOrEndsTheLoginItBelongsTo)
{
    const SKillCase& c = GetParam();
    mApp->mIsConnected = true;      // a disconnect ends every task and clears this
    CProbeTask* other = Make({"o"})[0];
    CMyTask* selected = nullptr;
    if (c.selected == "placeholder" || c.selected == "loginPlaceholder")
        selected = new CMyDummyTask(reinterpret_cast<const Uint8*>("\x07" "Waiting"), c.selected == "loginPlaceholder");
    else if (!c.selected.empty())
        selected = Make({c.selected})[0];
    CMyTaskListView* rows = mApp->mTasksWin->mViews.list;
    if (selected)
        rows->SetItemSelect(2, true);
    ASSERT_EQ(rows->GetSelectedTask(), selected);

    mApp->DoStopTask();
    bool selectedLeft = selected && mApp->mTaskList.GetItemIndex(selected);
    bool otherLeft = mApp->mTaskList.GetItemIndex(other) != 0;
    EXPECT_EQ(bool(mApp->mIsConnected), c.killed != EKilled::connection);
    EXPECT_EQ(otherLeft, c.killed != EKilled::connection);
    if (selected) {
        EXPECT_EQ(selectedLeft, c.killed == EKilled::nothing);
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, TaskKill, testing::Values(
    SKillCase{"NothingSelected", "", EKilled::nothing},
    SKillCase{"AFinishedTask", "a*", EKilled::nothing},
    SKillCase{"AnyOtherTask", "a", EKilled::task},
    SKillCase{"AQueuedTask", "aq", EKilled::task},
    SKillCase{"APlaceholder", "placeholder", EKilled::nothing},
    SKillCase{"TheLoginsPlaceholder", "loginPlaceholder", EKilled::connection}),
    [](const testing::TestParamInfo<SKillCase>& i) { return std::string(i.param.name); });

}  // namespace
