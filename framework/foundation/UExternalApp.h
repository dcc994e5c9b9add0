// Starting other programs with a document, bringing them to the front, and registering the program for file extensions.
#pragma once

#include "Types.h"

struct TExternalAppObj;
struct TFileSysRefObj;

class UExternalApp {
public:
    // Starts the program with the document on its command line. Null when the path is null
    // or empty, a length is 4,096 or more, the document (or a plain path) holds a double
    // quote, or the start fails. A path text holding "%" is a command template: the document
    // replaces it from the first "%" on, and the template carries its own quotes.
    static TExternalAppObj* New(const void* inPath, Uint32 inPathSize, const void* inDoc, Uint32 inDocSize);
    static TExternalAppObj* LaunchApplication(TFileSysRefObj* inApp, const void* inDoc, Uint32 inDocSize);
    // Frees the record and the system's handles in it; the program keeps running. Null ignored.
    static void Dispose(TExternalAppObj* inApp);

    // Brings the first visible top-level window of the program's main thread to the front.
    static bool TryToActivate(TExternalAppObj* inApp);

    // The extension without its dot, length-prefixed.
    static bool IsRegisteredAssociation(const Uint8* inExt);
    static bool RegisterAssociation(const Uint8* inExt, const Uint8* inDesc);
};

// --- command texts (portable, shared with the other registrations of the program)

// The program's path in double quotes followed by the tail, zero-ended, so that a folder
// with blanks cannot name another program; returns its length, 0 when the path holds a
// double quote or the text does not fit.
Uint32 _MakeQuotedCommand(const char* inPath, const char* inTail, char* outText, Uint32 inMaxSize);

// URL characters: printable ASCII from "!" to "~" except the double quote, "<" and ">".
// A run of them can be handed to another program as one argument.
bool _IsValidURLChar(Uint8 inChar);
