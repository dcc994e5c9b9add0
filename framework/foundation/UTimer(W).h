// What the halves of UTimer.h share: the system timers under the unit's own.
#pragma once

#include "Win32(W).h"

// A system timer whose every tick calls _TimerTick with its id; 0 when the system gives none.
UINT_PTR _StartSystemTimer(UINT inMillisecs);
void _StopSystemTimer(UINT_PTR inSysID);
// One tick of a system timer; an id that belongs to no timer is ignored.
void _TimerTick(UINT_PTR inSysID);
