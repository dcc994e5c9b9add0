// What the halves of UTimer.h share: the system timers under the unit's own.
#pragma once

#include "Types.h"

#include <cstdint>

// A system timer whose every tick calls _TimerTick with its id (the system's UINT_PTR); 0
// when the system gives none.
std::uintptr_t _StartSystemTimer(Uint32 inMillisecs);
void _StopSystemTimer(std::uintptr_t inSysID);
// One tick of a system timer; an id that belongs to no timer is ignored.
void _TimerTick(std::uintptr_t inSysID);
