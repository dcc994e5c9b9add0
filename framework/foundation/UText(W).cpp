// Windows half of UText.h: what the system tells about text input.
#include <windows.h>

#include "UText.h"

Uint32 UText::GetCaretTime()
{
    return ::GetCaretBlinkTime();
}
