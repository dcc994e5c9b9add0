// What the halves of UOleAutomation.h and the operating-system start-up share: the protocol
// handler server.
#pragma once

#include "Types.h"

// Start and end the protocol handler server (OLE must be initialised); false leaves the
// program running without it.
bool _InitOleAutomationServer();
void _UninitOleAutomationServer();

// What the protocol handler's Open accepts: one "quorvel:" URL (scheme in any case) made of
// URL characters only, so that the command-line reader takes it whole as one URL.
bool _IsAcceptableOpenURL(const char* inURL, Uint32 inSize);
