// Portable half of UDragAndDrop.h: the flavour table, the bytes of flavour data and the drop
// highlight (twin: UDragAndDrop(W).cpp).
#include "UDragAndDrop.h"
#include "UDragAndDrop(W).h"

#include "GrafTypes.h"
#include "UGraphics.h"
#include "UText.h"

#include <cstring>

namespace {

// The frame of a view that would take the drag over it.
const SColor kHiliteColor(0x6666, 0x9999, 0xCCCC);

// System clipboard formats of the table.
const Uint16 kSysText = 1, kSysBitmap = 2, kSysFileList = 15;

// One row ties a flavour code to the clipboard format it is offered under and to the way its data
// travels. Both lookups below read the same rows.
struct SFlavMap {
    Uint32 flavor;
    Uint16 format;
    Uint8 medium;
};

// Flavours and formats are each unique here, so both directions give one answer. A second row with
// the same format would change what _DDMediumOfFormat returns for it, because the search starts at
// the last row.
const SFlavMap kFlavMap[] = {
    {flavor_Text, kSysText, dragMedium_Global},
    {flavor_Picture, kSysBitmap, dragMedium_Gdi},
    {flavor_File, kSysFileList, dragMedium_Global},
    {flavor_Path, kPathClipFormat, dragMedium_File},
};

Uint32 Min(Uint32 a, Uint32 b)
{
    return a < b ? a : b;
}

// The text's length up to its first zero, within the block.
Uint32 ZeroEnded(const Uint8* inText, Uint32 inBlockSize)
{
    // The search is bounded by the block size, so text that fills its block without a closing zero
    // is accepted and counts in full.
    const void* zero = std::memchr(inText, 0, inBlockSize);
    return zero ? Uint32(static_cast<const Uint8*>(zero) - inText) : inBlockSize;
}

} // namespace

void _DDLookupLWFlav(Uint32 inFlavor, Uint16& outFormat, Uint8& outMedium)
{
    for (Uint32 i = sizeof(kFlavMap) / sizeof(kFlavMap[0]); i-- > 0;)
        if (kFlavMap[i].flavor == inFlavor) {
            outFormat = kFlavMap[i].format;
            outMedium = kFlavMap[i].medium;
            return;
        }
    // The program's own codes keep just their low half: 0x41424344 becomes format 0x4344. Two
    // codes with equal low halves would share one format.
    outFormat = Uint16(inFlavor);
    outMedium = dragMedium_Global;
}

Uint8 _DDMediumOfFormat(Uint16 inFormat)
{
    for (Uint32 i = sizeof(kFlavMap) / sizeof(kFlavMap[0]); i-- > 0;)
        if (kFlavMap[i].format == inFormat)
            return kFlavMap[i].medium;
    return dragMedium_Global;
}

// --- text leaving the program

Uint32 _DDSystemTextSize(const void* inText, Uint32 inLength)
{
    // Each CR grows by a line feed and the end by a zero: "a", CR, "b" is 3 bytes in and 5 out.
    // _DDMakeSystemText does not check its output room, so both functions must keep to the same
    // rule.
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint32 size = inLength + 1;
    for (Uint32 i = 0; i < inLength; i++)
        if (text[i] == '\r')
            size++;
    return size;
}

void _DDMakeSystemText(const void* inText, Uint32 inLength, void* outText)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint8* out = static_cast<Uint8*>(outText);
    for (Uint32 i = 0; i < inLength; i++) {
        // Converting one character at a time leaves room to put a line feed behind a CR before the
        // next character is written.
        UText::MacToWindows(&text[i], 1, out);
        if (*out++ == '\r')
            *out++ = '\n';
    }
    *out = 0;
}

// --- received data

Uint32 _DDReceivedTextSize(const void* inBlock, Uint32 inBlockSize)
{
    const Uint8* text = static_cast<const Uint8*>(inBlock);
    const Uint32 length = ZeroEnded(text, inBlockSize);
    Uint32 size = 0;
    for (Uint32 i = 0; i < length; i++)
        if (text[i] != '\n')
            size++;
    return size;
}

Uint32 _DDCopyReceivedText(const void* inBlock, Uint32 inBlockSize, void* outData, Uint32 inSize, Uint32 inOffset)
{
    const Uint8* text = static_cast<const Uint8*>(inBlock);
    Uint8* out = static_cast<Uint8*>(outData);
    const Uint32 length = ZeroEnded(text, inBlockSize);
    // the offset counts characters as the size does: without line feeds
    Uint32 seen = 0, n = 0;
    for (Uint32 i = 0; i < length && n < inSize; i++) {
        if (text[i] == '\n')
            continue;
        // Skipped line feeds do not advance the offset. In "ab", CR, LF, "cd" the size is 5, and
        // offset 3 starts at "c".
        if (seen++ >= inOffset)
            out[n++] = text[i];
    }
    return n;
}

Uint32 _DDOwnFlavorSize(const void* inBlock, Uint32 inBlockSize)
{
    if (inBlockSize < 4)
        return 0;
    Uint32 stored;
    std::memcpy(&stored, inBlock, 4);
    // The stored length comes from the sender, so the block caps it: a 12-byte block that claims
    // 10 bytes yields 8.
    return Min(stored, inBlockSize - 4);
}

Uint32 _DDCopyOwnFlavor(const void* inBlock, Uint32 inBlockSize, void* outData, Uint32 inSize, Uint32 inOffset)
{
    const Uint32 length = _DDOwnFlavorSize(inBlock, inBlockSize);
    if (inOffset >= length)
        return 0;
    // The check above keeps this subtraction from wrapping below zero. With 8 bytes of data,
    // offset 6 and room for 100, 2 bytes are copied.
    const Uint32 n = Min(inSize, length - inOffset);
    std::memcpy(outData, static_cast<const Uint8*>(inBlock) + 4 + inOffset, n);
    return n;
}

Uint32 _DDCopyName(const void* inName, Uint32 inLength, void* outData, Uint32 inSize, Uint32 inOffset)
{
    if (inOffset >= inLength)
        return 0;
    const Uint32 n = Min(inSize, inLength - inOffset);
    std::memcpy(outData, static_cast<const Uint8*>(inName) + inOffset, n);
    return n;
}

// --- the drop highlight

void UDragAndDrop::DrawHilite(TImageObj* inImage, const SRect& inRect)
{
    UGraphics::SetInkMode(inImage, inkMode_Copy);
    UGraphics::SetInkColor(inImage, kHiliteColor);
    UGraphics::SetPenSize(inImage, 2);
    UGraphics::FrameRect(inImage, inRect);
    // The pen goes back to 1 pixel for whoever draws next; ink mode and colour stay as set here.
    UGraphics::SetPenSize(inImage, 1);
}
