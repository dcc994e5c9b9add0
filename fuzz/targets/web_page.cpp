// Banner pages and web address settings: every search stays inside the page, what it finds
// fits its buffers, and an address made absolute is one the client can use or nothing.
#include "FuzzInput.h"
#include "QuorvelWebAddresses.h"
#include "QuorvelWebPage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize > 0x40000)
        return 0;
    // a copy of exactly the page: a read past its end is the sanitizer's
    std::vector<Uint8> page(inData, inData + inSize);
    const Uint32 size = Uint32(page.size());
    const Uint8* p = page.data();

    UMyWebPage::STiming timing = {1, 2, 3, 4, 5};
    if (UMyWebPage::SearchQVBannerTimeTag(p, size, timing) > 5)
        __builtin_trap();
    Uint8 url[256];
    UMyWebPage::SearchMetaTag(p, size, url);
    UMyWebPage::SImageTag tag;
    if (UMyWebPage::SearchImageTag(p, size, tag)) {
        static const Uint8 kPage[] = "\x18" "http://h/dir/banner.html";
        for (Uint8* address : {tag.src, tag.href, url}) {
            Uint8 copy[256];
            std::memcpy(copy, address, address[0] + 1);
            if (UMyWebPage::CheckURL(kPage, copy, address == tag.href) && copy[0] == 0)
                __builtin_trap();
        }
    }
    UMyWebPage::HasUpdateMarker(p, size);
    UMyWebAddresses::Read(p, size);
    Uint8 address[256];
    UMyWebAddresses::GetDefaultBannerPage(size, address);
    UMyWebAddresses::GetCommunityBannerPage(size, address);
    UMyWebAddresses::IsBannerHostAddress(address);
    UMyWebAddresses::Reset();
    return 0;
}
