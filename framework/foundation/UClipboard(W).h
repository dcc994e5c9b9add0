// Inside the Windows half of UClipboard.h, open to its tests: media types as clipboard formats.
#pragma once

#include "Win32(W).h"

#include "Types.h"

// The system clipboard format of a media type; 0 when it has none.
UINT _MIMEToWinClipFormat(const char* inType, Uint32 inLength);
