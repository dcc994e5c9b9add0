// Byte-range utilities and checksums of UMemory.h: fill, compare, search, replace, tokens, hexadecimal, CRC-32 and Adler-32.
#include "UMemory.h"
#include "UText.h"

#include <cstring>

// Works on byte ranges given as pointer and length, and shares no changing state between calls:
// the CRC table is constant. Clear goes through Fill, the two-size Compare through the one-size
// form, and SearchAndReplaceAll through Search, so a change in one shows in its callers. The
// replacing routine takes a handle instead of a pointer, and locks it while it touches the bytes.
// Token, CRC and AdlerSum carry their progress in arguments, so a caller continues by passing
// earlier results back in.
Uint32 UMemory::Copy(void* outDest, const void* inSource, Uint32 inSize)
{
    // memmove lets the two ranges overlap. With size 0 neither pointer is used, so both may be
    // null.
    if (inSize)
        std::memmove(outDest, inSource, inSize);
    return inSize;
}

void UMemory::Fill(void* outDest, Uint32 inSize, Uint8 inByte)
{
    if (inSize)
        std::memset(outDest, inByte, inSize);
}

void UMemory::Clear(void* outDest, Uint32 inSize)
{
    Fill(outDest, inSize, 0);
}

bool UMemory::Equal(const void* inA, const void* inB, Uint32 inSize)
{
    return inSize == 0 || std::memcmp(inA, inB, inSize) == 0;
}

Int32 UMemory::Compare(const void* inA, const void* inB, Uint32 inSize)
{
    if (inSize == 0)
        return 0;
    int r = std::memcmp(inA, inB, inSize);
    // memcmp promises only the sign of its result, so it is brought down to exactly -1, 0 or 1.
    // Bytes compare as unsigned: 0x80 ranks above 0x7F.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

Int32 UMemory::Compare(const void* inA, Uint32 inSizeA, const void* inB, Uint32 inSizeB)
{
    // Size decides before content, so this is not dictionary order: the single byte 9 ranks below
    // the two bytes 1, 2.
    if (inSizeA != inSizeB)
        return inSizeA < inSizeB ? -1 : 1;
    return Compare(inA, inB, inSizeA);
}

// --- searching

void* UMemory::Search(const void* inPattern, Uint32 inPatternSize, const void* inData, Uint32 inDataSize)
{
    if (inPatternSize == 0 || inPatternSize > inDataSize || !inData)
        return nullptr;
    const Uint8* pattern = static_cast<const Uint8*>(inPattern);
    const Uint8* p = static_cast<const Uint8*>(inData);
    // The last place where a whole pattern still fits. For 3 bytes in 10 it is offset 7, which
    // leaves 8 possible starts; the size test above keeps the subtraction from wrapping.
    const Uint8* last = p + (inDataSize - inPatternSize);
    while (p <= last) {
        // memchr skips to the next candidate for the first byte, looking only at starts up to
        // last, so the comparison that follows cannot read past the data.
        p = static_cast<const Uint8*>(std::memchr(p, pattern[0], Uint32(last - p) + 1));
        if (!p)
            return nullptr;
        if (std::memcmp(p + 1, pattern + 1, inPatternSize - 1) == 0)
            return const_cast<Uint8*>(p);
        ++p;
    }
    return nullptr;
}

void* UMemory::SearchByte(Uint8 inByte, const void* inData, Uint32 inSize)
{
    if (inSize == 0 || !inData)
        return nullptr;
    return const_cast<void*>(std::memchr(inData, inByte, inSize));
}

void* UMemory::SearchByteBackwards(Uint8 inByte, const void* inData, Uint32 inSize)
{
    if (!inData)
        return nullptr;
    // Starts one past the end and steps down before each read, so size 0 ends the loop at once and
    // the last occurrence is found first.
    const Uint8* p = static_cast<const Uint8*>(inData) + inSize;
    while (p != inData) {
        if (*--p == inByte)
            return const_cast<Uint8*>(p);
    }
    return nullptr;
}

// The count is in elements, not bytes, and the result points at the first matching element.
Uint32* UMemory::SearchLongArray(Uint32 inValue, const Uint32* inArray, Uint32 inCount)
{
    if (!inArray)
        return nullptr;
    for (Uint32 i = 0; i < inCount; ++i) {
        if (inArray[i] == inValue)
            return const_cast<Uint32*>(inArray + i);
    }
    return nullptr;
}

Uint32 UMemory::SearchAndReplaceAll(THdlObj* inHdl, Uint32 inOffset, const void* inSearch, Uint32 inSearchSize,
                                    const void* inReplace, Uint32 inReplaceSize)
{
    Uint32 size = GetSize(inHdl);
    if (inOffset >= size)
        return 0;
    Uint32 count = 0;

    // With equal sizes nothing moves, so the handle stays locked for the whole pass and bytes are
    // overwritten in place.
    if (inSearchSize == inReplaceSize) {
        Uint8* p = static_cast<Uint8*>(Lock(inHdl));
        if (inSearchSize == 1) {
            Uint8 from = *static_cast<const Uint8*>(inSearch), to = *static_cast<const Uint8*>(inReplace);
            for (Uint32 i = inOffset; i < size; ++i) {
                if (p[i] == from) {
                    p[i] = to;
                    ++count;
                }
            }
        } else {
            Uint32 pos = inOffset;
            while (Uint8* hit = static_cast<Uint8*>(Search(inSearch, inSearchSize, p + pos, size - pos))) {
                std::memcpy(hit, inReplace, inSearchSize);
                // Continues behind the replaced bytes, so matches never overlap: replacing "aa" in
                // "aaaa" counts 2, not 3.
                pos = Uint32(hit - p) + inSearchSize;
                ++count;
            }
        }
        Unlock(inHdl);
        return count;
    }

    // Sizes differ: each replacement resizes the handle, and the search goes on just after
    // the inserted bytes so that a replacement is never searched again.
    Uint32 pos = inOffset;
    // Counts the original bytes not yet searched. It is kept apart from the handle's size, which
    // changes with each replacement.
    Uint32 remaining = size - inOffset;
    while (remaining) {
        Uint8* p = static_cast<Uint8*>(Lock(inHdl));
        Uint8* hit = static_cast<Uint8*>(Search(inSearch, inSearchSize, p + pos, remaining));
        // The hit is kept as an offset because the pointer must not be used once the handle is
        // unlocked and resized.
        Uint32 at = hit ? Uint32(hit - p) : 0;
        Unlock(inHdl);
        if (!hit)
            break;
        Replace(inHdl, at, inSearchSize, inReplace, inReplaceSize);
        ++count;
        // Replacing "ab" by "x" in "abcab": the first hit at 0 leaves 5 - 2 = 3 bytes and pos 1;
        // the second, at 2 in "xcab", leaves 3 - (1 + 2) = 0 and the loop ends.
        remaining -= (at - pos) + inSearchSize;
        pos = at + inReplaceSize;
    }
    return count;
}

// --- tokens and hexadecimal

bool UMemory::Token(const void* inData, Uint32 inSize, const char* inDelimiters,
                    Uint32& ioOffset, Uint32& ioLength)
{
    const Uint8* data = static_cast<const Uint8*>(inData);
    auto isDelimiter = [inDelimiters](Uint8 c) {
        for (const char* d = inDelimiters; d && *d; ++d) {
            if (Uint8(*d) == c)
                return true;
        }
        return false;
    };

    // The search resumes behind the previous token, so the first call needs offset and length 0.
    // For "a,,b" with "," the results are offset 0, then offset 3, each of length 1, then false.
    Uint32 pos = ioOffset + ioLength;
    // A sum that wrapped round or lies past the end counts as the end, which yields no token.
    if (pos > inSize || pos < ioOffset)
        pos = inSize;
    while (pos < inSize && isDelimiter(data[pos]))
        ++pos;
    ioOffset = pos;
    while (pos < inSize && !isDelimiter(data[pos]))
        ++pos;
    ioLength = pos - ioOffset;
    return ioLength > 0;
}

namespace {

// Gives 0 to 15, or -1 for anything but a hexadecimal digit; 'b' becomes 98 - 97 + 10 = 11.
int HexDigitValue(Uint8 c)
{
    if (!(___ctype_map[c] & ctype_HexDigit))
        return -1;
    if (___ctype_map[c] & ctype_Digit)
        return c - '0';
    return (___ctype_map[c] & ctype_Upper) ? c - 'A' + 10 : c - 'a' + 10;
}

} // namespace

Uint32 UMemory::HexToData(const void* inText, Uint32 inTextSize, void* outData, Uint32 inMaxSize)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint8* out = static_cast<Uint8*>(outData);
    Uint32 n = 0;
    Uint32 i = 0;
    // Characters that are not digits are skipped between pairs, and output stops at inMaxSize. "4A
    // 7" gives 0x4A and 0x07; "A-4F" gives 0x0A and 0x4F.
    while (i < inTextSize && n < inMaxSize) {
        int d1 = HexDigitValue(text[i++]);
        if (d1 < 0)
            continue;
        if (i == inTextSize) {
            out[n++] = Uint8(d1);
            break;
        }
        // a lone digit takes the byte after it along, whatever that is
        int d2 = HexDigitValue(text[i++]);
        out[n++] = Uint8(d2 < 0 ? d1 : d1 * 16 + d2);
    }
    return n;
}

// --- checksums

Uint32 UMemory::Checksum(const void* inData, Uint32 inSize)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    // A plain sum modulo 2^32, so reordering the bytes does not change it.
    Uint32 sum = 0;
    for (Uint32 i = 0; i < inSize; ++i)
        sum += p[i];
    return sum;
}

namespace {

struct SCRCTable {
    Uint32 entry[256];

    constexpr SCRCTable() : entry()
    {
        for (Uint32 i = 0; i < 256; ++i) {
            // Each entry is the effect of one leading byte pushed through eight shifts, highest
            // bit first. For i = 1, seven shifts reach 0x80000000 and the eighth yields
            // 0x04C11DB7.
            Uint32 crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
            entry[i] = crc;
        }
    }
};

constexpr SCRCTable kCRCTable;

} // namespace

Uint32 UMemory::CRC(const void* inData, Uint32 inSize, Uint32 inStart)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    Uint32 crc = inStart;
    for (Uint32 i = 0; i < inSize; ++i)
        crc = (crc << 8) ^ kCRCTable.entry[(crc >> 24) ^ p[i]];
    return crc;
}

Uint32 UMemory::AdlerSum(const void* inData, Uint32 inSize, Uint32 inStart)
{
    const Uint32 kBase = 65521;
    const Uint32 kRun = 5552;   // the longest run before the sums can overflow 32 bits
    const Uint8* p = static_cast<const Uint8*>(inData);
    // The start value packs both sums as the result does, low half a and high half b, so a
    // checksum can be continued across pieces. Starting from 1, the single byte 97 gives a = b =
    // 98, that is 0x00620062.
    Uint32 a = inStart & 0xFFFF;
    Uint32 b = inStart >> 16;
    while (inSize) {
        Uint32 run = inSize < kRun ? inSize : kRun;
        inSize -= run;
        while (run--) {
            a += *p++;
            b += a;
        }
        // Reducing once per run instead of once per byte saves divisions; it must still happen
        // before the next run adds to the sums.
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}
