// Periodic and one-shot timers whose ticks arrive as queued msg_Timer messages.
#pragma once

#include "UMessageSys.h"

struct TTimerObj;

// Priority of a queued tick: below every other work.
const Int16 kTimerMsgPriority = -20;

class UTimer {
public:
    static void Init();

    // Each tick queues msg_Timer for the procedure and context with the timer as object,
    // replacing a tick of this timer still waiting, so ticks never pile up.
    static TTimerObj* New(TMessageProc inProc, void* inContext);
    // Repeating when inRepeating is not 0, else it stops after its first tick. The system
    // giving no timer fails (3,101).
    static TTimerObj* StartNew(TMessageProc inProc, void* inContext, Uint32 inMillisecs, Uint32 inRepeating);
    // (Re)starts the period now; a failure leaves the timer stopped.
    static void Start(TTimerObj* inTimer, Uint32 inMillisecs, Uint32 inRepeating);
    // A tick already queued stays queued. Null or stopped: nothing.
    static void Stop(TTimerObj* inTimer);
    // Queues one tick now as a real tick would; leaves a one-shot timer as it is. Null: nothing.
    static void Simulate(TTimerObj* inTimer);
    // Stops and frees the timer and removes its queued ticks. Null: nothing.
    static void Dispose(TTimerObj* inTimer);
};
