// Portable half of UTimer.h: the list of timers and their ticks as queued messages; twin of UTimer(W).cpp.
#include "UTimer.h"
#include "UTimer(W).h"
#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

// Keeps timers in a linked list and turns system ticks into queued messages. Starting a timer
// stores the id of a system timer in it; _TimerTick finds the timer by that id and queues
// msg_Timer for its procedure and context. A stopped timer stays in the list with id 0 and can be
// started again, until Dispose unlinks and frees it.
struct TTimerObj {
    TTimerObj* next;     // the unit's list, newest first
    std::uintptr_t sysID;   // 0 while stopped
    TMessageProc proc;
    void* context;
    bool oneShot;
};

namespace {

TTimerObj* gTimers = nullptr;

void Link(TTimerObj* inTimer)
{
    inTimer->next = gTimers;
    gTimers = inTimer;
}

// Walks the links themselves rather than the timers, so removing the first one also updates
// gTimers. A timer not in the list changes nothing.
void Unlink(TTimerObj* inTimer)
{
    for (TTimerObj** p = &gTimers; *p; p = &(*p)->next)
        if (*p == inTimer) {
            *p = inTimer->next;
            return;
        }
}

TTimerObj* NewStopped(TMessageProc inProc, void* inContext)
{
    TTimerObj* timer = static_cast<TTimerObj*>(UMemory::NewClear(sizeof(TTimerObj)));
    timer->proc = inProc;
    timer->context = inContext;
    return timer;
}

// Overwrites sysID, so the timer must be stopped on entry. When the system gives no timer, sysID
// is left 0, which means stopped, before the failure is raised.
void Arm(TTimerObj* inTimer, Uint32 inMillisecs, Uint32 inRepeating)
{
    inTimer->oneShot = inRepeating == 0;
    inTimer->sysID = _StartSystemTimer(inMillisecs);
    if (!inTimer->sysID)
        __Fail(kErrOutOfMemory);
}

void QueueTick(TTimerObj* inTimer)
{
    // replacing keeps a waiting tick's place and adds no second one
    UApplication::ReplaceMessage(msg_Timer, nullptr, 0, kTimerMsgPriority,
                                 inTimer->proc, inTimer->context, inTimer);
}

} // namespace

void UTimer::Init()
{
}

TTimerObj* UTimer::New(TMessageProc inProc, void* inContext)
{
    TTimerObj* timer = NewStopped(inProc, inContext);
    Link(timer);
    return timer;
}

TTimerObj* UTimer::StartNew(TMessageProc inProc, void* inContext, Uint32 inMillisecs, Uint32 inRepeating)
{
    TTimerObj* timer = NewStopped(inProc, inContext);
    try {
        Arm(timer, inMillisecs, inRepeating);
    } catch (...) {
        UMemory::Dispose(timer);
        throw;
    }
    // Linked only once armed, so the failure path can free the block without unlinking it.
    Link(timer);
    return timer;
}

void UTimer::Start(TTimerObj* inTimer, Uint32 inMillisecs, Uint32 inRepeating)
{
    CheckObject(inTimer);
    // Without this the old system timer would keep running under an id that no timer holds any
    // more.
    Stop(inTimer);
    Arm(inTimer, inMillisecs, inRepeating);
}

void UTimer::Stop(TTimerObj* inTimer)
{
    if (!inTimer || !inTimer->sysID)
        return;
    _StopSystemTimer(inTimer->sysID);
    inTimer->sysID = 0;
}

void UTimer::Simulate(TTimerObj* inTimer)
{
    if (inTimer)
        QueueTick(inTimer);
}

void UTimer::Dispose(TTimerObj* inTimer)
{
    if (!inTimer)
        return;
    Stop(inTimer);
    Unlink(inTimer);
    // Comes after Stop, so no further system tick can add a message, and before the block is
    // freed, because queued ticks carry its pointer.
    UApplication::FlushMessages(inTimer->proc, inTimer->context, inTimer);
    UMemory::Dispose(inTimer);
}

void _TimerTick(std::uintptr_t inSysID)
{
    TTimerObj* timer = gTimers;
    while (timer && timer->sysID != inSysID)
        timer = timer->next;
    if (!timer)
        return;
    // A failure to queue loses this one tick, but a one-shot timer is still stopped below.
    try {
        QueueTick(timer);
    } catch (...) {
    }
    if (timer->oneShot)
        UTimer::Stop(timer);
}
