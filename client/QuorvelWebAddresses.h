// The service's web addresses in one place: the six default banner hosts, the community banner
// host, the maker's site and the update page (twin: QuorvelWebAddresses.cpp).
#pragma once

#include "Types.h"

constexpr Uint32 kDefaultBannerPageCount = 6;

struct SMyWebAddresses {
    Str255 bannerHost[kDefaultBannerPageCount];     // "host" or "host:port"
    Str255 communityHost;
    Str255 makerSite;                                 // a whole address
    Str255 updatePage;                                // a whole address
};

namespace UMyWebAddresses {

// The addresses in use: the built-in ones unless a settings file changed them.
const SMyWebAddresses& Get();
// Back to the built-in addresses, then the lines of a settings text ("name value", one a line;
// names banner0 to banner5, community, maker, update); unknown names and empty values are
// skipped, values are cut to 255 characters.
void Read(const void* inText, Uint32 inSize);
void Reset();

// "http://" + banner host + "/cgi-bin/network/banner.cgi", length-prefixed; the number wraps.
void GetDefaultBannerPage(Uint32 inNumber, Uint8* outAddress);
// "http://" + community host + "/cgi-bin/community.cgi?id=" + the id in decimal.
void GetCommunityBannerPage(Uint32 inID, Uint8* outAddress);
// True when the address is an "http://" one whose host (and port, 80 when none is written) is
// one of the banner hosts: the only pages trusted to announce a new version.
bool IsBannerHostAddress(const Uint8* inAddress);

}  // namespace UMyWebAddresses
