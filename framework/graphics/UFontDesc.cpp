// Portable half of UFontDesc.h: face names of the special values (twin: UFontDesc(W).cpp).
#include "UFontDesc.h"
#include "UFontDesc(W).h"
#include "UGraphics.h"

#include <cstring>

// Special faces are recognised by pointer, before the bytes are read as a length-prefixed name;
// null takes the default face.
void _GetFontFaceName(const Uint8* inFace, char outName[32])
{
    const char* name;
    if (inFace == nullptr || inFace == fontName_Default || inFace == fontName_System)
        name = "MS Sans Serif";
    else if (inFace == fontName_Fixed)
        name = "Courier New";
    else if (inFace == fontName_SansSerif)
        name = "Arial";
    else if (inFace == fontName_Serif)
        name = "Times New Roman";
    else {
        // A name of 40 characters is cut to 31, which leaves the last of the 32 bytes for the
        // terminator.
        Uint32 n = inFace[0] < 31 ? inFace[0] : 31;
        std::memcpy(outName, inFace + 1, n);
        outName[n] = 0;
        return;
    }
    std::strcpy(outName, name);
}
