// Inside the Windows half of UKeyboard.h, open to its tests: virtual keys and the framework's
// key codes.
#pragma once

#include "Win32(W).h"

#include "Types.h"

// The framework key code of a Windows virtual key; 0 for keys the framework does not name.
Uint16 _WinKeyCodeToStd(UINT inVirtualKey);
// The Windows virtual key a framework key code maps back to; 0 for none.
UINT _StdKeyCodeToWin(Uint32 inKeyCode);
