// The HTTP GET client: URLs and their resolution, the request head, the response reader, chunked bodies and cookies.
#include "UHttpTransact.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Runs one HTTP GET at a time per request object and collects the reply in a single growing
// buffer, which first holds the request head. StartConnect resolves the address, builds the head
// and opens or reuses a connection; TransportMessage sends the head once connected and feeds
// arriving bytes to ReadResponse, which reads header lines, undoes chunked coding in place and
// decides when the body is complete. The owner hears of progress through posted messages and then
// asks for state and data. Host and path stay in the object as the base for the next relative
// address, and all requests share this cookie list.
CCookieList _gCookieList;

namespace {

const Uint32 kMaxHeadSize = 65536;        // all header lines of one response together
const Uint32 kMaxChunkLine = 64;          // a chunk-size line with its extensions
const Uint16 kDefaultPort = 80;

// Kept in the request between arrivals, so decoding can stop at any byte and go on with the next
// data. A normal chunk runs size, data, end and back to size; a chunk of size 0 leads to the
// trailer.
enum EChunkState : Uint8 {
    kChunkSize,         // a size line is next
    kChunkData,         // inside a chunk's data
    kChunkEnd,          // the CR LF after a chunk's data
    kChunkTrailer       // after the last chunk: trailer lines up to the empty line
};

}  // namespace

// Allocated zero-filled and reused for one request after another. ResetResponse clears the
// per-response fields, while host, path, referer and user agent carry over.
struct THttpTransactObj {
    TTransportObj* transport;
    TMessageProc proc;
    void* context;

    // the request head until it is sent, then the response
    Uint8* buf;
    Uint32 used;
    Uint32 cap;
    // 0 also means that the status line has not been read yet.
    Uint32 headPos;         // where the next header line begins
    Uint32 bodyStart;
    Uint32 contentLength;
    Uint32 decodedEnd;      // chunked: the end of the decoded body; raw bytes follow it
    // Data bytes of the current chunk that have not arrived yet.
    Uint32 chunkLeft;
    Uint32 type;
    Uint16 status;
    Uint16 version;
    EChunkState chunkState;

    Str255 host;            // as written in the URL, with any ":port"
    Str255 path;            // from its "/"
    // This and the two last-modified fields work in both directions around StartConnect, which
    // clears them once the head is built; afterwards location and lastModified are filled from the
    // response.
    Str255 location;
    Uint8 lastModified[64];
    Uint32 lastModifiedNumber;
    Uint8 referer[64];
    Uint8 userAgent[64];

    // A separate flag, because a length of 0 is a valid announcement of an empty body.
    bool hasContentLength;
    bool chunked;
    bool complete;
    bool notModified;
    bool headersRead;
    bool requestPending;    // the head in the buffer waits for the connection
    bool failed;
};

namespace {

// --- small text helpers

std::string PStr(const Uint8* inText)
{
    return inText ? std::string(reinterpret_cast<const char*>(inText + 1), inText[0]) : std::string();
}

// The maximum counts characters without the length byte, so the buffer needs one byte more: 63 for
// a 64-byte field, 255 for a Str255. Longer text is cut without a sign.
void SetPStr(Uint8* outText, Uint32 inMax, const void* inData, Uint32 inSize)
{
    Uint32 n = std::min(inSize, inMax);
    outText[0] = Uint8(n);
    std::memcpy(outText + 1, inData, n);
}

void SetPStr(Uint8* outText, Uint32 inMax, const std::string& inText)
{
    SetPStr(outText, inMax, inText.data(), Uint32(inText.size()));
}

std::string Lower(std::string inText)
{
    // The cast to Uint8 keeps characters above 0x7F from becoming negative table indexes.
    for (char& c : inText)
        c = char(___lower_map[Uint8(c)]);
    return inText;
}

bool StartsWithNoCase(const std::string& inText, const char* inPrefix)
{
    size_t n = std::strlen(inPrefix);
    // The size test comes first so the comparison does not read past the end of a shorter text.
    return inText.size() >= n && UText::CompareInsensitive(inText.data(), inPrefix, Uint32(n)) == 0;
}

std::string Trim(const std::string& inText)
{
    size_t b = inText.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = inText.find_last_not_of(" \t");
    return inText.substr(b, e - b + 1);
}

// CR, LF, spaces and other control bytes would let an address write its own request lines.
bool IsCleanURLText(const std::string& inText)
{
    // Bytes from 0x7F up are refused too, so non-ASCII characters must arrive already
    // percent-encoded.
    for (char c : inText)
        if (Uint8(c) <= 0x20 || Uint8(c) >= 0x7F)
            return false;
    return true;
}

// Header values the application gives are cut at the first control byte for the same reason.
void SetHeaderText(Uint8* outText, const Uint8* inText)
{
    outText[0] = 0;
    if (!inText)
        return;
    Uint32 n = 0;
    while (n < inText[0] && inText[1 + n] >= 0x20 && inText[1 + n] != 0x7F)
        n++;
    // The field is 64 bytes with its length byte, so 63 characters fit.
    SetPStr(outText, 63, inText + 1, n);
}

// A decimal number of 1 to 10 digits that fits 32 bits.
bool ParseDecimal(const std::string& inText, Uint32& outValue)
{
    if (inText.empty() || inText.size() > 10)
        return false;
    // Ten digits can exceed 32 bits but not 64, so the sum is checked once at the end: 4294967295
    // passes, 4294967296 fails. The output is left alone on failure.
    Uint64 v = 0;
    for (char c : inText) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + Uint32(c - '0');
    }
    if (v > 0xFFFFFFFF)
        return false;
    outValue = Uint32(v);
    return true;
}

// --- URLs

// "host[:port]" where the port, when written, is 1 to 65,535; the host name alone goes out.
bool SplitHost(const std::string& inHost, std::string& outName, Uint16& outPort)
{
    Uint32 nameSize = UTransport::SplitAddressText(inHost.data(), Uint32(inHost.size()), outPort);
    outName = inHost.substr(0, nameSize);
    // A name as long as the whole text means no port was written, so 80 applies; a port that comes
    // back as 0 makes the address unusable.
    if (nameSize == inHost.size())
        outPort = kDefaultPort;
    return !outName.empty() && outPort != 0;
}

// The path algorithm of RFC 3986 (5.2.4): "." and ".." segments go, ".." climbing one
// directory but never above the root.
std::string RemoveDotSegments(std::string inPath)
{
    std::string out;
    while (!inPath.empty()) {
        if (inPath.compare(0, 3, "../") == 0)
            inPath.erase(0, 3);
        else if (inPath.compare(0, 2, "./") == 0)
            inPath.erase(0, 2);
        else if (inPath.compare(0, 3, "/./") == 0)
            inPath.erase(0, 2);
        else if (inPath == "/.")
            inPath = "/";
        else if (inPath.compare(0, 4, "/../") == 0 || inPath == "/..") {
            // Keeps the slash that starts the next segment. For "/a/b/../c" the output is "/a/b"
            // when "/../c" is reached; the input becomes "/c", "/b" is taken off the output, and
            // the result is "/a/c".
            inPath = inPath.size() == 3 ? "/" : inPath.substr(3);
            size_t slash = out.rfind('/');
            // With no slash left in the output it is simply emptied, which is why ".." cannot
            // climb above the root.
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (inPath == "." || inPath == "..")
            inPath.clear();
        else {
            // The search starts at 1 so that a segment takes its own leading slash along; without
            // a further slash the whole rest is moved.
            size_t next = inPath.find('/', 1);
            out += inPath.substr(0, next);
            inPath.erase(0, next == std::string::npos ? inPath.size() : next);
        }
    }
    return out;
}

// The path of an absolute or relative reference against the previous path (RFC 3986, 5.2.2).
std::string ResolvePath(const std::string& inBase, std::string inRef)
{
    // The query goes first, since a slash inside it would otherwise be taken for a directory.
    std::string basePath = inBase.substr(0, inBase.find('?'));
    if (inRef.empty())
        return inBase;
    if (inRef[0] == '?')
        return basePath + inRef;
    size_t query = inRef.find('?');
    std::string refPath = inRef.substr(0, query);
    // Split off so that dots in the query are left as they are, and put back unchanged after the
    // path is resolved.
    std::string refQuery = query == std::string::npos ? std::string() : inRef.substr(query);
    if (refPath[0] != '/') {
        size_t slash = basePath.rfind('/');
        // The last name of the base path is replaced: "/a/b?x=1" with "../c?y" becomes "/a/../c",
        // then "/c", and "/c?y" with its query.
        refPath = (slash == std::string::npos ? std::string("/") : basePath.substr(0, slash + 1)) + refPath;
    }
    std::string path = RemoveDotSegments(refPath);
    return (path.empty() ? std::string("/") : path) + refQuery;
}

// Reads an address into host and path. A relative one needs the previous host and path;
// false when the address cannot be used.
bool ReadURL(const std::string& inURL, const std::string& inPrevHost, const std::string& inPrevPath,
             std::string& outHost, std::string& outPath, bool& outRelative)
{
    if (!IsCleanURLText(inURL))
        return false;
    std::string url = inURL.substr(0, inURL.find('#'));     // a fragment never goes out

    outRelative = false;
    // An address that starts with "//" names a host but no scheme; it takes http when there is a
    // previous address to refer to.
    if (url.compare(0, 2, "//") == 0 && !inPrevHost.empty())
        url = "http:" + url;
    if (url.size() > 7 && StartsWithNoCase(url, "http://")) {
        size_t end = url.find_first_of("/?", 7);
        outHost = url.substr(7, end == std::string::npos ? std::string::npos : end - 7);
        std::string rest = end == std::string::npos ? std::string() : url.substr(end);
        outPath = rest.empty() ? std::string("/") : ResolvePath("/", rest);
    } else {
        if (inPrevHost.empty())
            return false;
        outRelative = true;
        outHost = inPrevHost;
        outPath = ResolvePath(inPrevPath, url);
    }

    std::string name;
    Uint16 port;
    // Host and path are later stored as Pascal strings. Refusing longer ones here keeps SetPStr
    // from cutting them into a different address.
    if (!SplitHost(outHost, name, port) || outHost.size() > 255 || outPath.size() > 255)
        return false;
    // A name that carries user information, as in "user@host", is refused.
    return name.find('@') == std::string::npos;
}

// --- cookies

bool IsDottedAddress(const std::string& inName)
{
    return !inName.empty() && inName.find_first_not_of("0123456789.") == std::string::npos;
}

// RFC 6265 (5.1.3): the same name, or a name that ends in the domain at a dot; a numeric
// address matches only itself.
bool DomainMatches(const std::string& inHostName, const std::string& inDomain)
{
    std::string host = Lower(inHostName);
    std::string domain = Lower(inDomain);
    if (host == domain)
        return true;
    // The host must be strictly longer than the domain, which also keeps the index of the dot
    // below from going negative.
    if (domain.empty() || host.size() <= domain.size() || IsDottedAddress(host))
        return false;
    return host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool CookieFits(const SHttpCookie* inCookie, const std::string& inHostName, const std::string& inPath)
{
    std::string domain = PStr(inCookie->domain);
    // A cookie set without a Domain goes back to exactly the host that set it; one with a Domain
    // also goes to names below it.
    bool domainOK = inCookie->hostOnly ? Lower(domain) == Lower(inHostName) : DomainMatches(inHostName, domain);
    std::string path = PStr(inCookie->path);
    return domainOK && inPath.size() >= path.size() &&
           UText::CompareInsensitive(inPath.data(), path.data(), Uint32(path.size())) == 0;
}

// "Cookie: " and every fitting cookie, the longest path first (the older first among equals).
std::string CookieLine(const std::string& inHostName, const std::string& inPath)
{
    std::vector<SHttpCookie*> fits;
    SHttpCookie* cookie;
    Uint32 index = 0;
    // GetNextCookie moves the index on and may remove items, so the loop must not change it.
    while (_gCookieList.GetNextCookie(cookie, index))
        if (CookieFits(cookie, inHostName, inPath))
            fits.push_back(cookie);
    if (fits.empty())
        return std::string();
    // A stable sort keeps the list order, and so the older first, among equal lengths; path[0] is
    // the length byte of a Pascal string.
    std::stable_sort(fits.begin(), fits.end(),
                     [](SHttpCookie* a, SHttpCookie* b) { return a->path[0] > b->path[0]; });

    std::string line = "Cookie: ";
    for (size_t i = 0; i < fits.size(); i++) {
        if (i)
            line += "; ";
        line.append(reinterpret_cast<const char*>(fits[i]->text), fits[i]->textSize);
    }
    // The line brings its own line end, and no fitting cookie gives an empty string, so the caller
    // can add the result to the head without a test.
    return line + "\r\n";
}

// A "Set-Cookie: " value. A Domain that does not cover the host that set it is refused, and
// so is a value with control bytes, whose text would write lines of its own into later requests.
void SetCookie(const std::string& inValue, const std::string& inHostName, const std::string& inPath)
{
    for (char c : inValue)
        if ((Uint8(c) < 0x20 && c != '\t') || Uint8(c) == 0x7F)
            return;
    size_t semi = inValue.find(';');
    std::string text = Trim(inValue.substr(0, semi));
    // Nothing before the first semicolon means no cookie, whatever attributes follow.
    if (text.empty())
        return;

    std::string expires, domain, path;
    bool secure = false, hasDomain = false, hasPath = false;
    // Each turn takes the attribute between two semicolons; the last one runs to the end of the
    // text and leaves semi at npos, which ends the loop. For "a=1; path=/x; secure" that makes two
    // turns.
    while (semi != std::string::npos) {
        size_t next = inValue.find(';', semi + 1);
        std::string attr = Trim(inValue.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
        semi = next;
        size_t eq = attr.find('=');
        std::string name = Lower(Trim(attr.substr(0, eq)));
        // An attribute without "=" has an empty value; "secure" is recognised by its name alone. A
        // repeated attribute overrides the earlier one when its value is accepted.
        std::string value = eq == std::string::npos ? std::string() : Trim(attr.substr(eq + 1));
        if (name == "expires")
            expires = value;
        else if (name == "domain" && !value.empty()) {
            // A leading dot is dropped, so ".a.com" and "a.com" are stored alike and DomainMatches
            // can look for the dot itself.
            domain = value[0] == '.' ? value.substr(1) : value;
            hasDomain = !domain.empty();
        } else if (name == "path" && !value.empty() && value[0] == '/') {
            path = value;
            hasPath = true;
        } else if (name == "secure")
            secure = true;
    }
    if (hasDomain && !DomainMatches(inHostName, domain))
        return;

    SHttpCookie* cookie = static_cast<SHttpCookie*>(UMemory::NewClear(sizeof(SHttpCookie)));
    // The cookie is not yet owned by the list, so it must be freed here when its text cannot be
    // allocated.
    try {
        cookie->text = static_cast<Uint8*>(UMemory::New(text.data(), Uint32(text.size())));
    } catch (...) {
        UMemory::Dispose(cookie);
        throw;
    }
    cookie->textSize = Uint32(text.size());
    SetPStr(cookie->expires, 63, expires);
    SetPStr(cookie->domain, 255, hasDomain ? Lower(domain) : Lower(inHostName));
    SetPStr(cookie->path, 255, hasPath ? path : inPath.substr(0, inPath.find('?')));
    cookie->secure = secure;
    cookie->hostOnly = !hasDomain;
    // The list owns the cookie from here on and may free it at once as a duplicate, so it must not
    // be used after this call.
    _gCookieList.AddCookie(cookie);
}

// --- content types

struct SContentType {
    const char* name;
    // When false the value must equal the name: "image/gif" matches, "image/gif; x=1" does not.
    // When true anything may follow the name.
    bool prefix;            // parameters may follow
    Uint32 code;
};

const SContentType kContentTypes[] = {
    {"text/html", true, 'TEXT'},        {"text/plain", true, 'TEXT'},
    {"image/gif", false, 'GIFf'},       {"image/jpeg", true, 'JPEG'},
    {"image/pjpeg", true, 'JPEG'},      {"image/bmp", true, 'BMP '},
    {"image/x-xbitmap", true, 'BMP '},  {"video/quicktime", false, 'MooV'},
    {"video/mpeg", false, 'MPG '},      {"video/avi", false, 'AVI '},
    {"audio/mp3", false, 'MP3 '},       {"audio/x-pn-realaudio", false, 'RAE '},
};

Uint32 ContentTypeCode(const std::string& inValue)
{
    for (const SContentType& t : kContentTypes) {
        size_t n = std::strlen(t.name);
        if (StartsWithNoCase(inValue, t.name) && (t.prefix || inValue.size() == n))
            return t.code;
    }
    // An unlisted type gives 0, the same value as a response whose type was never set.
    return 0;
}

// --- the request object

void ResetResponse(THttpTransactObj* inReq)
{
    // The buffer and its capacity stay for reuse, and so does the connection. Location and
    // last-modified are left alone because StartConnect still needs the date for the new head.
    inReq->used = inReq->headPos = inReq->bodyStart = 0;
    inReq->contentLength = inReq->decodedEnd = inReq->chunkLeft = 0;
    inReq->type = 0;
    inReq->status = 0;
    inReq->chunkState = kChunkSize;
    inReq->hasContentLength = inReq->chunked = inReq->complete = inReq->notModified = false;
    inReq->headersRead = inReq->requestPending = inReq->failed = false;
}

void FreeBuffer(THttpTransactObj* inReq)
{
    UMemory::Dispose(inReq->buf);
    inReq->buf = nullptr;
    inReq->cap = 0;
    inReq->used = 0;
}

// Room for that many more bytes, within the response limit.
bool MakeRoom(THttpTransactObj* inReq, Uint32 inMore)
{
    // Written as a subtraction because used + inMore could wrap; the first test keeps that
    // subtraction from wrapping.
    if (inMore > kHttpMaxResponseSize || inReq->used > kHttpMaxResponseSize - inMore)
        return false;
    Uint32 need = inReq->used + inMore;
    if (need <= inReq->cap)
        return true;
    // Doubling keeps the number of moves small: with 4,096 bytes of room, 4,000 used and 200 more,
    // 4,200 are needed and 8,192 are taken. The limit applied next cannot fall below the need,
    // which was checked against it.
    Uint32 cap = std::max<Uint32>(std::max<Uint32>(inReq->cap * 2, 4096), need);
    cap = std::min(cap, kHttpMaxResponseSize);
    // The buffer may move, so pointers into it, including one handed out by ReceiveHttpData, end
    // here. Positions are kept as offsets for that reason.
    inReq->buf = static_cast<Uint8*>(inReq->buf ? UMemory::Reallocate(inReq->buf, cap) : UMemory::New(cap));
    inReq->cap = cap;
    return true;
}

void Append(THttpTransactObj* inReq, const std::string& inText)
{
    if (!MakeRoom(inReq, Uint32(inText.size())))
        __Fail(kErrOutOfMemory);
    std::memcpy(inReq->buf + inReq->used, inText.data(), inText.size());
    inReq->used += Uint32(inText.size());
}

void PostToOwner(THttpTransactObj* inReq, Uint32 inMsg)
{
    // Posted with the handler, its context and the request, the same three values Dispose uses to
    // flush messages still waiting.
    if (inReq->proc)
        UApplication::PostMessage(inMsg, nullptr, 0, 0, inReq->proc, inReq->context, inReq);
}

// The response cannot be kept: the connection goes and the owner hears of a failure.
void Abandon(THttpTransactObj* inReq)
{
    UTransport::Dispose(inReq->transport);
    inReq->transport = nullptr;
    FreeBuffer(inReq);
    // Together with the freed buffer this makes ReceiveHttpData return null. The failed flag stays
    // up until the next StartConnect.
    inReq->headersRead = false;
    inReq->failed = true;
}

// Removes bytes of the buffer (chunk lines), moving the rest down.
void Cut(THttpTransactObj* inReq, Uint32 inOffset, Uint32 inSize)
{
    // The ranges overlap, hence memmove. The caller guarantees that the removed bytes lie within
    // the used part.
    std::memmove(inReq->buf + inOffset, inReq->buf + inOffset + inSize, inReq->used - inOffset - inSize);
    inReq->used -= inSize;
}

// The offset of the CR LF that ends the line at inFrom, or false.
bool FindLineEnd(const THttpTransactObj* inReq, Uint32 inFrom, Uint32& outEnd)
{
    // Both bytes have to be there: a CR at the very end is no line end until its LF arrives.
    for (Uint32 i = inFrom; i + 1 < inReq->used; i++) {
        if (inReq->buf[i] == '\r' && inReq->buf[i + 1] == '\n') {
            outEnd = i;
            return true;
        }
    }
    return false;
}

// "HTTP/" digits "." digits, a space, three digits.
bool ReadStatusLine(THttpTransactObj* inReq, const std::string& inLine)
{
    size_t space = inLine.find(' ');
    // ReadResponse has already matched "HTTP/", five characters, so a space before index 6 would
    // leave no version. Three digits must follow the space.
    if (space == std::string::npos || space < 6 || inLine.size() < space + 4)
        return false;
    Uint32 status = 0;
    for (size_t i = space + 1; i < space + 4; i++) {
        if (inLine[i] < '0' || inLine[i] > '9')
            return false;
        status = status * 10 + Uint32(inLine[i] - '0');
    }
    // A fourth digit is refused: "HTTP/1.0 200" and "HTTP/1.0 200 OK" pass, "HTTP/1.0 2000" does
    // not.
    if (inLine.size() > space + 4 && inLine[space + 4] != ' ')
        return false;
    inReq->status = Uint16(status);
    return true;
}

void ReadHeaderLine(THttpTransactObj* inReq, const std::string& inLine)
{
    size_t colon = inLine.find(':');
    // A line without a colon is skipped and does not fail the response.
    if (colon == std::string::npos)
        return;
    std::string name = Lower(Trim(inLine.substr(0, colon)));
    std::string value = Trim(inLine.substr(colon + 1));

    if (name == "content-length") {
        Uint32 length;
        // An unreadable length is ignored, and the body then ends by its chunks or when the
        // connection closes.
        if (ParseDecimal(value, length)) {
            inReq->contentLength = length;
            inReq->hasContentLength = true;
        }
    } else if (name == "transfer-encoding") {
        if (Lower(value) == "chunked")
            inReq->chunked = true;
    } else if (name == "location") {
        SetPStr(inReq->location, 255, value);
    } else if (name == "last-modified") {
        SetPStr(inReq->lastModified, 63, value);
    } else if (name == "content-type") {
        // The status line was read first, so the status is known here. An error page of type
        // text/html keeps type 0.
        if (inReq->status / 100 == 2)
            inReq->type = ContentTypeCode(value);
    } else if (name == "set-cookie") {
        std::string hostName;
        Uint16 port;
        // StartConnect stored the host before sending, so this is the host that answers; its port
        // plays no part in the cookie.
        SplitHost(PStr(inReq->host), hostName, port);
        SetCookie(value, hostName, PStr(inReq->path));
    }
}

// False when the head is malformed or too large.
bool ReadHeaders(THttpTransactObj* inReq)
{
    while (!inReq->headersRead) {
        Uint32 end;
        // Not an error while the bytes so far are within the limit: headPos stays on this line,
        // and the next arrival scans it again.
        if (!FindLineEnd(inReq, inReq->headPos, end))
            return inReq->used <= kMaxHeadSize;
        if (end + 2 > kMaxHeadSize)
            return false;
        std::string line(reinterpret_cast<const char*>(inReq->buf + inReq->headPos), end - inReq->headPos);
        // Taken before headPos moves on, since 0 is what marks the status line.
        bool first = inReq->headPos == 0;
        inReq->headPos = end + 2;
        if (first) {
            if (!ReadStatusLine(inReq, line))
                return false;
        } else if (line.empty()) {
            inReq->headersRead = true;
            inReq->bodyStart = inReq->decodedEnd = inReq->headPos;
            if (inReq->status == 304)
                inReq->notModified = true;
            // These two statuses have no body, so the response ends here and bytes already
            // received behind the head are dropped.
            if (inReq->status == 304 || inReq->status == 204) {
                inReq->used = inReq->bodyStart;
                inReq->complete = true;
            }
        } else {
            ReadHeaderLine(inReq, line);
        }
    }
    return true;
}

// Undoes the chunked coding in place; false for a malformed body.
bool DecodeChunks(THttpTransactObj* inReq)
{
    while (!inReq->complete) {
        Uint32 raw = inReq->used - inReq->decodedEnd;
        switch (inReq->chunkState) {
            case kChunkData: {
                // Chunk data needs no copying: the lines before it were cut out, so it already
                // follows the decoded part. In "5 CRLF hello CRLF 0 CRLF CRLF" the size line is
                // cut, decodedEnd moves over "hello", the rest is cut line by line, and the empty
                // line completes the body.
                Uint32 n = std::min(raw, inReq->chunkLeft);
                inReq->decodedEnd += n;
                inReq->chunkLeft -= n;
                if (inReq->chunkLeft)
                    return true;
                inReq->chunkState = kChunkEnd;
                break;
            }
            case kChunkEnd:
                // Returning true while complete is still false means that more bytes are needed;
                // the state says where to go on.
                if (raw < 2)
                    return true;
                if (inReq->buf[inReq->decodedEnd] != '\r' || inReq->buf[inReq->decodedEnd + 1] != '\n')
                    return false;
                Cut(inReq, inReq->decodedEnd, 2);
                inReq->chunkState = kChunkSize;
                break;
            case kChunkSize:
            case kChunkTrailer: {
                Uint32 end;
                // Without a line end yet, the waiting bytes are limited as well, so a line that
                // never ends cannot fill the buffer.
                if (!FindLineEnd(inReq, inReq->decodedEnd, end))
                    return raw <= (inReq->chunkState == kChunkSize ? kMaxChunkLine : kMaxHeadSize);
                Uint32 lineSize = end - inReq->decodedEnd;
                // The line is copied first because Cut moves later bytes over it.
                std::string line(reinterpret_cast<const char*>(inReq->buf + inReq->decodedEnd), lineSize);
                Cut(inReq, inReq->decodedEnd, lineSize + 2);
                if (inReq->chunkState == kChunkTrailer) {
                    if (line.empty()) {
                        inReq->used = inReq->decodedEnd;     // anything after the body is cut off
                        inReq->complete = true;
                    }
                    break;
                }
                if (lineSize > kMaxChunkLine)
                    return false;
                // hexadecimal digits, then optional blanks and extensions after ";"
                Uint64 size = 0;
                size_t i = 0;
                for (; i < line.size() && (___ctype_map[Uint8(line[i])] & ctype_HexDigit); i++) {
                    size = size * 16 + (line[i] <= '9' ? line[i] - '0' : (___lower_map[Uint8(line[i])] - 'a' + 10));
                    // Checked after each digit, so the sum stays small and cannot overflow however
                    // many digits follow. "1A" gives 1 * 16 + 10 = 26.
                    if (size > kHttpMaxResponseSize)
                        return false;
                }
                std::string rest = Trim(line.substr(i));
                // At least one digit is required, and after optional blanks only an extension may
                // follow: "1A ;x" passes, "1A x" fails.
                if (i == 0 || (!rest.empty() && rest[0] != ';'))
                    return false;
                if (size == 0) {
                    inReq->chunkState = kChunkTrailer;
                } else {
                    // The decoded body must still fit the response limit; the size was bounded
                    // above, so the subtraction cannot wrap.
                    if (inReq->decodedEnd > kHttpMaxResponseSize - Uint32(size))
                        return false;
                    inReq->chunkLeft = Uint32(size);
                    inReq->chunkState = kChunkData;
                }
                break;
            }
        }
    }
    return true;
}

// Moves the waiting bytes into the buffer and reads what they complete. False when the
// response must be abandoned.
bool ReadResponse(THttpTransactObj* inReq, bool inClosed)
{
    TTransportObj* tpt = inReq->transport;
    while (tpt) {
        Uint32 waiting = UTransport::GetReceiveSize(tpt);
        if (waiting == 0)
            break;
        // Room comes first because Receive writes straight behind the used bytes.
        if (!MakeRoom(inReq, waiting))
            return false;
        Uint32 got = UTransport::Receive(tpt, inReq->buf + inReq->used, waiting);
        if (got == 0)
            break;
        inReq->used += got;
    }
    bool closed = inClosed || !tpt || !UTransport::IsConnected(tpt);

    if (!inReq->headersRead && inReq->headPos == 0) {
        // the status line is judged only on its first five bytes
        if (inReq->used < 5 && !closed)
            return true;
        // A reply without "HTTP/" is taken as a body without a head: it starts at offset 0 and the
        // status stays 0.
        if (inReq->used < 5 || std::memcmp(inReq->buf, "HTTP/", 5) != 0) {
            inReq->headersRead = inReq->complete = true;
            inReq->bodyStart = 0;
            return true;
        }
    }
    if (!inReq->headersRead && !ReadHeaders(inReq))
        return false;
    if (inReq->headersRead && !inReq->complete) {
        // Chunked coding takes precedence, so a Content-Length sent along with it does not end the
        // body.
        if (inReq->chunked) {
            if (!DecodeChunks(inReq))
                return false;
        } else if (inReq->hasContentLength && inReq->used - inReq->bodyStart >= inReq->contentLength) {
            // Bytes beyond the announced length do not belong to this body and are cut off.
            inReq->used = inReq->bodyStart + inReq->contentLength;
            inReq->complete = true;
        }
    }
    if (!inReq->complete && closed) {
        // a head cut short has no body, whatever coding it announced
        if (!inReq->headersRead)
            inReq->headersRead = true, inReq->bodyStart = inReq->decodedEnd = inReq->used;
        // A body with neither a length nor chunks is ended by the close; the same applies to one
        // that stops early, which keeps what has arrived.
        inReq->complete = true;
    }
    return true;
}

void TransportMessage(void* inContext, void* inObject, Uint32 inMsg, const void*, Uint32)
{
    THttpTransactObj* req = static_cast<THttpTransactObj*>(inContext);
    // A message from a connection that was replaced or disposed of may still arrive; it must not
    // touch the current request or reach the owner.
    if (!req->transport || inObject != req->transport)
        return;

    switch (inMsg) {
        case msg_ConnectionEstablished:
            // The flag makes the head go out once, even if this message comes again.
            if (req->requestPending) {
                req->requestPending = false;
                UTransport::Send(req->transport, req->buf, req->used);
                // From here on the same buffer collects the response from its start.
                req->used = 0;
            }
            break;
        case msg_DataArrived:
        case msg_ConnectionClosed:
            // While the head waits, arriving bytes would be appended behind it and read as a
            // response, so they are left alone. After completion further data is not read either.
            if (!req->complete && !req->requestPending && !ReadResponse(req, inMsg == msg_ConnectionClosed)) {
                Abandon(req);
                // The owner gets a refusal in place of the original message when the response is
                // abandoned; IsFailed tells it from a connection that was never made.
                inMsg = msg_ConnectionRefused;
            }
            break;
        case msg_ConnectionRefused:
            UTransport::Dispose(req->transport);
            req->transport = nullptr;
            req->used = 0;
            req->requestPending = false;
            break;
    }
    PostToOwner(req, inMsg);
}

}  // namespace

// --- cookies

CCookieList::~CCookieList()
{
    // Taken from the end until RemoveItem gives null; positions in this list are 1-based, so
    // mCount is the last one.
    while (SHttpCookie* c = RemoveItem(mCount))
        DisposeCookie(c);
}

void CCookieList::DisposeCookie(SHttpCookie* inCookie)
{
    if (!inCookie)
        return;
    UMemory::Dispose(inCookie->text);
    UMemory::Dispose(inCookie);
}

void CCookieList::AddCookie(SHttpCookie* inCookie)
{
    CheckObject(inCookie);
    SHttpCookie* old;
    Uint32 index = 0;
    while (GetNextItem(old, index)) {
        if (UText::CompareInsensitive(old->text, old->textSize, inCookie->text, inCookie->textSize) == 0 &&
            UText::CompareInsensitive(old->domain + 1, old->domain[0], inCookie->domain + 1, inCookie->domain[0]) == 0 &&
            UText::CompareInsensitive(old->path + 1, old->path[0], inCookie->path + 1, inCookie->path[0]) == 0) {
            std::memcpy(old->expires, inCookie->expires, sizeof(old->expires));
            old->secure = inCookie->secure;
            // The older entry keeps its place in the list, which decides the order among equal
            // path lengths. The list owned the new one and frees it, so the caller's pointer is
            // dead.
            DisposeCookie(inCookie);
            return;
        }
    }
    AddItem(inCookie);
}

bool CCookieList::GetNextCookie(SHttpCookie*& outCookie, Uint32& ioIndex)
{
    while (ioIndex < mCount) {
        SHttpCookie* c = GetItem(ioIndex + 1);
        if (!IsExpired(c->expires)) {
            outCookie = c;
            ioIndex++;
            return true;
        }
        // The index is not advanced here, because the next item moves into the freed place. It is
        // 0-based, while the list counts from 1.
        RemoveItem(ioIndex + 1);
        DisposeCookie(c);
    }
    outCookie = nullptr;
    return false;
}

bool CCookieList::IsExpired(const Uint8*)
{
    return false;
}

// --- the request

THttpTransactObj* UHttpTransact::New()
{
    THttpTransactObj* req = static_cast<THttpTransactObj*>(UMemory::NewClear(sizeof(THttpTransactObj)));
    req->version = kHttpVersion10;
    return req;
}

void UHttpTransact::Dispose(THttpTransactObj* inReq)
{
    if (!inReq)
        return;
    // Flushed before the request is freed, or a waiting message would carry a pointer to released
    // memory to the owner.
    if (inReq->proc)
        UApplication::FlushMessages(inReq->proc, inReq->context, inReq);
    UTransport::Dispose(inReq->transport);
    UMemory::Dispose(inReq->buf);
    UMemory::Dispose(inReq);
}

void UHttpTransact::SetMessageHandler(THttpTransactObj* inReq, TMessageProc inProc, void* inContext)
{
    // Has to come before StartConnect, which refuses to start without a handler.
    CheckObject(inReq);
    inReq->proc = inProc;
    inReq->context = inContext;
}

bool UHttpTransact::IsConnected(THttpTransactObj* inReq)
{
    CheckObject(inReq);
    return inReq->transport && UTransport::IsConnected(inReq->transport);
}

bool UHttpTransact::StartConnect(THttpTransactObj* inReq, const Uint8* inURL, Uint16 inVersion, bool inKeepAlive,
                                 Uint32 inMaxSecs)
{
    CheckObject(inReq);
    // The previous response is gone from here on, even when the address turns out to be unusable.
    ResetResponse(inReq);
    if (inVersion == kHttpVersion10 || inVersion == kHttpVersion11)
        inReq->version = inVersion;

    std::string host, path;
    bool relative;
    if (!inReq->proc || !inURL || !ReadURL(PStr(inURL), PStr(inReq->host), PStr(inReq->path), host, path, relative))
        return false;
    // Compared with the port as written, so "h" and "h:80" count as different hosts and get a new
    // connection.
    bool reuse = relative || Lower(host) == Lower(PStr(inReq->host));
    std::string hostName;
    Uint16 port;
    SplitHost(host, hostName, port);

    char proxy[256];
    Uint32 proxySize = UTransport::GetProxyServerAddress(kProxyKind_HTTP, proxy, sizeof(proxy) - 1, host.data(),
                                                         Uint32(host.size()));
    std::string proxyName;
    Uint16 proxyPort = kDefaultPort;
    if (proxySize) {
        Uint16 port;
        proxyName.assign(proxy, UTransport::SplitAddressText(proxy, proxySize, port));
        if (port)
            proxyPort = port;
        // An unusable proxy name is treated as no proxy, and the host is contacted directly.
        if (proxyName.empty() || proxyName.size() > 255)
            proxySize = 0;
    }

    std::string head = "GET ";
    head += proxySize ? "http://" + host + path : path;
    head += inReq->version == kHttpVersion11 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n";
    if (inReq->lastModified[0] && inReq->lastModifiedNumber) {
        char number[32];
        Uint32 n = UText::Format(number, sizeof(number), "; length=%hu", Uint16(inReq->lastModifiedNumber));
        head += "If-Modified-Since: " + PStr(inReq->lastModified) + std::string(number, n) + "\r\n";
    }
    if (inReq->referer[0])
        head += "Referer: " + PStr(inReq->referer) + "\r\n";
    if (inKeepAlive)
        head += proxySize ? "Proxy-Connection: Keep-Alive\r\n" : "Connection: Keep-Alive\r\n";
    head += "User-Agent: " + PStr(inReq->userAgent) + "\r\n";
    head += "Pragma: no-cache\r\n";
    head += "Host: " + host + "\r\n";
    head += "Accept: text/*, image/*\r\n";
    // nothing here decompresses a body
    head += "Accept-Encoding: identity\r\n";
    head += "Accept-Language: en\r\n";
    head += "Accept-Charset: iso-8859-1,*,utf-8\r\n";
    head += CookieLine(hostName, path);
    head += "\r\n";
    // ResetResponse set used to 0, so the head starts at the beginning of the buffer and used is
    // its exact size for the later Send.
    Append(inReq, head);

    // Stored only now, since the old host and path were needed to resolve the address and to
    // compare hosts.
    SetPStr(inReq->host, 255, host);
    SetPStr(inReq->path, 255, path);
    inReq->location[0] = 0;
    // The date to send has gone into the head, so the field is free for the response's own, and a
    // later request does not repeat it unasked.
    inReq->lastModified[0] = 0;
    inReq->lastModifiedNumber = 0;
    inReq->requestPending = true;

    if (inReq->transport && UTransport::IsConnected(inReq->transport) && reuse) {
        // A reused connection will not report being established, so the message is posted here and
        // the head goes out by the same route as on a new one.
        UApplication::PostMessage(msg_ConnectionEstablished, nullptr, 0, 0, TransportMessage, inReq,
                                  inReq->transport);
        return true;
    }

    UTransport::Dispose(inReq->transport);
    // Cleared before New, so a failure there does not leave a pointer to the disposed connection.
    inReq->transport = nullptr;
    inReq->transport = UTransport::New(kProtocolTCP, true, 0);
    UTransport::SetMessageHandler(inReq->transport, TransportMessage, inReq);

    SInternetNameAddress addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.type = kAddressType_InternetName;
    addr.port = proxySize ? proxyPort : port;
    SetPStr(addr.name, 255, proxySize ? proxyName : hostName);
    UTransport::StartConnect(inReq->transport, &addr, addr.name[0] + 5, inMaxSecs);
    return true;
}

bool UHttpTransact::IsComplete(THttpTransactObj* inReq)
{
    return CheckObject(inReq)->complete;
}

bool UHttpTransact::IsNotModified(THttpTransactObj* inReq)
{
    return CheckObject(inReq)->notModified;
}

bool UHttpTransact::IsFailed(THttpTransactObj* inReq)
{
    return CheckObject(inReq)->failed;
}

bool UHttpTransact::GetLocation(THttpTransactObj* inReq, Uint8* outText, Uint32 inMaxSize)
{
    CheckObject(inReq);
    if (!inReq->location[0] || !outText || inMaxSize == 0)
        return false;
    // One byte of the buffer goes to the length, so a size of 1 gives an empty text but still
    // returns true.
    SetPStr(outText, std::min<Uint32>(inMaxSize - 1, 255), inReq->location + 1, inReq->location[0]);
    return true;
}

bool UHttpTransact::GetLastModified(THttpTransactObj* inReq, Uint8* outText, Uint32 inMaxSize)
{
    CheckObject(inReq);
    if (!inReq->lastModified[0] || !outText || inMaxSize == 0)
        return false;
    SetPStr(outText, std::min<Uint32>(inMaxSize - 1, 63), inReq->lastModified + 1, inReq->lastModified[0]);
    return true;
}

void UHttpTransact::SetLastModified(THttpTransactObj* inReq, const Uint8* inDate, Uint32 inNumber)
{
    CheckObject(inReq);
    SetHeaderText(inReq->lastModified, inDate);
    // Must be set before each conditional request, as StartConnect clears both values. Without a
    // date the number is dropped, since the head uses them only together.
    inReq->lastModifiedNumber = inReq->lastModified[0] ? inNumber : 0;
}

void UHttpTransact::SetReferer(THttpTransactObj* inReq, const Uint8* inText)
{
    // Stays in force for later requests until it is set again; null or empty text removes the
    // header.
    SetHeaderText(CheckObject(inReq)->referer, inText);
}

void UHttpTransact::SetUserAgent(THttpTransactObj* inReq, const Uint8* inText)
{
    SetHeaderText(CheckObject(inReq)->userAgent, inText);
}

const void* UHttpTransact::ReceiveHttpData(THttpTransactObj* inReq, Uint32& outSize, Uint32& outType)
{
    CheckObject(inReq);
    outSize = 0;
    outType = 0;
    // Nothing is handed out before the head is finished, or after a response was abandoned.
    if (!inReq->headersRead || !inReq->buf)
        return nullptr;
    // Undecoded bytes behind decodedEnd are left out, so the body so far can be read before it is
    // complete. The pointer leads into the request's own buffer and lasts only until more data
    // arrives, a new request starts or the object is disposed of.
    outSize = (inReq->chunked ? inReq->decodedEnd : inReq->used) - inReq->bodyStart;
    outType = inReq->type;
    return inReq->buf + inReq->bodyStart;
}
