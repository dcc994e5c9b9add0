// Portable half of the system proxy reading: the choice of a proxy by kind and bypass list; twin of UTransportProxy(W).cpp.
#include "UTransport.h"
#include "UTransportProxy(W).h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The system writes its lists with spaces; the registry's own form uses ";".
std::vector<std::string> Entries(const char* inList)
{
    std::vector<std::string> out;
    std::string entry;
    // The ending zero counts as a separator too, so the last entry is stored before the loop
    // stops. "a; b" gives "a" and "b"; the empty piece between ";" and the space is dropped.
    for (const char* p = inList; ; p++) {
        if (*p == 0 || *p == ' ' || *p == ';' || *p == '\t') {
            if (!entry.empty())           // an empty entry would match every host
                out.push_back(entry);
            entry.clear();
            if (*p == 0)
                break;
        } else {
            entry += *p;
        }
    }
    return out;
}

// Writes no ending zero; the caller relies on the returned count. With a null outText nothing is
// written and the count is still returned.
Uint32 CopyOut(const std::string& inText, void* outText, Uint32 inMaxSize)
{
    Uint32 n = inText.size() < inMaxSize ? Uint32(inText.size()) : inMaxSize;
    if (outText)
        std::memcpy(outText, inText.data(), n);
    return n;
}

// In the order of the kProxyKind values, which start at 1: kind 3 is found at index 2, "ftp=".
const char* const kKindNames[] = {"http=", "https=", "ftp=", "gopher=", "socks="};
const Uint32 kSettingsSize = 2048;

}  // namespace

TProxySettingsProc gProxySettingsProc = _ReadSystemProxySettings;

Uint32 UTransport::GetProxyServerAddress(Uint16 inKind, void* outText, Uint32 inMaxSize, const void* inHost,
                                         Uint32 inHostSize)
{
    char proxy[kSettingsSize], bypass[kSettingsSize];
    if (!gProxySettingsProc || !gProxySettingsProc(proxy, sizeof(proxy), bypass, sizeof(bypass)))
        return 0;
    return _ChooseProxyServer(inKind, proxy, bypass, inHost, inHostSize, outText, inMaxSize);
}

Uint32 _ChooseProxyServer(Uint16 inKind, const char* inProxy, const char* inBypass, const void* inHost,
                          Uint32 inHostSize, void* outText, Uint32 inMaxSize)
{
    if (!inProxy || !*inProxy)
        return 0;

    if (inHost && inHostSize && inBypass) {
        for (const std::string& e : Entries(inBypass))
            if (e.size() <= inHostSize && std::memcmp(e.data(), inHost, e.size()) == 0)
                return 0;
    }

    bool perKind = false;
    for (const char* name : kKindNames)
        perKind = perKind || std::strstr(inProxy, name);
    if (!perKind)
        return CopyOut(inProxy, outText, inMaxSize);

    // Checked after the single-proxy case, so one proxy for everything is given even for a kind
    // outside 1 to 5.
    if (inKind < kProxyKind_HTTP || inKind > kProxyKind_SOCKS)
        return 0;
    std::string name = kKindNames[inKind - 1];
    // With "http=a:80 https=b:443", kind 2 looks for "https=" and gives "b:443". The "=" in the
    // name keeps "http=" from matching the "https=" entry. An entry with nothing after the "="
    // counts as no proxy.
    for (const std::string& e : Entries(inProxy))
        if (e.compare(0, name.size(), name) == 0 && e.size() > name.size())
            return CopyOut(e.substr(name.size()), outText, inMaxSize);
    return 0;
}
