// Winsock half of URegularTransport.h: non-blocking sockets whose events hidden windows pass on; twin of URegularTransport.cpp.
// winsock2 before the Windows headers, which would bring the older one
#include <winsock2.h>
#include "Win32(W).h"

#include "URegularTransport(W).h"
#include "UTransport.h"

#include "UApplication.h"
#include "UError.h"

#include <cstring>

// Carries out the socket and name-lookup calls of the portable half on Winsock.
// _StartSystemSockets has to come first, because each new socket and each lookup names one of the
// two hidden windows as the place for its messages. Winsock then posts to that window, and its
// procedure turns the message into a call of _SocketEvent or _LookupDone, so results arrive only
// while messages are being dispatched. Setup calls fail by raising the system's error, bind and
// connect return it, and sends and reads just report the bytes they moved.
static_assert(kNoSocket == INVALID_SOCKET && sizeof(TSocketID) == sizeof(SOCKET), "a socket fits its id");
static_assert(sizeof(TLookupID) == sizeof(HANDLE), "a lookup handle fits its id");
static_assert(kLookupBufSize >= MAXGETHOSTSTRUCT, "a lookup's answer fits its buffer");
static_assert(kSocketErrNoData == WSANO_DATA && kSocketErrRefused == WSAECONNREFUSED, "the system's numbers");

namespace {

// The one window message of both hidden windows; the async window tells whom a lookup is for
// by its number.
const UINT kSocketMsg = 883;
const UINT kFirewallTargetLookupMsg = 885;
const UINT kFirewallLookupMsg = 886;
const char kSockClass[] = "URegularTransport-sock";
const char kAsyncClass[] = "URegularTransport-async";

const int kReceiveBufSize = 4 << 20;        // a large transaction waits whole and one read takes it
const Uint32 kSendPieceSize = 32768;         // for stacks that refuse large sends (WSAEFAULT)

// Null until _StartSystemSockets makes it; being set is also how that function knows it has run
// before.
HWND gSockWindow = nullptr;
HWND gAsyncWindow = nullptr;

SOCKET Sock(TSocketID inSock)
{
    return SOCKET(inSock);
}

// Nothing may unwind through the system's dispatch: a failure to post is dropped.
LRESULT CALLBACK SockWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg != kSocketMsg)
        return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
    ESocketEvent event;
    // The low word of the long parameter holds the event and the high word its error; the word
    // parameter is the socket itself.
    switch (WSAGETSELECTEVENT(inLParam)) {
        case FD_READ:    event = sockEvent_Read; break;
        case FD_WRITE:   event = sockEvent_Write; break;
        case FD_CONNECT: event = sockEvent_Connect; break;
        case FD_CLOSE:   event = sockEvent_Close; break;
        // FD_ACCEPT is among the events _NewSystemSocket asks for but has no ESocketEvent, so it
        // ends here.
        default:         return 0;
    }
    try {
        _SocketEvent(TSocketID(inWParam), event, WSAGETSELECTERROR(inLParam));
    } catch (...) {
    }
    return 0;
}

// Here the word parameter is the handle that _StartSystemLookup returned, which the portable half
// uses to find the waiting transport.
LRESULT CALLBACK AsyncWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    ELookupFor whom;
    switch (inMsg) {
        case kSocketMsg:               whom = lookup_Connect; break;
        case kFirewallTargetLookupMsg: whom = lookup_FirewallTarget; break;
        case kFirewallLookupMsg:       whom = lookup_Firewall; break;
        default:                       return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
    }
    try {
        _LookupDone(whom, TLookupID(inWParam), WSAGETASYNCERROR(inLParam));
    } catch (...) {
    }
    return 0;
}

HWND MakeHiddenWindow(const char* inClass, WNDPROC inProc)
{
    HINSTANCE inst = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    // Registering a class name twice in one module fails, so an existing registration is used as
    // it is.
    if (!::GetClassInfoA(inst, inClass, &wc)) {
        std::memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = inProc;
        wc.hInstance = inst;
        wc.lpszClassName = inClass;
        if (!::RegisterClassA(&wc))
            _FailLastWinError(__FILE__, __LINE__);
    }
    // Without WS_VISIBLE the window never shows; it exists only to have messages dispatched to its
    // procedure.
    HWND wnd = ::CreateWindowA(inClass, "", WS_OVERLAPPED, 0, 0, 32, 32, nullptr, nullptr, inst, nullptr);
    if (!wnd)
        _FailLastWinError(__FILE__, __LINE__);
    return wnd;
}

void CleanupWinsock()
{
    ::WSACleanup();
}

}  // namespace

// Read when a socket is made, so a change reaches later sockets only; an existing one needs
// _SetSystemSendBufSize.
Int32 gSystemSendBufSize = 65536;

void _SetSystemSendBufSize(TSocketID inSock, Int32 inBytes)
{
    int size = inBytes;
    if (::setsockopt(Sock(inSock), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof(size)) ==
        SOCKET_ERROR)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
}

Int32 _GetSystemSendBufSize(TSocketID inSock)
{
    int size = 0;
    int length = sizeof(size);
    if (::getsockopt(Sock(inSock), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), &length) == SOCKET_ERROR)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
    return size;
}

void _StartSystemSockets()
{
    if (gSockWindow)
        return;
    gSockWindow = MakeHiddenWindow(kSockClass, SockWindowProc);
    gAsyncWindow = MakeHiddenWindow(kAsyncClass, AsyncWindowProc);

    WSADATA data;
    // The version has its major number in the low byte, so this asks for 1.1. WSAStartup returns
    // its error directly, as WSAGetLastError cannot be relied on before it has succeeded.
    int err = ::WSAStartup(0x0101, &data);
    if (err)
        _FailWinError(err, __FILE__, __LINE__);
    // Installed only after a successful start, since WSACleanup has to pair with one.
    UProgramCleanup::InstallSystem(CleanupWinsock);
}

TSocketID _NewSystemSocket(bool inStream)
{
    SOCKET sock = ::socket(AF_INET, inStream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (sock == INVALID_SOCKET)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);

    int sndBuf = gSystemSendBufSize;
    int rcvBuf = kReceiveBufSize;
    // a request goes out in one send, and waiting to join it with more only delays its reply
    BOOL noDelay = TRUE;
    // The chain stops at the first call that fails. TCP_NODELAY is for streams only, hence the
    // inStream test, and WSAAsyncSelect also makes the socket non-blocking.
    if ((inStream && ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                                  sizeof(noDelay)) == SOCKET_ERROR) ||
        ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sndBuf), sizeof(sndBuf)) ==
            SOCKET_ERROR ||
        ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&rcvBuf), sizeof(rcvBuf)) ==
            SOCKET_ERROR ||
        ::WSAAsyncSelect(sock, gSockWindow, kSocketMsg, FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE) ==
            SOCKET_ERROR) {
        // Saved first, because closesocket may replace the last error.
        int err = ::WSAGetLastError();
        ::closesocket(sock);
        _FailWinError(err, __FILE__, __LINE__);
    }
    return TSocketID(sock);
}

// Messages already posted for the socket can still be delivered afterwards; _SocketEvent ignores
// an id that no listed transport holds.
void _CloseSystemSocket(TSocketID inSock)
{
    ::closesocket(Sock(inSock));
}

// 2 ends both sending and receiving, but the handle stays open until _CloseSystemSocket.
void _ShutdownSystemSocket(TSocketID inSock)
{
    ::shutdown(Sock(inSock), 2);
}

int _BindSystemSocket(TSocketID inSock)
{
    sockaddr_in local;
    // The zeroes left in address and port mean any local address and a port of the system's
    // choosing.
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    if (::bind(Sock(inSock), reinterpret_cast<sockaddr*>(&local), sizeof(local)) == SOCKET_ERROR)
        return ::WSAGetLastError();
    return 0;
}

int _StartSystemConnect(TSocketID inSock, const Uint8 inHost[4], Uint16 inPort)
{
    sockaddr_in remote;
    std::memset(&remote, 0, sizeof(remote));
    remote.sin_family = AF_INET;
    remote.sin_port = htons(inPort);
    // The host bytes are already in network order, so unlike the port they are copied unchanged.
    std::memcpy(&remote.sin_addr, inHost, 4);
    if (::connect(Sock(inSock), reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == SOCKET_ERROR) {
        int err = ::WSAGetLastError();
        // On a non-blocking socket this is the normal answer: the connect is under way and
        // FD_CONNECT brings its outcome.
        if (err != WSAEWOULDBLOCK)
            return err;
    }
    return 0;
}

// A stack that refuses large sends (WSAEFAULT) gets pieces of 32 KB.
Uint32 _SystemSend(TSocketID inSock, const Uint8* inData, Uint32 inSize)
{
    Uint32 total = 0;
    Uint32 limit = inSize;
    while (total < inSize) {
        Uint32 chunk = inSize - total < limit ? inSize - total : limit;
        int n = ::send(Sock(inSock), reinterpret_cast<const char*>(inData + total), int(chunk), 0);
        // The limit drops only once, so a second WSAEFAULT ends the loop instead of repeating
        // forever. If 100000 bytes are refused whole, they go as three pieces of 32768 and one of
        // 1696.
        if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEFAULT && limit > kSendPieceSize) {
            limit = kSendPieceSize;
            continue;
        }
        // A full socket and a real error both end here; the caller sees only a total below inSize,
        // and SendBuffer, Send and FlushQueue keep the rest queued.
        if (n <= 0)
            break;
        total += Uint32(n);
    }
    return total;
}

Uint32 _SystemReceive(TSocketID inSock, void* outData, Uint32 inSize)
{
    // The size must fit an int, which ReceiveSome sees to by capping it. A closed peer, an empty
    // socket and an error all give 0.
    int n = ::recv(Sock(inSock), static_cast<char*>(outData), int(inSize), 0);
    return n > 0 ? Uint32(n) : 0;
}

Uint32 _SystemReceiveInto(TSocketID inSock, const SReceiveArea* inAreas, Uint32 inCount)
{
    // inCount must not exceed this array; ReceiveInto hands larger requests to its base class.
    // Areas fill in order: with 15 bytes waiting, areas of 10 and 20 get 10 and 5.
    WSABUF areas[kMaxReceiveAreas];
    for (Uint32 i = 0; i < inCount; i++) {
        areas[i].len = inAreas[i].size;
        areas[i].buf = static_cast<char*>(inAreas[i].data);
    }
    DWORD got = 0;
    // Winsock reads the flags as well as writing them, so they must start at 0.
    DWORD flags = 0;
    if (::WSARecv(Sock(inSock), areas, inCount, &got, &flags, nullptr, nullptr) == SOCKET_ERROR)
        return 0;
    return Uint32(got);
}

bool _SystemWaiting(TSocketID inSock, Uint32& outSize)
{
    u_long n = 0;
    if (::ioctlsocket(Sock(inSock), FIONREAD, &n) == SOCKET_ERROR) {
        // GetReceiveSize uses the size without looking at the result, so a failed query must still
        // set it.
        outSize = 0;
        return false;
    }
    outSize = Uint32(n);
    return true;
}

void _SystemLocalAddress(TSocketID inSock, Uint8 outHost[4], Uint16& outPort)
{
    sockaddr_in local;
    int len = sizeof(local);
    if (::getsockname(Sock(inSock), reinterpret_cast<sockaddr*>(&local), &len) == SOCKET_ERROR)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
    // A socket bound to any address reports 0 until it is connected. The machine's own name is
    // then looked up, which can block; the port from getsockname is kept.
    if (local.sin_addr.s_addr == 0) {
        char name[256];
        if (::gethostname(name, sizeof(name)) == SOCKET_ERROR)
            _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
        const hostent* host = ::gethostbyname(name);
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
        std::memcpy(&local.sin_addr, host->h_addr_list[0], 4);
    }
    outPort = ntohs(local.sin_port);
    std::memcpy(outHost, &local.sin_addr, 4);
}

bool _SystemDottedAddress(const char* inName, Uint8 outHost[4])
{
    unsigned long dotted = ::inet_addr(inName);
    if (dotted == INADDR_NONE)
        return false;
    std::memcpy(outHost, &dotted, 4);
    return true;
}

TLookupID _StartSystemLookup(const char* inName, ELookupFor inFor, Uint8* ioBuf)
{
    const UINT msg = inFor == lookup_FirewallTarget ? kFirewallTargetLookupMsg
                   : inFor == lookup_Firewall       ? kFirewallLookupMsg
                                                    : kSocketMsg;
    HANDLE h = ::WSAAsyncGetHostByName(gAsyncWindow, msg, inName, reinterpret_cast<char*>(ioBuf), kLookupBufSize);
    // Without a handle no message will come, so the failure is raised here and StartLookup frees
    // the buffer.
    if (!h)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
    return TLookupID(h);
}

// The answer may already be posted when this is called; CancelLookup also clears the transport's
// id, so a late message finds no one.
void _CancelSystemLookup(TLookupID inLookup)
{
    ::WSACancelAsyncRequest(reinterpret_cast<HANDLE>(inLookup));
}

bool _SystemLookupAddress(const Uint8* inBuf, Uint8 outHost[4])
{
    // The record's pointers lead into this same buffer, so it must be read where Winsock wrote it,
    // and only after a lookup that ended without error.
    const hostent* host = reinterpret_cast<const hostent*>(inBuf);
    if (!host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(outHost, host->h_addr_list[0], 4);
    return true;
}
