// Waiting in the application's loop (RunLoop.h).
#include "RunLoop.h"

#include "UApplication.h"
#include "UTimer.h"

#include <chrono>

namespace {

// Does nothing itself: its tick only ends the sleep in ProcessAndSleep, so that the deadline is
// looked at even when no other event comes.
void WakeProc(void*, void*, Uint32, const void*, Uint32)
{
}

}  // namespace

bool RunLoopUntil(const std::function<bool()>& inCondition, Uint32 inMillisecs)
{
    UApplication::Init();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMillisecs);
    TTimerObj* wake = UTimer::StartNew(WakeProc, nullptr, 5, 1);
    bool met;
    while (!(met = inCondition()) && std::chrono::steady_clock::now() < deadline)
        UApplication::ProcessAndSleep();
    UTimer::Dispose(wake);
    UApplication::Process();
    // Process may have delivered the awaited event after the deadline, so the condition gets a
    // last look.
    return met || inCondition();
}

void RunLoopFor(Uint32 inMillisecs)
{
    RunLoopUntil([] { return false; }, inMillisecs);
}
