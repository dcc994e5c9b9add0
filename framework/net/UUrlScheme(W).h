// What the halves of UUrlScheme.h share: finding a URL in a text, the schemes it may open, and the shell's "open".
#pragma once

#include "UUrlScheme.h"

// The run of URL characters around the position (left while the character before is one,
// right while the character at the position is one); false when it is empty.
bool _FindURLRun(const void* inText, Uint32 inTextSize, Uint32 inPos, Uint32& outStart, Uint32& outEnd);

// True for an absolute URL of a scheme LaunchURL may hand to the shell.
bool _IsLaunchableURL(const char* inURL, Uint32 inSize);

// The URL run around the position, cut to kMaxLaunchURLSize and zero-ended in outURL, when it
// may be opened; its range in the text (the end cut too) goes to the outs.
bool _PickLaunchableURL(const void* inText, Uint32 inTextSize, Uint32 inPos, char outURL[kMaxLaunchURLSize + 1],
                        Uint32& outStart, Uint32& outEnd);

// --- the Windows half (UUrlScheme(W).cpp)

// Hands the URL to the shell's "open"; true when the shell took it.
bool _ShellOpenURL(const char* inURL);
