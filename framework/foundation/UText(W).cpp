// Windows half of UText.h: what the system tells about text input.
#include "Win32(W).h"

#include "UText.h"

Uint32 UText::GetCaretTime()
{
    return ::GetCaretBlinkTime();
}
