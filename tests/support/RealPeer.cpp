// Starts real servers for the tests through peers.sh, run as a Unix program from under Wine; twin of RealPeer.h.
#include <winsock2.h>
#include "Win32(W).h"

#include "RealPeer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const DWORD kStartWait = 40000;     // the script itself gives up after 30 s
const DWORD kStopWait = 8000;

std::atomic<Uint32> gPeerCount{0};

// Wine shows the Unix root as drive Z:.
std::string WindowsPath(const std::string& inUnixPath)
{
    std::string out = "Z:";
    for (char c : inUnixPath)
        out += c == '/' ? '\\' : c;
    return out;
}

bool ReadFile(const std::string& inUnixPath, std::string& outText)
{
    std::ifstream in(WindowsPath(inUnixPath), std::ios::binary);
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    outText = s.str();
    while (!outText.empty() && (outText.back() == '\n' || outText.back() == '\r'))
        outText.pop_back();
    return true;
}

}  // namespace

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
    mLaunched = true;

    std::string status;
    DWORD start = ::GetTickCount();
    while (!ReadFile(mDir + "/status", status) && ::GetTickCount() - start < kStartWait)
        ::Sleep(50);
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
    while (::GetFileAttributesA(WindowsPath(mDir).c_str()) != INVALID_FILE_ATTRIBUTES &&
           ::GetTickCount() - start < kStopWait)
        ::Sleep(50);
}

std::string CRealPeer::GetAddress() const
{
    return "127.0.0.1:" + std::to_string(mPort);
}

// Wine starts a Unix program given by its Unix path; it hands back no process handle, so
// the script reports through files.
bool CRealPeer::RunScript(const std::string& inArgs)
{
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    if (!source) {
        mError = "peers.sh could not be found: QUORVEL_SOURCE_DIR is not set";
        return false;
    }
    std::string cmd = std::string("/bin/bash ") + source + "/tests/support/peers.sh " + inArgs;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA("/bin/bash", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        mError = "peers.sh could not be started (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    if (pi.hProcess)
        ::CloseHandle(pi.hProcess);
    if (pi.hThread)
        ::CloseHandle(pi.hThread);
    return true;
}
