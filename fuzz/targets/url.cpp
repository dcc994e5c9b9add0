// Addresses in texts from servers and users: the run under a click in chat or news text, the
// URL that may go to the shell, and the parts of an address. Nothing but an absolute URL of
// the allowed schemes may ever be opened. The first two bytes are the clicked position.
#include "FuzzInput.h"
#include "UExternalApp.h"
#include "UUrlScheme(W).h"
#include "UUrlText.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

bool SameInsensitive(const char* inA, const char* inB, size_t inSize)
{
    for (size_t i = 0; i < inSize; i++)
        if (std::tolower(Uint8(inA[i])) != std::tolower(Uint8(inB[i])))
            return false;
    return true;
}

// The rule itself, written apart: scheme, colon, and for the web schemes "//" and a host.
bool MayOpen(const char* inURL, size_t inSize)
{
    static const struct {
        const char* name;
        bool needsHost;
    } kAllowed[] = {{"http", true}, {"https", true}, {"ftp", true}, {"mailto", false}, {"quorvel", false}};
    for (const auto& scheme : kAllowed) {
        const size_t n = std::strlen(scheme.name);
        if (inSize < n + 3 || inURL[n] != ':' || !SameInsensitive(inURL, scheme.name, n) || inURL[n + 1] == '\\')
            continue;
        const char* rest = inURL + n + 1;
        return !scheme.needsHost
               || (inSize > n + 3 && rest[0] == '/' && rest[1] == '/' && rest[2] != '/' && rest[2] != '\\');
    }
    return false;
}

void CheckRun(const Uint8* inText, Uint32 inSize, Uint32 inPos)
{
    Uint32 start, end;
    if (!_FindURLRun(inText, inSize, inPos, start, end))
        return;
    // the longest run of URL characters that holds the position
    if (start > inPos || inPos > end || start >= end || end > inSize)
        __builtin_trap();
    for (Uint32 i = start; i < end; i++)
        if (!_IsValidURLChar(inText[i]))
            __builtin_trap();
    if ((start > 0 && _IsValidURLChar(inText[start - 1])) || (end < inSize && _IsValidURLChar(inText[end])))
        __builtin_trap();

    char url[kMaxLaunchURLSize + 1];
    Uint32 urlStart, urlEnd;
    if (!_PickLaunchableURL(inText, inSize, inPos, url, urlStart, urlEnd))
        return;
    const Uint32 size = urlEnd - urlStart;
    if (urlStart != start || urlEnd > end || size > kMaxLaunchURLSize || std::strlen(url) != size
        || std::memcmp(url, inText + start, size) != 0 || !MayOpen(url, size))
        __builtin_trap();
}

void CheckParts(const Uint8* inText, Uint32 inSize)
{
    Uint32 start, size;
    if (_GetURLAddress(inText, inSize, start, size)
        && (start > inSize || size > inSize - start || std::memchr(inText + start, '/', size)))
        __builtin_trap();

    Uint32 login, loginSize, pass, passSize, addr, addrSize, path, pathSize;
    if (!_GetLoginPassURLAddress(inText, inSize, login, loginSize, pass, passSize, addr, addrSize, path, pathSize))
        return;
    // in order, apart, inside the text
    const Uint32 parts[4][2] = {{login, loginSize}, {pass, passSize}, {addr, addrSize}, {path, pathSize}};
    Uint32 after = 0;
    for (const auto& part : parts) {
        if (part[1] == 0)
            continue;
        if (part[0] < after || part[0] > inSize || part[1] > inSize - part[0])
            __builtin_trap();
        after = part[0] + part[1];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 2 || inSize > 0x10000)
        return 0;
    const Uint32 pos = ReadBE16(inData);
    // the text in a block of its own, so that a read past it is caught
    std::vector<Uint8> text(inData + 2, inData + inSize);
    const Uint32 size = Uint32(text.size());
    CheckRun(text.data(), size, pos);
    CheckRun(text.data(), size, pos % (size + 1));
    CheckParts(text.data(), size);
    return 0;
}
