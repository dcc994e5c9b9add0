// Native half of UTimer.h for the fuzz build: no time passes on its own between the pieces
// of an input; a target lets it pass by ticking every running timer at once; twin of
// UTimer(W).cpp.
#include "UTimer.h"
#include "UTimer(W).h"

#include <set>

namespace {

std::uintptr_t sLastID;
std::set<std::uintptr_t> sRunning;

} // namespace

std::uintptr_t _StartSystemTimer(Uint32)
{
    if (++sLastID == 0)
        ++sLastID;
    sRunning.insert(sLastID);
    return sLastID;
}

void _StopSystemTimer(std::uintptr_t inSysID)
{
    sRunning.erase(inSysID);
}

void _NativeTimersFire()
{
    // a tick may stop or start timers
    const std::set<std::uintptr_t> running = sRunning;
    for (std::uintptr_t id : running)
        _TimerTick(id);
}
