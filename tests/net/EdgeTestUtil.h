// Shared by the SOCKS, proxy, HTTP client and tunnel tests: the system proxy settings and raw reads of a fake peer.
#pragma once

#include "FakeServer.h"

#include <string>

// The proxy settings this test process sees in place of the system's: none, or the proxy
// text given. The system's own settings come back at the end.
class StTestProxy {
public:
    explicit StTestProxy(const std::string& inProxy = std::string());
    ~StTestProxy();
    void Set(const std::string& inProxy);
    // The system's settings again, as StSystemProxy writes them.
    void UseSystem();
};

// Holds the Internet settings of the test's Wine prefix for the test's whole life, so that
// tests running side by side do not see each other's proxy; sets them as given (an empty
// proxy text turns the proxy off) and turns the proxy off again at the end.
class StSystemProxy {
public:
    explicit StSystemProxy(const std::string& inProxy = std::string(), const std::string& inBypass = std::string());
    ~StSystemProxy();
    void Set(const std::string& inProxy, const std::string& inBypass = std::string());

private:
    void* mLock;
};

// A numeric address record of 127.0.0.1 and the port.
std::string LoopbackRecord(Uint16 inPort);

// The value of a header line of the head, or "" (the first line has the name "").
std::string HeadLine(const std::string& inHead, const std::string& inName);
