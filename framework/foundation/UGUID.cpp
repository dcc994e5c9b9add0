// Portable half of UGUID.h: comparison, wire form and text form; twin of UGUID(W).cpp.
#include "UGUID.h"

#include <cstring>

#include "UMemory.h"

// Converts identifiers between the struct in machine order, 16 big-endian wire bytes and 36
// characters of text. Flatten and Unflatten swap the three leading numbers and copy the other
// eight bytes as they are. ToText goes through Flatten, while FromText leaves wire order behind,
// so its result needs Unflatten before the numbers are used. No state is kept between calls.
static_assert(sizeof(SGUID) == 16, "a GUID is 16 bytes");

namespace {

// Where the dashes stand in the text: after 8 digits, then after each further group of 4.
const int kDashAt[4] = {8, 13, 18, 23};

bool IsHexDigit(Uint8 c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Returns the place behind the last digit so that calls can be chained; no terminator is written.
char* PutHex(char* p, const Uint8* inBytes, Uint32 inCount)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (Uint32 i = 0; i < inCount; i++) {
        *p++ = kDigits[inBytes[i] >> 4];
        *p++ = kDigits[inBytes[i] & 15];
    }
    return p;
}

} // namespace

bool UGUID::IsEqual(const SGUID& inA, const SGUID& inB)
{
    // Comparing raw bytes works because the fields add up to 16 and leave no padding. Both sides
    // must be in the same byte order.
    return std::memcmp(&inA, &inB, sizeof(SGUID)) == 0;
}

Uint32 UGUID::Flatten(const SGUID& inGUID, void* outData)
{
    // Built aside first, so outData may overlap the GUID and need not be aligned.
    Uint8 wire[16];
    WriteBE32(wire, inGUID.time_low);
    WriteBE16(wire + 4, inGUID.time_mid);
    WriteBE16(wire + 6, inGUID.time_hi_and_version);
    wire[8] = inGUID.clock_seq_hi_and_reserved;
    wire[9] = inGUID.clock_seq_low;
    std::memcpy(wire + 10, inGUID.node, 6);
    std::memcpy(outData, wire, 16);
    return 16;
}

void UGUID::Unflatten(SGUID& outGUID, const void* inData)
{
    Uint8 wire[16];
    std::memcpy(wire, inData, 16);
    outGUID.time_low = ReadBE32(wire);
    outGUID.time_mid = ReadBE16(wire + 4);
    outGUID.time_hi_and_version = ReadBE16(wire + 6);
    outGUID.clock_seq_hi_and_reserved = wire[8];
    outGUID.clock_seq_low = wire[9];
    std::memcpy(outGUID.node, wire + 10, 6);
}

Uint32 UGUID::ToText(const SGUID& inGUID, void* outText, Uint32 inMaxSize)
{
    if (inMaxSize < kGUIDTextLength)
        return 0;
    // the wire form puts the numbers' digits most significant first
    Uint8 wire[16];
    Flatten(inGUID, wire);
    char* p = static_cast<char*>(outText);
    p = PutHex(p, wire, 4);
    *p++ = '-';
    p = PutHex(p, wire + 4, 2);
    *p++ = '-';
    p = PutHex(p, wire + 6, 2);
    *p++ = '-';
    p = PutHex(p, wire + 8, 2);
    *p++ = '-';
    PutHex(p, wire + 10, 6);
    return kGUIDTextLength;
}

bool UGUID::FromText(SGUID& outGUID, const void* inText, Uint32 inLength)
{
    if (inLength < kGUIDTextLength)
        return false;
    const Uint8* text = static_cast<const Uint8*>(inText);
    int dash = 0;
    // The whole text is checked before anything is stored, so a bad one leaves outGUID untouched.
    // Characters after the 36th are ignored.
    for (int i = 0; i < kGUIDTextLength; i++) {
        if (dash < 4 && i == kDashAt[dash]) {
            if (text[i] != '-')
                return false;
            dash++;
        } else if (!IsHexDigit(text[i]))
            return false;
    }
    UMemory::HexToData(text, kGUIDTextLength, &outGUID, sizeof(SGUID));
    return true;
}
