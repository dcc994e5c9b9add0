// A web server of its own for the tests: it answers a list of responses in turn, or each
// request by its path, and records every request head.
#pragma once

#include "FakeServer.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CFakeWebServer {
public:
    // The head of the request in, the whole response out.
    typedef std::function<std::string(const std::string& inHead)> TResponder;

    // Every request answered by the next response of the list (the last again when it runs out).
    explicit CFakeWebServer(std::vector<std::string> inResponses, bool inCloseAfterEach = false);
    // Every request answered by the route of its path (query included); 404 without one.
    CFakeWebServer();

    void Route(const std::string& inPath, const std::string& inResponse);
    void Route(const std::string& inPath, TResponder inResponder);

    std::string URL(const std::string& inPath) const;
    // "127.0.0.1:port"
    std::string HostAndPort() const;
    std::vector<std::string> Heads();
    // The path of each request, in order.
    std::vector<std::string> Paths();
    size_t Count(const std::string& inPath);
    size_t Connections() { return mServer.GetConnectionCount(); }
    void SetBytesPerWrite(Uint32 inBytes) { mBytesPerWrite = inBytes; }

    // Whole responses.
    static std::string Page(const std::string& inBody, const std::string& inType = "text/html",
                            const std::string& inMoreHeaders = "");
    static std::string Redirect(const std::string& inLocation, int inStatus = 302);
    static std::string NotModified();
    static std::string Error(int inStatus, const std::string& inBody);
    // A request header's value, "" when absent.
    static std::string Header(const std::string& inHead, const std::string& inName);

private:
    std::string Answer(const std::string& inHead);

    std::mutex mLock;
    std::vector<std::string> mResponses;
    std::map<std::string, TResponder> mRoutes;
    std::vector<std::string> mHeads;
    std::atomic<Uint32> mBytesPerWrite{0};
    CFakeServer mServer;        // last: its threads use the members above until it goes
};
