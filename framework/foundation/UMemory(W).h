// What the Windows half of UMemory.h gives the other Windows halves: handles as system memory blocks.
#pragma once

#include "Win32(W).h"

#include "UMemory.h"

// Turns a handle into a plain system memory block (its contents moved over the size prefix)
// for the clipboard; the handle is no longer a framework handle afterwards.
HGLOBAL _HdlToWinHdl(THdlObj* inHdl, Uint32& outSize);
