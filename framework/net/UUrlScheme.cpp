// URL runs in texts, the schemes that may be opened, the URL picked for the shell, and the transport facade's URL
// services (twin: UUrlScheme(W).cpp).
#include "UUrlScheme.h"
#include "UUrlScheme(W).h"
#include "UExternalApp.h"
#include "UText.h"
#include "UTransport.h"

#include <cstring>

bool _FindURLRun(const void* inText, Uint32 inTextSize, Uint32 inPos, Uint32& outStart, Uint32& outEnd)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    if (!text || inPos > inTextSize)
        return false;
    Uint32 start = inPos;
    while (start > 0 && _IsValidURLChar(text[start - 1]))
        start--;
    Uint32 end = inPos;
    while (end < inTextSize && _IsValidURLChar(text[end]))
        end++;
    if (start == end)
        return false;
    outStart = start;
    outEnd = end;
    return true;
}

bool _IsLaunchableURL(const char* inURL, Uint32 inSize)
{
    struct SScheme {
        const char* name;
        bool needsHost;     // "//" and an authority must follow the colon
    };
    static const SScheme kSchemes[] = {
        {"http", true}, {"https", true}, {"ftp", true}, {"mailto", false}, {"quorvel", false}
    };

    const char* colon = static_cast<const char*>(std::memchr(inURL, ':', inSize));
    if (!colon)
        return false;
    Uint32 schemeSize = Uint32(colon - inURL);
    const char* rest = colon + 1;
    Uint32 restSize = inSize - schemeSize - 1;
    // As the command-line reader sees a URL: at least two characters after the colon, and
    // no backslash right after it (that would be a path).
    if (restSize < 2 || rest[0] == '\\')
        return false;

    for (const SScheme& scheme : kSchemes) {
        if (std::strlen(scheme.name) != schemeSize || UText::CompareInsensitive(inURL, scheme.name, schemeSize) != 0)
            continue;
        if (!scheme.needsHost)
            return true;
        return restSize > 2 && rest[0] == '/' && rest[1] == '/' && rest[2] != '/' && rest[2] != '\\';
    }
    return false;
}

bool _PickLaunchableURL(const void* inText, Uint32 inTextSize, Uint32 inPos, char outURL[kMaxLaunchURLSize + 1],
                        Uint32& outStart, Uint32& outEnd)
{
    Uint32 start, end;
    if (!_FindURLRun(inText, inTextSize, inPos, start, end))
        return false;
    if (end - start > kMaxLaunchURLSize)
        end = start + kMaxLaunchURLSize;
    std::memcpy(outURL, static_cast<const char*>(inText) + start, end - start);
    outURL[end - start] = 0;
    if (!_IsLaunchableURL(outURL, end - start))
        return false;
    outStart = start;
    outEnd = end;
    return true;
}

bool UUrlScheme::LaunchURL(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd)
{
    char url[kMaxLaunchURLSize + 1];
    Uint32 start, end;
    if (!_PickLaunchableURL(inText, inTextSize, ioStart ? *ioStart : 0, url, start, end) || !_ShellOpenURL(url))
        return false;
    if (ioStart)
        *ioStart = start;
    if (outEnd)
        *outEnd = end;
    return true;
}

// The transport facade offers these services to the program.
bool UTransport::IsRegisteredForProtocol(const Uint8* inScheme)
{
    return UUrlScheme::IsRegisteredForProtocol(inScheme);
}

bool UTransport::RegisterProtocol(const Uint8* inScheme)
{
    return UUrlScheme::RegisterProtocol(inScheme);
}

bool UTransport::LaunchURL(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd)
{
    return UUrlScheme::LaunchURL(inText, inTextSize, ioStart, outEnd);
}
