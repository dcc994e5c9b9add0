// The service's web addresses (twin: QuorvelWebAddresses.h).
#include "QuorvelWebAddresses.h"
#include "QuorvelWebPage.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace UMyWebAddresses {

namespace {

// Holds one set of web addresses in gAddresses, which starts as the built-in set and is overlaid
// by a settings text. Banner page addresses are built from the stored hosts, and a given address
// can be checked against the default banner hosts. Each Read starts again from the built-in set,
// so nothing from an earlier text survives.
void SetText(Uint8* outText, const char* inText, Uint32 inSize)
{
    if (inSize > 255)
        inSize = 255;
    outText[0] = Uint8(inSize);
    std::memcpy(outText + 1, inText, inSize);
}

void SetText(Uint8* outText, const char* inText)
{
    SetText(outText, inText, Uint32(std::strlen(inText)));
}

SMyWebAddresses BuiltIn()
{
    SMyWebAddresses a;
    // Needs one host for each slot: if the count grew past this list, the extra entries would be
    // null and strlen would read through them.
    static const char* const kBannerHosts[kDefaultBannerPageCount] = {
        "banner1.quorvel.net", "banner2.quorvel.net", "banner3.quorvel.net",
        "banner4.quorvel.net", "banner5.quorvel.net", "banner6.quorvel.net"};
    for (Uint32 i = 0; i < kDefaultBannerPageCount; i++)
        SetText(a.bannerHost[i], kBannerHosts[i]);
    SetText(a.communityHost, "community.quorvel.net");
    SetText(a.makerSite, "http://www.quorvel.net/");
    SetText(a.updatePage, "http://www.quorvel.net/download/");
    return a;
}

SMyWebAddresses gAddresses = BuiltIn();

// Adds to a Pascal string, so the length byte must be set beforehand, to 0 for a new text. What
// passes 255 is cut: 10 bytes added to 250 keep 5.
void Append(Uint8* ioText, const char* inMore, Uint32 inSize)
{
    Uint32 n = ioText[0];
    if (n + inSize > 255)
        inSize = 255 - n;
    std::memcpy(ioText + 1 + n, inMore, inSize);
    ioText[0] = Uint8(n + inSize);
}

void Append(Uint8* ioText, const char* inMore)
{
    Append(ioText, inMore, Uint32(std::strlen(inMore)));
}

void Append(Uint8* ioText, const Uint8* inMore)
{
    Append(ioText, reinterpret_cast<const char*>(inMore + 1), inMore[0]);
}

bool SameHost(const Uint8* inA, const Uint8* inB)
{
    if (inA[0] != inB[0])
        return false;
    for (Uint32 i = 1; i <= inA[0]; i++) {
        Uint8 a = inA[i], b = inB[i];
        if (a >= 'A' && a <= 'Z')
            a = Uint8(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = Uint8(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

// The reference is to the live set, so a later Reset or Read changes what its holder sees.
const SMyWebAddresses& Get()
{
    return gAddresses;
}

void Reset()
{
    gAddresses = BuiltIn();
}

void Read(const void* inText, Uint32 inSize)
{
    Reset();
    const char* p = static_cast<const char*>(inText);
    const char* end = p ? p + inSize : p;
    while (p && p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            lineEnd++;
        const char* nameEnd = p;
        while (nameEnd < lineEnd && *nameEnd != ' ' && *nameEnd != '\t')
            nameEnd++;
        const char* value = nameEnd;
        while (value < lineEnd && (*value == ' ' || *value == '\t'))
            value++;
        const char* valueEnd = lineEnd;
        while (valueEnd > value && (valueEnd[-1] == ' ' || valueEnd[-1] == '\t'))
            valueEnd--;
        const std::string name(p, nameEnd);
        const Uint32 valueSize = Uint32(valueEnd - value);
        Uint8* field = nullptr;
        // Slots count from 0, so "banner0" replaces the host built in as banner1. The digit must
        // stay below kDefaultBannerPageCount.
        if (name.size() == 7 && name.compare(0, 6, "banner") == 0 && name[6] >= '0' && name[6] <= '5')
            field = gAddresses.bannerHost[name[6] - '0'];
        else if (name == "community")
            field = gAddresses.communityHost;
        else if (name == "maker")
            field = gAddresses.makerSite;
        else if (name == "update")
            field = gAddresses.updatePage;
        // An empty value leaves the field as it is, unknown names are passed over, and of two
        // filled lines with one name the later wins.
        if (field && valueSize)
            SetText(field, value, valueSize);
        p = lineEnd;
        while (p < end && (*p == '\n' || *p == '\r'))
            p++;
    }
}

void GetDefaultBannerPage(Uint32 inNumber, Uint8* outAddress)
{
    outAddress[0] = 0;
    Append(outAddress, "http://");
    // The remainder wraps the number round the slots: with six hosts, 7 gives slot 1.
    Append(outAddress, gAddresses.bannerHost[inNumber % kDefaultBannerPageCount]);
    Append(outAddress, "/cgi-bin/network/banner.cgi");
}

void GetCommunityBannerPage(Uint32 inID, Uint8* outAddress)
{
    char id[16];
    std::snprintf(id, sizeof(id), "%lu", static_cast<unsigned long>(inID));
    outAddress[0] = 0;
    Append(outAddress, "http://");
    Append(outAddress, gAddresses.communityHost);
    Append(outAddress, "/cgi-bin/community.cgi?id=");
    Append(outAddress, id);
}

bool IsBannerHostAddress(const Uint8* inAddress)
{
    Str255 host;
    Uint16 port;
    if (!UMyWebPage::GetHttpHost(inAddress, host, port))
        return false;
    for (Uint32 i = 0; i < kDefaultBannerPageCount; i++) {
        Str255 address, bannerHost;
        Uint16 bannerPort;
        address[0] = 0;
        Append(address, "http://");
        Append(address, gAddresses.bannerHost[i]);
        // The stored host goes through the same parser as the address, so both ports are settled
        // the same way before they are compared. The whole host must match, not just its ending.
        if (UMyWebPage::GetHttpHost(address, bannerHost, bannerPort) && bannerPort == port &&
            SameHost(bannerHost, host))
            return true;
    }
    return false;
}

}  // namespace UMyWebAddresses
