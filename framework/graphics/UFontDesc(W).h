// What the halves of UFontDesc.h share: the face name a font request asks for.
#pragma once

#include "Types.h"

// The face name (at most 31 characters, zero-terminated) of a name or fontName_ value.
void _GetFontFaceName(const Uint8* inFace, char outName[32]);
