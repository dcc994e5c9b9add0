// The one way in to the Windows headers: <windows.h> without the macros that would rename
// the framework's own functions. Windows code calls those system functions by their "A" names.
#pragma once

#include <windows.h>

#undef CopyFile
#undef CreateFile
#undef DeleteFile
#undef DrawText
#undef GetCharWidth
#undef GetMessage
#undef GetTempPath
#undef PostMessage
#undef SendMessage
