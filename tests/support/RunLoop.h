// Waiting in the application's loop: the one way tests let messages, timers and sockets act.
#pragma once

#include "Types.h"

#include <functional>

// Runs the application's loop until the condition holds or the milliseconds have passed;
// returns the condition. A short timer keeps the loop waking up meanwhile.
bool RunLoopUntil(const std::function<bool()>& inCondition, Uint32 inMillisecs = 5000);
// Runs the loop for a while: for timers, whose not ticking is the behaviour itself. A check
// that a peer's bytes cause nothing waits for a marker the peer sends afterwards instead.
void RunLoopFor(Uint32 inMillisecs);
