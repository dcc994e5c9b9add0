// The parts of a URL text of UUrlText.h; portable, no Windows half.
#include "UUrlText.h"

#include "UMemory.h"

namespace {

// Where the authority of a URL begins, or 0 when the text is not a URL.
bool FindAuthority(const Uint8* inText, Uint32 inSize, Uint32& outStart)
{
    if (!inText)
        return false;
    const Uint8* colon = static_cast<const Uint8*>(UMemory::SearchByte(':', inText, inSize));
    if (!colon)
        return false;
    // The colon lies inside the text, so i is at most inSize and the subtraction cannot wrap. At
    // least two bytes must follow the colon, and a backslash there, as in "C:\dir", means a file
    // path.
    Uint32 i = Uint32(colon - inText) + 1;
    if (inSize - i < 2 || inText[i] == '\\')
        return false;
    if (inText[i] == '/') {
        i++;
        if (i < inSize && inText[i] == '/')
            i++;
    }
    outStart = i;
    return true;
}

// Returns inEnd when the byte is missing, so callers can subtract to get a length without a
// separate test. inFrom must not exceed inEnd.
Uint32 FindByte(Uint8 inByte, const Uint8* inText, Uint32 inFrom, Uint32 inEnd)
{
    const Uint8* p = static_cast<const Uint8*>(UMemory::SearchByte(inByte, inText + inFrom, inEnd - inFrom));
    return p ? Uint32(p - inText) : inEnd;
}

}  // namespace

bool _GetURLAddress(const void* inText, Uint32 inTextSize, Uint32& outAddrStart, Uint32& outAddrSize)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint32 start;
    if (!FindAuthority(text, inTextSize, start))
        return false;
    outAddrStart = start;
    outAddrSize = FindByte('/', text, start, inTextSize) - start;
    return true;
}

bool _GetLoginPassURLAddress(const void* inText, Uint32 inTextSize,
                             Uint32& outLoginStart, Uint32& outLoginSize,
                             Uint32& outPassStart, Uint32& outPassSize,
                             Uint32& outAddrStart, Uint32& outAddrSize,
                             Uint32& outPathStart, Uint32& outPathSize)
{
    // Cleared before anything can return, so absent parts, and all parts of a text that is no URL,
    // read as 0.
    outLoginStart = outLoginSize = outPassStart = outPassSize = 0;
    outAddrStart = outAddrSize = outPathStart = outPathSize = 0;

    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint32 start;
    if (!FindAuthority(text, inTextSize, start))
        return false;

    Uint32 end = FindByte('/', text, start, inTextSize);
    if (end < inTextSize) {
        outPathStart = end + 1;
        outPathSize = inTextSize - end - 1;
    }

    // Bounded by the authority's end, so an "@" inside the path is not taken for the end of a
    // login.
    Uint32 at = FindByte('@', text, start, end);
    if (at == end) {
        outAddrStart = start;
        outAddrSize = end - start;
        return true;
    }
    outAddrStart = at + 1;
    outAddrSize = end - at - 1;
    Uint32 colon = FindByte(':', text, start, at);
    outLoginStart = start;
    outLoginSize = colon - start;
    if (colon < at) {
        outPassStart = colon + 1;
        outPassSize = at - colon - 1;
    }
    return true;
}
