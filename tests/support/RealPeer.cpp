// Starts real servers for the tests through peers.sh, run as a Unix program from under Wine; twin of RealPeer.h.
#include <winsock2.h>
#include "Win32(W).h"

#include "RealPeer.h"
#include "UnixScript.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

const DWORD kStartWait = 40000;     // the script itself gives up after 30 s
const DWORD kStopWait = 8000;

// Tells apart peers made by one process within the same tick, whose folder names would otherwise
// be equal.
std::atomic<Uint32> gPeerCount{0};

}  // namespace

// The port is left 0 in the zeroed address, so bind lets the system choose one and getsockname
// tells which. The socket is closed before returning, which leaves the port for the peer to bind;
// 0 means that no port was found.
Uint16 FindFreePort()
{
    WSADATA data;
    ::WSAStartup(0x0101, &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(addr);
    Uint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::closesocket(s);
    ::WSACleanup();
    return port;
}

CRealPeer::CRealPeer(const char* inKind) : mKind(inKind)
{
    char dir[128];
    std::snprintf(dir, sizeof(dir), "/tmp/quorvel-peer-%lu-%lu-%u", ::GetCurrentProcessId(), ::GetTickCount(),
                  unsigned(gPeerCount++));
    mDir = dir;
    mPort = FindFreePort();
    if (!mPort) {
        mError = "no free port on 127.0.0.1";
        return;
    }
    if (!RunScript("start " + mKind + " " + mDir + " " + std::to_string(mPort)))
        return;
    // Set before the wait, so that the destructor also runs the stop command for a peer that was
    // started but never became ready.
    mLaunched = true;

    // The condition accepts whatever the status says: "ready" means running, other text goes into
    // mError as the reason, and an empty status is reported as no answer in time.
    std::string status = WaitForStatus(mDir + "/status", kStartWait, [](const std::string&) { return true; });
    if (status == "ready")
        mRunning = true;
    else
        mError = "the " + mKind + " peer did not start: " + (status.empty() ? std::string("no answer from peers.sh within 40 s") : status);
}

CRealPeer::~CRealPeer()
{
    if (!mLaunched)
        return;
    if (!RunScript("stop " + mDir))
        return;
    // the script removes the folder once the peer has gone
    DWORD start = ::GetTickCount();
    // Polls every 50 ms for at most 8 s, so a folder that stays does not hang the test. The
    // unsigned difference of the ticks stays right when the counter wraps.
    while (::GetFileAttributesA(WindowsPath(mDir).c_str()) != INVALID_FILE_ATTRIBUTES &&
           ::GetTickCount() - start < kStopWait)
        ::Sleep(50);
}

std::string CRealPeer::GetAddress() const
{
    return "127.0.0.1:" + std::to_string(mPort);
}

bool CRealPeer::RunScript(const std::string& inArgs)
{
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    if (!source) {
        mError = "peers.sh could not be found: QUORVEL_SOURCE_DIR is not set";
        return false;
    }
    return StartUnixScript(std::string(source) + "/tests/support/peers.sh", inArgs, mError);
}
