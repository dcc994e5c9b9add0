// Native half of UApplication.h for the fuzz build: no system messages, so the queue of the
// framework is all there is; twin of UApplication(W).cpp.
#include "UApplication.h"
#include "UApplication(W).h"

bool _DispatchSystemMessages(bool)
{
    return false;
}

void _WaitSystemMessage()
{
}

void _WakeSystemWait()
{
}
