// What the halves of UDragAndDrop.h share: the flavour table and the byte work on flavour data,
// free of system types so that the portable half holds it.
#pragma once

#include "UDragAndDrop.h"

struct TWindowObj;

// The program's private clipboard format of the 'PATH' flavour.
const Uint16 kPathClipFormat = 29800;

// How a flavour's data travels.
enum {
    dragMedium_Global = 1,   // a system memory block
    dragMedium_Gdi    = 2,   // a bitmap handle
    dragMedium_File   = 3    // a file name
};

// The clipboard format and medium of a flavour (the program's own flavours: the code's low
// 16 bits in a memory block).
void _DDLookupLWFlav(Uint32 inFlavor, Uint16& outFormat, Uint8& outMedium);
// The medium of a clipboard format; memory for formats the table lacks.
Uint8 _DDMediumOfFormat(Uint16 inFormat);

// --- text leaving the program: Macintosh Roman with CR line ends -> the system's set, CR LF
// line ends and a zero
Uint32 _DDSystemTextSize(const void* inText, Uint32 inLength);   // with the zero
void _DDMakeSystemText(const void* inText, Uint32 inLength, void* outText);

// --- received data in a block of inBlockSize bytes; every copy reads nothing past the data
// System text: characters up to the first zero, line feeds not counted.
Uint32 _DDReceivedTextSize(const void* inBlock, Uint32 inBlockSize);
Uint32 _DDCopyReceivedText(const void* inBlock, Uint32 inBlockSize, void* outData, Uint32 inSize, Uint32 inOffset);
// The program's own flavours: a 4-byte length in machine order, then the data.
Uint32 _DDOwnFlavorSize(const void* inBlock, Uint32 inBlockSize);
Uint32 _DDCopyOwnFlavor(const void* inBlock, Uint32 inBlockSize, void* outData, Uint32 inSize, Uint32 inOffset);
// A name of inLength bytes, from inOffset.
Uint32 _DDCopyName(const void* inName, Uint32 inLength, void* outData, Uint32 inSize, Uint32 inOffset);

// --- the Windows half, for the window unit
// Makes the window a drop target of the system; its drags arrive as drag messages.
void _DDRegisterWinForDrop(TWindowObj* inWindow);
// Before the window goes: the system forgets its drop target, and a drag still in progress
// over it no longer reaches it.
void _DDRevokeWinForDrop(TWindowObj* inWindow);
