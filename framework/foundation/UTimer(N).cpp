// Native half of UTimer.h for the fuzz build: no time passes between the pieces of an input,
// so a timer is numbered and never fires; twin of UTimer(W).cpp.
#include "UTimer.h"

namespace {

Uint32 sLastID;

} // namespace

Uint32 _StartSystemTimer(Uint32)
{
    return ++sLastID ? sLastID : ++sLastID;
}

void _StopSystemTimer(Uint32)
{
}
