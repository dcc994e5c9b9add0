// What the halves of UExternalApp.h share: the command line of a program started on a document.
#pragma once

#include "Types.h"

// The command line New starts, zero-ended; returns its length, 0 when refused or too long.
Uint32 _BuildCommandLine(const void* inPath, Uint32 inPathSize, const void* inDoc, Uint32 inDocSize,
                         char* outLine, Uint32 inMaxSize);
