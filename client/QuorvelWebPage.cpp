// Reading the service's web pages (twin: QuorvelWebPage.h).
#include "QuorvelWebPage.h"

#include <cstring>

namespace UMyWebPage {

namespace {

Uint8 Lower(Uint8 c)
{
    return c >= 'A' && c <= 'Z' ? Uint8(c + 32) : c;
}

// inSize is what is left of the text from inText on. It is checked before the first byte is read,
// so a prefix that would run past the end is simply a mismatch.
bool StartsWith(const Uint8* inText, Uint32 inSize, const char* inPrefix, bool inWithCase)
{
    const Uint32 n = Uint32(std::strlen(inPrefix));
    if (inSize < n)
        return false;
    for (Uint32 i = 0; i < n; i++) {
        Uint8 a = inText[i], b = Uint8(inPrefix[i]);
        if (inWithCase ? a != b : Lower(a) != Lower(b))
            return false;
    }
    return true;
}

// The length lives in the first byte, so longer data is cut to 255; outText needs room for 256
// bytes.
void SetText(Uint8* outText, const Uint8* inData, Uint32 inSize)
{
    if (inSize > 255)
        inSize = 255;
    outText[0] = Uint8(inSize);
    if (inSize)
        std::memmove(outText + 1, inData, inSize);
}

// Where the next quotation mark lies at or after inFrom and before inFrom + inWithin (and
// the page's end); -1 when none.
Int32 FindQuote(const Uint8* inPage, Uint32 inSize, Uint32 inFrom, Uint32 inWithin)
{
    for (Uint32 i = inFrom; i < inSize && i - inFrom < inWithin; i++)
        if (inPage[i] == '"')
            return Int32(i);
    return -1;
}

// A marker that counts only with a quotation mark right after it, searched from inFrom; the
// index of the value's first character and of its closing quotation mark (within inValueMax).
bool FindQuotedValue(const Uint8* inPage, Uint32 inSize, Uint32 inFrom, Uint32 inWithin, const char* inMarker,
                     Uint32 inValueMax, Uint32& outStart, Uint32& outEnd)
{
    Int32 at = Find(inPage, inSize, inFrom, inWithin, inMarker);
    if (at < 0)
        return false;
    const Uint32 quote = Uint32(at) + Uint32(std::strlen(inMarker));
    if (quote >= inSize || inPage[quote] != '"')
        return false;
    // One more than inValueMax, because the closing mark may follow a value of full length: with
    // 255, the value can fill quote + 1 to quote + 255 and the mark can still stand at quote +
    // 256. An empty value also passes, with outStart equal to outEnd.
    Int32 end = FindQuote(inPage, inSize, quote + 1, inValueMax + 1);
    if (end < 0)
        return false;
    outStart = quote + 1;
    outEnd = Uint32(end);
    return true;
}

}  // namespace

Int32 Find(const Uint8* inPage, Uint32 inSize, Uint32 inFrom, Uint32 inWithin, const char* inMarker, bool inWithCase)
{
    const Uint32 n = Uint32(std::strlen(inMarker));
    if (!inPage || n == 0 || inSize < n)
        return -1;
    const Uint32 lastStart = inSize - n;
    // The distance is a difference because inFrom + inWithin would wrap for the 0xFFFFFFFF that
    // callers pass to search the whole page. An inWithin of 0 tests the one position inFrom.
    for (Uint32 i = inFrom; i <= lastStart && i - inFrom <= inWithin; i++)
        if (StartsWith(inPage + i, n, inMarker, inWithCase))
            return Int32(i);
    return -1;
}

bool SearchTimeRatioTag(const Uint8* inPage, Uint32 inSize, Uint32 inStart, bool inIsTime, const char* inName,
                        Uint32& outValue, Uint32& outEnd)
{
    const Uint32 n = Uint32(std::strlen(inName));
    if (!inPage || inStart > inSize || !StartsWith(inPage + inStart, inSize - inStart, inName, false))
        return false;
    Uint32 p = inStart + n;
    if (p + 1 >= inSize || inPage[p] != '=' || inPage[p + 1] != '"')
        return false;
    p += 2;
    // Sixteen positions leave room for 15 digits and the mark. Such a number is below 10^15 and,
    // even times 1000, fits 64 bits, so the sum below needs no overflow test.
    Int32 close = FindQuote(inPage, inSize, p, 16);
    if (close < 0 || Uint32(close) == p)
        return false;
    Uint64 value = 0;
    for (Uint32 i = p; i < Uint32(close); i++) {
        if (inPage[i] < '0' || inPage[i] > '9')
            return false;
        value = value * 10 + Uint64(inPage[i] - '0');
    }
    if (inIsTime)
        value *= 1000;
    // Tested after the change to ms: 4294967 seconds become 4294967000 and pass, 4294968 become
    // 4294968000 and fail.
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    outValue = Uint32(value);
    outEnd = Uint32(close) + 1;
    return true;
}

Uint32 SearchQVBannerTimeTag(const Uint8* inPage, Uint32 inSize, STiming& ioTiming)
{
    static const char kMarker[] = "<!-- QVBANNERTIME";
    Int32 at = Find(inPage, inSize, 0, 0xFFFFFFFF, kMarker);
    if (at < 0)
        return 0;
    struct SName {
        const char* name;
        bool isTime;
        Uint32 STiming::*field;
    };
    // The table's order is the order the names must have in the page, since each search begins
    // where the previous value ended.
    static const SName kNames[] = {
        {"APP", true, &STiming::appTime},           {"SERV", true, &STiming::servTime},
        {"TRAK", true, &STiming::trakTime},         {"SERV_RATIO", false, &STiming::servRatio},
        {"TRAK_RATIO", false, &STiming::trakRatio},
    };
    Uint32 end = Uint32(at) + sizeof(kMarker) - 1;
    Uint32 count = 0;
    // With APP="30" SERV="60" after the marker and nothing more, appTime becomes 30000 and
    // servTime 60000; the search for TRAK then fails, and the count is 2 with the other three
    // fields untouched.
    for (const SName& name : kNames) {
        Int32 start = Find(inPage, inSize, end, 25, name.name);
        Uint32 value;
        if (start < 0 || !SearchTimeRatioTag(inPage, inSize, Uint32(start), name.isTime, name.name, value, end))
            break;
        ioTiming.*name.field = value;
        count++;
    }
    return count;
}

bool SearchMetaTag(const Uint8* inPage, Uint32 inSize, Uint8* outURL)
{
    static const char kMeta[] = "<META HTTP-EQUIV";
    outURL[0] = 0;
    Uint32 from = 0;
    // Each round moves from past the tag just seen, so a META without REFRESH close behind it is
    // stepped over and the loop ends with the page.
    for (;;) {
        Int32 meta = Find(inPage, inSize, from, 0xFFFFFFFF, kMeta);
        if (meta < 0)
            return false;
        from = Uint32(meta) + sizeof(kMeta) - 1;
        Int32 refresh = Find(inPage, inSize, from, 25, "REFRESH");
        if (refresh < 0)
            continue;
        Uint32 start, end;
        if (!FindQuotedValue(inPage, inSize, Uint32(refresh) + 7, 25, "CONTENT=", 255, start, end))
            return false;
        // Passing end as the page size keeps the search inside the CONTENT value. From "30;
        // URL=next.html" the address is next.html; the number before it is not used.
        Int32 url = Find(inPage, end, start, 0xFFFFFFFF, "URL=");
        if (url < 0)
            return false;
        SetText(outURL, inPage + url + 4, end - (Uint32(url) + 4));
        return outURL[0] != 0;
    }
}

bool SearchImageTag(const Uint8* inPage, Uint32 inSize, SImageTag& outTag)
{
    std::memset(&outTag, 0, sizeof(outTag));
    Int32 img = Find(inPage, inSize, 0, 0xFFFFFFFF, "<img");
    if (img < 0)
        return false;
    Uint32 srcStart, srcEnd;
    if (!FindQuotedValue(inPage, inSize, Uint32(img), 256, "src=", 255, srcStart, srcEnd))
        return false;
    SetText(outTag.src, inPage + srcStart, srcEnd - srcStart);

    // the tag that opens at the nearest "<" before the picture: a link around it
    Int32 open = img - 1;
    while (open >= 0 && inPage[open] != '<')
        open--;
    // Three bytes must lie before the picture, and the blank after the letter keeps a tag such as
    // abbr from passing as a link. Only the nearest tag counts: with a b tag between link and
    // picture, no link is taken.
    if (open >= 0 && Uint32(open) + 2 < Uint32(img) && Lower(inPage[open + 1]) == 'a' &&
        (inPage[open + 2] == ' ' || inPage[open + 2] == '\t' || inPage[open + 2] == '\r' ||
         inPage[open + 2] == '\n')) {
        Uint32 hrefStart, hrefEnd;
        // The picture's position stands in as the page size, so attributes are looked for only in
        // front of it. The searches for resolvelevel and nocache start after the href value, so
        // both count only when written behind it.
        if (FindQuotedValue(inPage, Uint32(img), Uint32(open), 0xFFFFFFFF, "href=", 255, hrefStart, hrefEnd)) {
            SetText(outTag.href, inPage + hrefStart, hrefEnd - hrefStart);
            Uint32 levelStart, levelEnd;
            if (FindQuotedValue(inPage, Uint32(img), hrefEnd + 1, 0xFFFFFFFF, "resolvelevel=", 3, levelStart,
                                levelEnd)) {
                Uint32 level = 0;
                bool digits = levelEnd > levelStart;
                for (Uint32 i = levelStart; i < levelEnd; i++) {
                    if (inPage[i] < '0' || inPage[i] > '9')
                        digits = false;
                    else
                        level = level * 10 + Uint32(inPage[i] - '0');
                }
                if (digits && level <= 255)
                    outTag.resolveLevel = Uint8(level);
            }
            outTag.noCache = Find(inPage, Uint32(img), hrefEnd + 1, 0xFFFFFFFF, "nocache") >= 0;
        }
    }

    Uint32 altStart, altEnd;
    if (FindQuotedValue(inPage, inSize, srcEnd + 1, 25, "alt=", 255, altStart, altEnd))
        SetText(outTag.comment, inPage + altStart, altEnd - altStart);
    return outTag.src[0] != 0;
}

bool HasUpdateMarker(const Uint8* inPage, Uint32 inSize)
{
    return Find(inPage, inSize, 0, 0xFFFFFFFF, "<UPDATE_QUORVEL_VERSION>", true) >= 0;
}

bool CheckURL(const Uint8* inPageAddress, Uint8* ioAddress, bool inAllowOtherSchemes)
{
    const Uint32 size = ioAddress[0];
    const Uint8* text = ioAddress + 1;
    if (size > 7 && StartsWith(text, size, "http://", false))
        return true;
    if (inAllowOtherSchemes &&
        ((size > 7 && StartsWith(text, size, "mailto:", false)) ||
         (size > 8 && StartsWith(text, size, "quorvel:", false))))
        return true;

    const Uint32 pageSize = inPageAddress ? inPageAddress[0] : 0;
    const Uint8* page = inPageAddress + 1;
    if (!inPageAddress || !StartsWith(page, pageSize, "http://", true)) {
        ioAddress[0] = 0;
        return false;
    }
    // the host ends at the first slash after "http://"; the folder at the last slash
    const Uint32 kSchemeSize = 7;
    Uint32 hostEnd = kSchemeSize;
    while (hostEnd < pageSize && page[hostEnd] != '/' && page[hostEnd] != '?' && page[hostEnd] != '#')
        hostEnd++;
    if (hostEnd == kSchemeSize) {
        ioAddress[0] = 0;
        return false;
    }
    Uint32 pathEnd = hostEnd;
    while (pathEnd < pageSize && page[pathEnd] != '?' && page[pathEnd] != '#')
        pathEnd++;
    // For a page address with a one-letter host and the path /a/b.html, hostEnd is 8 and pathEnd
    // 17; base walks back to 11, just after the last slash, and then drops to 10, which leaves the
    // folder /a. Slashes in a query do not count, because pathEnd stops at its "?".
    Uint32 base = pathEnd;
    while (base > hostEnd && page[base - 1] != '/')
        base--;
    base = base > hostEnd ? base - 1 : hostEnd;     // the page's folder, without its slash

    // Built apart because text still points into ioAddress. The longest case is 255 bytes of page
    // address, the added slash and 255 bytes of ioAddress, 511 in all.
    Uint8 result[512];
    Uint32 appendFrom = 0;
    bool slash = true;
    if (size && text[0] == '/') {
        base = hostEnd;     // an address from the host's root replaces the whole path
        slash = false;
    } else {
        // Each "../" drops one folder. In the example above, "../c.gif" moves base from 10 to 8,
        // the host's end, and "/c.gif" is added there. At the host's end base stays put, so
        // further ones are used up without effect.
        while (size - appendFrom >= 3 && text[appendFrom] == '.' && text[appendFrom + 1] == '.' &&
               text[appendFrom + 2] == '/') {
            while (base > hostEnd && page[base - 1] != '/')
                base--;
            base = base > hostEnd ? base - 1 : hostEnd;
            appendFrom += 3;
        }
        while (size - appendFrom >= 2 && text[appendFrom] == '.' && text[appendFrom + 1] == '/')
            appendFrom += 2;
    }
    Uint32 n = 0;
    std::memcpy(result, page, base);
    n = base;
    if (slash)
        result[n++] = '/';
    std::memcpy(result + n, text + appendFrom, size - appendFrom);
    n += size - appendFrom;
    SetText(ioAddress, result, n);
    return true;
}

bool GetHttpHost(const Uint8* inAddress, Uint8* outHost, Uint16& outPort)
{
    outHost[0] = 0;
    outPort = 0;
    const Uint32 size = inAddress[0];
    const Uint8* text = inAddress + 1;
    if (!StartsWith(text, size, "http://", false))
        return false;
    // A colon of 0 means none, which works because the scan starts at 7. With several colons the
    // last one counts.
    Uint32 i = 7, colon = 0;
    while (i < size && text[i] != '/' && text[i] != '?' && text[i] != '#') {
        if (text[i] == ':')
            colon = i;
        i++;
    }
    const Uint32 hostEnd = colon ? colon : i;
    if (hostEnd == 7)
        return false;
    // The host is filled in before the port is read, so a bad port returns false with outHost set
    // and outPort 0.
    SetText(outHost, text + 7, hostEnd - 7);
    Uint32 port = 80;
    if (colon) {
        port = 0;
        for (Uint32 k = colon + 1; k < i; k++) {
            // The size is tested before each digit is added, so port cannot exceed 655359 and
            // never wraps, however many digits follow.
            if (text[k] < '0' || text[k] > '9' || port > 65535)
                return false;
            port = port * 10 + Uint32(text[k] - '0');
        }
        if (port == 0 || port > 65535)
            return false;
    }
    outPort = Uint16(port);
    return true;
}

}  // namespace UMyWebPage
