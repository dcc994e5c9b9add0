// The program as the handler of its URL scheme, and URLs found in texts opened in the user's browser.
#pragma once

#include "Types.h"

class UUrlScheme {
public:
    // The scheme is length-prefixed. True when the shell starts this program for the scheme
    // and, with a ProgID set, a browser that keeps its own list names no other handler.
    static bool IsRegisteredForProtocol(const Uint8* inScheme);
    // Writes the shell's entries unless they are in place, then offers the ProgID to such a
    // browser; true only when both succeeded.
    static bool RegisterProtocol(const Uint8* inScheme);
    // Opens the URL around the start position (0 when the pointer is null) and gives back its
    // start and end (exclusive). Only absolute URLs of the schemes http, https, ftp, mailto
    // and quorvel are opened: anything else in a chat line or a banner could start a program.
    static bool LaunchURL(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd);
};

// The most of a URL that LaunchURL hands on; a longer run is cut.
const Uint32 kMaxLaunchURLSize = 511;
