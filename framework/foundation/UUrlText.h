// The parts of a URL text: scheme ":" ["/" ["/"]] authority ["/" path], the authority being
// [login [":" password] "@"] address.
#pragma once

#include "Types.h"

// Positions count from the text's start; a length of 0 means the part is absent. False when
// the text is not a URL.
bool _GetURLAddress(const void* inText, Uint32 inTextSize, Uint32& outAddrStart, Uint32& outAddrSize);
bool _GetLoginPassURLAddress(const void* inText, Uint32 inTextSize,
                             Uint32& outLoginStart, Uint32& outLoginSize,
                             Uint32& outPassStart, Uint32& outPassSize,
                             Uint32& outAddrStart, Uint32& outAddrSize,
                             Uint32& outPathStart, Uint32& outPathSize);
