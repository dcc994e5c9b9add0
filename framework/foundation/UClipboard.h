// Plain text on the system clipboard: the program's CR line ends become CR LF and its
// Macintosh Roman becomes the system's Windows-1252, and back.
#pragma once

#include "Types.h"

struct THdlObj;

// Media types are zero-terminated texts; only "text/plain" is supported, every other type
// does nothing and yields nothing.
class UClipboard {
public:
    // The clipboard's text in a new handle the caller owns, LF bytes removed, in Macintosh
    // Roman; null when the type is not supported, the clipboard cannot be opened or holds no text.
    static THdlObj* GetData(const char* inType);
    // Replaces the clipboard's contents with the text in Windows-1252, every CR followed by LF.
    static void SetData(const char* inType, const void* inData, Uint32 inSize);
};
