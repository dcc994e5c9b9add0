// Globally unique identifiers: creation, comparison, the 16-byte wire form and the 36-character text form.
#pragma once

#include "Types.h"

// 16 bytes, the numbers in machine order. On the wire the three numbers are big-endian.
struct SGUID {
    Uint32 time_low;
    Uint16 time_mid;
    Uint16 time_hi_and_version;
    Uint8 clock_seq_hi_and_reserved;
    Uint8 clock_seq_low;
    Uint8 node[6];
};

enum { kGUIDTextLength = 36 };

class UGUID {
public:
    static void Generate(SGUID& outGUID);                  // (1,1) when the system has none
    static bool IsEqual(const SGUID& inA, const SGUID& inB);

    // The buffer may be the GUID itself. Returns 16.
    static Uint32 Flatten(const SGUID& inGUID, void* outData);
    static void Unflatten(SGUID& outGUID, const void* inData);

    // 8-4-4-4-12 upper-case hexadecimal digits, no braces, no terminator. Returns 36, or 0
    // (nothing written) when the buffer is smaller.
    static Uint32 ToText(const SGUID& inGUID, void* outText, Uint32 inMaxSize);
    // Stores the 16 bytes in text order, which is the wire form: Unflatten in place for the
    // numbers. False for a short text, a missing "-" or a character that is not a hex digit.
    static bool FromText(SGUID& outGUID, const void* inText, Uint32 inLength);
};
