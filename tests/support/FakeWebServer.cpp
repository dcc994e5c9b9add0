// A web server of its own for the tests (twin: FakeWebServer.h).
#include "FakeWebServer.h"

#include <algorithm>
#include <cctype>

namespace {

// Takes what stands between the first two spaces of the request line: "GET /a?b=1 HTTP/1.1" gives
// "/a?b=1", so the query is part of the key that Route must be given. A head with no space gives
// "", one with a single space gives the rest of the text.
std::string PathOf(const std::string& inHead)
{
    size_t start = inHead.find(' ');
    if (start == std::string::npos)
        return "";
    size_t end = inHead.find(' ', start + 1);
    return inHead.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

}  // namespace

CFakeWebServer::CFakeWebServer(std::vector<std::string> inResponses, bool inCloseAfterEach)
    : mResponses(std::move(inResponses))
{
    mServer.SetScript([this, inCloseAfterEach](CFakeConnection& conn) {
        // One connection may carry several requests; the loop ends when ReadHttpHead gives an
        // empty head, or after the first answer with inCloseAfterEach.
        for (;;) {
            std::string head = ReadHttpHead(conn);
            if (head.empty())
                return;
            conn.SendRaw(Answer(head), mBytesPerWrite);
            if (inCloseAfterEach) {
                conn.Close();
                return;
            }
        }
    });
}

// The empty list is what makes Answer look at the routes; with one response or more, the routes
// are not consulted.
CFakeWebServer::CFakeWebServer() : CFakeWebServer(std::vector<std::string>()) {}

void CFakeWebServer::Route(const std::string& inPath, const std::string& inResponse)
{
    Route(inPath, [inResponse](const std::string&) { return inResponse; });
}

void CFakeWebServer::Route(const std::string& inPath, TResponder inResponder)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Assignment, not insert: a second Route for the same path replaces the first, also between
    // two requests.
    mRoutes[inPath] = std::move(inResponder);
}

std::string CFakeWebServer::Answer(const std::string& inHead)
{
    // The responder is copied under the lock but called after it is released, so it may itself
    // call Route or Heads; mLock is not recursive and would block there.
    TResponder responder;
    {
        std::lock_guard<std::mutex> hold(mLock);
        mHeads.push_back(inHead);
        // The head is recorded first, so the size is at least 1 and the index cannot go below 0.
        // With two responses, request 1 gives index 0, request 2 index 1, and request 3 min(3, 2)
        // - 1 = 1 again. The count runs over all connections together.
        if (!mResponses.empty())
            return mResponses[std::min(mHeads.size(), mResponses.size()) - 1];
        auto route = mRoutes.find(PathOf(inHead));
        if (route != mRoutes.end())
            responder = route->second;
    }
    // A route holding an empty function ends in the 404 as well.
    return responder ? responder(inHead) : Error(404, "<html><body>Not Found</body></html>");
}

std::string CFakeWebServer::URL(const std::string& inPath) const
{
    return "http://" + HostAndPort() + inPath;
}

std::string CFakeWebServer::HostAndPort() const
{
    return "127.0.0.1:" + std::to_string(mServer.GetPort());
}

std::vector<std::string> CFakeWebServer::Heads()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mHeads;
}

std::vector<std::string> CFakeWebServer::Paths()
{
    std::vector<std::string> paths;
    for (const std::string& head : Heads())
        paths.push_back(PathOf(head));
    return paths;
}

size_t CFakeWebServer::Count(const std::string& inPath)
{
    std::vector<std::string> paths = Paths();
    return size_t(std::count(paths.begin(), paths.end(), inPath));
}

std::string CFakeWebServer::Page(const std::string& inBody, const std::string& inType,
                                 const std::string& inMoreHeaders)
{
    // inMoreHeaders goes in just before the blank line, so each header in it must end with its own
    // "\r\n".
    return "HTTP/1.1 200 OK\r\nContent-Type: " + inType + "\r\nContent-Length: " + std::to_string(inBody.size()) +
           "\r\n" + inMoreHeaders + "\r\n" + inBody;
}

std::string CFakeWebServer::Redirect(const std::string& inLocation, int inStatus)
{
    return "HTTP/1.1 " + std::to_string(inStatus) + " Moved\r\nLocation: " + inLocation +
           "\r\nContent-Length: 0\r\n\r\n";
}

std::string CFakeWebServer::NotModified()
{
    return "HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n";
}

std::string CFakeWebServer::Error(int inStatus, const std::string& inBody)
{
    return "HTTP/1.1 " + std::to_string(inStatus) + " Error\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(inBody.size()) + "\r\n\r\n" + inBody;
}

std::string CFakeWebServer::Header(const std::string& inHead, const std::string& inName)
{
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string head = lower(inHead);
    // The leading line break ties the match to the start of a header line: "Type" does not match
    // inside "Content-Type", and the request line is never matched. Lowering keeps the length, so
    // a position in the lowered head also fits inHead, from which the value is cut with its case
    // intact.
    const std::string key = "\r\n" + lower(inName) + ":";
    size_t at = head.find(key);
    if (at == std::string::npos)
        return "";
    size_t start = at + key.size();
    while (start < inHead.size() && inHead[start] == ' ')
        start++;
    size_t end = inHead.find("\r\n", start);
    return inHead.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
