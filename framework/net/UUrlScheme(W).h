// What the halves of UUrlScheme.h share: finding a URL in a text and the schemes it may open.
#pragma once

#include "Types.h"

// The run of URL characters around the position (left while the character before is one,
// right while the character at the position is one); false when it is empty.
bool _FindURLRun(const void* inText, Uint32 inTextSize, Uint32 inPos, Uint32& outStart, Uint32& outEnd);

// True for an absolute URL of a scheme LaunchURL may hand to the shell.
bool _IsLaunchableURL(const char* inURL, Uint32 inSize);
