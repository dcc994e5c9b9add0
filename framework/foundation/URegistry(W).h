// Registry texts and the program's own path, shared by the units that register the program with the system (twin: URegistry(W).cpp).
#pragma once

#include "Win32(W).h"

#include "Types.h"

// The program's full path, zero-ended; returns its length, 0 when it does not fit.
Uint32 _GetProgramPath(char* outPath, Uint32 inMaxSize);

// The program's path in double quotes followed by the tail: the command a registration
// gives the system. False when it does not fit.
bool _MakeProgramCommand(const char* inTail, char* outText, Uint32 inMaxSize);

// Creates the key (non-volatile, full access) and sets the value (null name: the default
// value) to the text as REG_SZ.
bool _RegSetText(HKEY inRoot, const char* inKey, const char* inValueName, const char* inText);

// Reads a REG_SZ value of at most inMaxSize bytes into the buffer, zero-ended (one stored
// trailing zero is not counted); returns its length, or -1 when the key or value is
// missing, of another type or too long.
Int32 _RegGetText(HKEY inRoot, const char* inKey, const char* inValueName, char* outText, Uint32 inMaxSize);

// True when the value is REG_SZ and its contents are exactly the text. Values written with
// and without their terminating zero both match.
bool _RegTextMatches(HKEY inRoot, const char* inKey, const char* inValueName, const char* inText,
                     Uint32 inMaxSize);
