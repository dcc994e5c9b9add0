// Encodings of the server protocol's fields: privileges, complemented texts, paths, date stamps and list entries.
#include "QuorvelProtocol.h"

#include <cstring>

namespace {

// Converts between the byte layouts of the protocol's fields and the structures the client works
// with. The Add and Get functions go through UFieldData and a field list, while the list entry
// readers parse bytes the caller already holds. Access bitmaps, date stamps and list entries are
// zeroed before they are read, so short input leaves no stale values. No state is kept between
// calls.
const Uint32 kPrivCount = 64;
const Uint32 kDateStampSize = 8;
const Uint32 kFileEntryHeadSize = 20;
const Uint32 kUserEntryHeadSize = 8;

// Copies a name of inDeclared bytes that starts at inOffset, cut to the bytes present and
// to inMax, into a length-prefixed buffer.
void ReadName(const Uint8* inData, Uint32 inSize, Uint32 inOffset, Uint32 inDeclared, Uint8* outName, Uint32 inMax)
{
    Uint32 n = inDeclared;
    // Callers must have checked that inSize is at least inOffset, or this unsigned subtraction
    // wraps. With 26 bytes, offset 20 and a declared length of 10, only 6 are copied.
    if (n > inSize - inOffset)
        n = inSize - inOffset;
    if (n > inMax)
        n = inMax;
    std::memcpy(outName + 1, inData + inOffset, n);
    outName[0] = Uint8(n);
}

} // namespace

// --- privileges

bool UMyProtocol::HasPriv(const SMyUserAccess& inAccess, Uint32 inPriv)
{
    // Bits count from the top of each byte: privilege 10 is mask 0x20 in byte 1. The range test
    // comes first, so that 64 or more never indexes past the array.
    return inPriv < kPrivCount && (inAccess.bits[inPriv / 8] & (0x80 >> (inPriv % 8)));
}

void UMyProtocol::SetPriv(SMyUserAccess& ioAccess, Uint32 inPriv, bool inGranted)
{
    if (inPriv >= kPrivCount)
        return;
    Uint8 mask = Uint8(0x80 >> (inPriv % 8));
    if (inGranted)
        ioAccess.bits[inPriv / 8] |= mask;
    else
        ioAccess.bits[inPriv / 8] &= Uint8(~mask);
}

void UMyProtocol::AddAccess(TFieldDataObj* inList, Uint16 inID, const SMyUserAccess& inAccess)
{
    UFieldData::AddField(inList, inID, inAccess.bits, sizeof(inAccess.bits));
}

void UMyProtocol::GetAccess(TFieldDataObj* inList, Uint16 inID, SMyUserAccess& outAccess)
{
    std::memset(outAccess.bits, 0, sizeof(outAccess.bits));
    UFieldData::GetField(inList, inID, outAccess.bits, sizeof(outAccess.bits));
}

// --- complemented text

void UMyProtocol::Complement(void* ioData, Uint32 inSize)
{
    Uint8* p = static_cast<Uint8*>(ioData);
    // Complementing twice restores the data, so the same loop serves sending and reading: 0x41
    // becomes 0xBE and back.
    for (Uint32 i = 0; i < inSize; i++)
        p[i] = Uint8(~p[i]);
}

void UMyProtocol::AddComplementedPString(TFieldDataObj* inList, Uint16 inID, const Uint8* inText)
{
    Str255 text;
    if (!inText) {
        UFieldData::AddPString(inList, inID, nullptr);
        return;
    }
    // The caller's text is const, so a copy is complemented; its length byte stays plain because
    // AddPString still needs it.
    std::memcpy(text, inText, inText[0] + 1);
    Complement(text + 1, text[0]);
    UFieldData::AddPString(inList, inID, text);
}

void UMyProtocol::GetComplementedPString(TFieldDataObj* inList, Uint16 inID, Uint8* outText, Uint32 inMaxSize)
{
    UFieldData::GetPString(inList, inID, outText, inMaxSize);
    if (outText && inMaxSize)
        Complement(outText + 1, outText[0]);
}

// --- path data

void UMyProtocol::AddPathData(TFieldDataObj* inList, Uint16 inID, const void* inPath, Uint32 inSize)
{
    // The size is tested before the leading 16-bit element count is read, so a path under two
    // bytes is not read past its end.
    if (!inPath || inSize < 2 || ReadBE16(inPath) == 0)
        return;
    UFieldData::AddField(inList, inID, inPath, inSize);
}

// --- date stamps

void UMyProtocol::AddDateStamp(TFieldDataObj* inList, Uint16 inID, const SDateTimeStamp& inStamp)
{
    Uint8 bytes[kDateStampSize];
    WriteBE16(bytes, inStamp.year);
    WriteBE16(bytes + 2, inStamp.msecs);
    WriteBE32(bytes + 4, inStamp.seconds);
    UFieldData::AddField(inList, inID, bytes, sizeof(bytes));
}

bool UMyProtocol::GetDateStamp(TFieldDataObj* inList, Uint16 inID, SDateTimeStamp& outStamp)
{
    Uint8 bytes[kDateStampSize];
    outStamp.year = 0;
    outStamp.msecs = 0;
    outStamp.seconds = 0;
    // The stamp is filled only from a full 8 bytes, never from a partly read buffer.
    if (UFieldData::GetField(inList, inID, bytes, sizeof(bytes)) < sizeof(bytes))
        return false;
    outStamp.year = ReadBE16(bytes);
    outStamp.msecs = ReadBE16(bytes + 2);
    outStamp.seconds = ReadBE32(bytes + 4);
    return true;
}

// --- list entries

bool UMyProtocol::ReadFileListEntry(const void* inData, Uint32 inSize, SMyFileListEntry& outEntry)
{
    std::memset(&outEntry, 0, sizeof(outEntry));
    if (!inData || inSize < kFileEntryHeadSize)
        return false;
    const Uint8* p = static_cast<const Uint8*>(inData);
    outEntry.type = ReadBE32(p);
    outEntry.creator = ReadBE32(p + 4);
    outEntry.fileSize = ReadBE32(p + 8);
    // 12: reserved, 16: name script; neither is used
    ReadName(p, inSize, kFileEntryHeadSize, ReadBE16(p + 18), outEntry.name, sizeof(outEntry.name) - 1);
    return true;
}

bool UMyProtocol::ReadUserListEntry(const void* inData, Uint32 inSize, SMyUserListEntry& outEntry)
{
    std::memset(&outEntry, 0, sizeof(outEntry));
    if (!inData || inSize < kUserEntryHeadSize)
        return false;
    const Uint8* p = static_cast<const Uint8*>(inData);
    outEntry.id = ReadBE16(p);
    // The cast keeps the sign: 0xFFFF reads as -1.
    outEntry.iconID = Int16(ReadBE16(p + 2));
    outEntry.flags = ReadBE16(p + 4);
    ReadName(p, inSize, kUserEntryHeadSize, ReadBE16(p + 6), outEntry.name, sizeof(outEntry.name) - 1);
    return true;
}
