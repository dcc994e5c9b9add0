// Windows half of UTimer.h: thread timers without a window; twin of UTimer.cpp.
#include "Win32(W).h"

#include "UTimer(W).h"

namespace {

// Runs inside message dispatch on the program thread; nothing may unwind into the system.
void CALLBACK TimerProc(HWND /*inWnd*/, UINT /*inMsg*/, UINT_PTR inSysID, DWORD /*inTime*/)
{
    try {
        _TimerTick(inSysID);
    } catch (...) {
    }
}

} // namespace

std::uintptr_t _StartSystemTimer(Uint32 inMillisecs)
{
    return ::SetTimer(nullptr, 0, inMillisecs, TimerProc);
}

void _StopSystemTimer(std::uintptr_t inSysID)
{
    ::KillTimer(nullptr, inSysID);
}
