// Real servers for the network tests (SOCKS server, web server, HTTP proxy), started on 127.0.0.1 through peers.sh.
#pragma once

#include "Types.h"

#include <string>

// Starts the peer in its own folder on a free port and stops it when destroyed. A peer that
// cannot start says why in GetError; tests fail on it rather than skip.
class CRealPeer {
public:
    // "socks", "http" or "proxy"
    explicit CRealPeer(const char* inKind);
    ~CRealPeer();
    CRealPeer(const CRealPeer&) = delete;
    CRealPeer& operator=(const CRealPeer&) = delete;

    bool IsRunning() const { return mRunning; }
    const std::string& GetError() const { return mError; }
    Uint16 GetPort() const { return mPort; }
    // "127.0.0.1:port"
    std::string GetAddress() const;

private:
    bool RunScript(const std::string& inArgs);

    std::string mKind;
    std::string mDir;       // a Unix path
    Uint16 mPort = 0;
    bool mLaunched = false; // the start script ran, so the stop script must
    bool mRunning = false;
    std::string mError;
};

// A port on 127.0.0.1 that nothing listens on at the moment.
Uint16 FindFreePort();
