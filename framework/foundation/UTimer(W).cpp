// Windows half of UTimer.h: thread timers without a window; twin of UTimer.cpp.
#include "Win32(W).h"

#include "UTimer.h"

namespace {

// Runs inside message dispatch on the program thread; nothing may unwind into the system.
void CALLBACK TimerProc(HWND /*inWnd*/, UINT /*inMsg*/, UINT_PTR inSysID, DWORD /*inTime*/)
{
    try {
        _TimerTick(Uint32(inSysID));
    } catch (...) {
    }
}

} // namespace

Uint32 _StartSystemTimer(Uint32 inMillisecs)
{
    return Uint32(::SetTimer(nullptr, 0, inMillisecs, TimerProc));
}

void _StopSystemTimer(Uint32 inSysID)
{
    ::KillTimer(nullptr, inSysID);
}
