// Native half of UTimer.h for the fuzz build: no time passes on its own between the pieces
// of an input; a target lets it pass by ticking every running timer at once; twin of
// UTimer(W).cpp.
#include "UTimer.h"

#include <set>

namespace {

Uint32 sLastID;
std::set<Uint32> sRunning;

} // namespace

Uint32 _StartSystemTimer(Uint32)
{
    if (++sLastID == 0)
        ++sLastID;
    sRunning.insert(sLastID);
    return sLastID;
}

void _StopSystemTimer(Uint32 inSysID)
{
    sRunning.erase(inSysID);
}

void _NativeTimersFire()
{
    // a tick may stop or start timers
    const std::set<Uint32> running = sRunning;
    for (Uint32 id : running)
        _TimerTick(id);
}
