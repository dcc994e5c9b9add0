// The application's side of the server browser: showing and refreshing it, connecting to what
// it lists, the servers window's own buttons, and the listing tasks that run.
#include "Quorvel.h"

#include "CMyTracker.h"
#include "QuorvelCommands.h"
#include "QuorvelTrackerTask.h"
#include "UKeyboard.h"

void CMyApplication::DoShowTracker()
{
    if (mTracker)
        mTracker->ShowServersWindow();
}

void CMyApplication::DoRefreshTracker(Uint32 inMods)
{
    if (mTracker)
        mTracker->RefreshTrackers(inMods);
}

void CMyApplication::DoConnectToTracked(bool inAsk)
{
    Uint8 name[256], address[256], login[256], password[256];
    if (!mTracker || !mTracker->GetSelectedServInfo(name, address, login, password)) {
        if (inAsk)
            DoShowConnect(nullptr, nullptr, nullptr, false);
        return;
    }
    if (inAsk)
        DoShowConnect(address, login, password, false);
    else
        DoConnect(address, name, login, password, false);
}

bool CMyApplication::SearchTrackServTask(Uint8 inTrackerID)
{
    CMyTask* task;
    for (Uint32 i = 0; mTaskList.GetNextItem(task, i);) {
        auto* listing = dynamic_cast<CMyGetTrackServListTask*>(task);
        if (listing && !listing->IsFinished() && Uint8(listing->GetTrackerID()) == inTrackerID)
            return true;
    }
    return false;
}

bool CMyApplication::TrackerWindowHit(CWindow* inWin, const SHitMsgData& inInfo)
{
    if (!mTracker || !inWin || inWin != mTracker->mServerWin)
        return false;
    const Uint32 mods = inInfo.param & 0xFFFF;
    switch (inInfo.id) {
        case kCmdConnect:
            // the Connect button asks: the connect window opens filled with the selection
            DoConnectToTracked(true);
            return true;
        case kCmdRefresh:
            DoRefreshTracker(mods);
            return true;
        case kCmdDelete:
            mTracker->RemoveSelectedTracker();
            return true;
    }
    return false;
}

void CMyApplication::DeleteTracker()
{
    CMyTracker* tracker = mTracker;
    mTracker = nullptr;
    delete tracker;
}
