// The task list and its pump (Quorvel.h): registering tasks, one pass over them, the finish timer, Kill and Begin Task.
#include "Quorvel.h"

#include "QuorvelMessages.h"
#include "QuorvelTasks.h"
#include "QuorvelFileTasks.h"
#include "CMyNewToolbarWin.h"
#include "CMyTasksWin.h"

#include "UApplication.h"
#include "UError.h"
#include "UTimer.h"
#include "UTransact.h"

namespace {

const Uint32 kFinishedTaskDelay = 500;     // ms a finished task's full bar stays in sight

CMyTaskListView* TaskList(CMyTasksWin* inWin)
{
    return inWin ? inWin->mViews.list : nullptr;
}

// An error in these ends the whole connection: a login half done leaves nothing to go on with.
bool EndsConnection(CMyTask* inTask)
{
    return dynamic_cast<CMyLoginTask*>(inTask) || dynamic_cast<CMyAgreedTask*>(inTask);
}

}  // namespace

// --- the list

void CMyApplication::AddTask(CMyTask* inTask, const Uint8* inDesc)
{
    CheckObject(inTask);
    ScheduleTaskProcess();
    if (CMyTaskListView* rows = TaskList(mTasksWin))
        rows->AddTask(inTask, inDesc);
    mTaskList.AddItem(inTask);
}

void CMyApplication::RemoveTask(CMyTask* inTask)
{
    if (!inTask)
        return;
    mTaskList.RemoveItem(inTask);
    if (CMyTaskListView* rows = TaskList(mTasksWin))
        rows->RemoveTask(inTask);
    ScheduleTaskProcess();
}

void CMyApplication::ScheduleTaskProcess()
{
    UApplication::PostMessage(kMsgProcessTasks, nullptr, 0, 0);
}

void CMyApplication::SetTaskProgress(CMyTask* inTask, Uint32 inValue, Uint32 inMax, const Uint8* inText)
{
    if (CMyTaskListView* rows = TaskList(mTasksWin))
        rows->SetTaskProgress(inTask, inValue, inMax, inText);
}

void CMyApplication::FinishTask(CMyTask* inTask)
{
    if (!inTask)
        return;
    if (CMyTaskListView* rows = TaskList(mTasksWin))
        rows->ShowFinishedBar(inTask);
    UTimer::Start(mFinishTaskTimer, kFinishedTaskDelay, 0);
}

void CMyApplication::KillFinishedTasks()
{
    for (Uint32 i = 1; CMyTask* task = mTaskList.GetItem(i);) {
        if (task->IsFinished())
            delete task;    // its destructor takes it out: the same index holds the next
        else
            i++;
    }
}

void CMyApplication::KillAllTasks()
{
    while (CMyTask* task = mTaskList.GetItem(1))
        delete task;
}

bool CMyApplication::IsFirstQueuedTask(CMyTask* inTask)
{
    // a task gone from the list waits for nothing
    if (!mTaskList.GetItemIndex(inTask))
        return true;
    CMyTask* task;
    for (Uint32 i = 0; mTaskList.GetNextItem(task, i);) {
        if (task == inTask)
            return true;
        if (task->QueueUnder())
            return false;
    }
    return true;
}

// --- the pump

void CMyApplication::ProcessAll()
{
    if (mIsConnected && mTpt && !UTransact::IsConnected(mTpt)) {
        auto lose = [this] {
            KillTasksAndDisconnect();
            UApplication::PostMessage(kMsgConnectionLost, nullptr, 0, 0);
            ProcessTasks();
        };
        // what came before the close is read first; the connection goes whatever that raised
        try {
            ProcessIncomingData();
        } catch (const SError&) {
            lose();
            throw;
        }
        lose();
        return;
    }
    ProcessTasks();
    ProcessIncomingData();
}

void CMyApplication::ProcessTasks()
{
    mActiveTaskCount = 0;
    mQueuedTaskCount = 0;
    // tasks add and remove themselves as they go: the list is read afresh at every index
    for (Uint32 i = 1; CMyTask* task = mTaskList.GetItem(i); i++) {
        if (task->IsFinished())
            continue;
        try {
            task->Process();
        } catch (const SError&) {
            // the task may have gone meanwhile (a disconnect from inside its step)
            if (mTaskList.GetItemIndex(task)) {
                if (EndsConnection(task))
                    KillTasksAndDisconnect();
                else
                    delete task;
            }
            throw;
        }
        if (mTaskList.GetItemIndex(task) == 0)
            i--;        // it deleted itself: the same index holds the next
        else if (task->IsQueued())
            mQueuedTaskCount++;
    }
    // every other row counts as active, finished ones until the timer takes them
    CMyTaskListView* rows = TaskList(mTasksWin);
    Uint32 rowCount = rows ? rows->GetItemCount() : mTaskList.mCount;
    mActiveTaskCount = Uint16(rowCount > mQueuedTaskCount ? rowCount - mQueuedTaskCount : 0);
    if (mToolsWin)
        mToolsWin->UpdateInfoBar();
}

// --- the tasks window's buttons

void CMyApplication::DoStopTask()
{
    CMyTaskListView* rows = TaskList(mTasksWin);
    CMyTask* task = rows ? rows->GetSelectedTask() : nullptr;
    if (!task || task->IsFinished())
        return;
    // a login's own steps, its agreement placeholder and its banner page end the connection
    if (task->IsLoginTask())
        DoDisconnect();
    else if (!dynamic_cast<CMyDummyTask*>(task))
        delete task;
}

void CMyApplication::DoStartTask()
{
    // only a transfer waiting in the queue can be begun at once
    CMyTaskListView* rows = TaskList(mTasksWin);
    CMyTask* task = rows ? rows->GetSelectedTask() : nullptr;
    if (!task || task->IsFinished())
        return;
    if (CMyDownloadTask* download = dynamic_cast<CMyDownloadTask*>(task))
        download->Start();
    else if (CMyUploadTask* upload = dynamic_cast<CMyUploadTask*>(task))
        upload->Start();
}
