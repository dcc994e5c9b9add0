// Winsock half of URegularTransport.h: non-blocking sockets whose events hidden windows post as messages; twin of URegularTransport.cpp.
// winsock2 before the Windows headers, which would bring the older one
#include <winsock2.h>
#include "Win32(W).h"

#include "URegularTransport.h"
#include "UTransportObj.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

#include <cstring>

namespace {

// The one window message of both hidden windows; the async window tells its lookups apart
// by the same number.
const UINT kSocketMsg = 883;
const UINT kFirewallTargetLookupMsg = 885;
const UINT kFirewallLookupMsg = 886;
const char kSockClass[] = "URegularTransport-sock";
const char kAsyncClass[] = "URegularTransport-async";

const Uint32 kLookupBufSize = 1024;          // MAXGETHOSTSTRUCT
const Uint16 kConnectInProgress = 0xFFFF;
const int kSendBufSize = 65536;
const int kReceiveBufSize = 4 << 20;        // a large transaction waits whole and one read takes it
const Uint32 kSendPieceSize = 32768;         // for stacks that refuse large sends (WSAEFAULT)
// Read at least this much towards a wanted size: a small reply then comes in one receive.
const Uint32 kPendingReadSize = 16384;
// At most this many areas go to one receive of the system.
const Uint32 kMaxReceiveAreas = 128;

}  // namespace

// Steps of a connection through a SOCKS version 4 firewall:
//   step                     moves on when                                  to
//   socks_LookingUpBoth      the target's name is found                     socks_LookingUpFirewall
//                            the firewall's name is found                   socks_LookingUpTarget
//   socks_LookingUpTarget,   that name is found: the firewall is            socks_Connecting
//   socks_LookingUpFirewall  connected to
//   socks_Connecting         connected: the request is sent                 socks_RequestSent
//   socks_RequestSent        the reply grants it (105)                      socks_Granted
//                            it refuses, or the firewall hangs up (106)     socks_Refused
//   socks_Granted            the transport is connected
//   socks_Refused            final
// A failed lookup, connect or request send posts 106 and ends there too.
enum ESocksStep : Uint8 {
    socks_LookingUpBoth,
    socks_LookingUpTarget,
    socks_LookingUpFirewall,
    socks_Connecting,
    socks_RequestSent,
    socks_Granted,
    socks_Refused
};

// The firewall's port and lookup live in the transport's own fields.
struct SFirewallRecord {
    Uint8 firewallHost[4];        // network order
    Uint8 targetHost[4];
    HANDLE lookup;                // of the target's name
    Uint8* lookupBuf;
    Uint16 targetPort;            // machine order
    ESocksStep step;
    Uint8 reply[kSocksReplySize]; // gathered over as many reads as it takes
    Uint32 replySize;
};

struct TRegularTransportObj final : TTransportObj {
    ~TRegularTransportObj() override;

    Uint32 GetLocalAddress(void* outAddr, Uint32 inMaxSize) override;
    bool IsConnected() override;
    void StartConnect(const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs) override;
    void StartConnectThruFirewall(const void* inTarget, Uint32 inTargetSize, const void* inFirewall,
                                  Uint32 inFirewallSize, Uint32 inMaxSecs, Uint32 inOptions) override;
    Uint16 GetConnectStatus() override;
    void Disconnect() override;
    void SendBuffer(void* inBuf) override;
    void Send(const void* inData, Uint32 inSize) override;
    bool ReceiveBuffer(void*& outBuf, Uint32& outSize) override;
    Uint32 Receive(void* outData, Uint32 inMaxSize) override;
    Uint32 ReceiveInto(const SReceiveArea* inAreas, Uint32 inCount) override;
    Uint32 GetReceiveSize() override;
    Uint32 GetUnsentSize() override;
    void NotifyReceivedSize(Uint32 inSize) override;
    void NotifyReadyToSend() override;
    bool IsReadyToSend() override;

    TRegularTransportObj* next = nullptr;   // the unit's list, newest first
    SOCKET sock = INVALID_SOCKET;
    SSendBufferHead* queue = nullptr;       // oldest first
    HANDLE lookup = nullptr;
    Uint8* lookupBuf = nullptr;
    // bytes read from the socket ahead of the owner (see NotifyReceivedSize)
    Uint8* pending = nullptr;
    Uint32 pendingCap = 0;
    Uint32 pendingEnd = 0;
    Uint32 pendingRead = 0;
    Uint32 wanted = 0;
    Uint16 port = 0;                        // of a name being looked up
    Uint16 connectState = 0;                // kConnectInProgress, else the last Winsock error (0 = none)
    SFirewallRecord* firewall = nullptr;    // null unless connecting through a SOCKS firewall
    bool connected = false;
    // the last receive emptied the socket, and no read event has come since: the next bytes
    // will bring one, so there is nothing to look for
    bool drained = false;
    bool readyWanted = false;
    bool closeWhenEmpty = false;
    bool isStream = false;
};

namespace {

TRegularTransportObj* gTransports = nullptr;
HWND gSockWindow = nullptr;
HWND gAsyncWindow = nullptr;

void Post(TRegularTransportObj* inTpt, Uint32 inMsg)
{
    _PostToOwner(inTpt, inMsg);
}

// Read events pile up while the owner reads on its own (each receive re-arms one), and each
// would have the owner read again before it took what it has: one 100 in the queue says it all.
void PostDataArrived(TRegularTransportObj* inTpt)
{
    if (inTpt->proc)
        UApplication::ReplaceMessage(msg_DataArrived, nullptr, 0, 0, inTpt->proc, inTpt->context,
                                     static_cast<TTransportObj*>(inTpt));
}

SSendBufferHead* HeadOf(void* inBuf)
{
    return static_cast<SSendBufferHead*>(inBuf) - 1;
}

Uint8* DataOf(SSendBufferHead* inHead)
{
    return reinterpret_cast<Uint8*>(inHead + 1);
}

Uint32 QueueLength(TRegularTransportObj* inTpt)
{
    Uint32 n = 0;
    for (SSendBufferHead* b = inTpt->queue; b; b = b->next)
        n++;
    return n;
}

void AppendToQueue(TRegularTransportObj* inTpt, SSendBufferHead* inHead)
{
    inHead->next = nullptr;
    SSendBufferHead** link = &inTpt->queue;
    while (*link)
        link = &(*link)->next;
    *link = inHead;
}

void FreeQueue(TRegularTransportObj* inTpt)
{
    while (SSendBufferHead* b = inTpt->queue) {
        inTpt->queue = b->next;
        UMemory::Dispose(b);
    }
}

void CancelLookup(TRegularTransportObj* inTpt)
{
    if (inTpt->lookup)
        ::WSACancelAsyncRequest(inTpt->lookup);
    inTpt->lookup = nullptr;
    UMemory::Dispose(inTpt->lookupBuf);
    inTpt->lookupBuf = nullptr;
}

void FreePending(TRegularTransportObj* inTpt)
{
    UMemory::Dispose(inTpt->pending);
    inTpt->pending = nullptr;
    inTpt->pendingCap = inTpt->pendingEnd = inTpt->pendingRead = 0;
}

Uint32 PendingSize(TRegularTransportObj* inTpt)
{
    return inTpt->pendingEnd - inTpt->pendingRead;
}

// Bytes the socket holds; false when the query fails.
bool SocketWaiting(TRegularTransportObj* inTpt, Uint32& outSize)
{
    u_long n = 0;
    if (::ioctlsocket(inTpt->sock, FIONREAD, &n) == SOCKET_ERROR) {
        outSize = 0;
        return false;
    }
    outSize = Uint32(n);
    return true;
}

Uint32 ReceiveSome(TRegularTransportObj* inTpt, void* outData, Uint32 inSize)
{
    if (inSize == 0)
        return 0;
    int n = ::recv(inTpt->sock, static_cast<char*>(outData), int(inSize > 0x7FFFFFFF ? 0x7FFFFFFF : inSize), 0);
    Uint32 got = n > 0 ? Uint32(n) : 0;
    inTpt->drained = got < inSize;
    return got;
}

// Sends what the socket takes. It goes on until a send fails, because only a send that would
// block makes the socket report later that it can take more. A stack that refuses large
// sends (WSAEFAULT) gets pieces of 32 KB.
Uint32 SendSome(TRegularTransportObj* inTpt, const Uint8* inData, Uint32 inSize)
{
    Uint32 total = 0;
    Uint32 limit = inSize;
    while (total < inSize) {
        Uint32 chunk = inSize - total < limit ? inSize - total : limit;
        int n = ::send(inTpt->sock, reinterpret_cast<const char*>(inData + total), int(chunk), 0);
        if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEFAULT && limit > kSendPieceSize) {
            limit = kSendPieceSize;
            continue;
        }
        if (n <= 0)
            break;
        total += Uint32(n);
    }
    return total;
}

// Reads into the pending input until it holds the wanted size, then tells the owner once. One
// receive does it: a short one has emptied the socket, and the next bytes bring a read event.
// It may take more than the wanted size, which the owner's next receive gets first.
void ReadTowardsWanted(TRegularTransportObj* inTpt)
{
    Uint32 have = PendingSize(inTpt);
    if (have < inTpt->wanted && !inTpt->drained) {
        // keep the unread bytes at the front
        if (inTpt->pendingRead && have)
            std::memmove(inTpt->pending, inTpt->pending + inTpt->pendingRead, have);
        inTpt->pendingRead = 0;
        inTpt->pendingEnd = have;
        Uint32 want = inTpt->wanted - have < kPendingReadSize ? kPendingReadSize : inTpt->wanted - have;
        if (have + want > inTpt->pendingCap) {
            inTpt->pending = static_cast<Uint8*>(UMemory::Reallocate(inTpt->pending, have + want));
            inTpt->pendingCap = have + want;
        }
        inTpt->pendingEnd += ReceiveSome(inTpt, inTpt->pending + have, want);
    }
    if (inTpt->wanted && PendingSize(inTpt) >= inTpt->wanted) {
        inTpt->wanted = 0;
        Post(inTpt, msg_DataArrived);
    }
}

// Sends queued buffers, oldest first, until the socket takes no more.
void FlushQueue(TRegularTransportObj* inTpt)
{
    while (SSendBufferHead* b = inTpt->queue) {
        b->sent += SendSome(inTpt, DataOf(b) + b->sent, b->size - b->sent);
        if (b->sent < b->size)
            return;
        inTpt->queue = b->next;
        UMemory::Dispose(b);
    }
}

// Binds to any local address and starts a non-blocking connect; returns the Winsock error
// (0 when under way).
int ConnectTo(TRegularTransportObj* inTpt, const Uint8 inHost[4], Uint16 inPort)
{
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    if (::bind(inTpt->sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == SOCKET_ERROR)
        return ::WSAGetLastError();

    sockaddr_in remote;
    std::memset(&remote, 0, sizeof(remote));
    remote.sin_family = AF_INET;
    remote.sin_port = htons(inPort);
    std::memcpy(&remote.sin_addr, inHost, 4);
    inTpt->connectState = kConnectInProgress;
    if (::connect(inTpt->sock, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == SOCKET_ERROR) {
        int err = ::WSAGetLastError();
        if (err != WSAEWOULDBLOCK) {
            inTpt->connectState = 0;
            return err;
        }
    }
    return 0;
}

TRegularTransportObj* FindBySocket(SOCKET inSock)
{
    for (TRegularTransportObj* t = gTransports; t; t = t->next)
        if (t->sock == inSock)
            return t;
    return nullptr;
}

TRegularTransportObj* FindByLookup(HANDLE inLookup)
{
    for (TRegularTransportObj* t = gTransports; t; t = t->next)
        if (t->lookup == inLookup)
            return t;
    return nullptr;
}

// --- SOCKS version 4 firewall

void FreeFirewall(TRegularTransportObj* inTpt)
{
    SFirewallRecord* fw = inTpt->firewall;
    if (!fw)
        return;
    if (fw->lookup)
        ::WSACancelAsyncRequest(fw->lookup);
    UMemory::Dispose(fw->lookupBuf);
    UMemory::Dispose(fw);
    inTpt->firewall = nullptr;
}

TRegularTransportObj* FindByFirewallLookup(HANDLE inLookup)
{
    for (TRegularTransportObj* t = gTransports; t; t = t->next)
        if (t->firewall && t->firewall->lookup == inLookup)
            return t;
    return nullptr;
}

void FirewallRefused(TRegularTransportObj* inTpt, int inError)
{
    inTpt->firewall->step = socks_Refused;
    inTpt->connectState = Uint16(inError);
    Post(inTpt, msg_ConnectionRefused);
}

// Both addresses known: connect to the firewall.
void FirewallConnect(TRegularTransportObj* inTpt)
{
    if (inTpt->firewall->step != socks_Connecting)
        return;
    int err = ConnectTo(inTpt, inTpt->firewall->firewallHost, inTpt->port);
    if (err)
        FirewallRefused(inTpt, err);
}

// Starts a lookup whose answer comes to the async window as inMsg.
HANDLE StartLookup(const char* inName, UINT inMsg, Uint8*& outBuf)
{
    outBuf = static_cast<Uint8*>(UMemory::New(kLookupBufSize));
    HANDLE h = ::WSAAsyncGetHostByName(gAsyncWindow, inMsg, inName, reinterpret_cast<char*>(outBuf), kLookupBufSize);
    if (!h) {
        int err = ::WSAGetLastError();
        UMemory::Dispose(outBuf);
        outBuf = nullptr;
        _FailWinError(err, __FILE__, __LINE__);
    }
    return h;
}

// The first address of a finished lookup; false when it has none.
bool LookupAddress(const Uint8* inBuf, Uint8 outHost[4])
{
    const hostent* host = reinterpret_cast<const hostent*>(inBuf);
    if (!host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(outHost, host->h_addr_list[0], 4);
    return true;
}

void HandleFirewallLookupDone(UINT inMsg, HANDLE inLookup, int inError)
{
    bool target = inMsg == kFirewallTargetLookupMsg;
    TRegularTransportObj* t = target ? FindByFirewallLookup(inLookup) : FindByLookup(inLookup);
    if (!t || !t->firewall)
        return;
    SFirewallRecord* fw = t->firewall;
    Uint8*& buf = target ? fw->lookupBuf : t->lookupBuf;
    bool awaited = fw->step == socks_LookingUpBoth ||
                   fw->step == (target ? socks_LookingUpTarget : socks_LookingUpFirewall);

    if (!inError && awaited && t->connectState != kConnectInProgress &&
        !LookupAddress(buf, target ? fw->targetHost : fw->firewallHost))
        inError = WSANO_DATA;
    if (inError) {
        FirewallRefused(t, inError);
    } else if (awaited && t->connectState != kConnectInProgress) {
        if (fw->step == socks_LookingUpBoth)
            fw->step = target ? socks_LookingUpFirewall : socks_LookingUpTarget;
        else
            fw->step = socks_Connecting;
        FirewallConnect(t);
    }
    (target ? fw->lookup : t->lookup) = nullptr;
    UMemory::Dispose(buf);
    buf = nullptr;
}

// Connected to the firewall: ask it to connect onwards.
void FirewallSendRequest(TRegularTransportObj* inTpt)
{
    SFirewallRecord* fw = inTpt->firewall;
    Uint8 request[kSocksRequestSize];
    MakeSocksRequest(fw->targetHost, fw->targetPort, request);
    fw->step = socks_RequestSent;
    if (SendSome(inTpt, request, kSocksRequestSize) < kSocksRequestSize)
        FirewallRefused(inTpt, WSAECONNREFUSED);
}

// The firewall's 8-byte reply may come in several reads; only bytes 0 and 1 are judged.
void FirewallRead(TRegularTransportObj* inTpt)
{
    SFirewallRecord* fw = inTpt->firewall;
    if (fw->step != socks_RequestSent)
        return;
    Uint32 got = ReceiveSome(inTpt, fw->reply + fw->replySize, sizeof(fw->reply) - fw->replySize);
    fw->replySize += got;
    if (fw->replySize < sizeof(fw->reply))
        return;
    if (!IsSocksGranted(fw->reply)) {
        FirewallRefused(inTpt, WSAECONNREFUSED);
        return;
    }
    inTpt->connectState = 0;
    inTpt->connected = true;
    fw->step = socks_Granted;
    Post(inTpt, msg_ConnectionEstablished);
}

// --- socket events

// Bytes waiting: 100 to the owner, or read towards the size it asked for.
void TellOfWaitingBytes(TRegularTransportObj* inTpt)
{
    Uint32 waiting;
    if (!SocketWaiting(inTpt, waiting) || waiting == 0)
        return;
    inTpt->drained = false;
    if (inTpt->wanted == 0)
        PostDataArrived(inTpt);
    else
        ReadTowardsWanted(inTpt);
}

void HandleRead(TRegularTransportObj* inTpt)
{
    if (!inTpt->proc)
        return;
    if (!inTpt->isStream) {
        Post(inTpt, msg_DataArrived);
        return;
    }
    if (!inTpt->connected) {
        if (inTpt->firewall)
            FirewallRead(inTpt);
        return;
    }

    // no query of the bytes waiting: the owner's receive finds them, and re-arms the event
    inTpt->drained = false;
    if (inTpt->wanted == 0)
        PostDataArrived(inTpt);
    else
        ReadTowardsWanted(inTpt);
}

void HandleWrite(TRegularTransportObj* inTpt)
{
    FlushQueue(inTpt);
    if (!inTpt->queue && inTpt->closeWhenEmpty) {
        ::shutdown(inTpt->sock, 2);
    } else if (inTpt->proc && inTpt->readyWanted && QueueLength(inTpt) <= 1) {
        inTpt->readyWanted = false;
        Post(inTpt, msg_ReadyToSend);
    }
}

void HandleConnect(TRegularTransportObj* inTpt, int inError)
{
    if (inError) {
        inTpt->connectState = Uint16(inError);
        Post(inTpt, msg_ConnectionRefused);
        return;
    }
    if (inTpt->firewall) {
        FirewallSendRequest(inTpt);
        return;
    }
    inTpt->connectState = 0;
    inTpt->connected = true;
    Post(inTpt, msg_ConnectionEstablished);
}

void HandleSocketEvent(SOCKET inSock, int inEvent, int inError)
{
    TRegularTransportObj* t = FindBySocket(inSock);
    if (!t)
        return;
    switch (inEvent) {
        case FD_READ:
            HandleRead(t);
            break;
        case FD_WRITE:
            HandleWrite(t);
            break;
        case FD_CONNECT:
            HandleConnect(t, inError);
            break;
        case FD_CLOSE:
            if (t->firewall && t->firewall->step != socks_Granted) {
                // the firewall hung up instead of answering; after a refusal the owner has
                // heard all there is to hear
                if (t->firewall->step == socks_RequestSent)
                    FirewallRefused(t, WSAECONNREFUSED);
                break;
            }
            // the peer's last bytes may have come without a read event of their own: the
            // owner hears of them before the close
            if (t->proc && t->isStream && t->connected)
                TellOfWaitingBytes(t);
            t->connected = false;
            Post(t, msg_ConnectionClosed);
            break;
    }
}

void HandleLookupDone(HANDLE inLookup, int inError)
{
    TRegularTransportObj* t = FindByLookup(inLookup);
    if (!t)
        return;
    if (inError) {
        t->connectState = Uint16(inError);
        Post(t, msg_ConnectionRefused);
    } else if (t->connectState != kConnectInProgress) {
        const hostent* host = reinterpret_cast<const hostent*>(t->lookupBuf);
        int err = WSANO_DATA;
        if (host->h_addr_list && host->h_addr_list[0])
            err = ConnectTo(t, reinterpret_cast<const Uint8*>(host->h_addr_list[0]), t->port);
        if (err) {
            t->connectState = Uint16(err);
            Post(t, msg_ConnectionRefused);
        }
    }
    t->lookup = nullptr;
    UMemory::Dispose(t->lookupBuf);
    t->lookupBuf = nullptr;
}

// Nothing may unwind through the system's dispatch: a failure to post is dropped.
LRESULT CALLBACK SockWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg == kSocketMsg) {
        try {
            HandleSocketEvent(SOCKET(inWParam), WSAGETSELECTEVENT(inLParam), WSAGETSELECTERROR(inLParam));
        } catch (...) {
        }
        return 0;
    }
    return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
}

LRESULT CALLBACK AsyncWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    if (inMsg == kSocketMsg) {
        try {
            HandleLookupDone(reinterpret_cast<HANDLE>(inWParam), WSAGETASYNCERROR(inLParam));
        } catch (...) {
        }
        return 0;
    }
    if (inMsg == kFirewallTargetLookupMsg || inMsg == kFirewallLookupMsg) {
        try {
            HandleFirewallLookupDone(inMsg, reinterpret_cast<HANDLE>(inWParam), WSAGETASYNCERROR(inLParam));
        } catch (...) {
        }
        return 0;
    }
    return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
}

HWND MakeHiddenWindow(const char* inClass, WNDPROC inProc)
{
    HINSTANCE inst = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    if (!::GetClassInfoA(inst, inClass, &wc)) {
        std::memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = inProc;
        wc.hInstance = inst;
        wc.lpszClassName = inClass;
        if (!::RegisterClassA(&wc))
            _FailLastWinError(__FILE__, __LINE__);
    }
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

// --- the unit

void URegularTransport::Init()
{
    if (gSockWindow)
        return;
    gSockWindow = MakeHiddenWindow(kSockClass, SockWindowProc);
    gAsyncWindow = MakeHiddenWindow(kAsyncClass, AsyncWindowProc);

    WSADATA data;
    int err = ::WSAStartup(0x0101, &data);
    if (err)
        _FailWinError(err, __FILE__, __LINE__);
    UProgramCleanup::InstallSystem(CleanupWinsock);
}

TTransportObj* URegularTransport::New(Uint32 inProtocol, Uint32)
{
    if (inProtocol != kProtocolTCP && inProtocol != kProtocolUDP)
        __Fail(kErrTransportNotSupported);

    bool isStream = inProtocol == kProtocolTCP;
    SOCKET sock = ::socket(AF_INET, isStream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (sock == INVALID_SOCKET)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);

    int sndBuf = kSendBufSize;
    int rcvBuf = kReceiveBufSize;
    // a request goes out in one send, and waiting to join it with more only delays its reply
    BOOL noDelay = TRUE;
    if ((isStream && ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                                  sizeof(noDelay)) == SOCKET_ERROR) ||
        ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sndBuf), sizeof(sndBuf)) ==
            SOCKET_ERROR ||
        ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&rcvBuf), sizeof(rcvBuf)) ==
            SOCKET_ERROR ||
        ::WSAAsyncSelect(sock, gSockWindow, kSocketMsg, FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE) ==
            SOCKET_ERROR) {
        int err = ::WSAGetLastError();
        ::closesocket(sock);
        _FailWinError(err, __FILE__, __LINE__);
    }

    TRegularTransportObj* t = new TRegularTransportObj();
    t->sock = sock;
    t->isStream = isStream;
    t->next = gTransports;
    gTransports = t;
    return t;
}

TRegularTransportObj::~TRegularTransportObj()
{
    for (TRegularTransportObj** link = &gTransports; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    ::closesocket(sock);
    CancelLookup(this);
    FreeFirewall(this);
    FreePending(this);
    FreeQueue(this);
    if (proc)
        UApplication::FlushMessages(proc, context, static_cast<TTransportObj*>(this));
}

Uint32 TRegularTransportObj::GetLocalAddress(void* outAddr, Uint32 inMaxSize)
{
    if (inMaxSize < 16)
        __Fail(kErrBadArgument);
    CheckObject(outAddr);

    sockaddr_in local;
    int len = sizeof(local);
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) == SOCKET_ERROR)
        _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
    if (local.sin_addr.s_addr == 0) {
        char name[256];
        if (::gethostname(name, sizeof(name)) == SOCKET_ERROR)
            _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
        const hostent* host = ::gethostbyname(name);
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            _FailWinError(::WSAGetLastError(), __FILE__, __LINE__);
        std::memcpy(&local.sin_addr, host->h_addr_list[0], 4);
    }

    SInternetAddress addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.type = kAddressType_Internet;
    addr.port = ntohs(local.sin_port);
    std::memcpy(addr.host, &local.sin_addr, 4);
    std::memcpy(outAddr, &addr, sizeof(addr));
    return sizeof(addr);
}

bool TRegularTransportObj::IsConnected()
{
    return connected;
}

namespace {

// A record read into its parts, a dotted name taken as the address it spells.
void ReadAddress(const void* inAddr, Uint32 inAddrSize, SAddressParts& outParts)
{
    UTransport::ReadAddressRecord(inAddr, inAddrSize, outParts);
    if (outParts.isName) {
        unsigned long dotted = ::inet_addr(outParts.name);
        if (dotted != INADDR_NONE) {
            std::memcpy(outParts.host, &dotted, 4);
            outParts.isName = false;
        }
    }
}

// A second connect while connected or connecting is the caller's mistake.
void CheckIdle(TRegularTransportObj* inTpt)
{
    if (inTpt->connected) {
        DebugBreak("URegularTransport - already connected");
        __Fail(kErrWrongState);
    }
    if (inTpt->connectState == kConnectInProgress || inTpt->lookup || inTpt->firewall) {
        DebugBreak("URegularTransport - already connecting");
        __Fail(kErrWrongState);
    }
}

}  // namespace

void TRegularTransportObj::StartConnect(const void* inAddr, Uint32 inAddrSize, Uint32)
{
    CheckIdle(this);

    SAddressParts parts;
    ReadAddress(inAddr, inAddrSize, parts);

    if (parts.isName) {
        port = parts.port;
        lookup = StartLookup(parts.name, kSocketMsg, lookupBuf);
        return;
    }

    int err = ConnectTo(this, parts.host, parts.port);
    if (err)
        _FailWinError(err, __FILE__, __LINE__);
}

void TRegularTransportObj::StartConnectThruFirewall(const void* inTarget, Uint32 inTargetSize,
                                                    const void* inFirewall, Uint32 inFirewallSize, Uint32, Uint32)
{
    CheckIdle(this);

    firewall = static_cast<SFirewallRecord*>(UMemory::NewClear(sizeof(SFirewallRecord)));
    SFirewallRecord* fw = firewall;
    try {
        SAddressParts target, wall;
        ReadAddress(inTarget, inTargetSize, target);
        ReadAddress(inFirewall, inFirewallSize, wall);

        fw->targetPort = target.port;
        fw->step = target.isName ? (wall.isName ? socks_LookingUpBoth : socks_LookingUpTarget)
                                 : (wall.isName ? socks_LookingUpFirewall : socks_Connecting);
        if (target.isName) {
            fw->lookup = StartLookup(target.name, kFirewallTargetLookupMsg, fw->lookupBuf);
        } else {
            std::memcpy(fw->targetHost, target.host, 4);
        }

        port = wall.port;
        if (wall.isName) {
            lookup = StartLookup(wall.name, kFirewallLookupMsg, lookupBuf);
            return;
        }
        std::memcpy(fw->firewallHost, wall.host, 4);
        if (fw->step == socks_Connecting) {
            int err = ConnectTo(this, fw->firewallHost, port);
            if (err)
                _FailWinError(err, __FILE__, __LINE__);
        }
    } catch (...) {
        FreeFirewall(this);
        throw;
    }
}

Uint16 TRegularTransportObj::GetConnectStatus()
{
    if (connected)
        return kConnectStatus_Connected;
    if (connectState == kConnectInProgress || lookup ||
        (firewall && (firewall->lookup || firewall->step == socks_RequestSent)))
        return kConnectStatus_Connecting;
    _FailWinError(connectState, __FILE__, __LINE__);
}

void TRegularTransportObj::Disconnect()
{
    ::shutdown(sock, 2);
    CancelLookup(this);
    FreeQueue(this);
}

namespace {

TRegularTransportObj* Socket(TTransportObj* inTpt)
{
    TRegularTransportObj* t = dynamic_cast<TRegularTransportObj*>(CheckObject(inTpt));
    if (!t)
        __Fail(kErrBadArgument);
    return t;
}

}  // namespace

void URegularTransport::StartDisconnect(TTransportObj* inTpt)
{
    TRegularTransportObj* t = Socket(inTpt);
    if (t->queue)
        t->closeWhenEmpty = true;
    else
        t->Disconnect();
}

void TRegularTransportObj::SendBuffer(void* inBuf)
{
    CheckObject(inBuf);
    SSendBufferHead* b = HeadOf(inBuf);
    if (queue) {
        AppendToQueue(this, b);
        return;
    }
    b->sent = SendSome(this, DataOf(b), b->size);
    if (b->sent >= b->size) {
        UMemory::Dispose(b);
        return;
    }
    b->next = nullptr;
    queue = b;
}

void TRegularTransportObj::Send(const void* inData, Uint32 inSize)
{
    if (inSize == 0)
        return;
    const Uint8* data = static_cast<const Uint8*>(inData);
    Uint32 sent = queue ? 0 : SendSome(this, data, inSize);
    if (sent >= inSize)
        return;
    void* rest = URegularTransport::NewBuffer(inSize - sent);
    std::memcpy(rest, data + sent, inSize - sent);
    AppendToQueue(this, HeadOf(rest));
}

void* URegularTransport::TakeUnsentBuffers(TTransportObj* inTpt)
{
    SSendBufferHead** link = &Socket(inTpt)->queue;
    while (*link && (*link)->sent)
        link = &(*link)->next;
    SSendBufferHead* first = *link;
    *link = nullptr;
    return first ? DataOf(first) : nullptr;
}

bool TRegularTransportObj::ReceiveBuffer(void*& outBuf, Uint32& outSize)
{
    outBuf = nullptr;
    outSize = 0;
    Uint32 have = PendingSize(this);
    Uint32 waiting;
    if (!SocketWaiting(this, waiting))
        waiting = 0;
    if (have + waiting == 0)
        return false;

    Uint8* buf = static_cast<Uint8*>(URegularTransport::NewBuffer(have + waiting));
    if (have)
        std::memcpy(buf, pending + pendingRead, have);
    FreePending(this);
    Uint32 total = have + ReceiveSome(this, buf + have, waiting);
    if (total == 0) {
        URegularTransport::DisposeBuffer(buf);
        return false;
    }
    HeadOf(buf)->size = total;
    wanted = 0;
    outBuf = buf;
    outSize = total;
    return true;
}

Uint32 TRegularTransportObj::Receive(void* outData, Uint32 inMaxSize)
{
    if (!outData)
        return 0;
    Uint8* out = static_cast<Uint8*>(outData);
    Uint32 total = 0;
    Uint32 have = PendingSize(this);
    if (have) {
        total = have < inMaxSize ? have : inMaxSize;
        std::memcpy(out, pending + pendingRead, total);
        pendingRead += total;
        if (PendingSize(this) == 0)
            FreePending(this);
    }
    // an emptied socket brings a read event with its next bytes; until then there is nothing
    if (!drained)
        total += ReceiveSome(this, out + total, inMaxSize - total);
    if (total)
        wanted = 0;
    return total;
}

Uint32 TRegularTransportObj::ReceiveInto(const SReceiveArea* inAreas, Uint32 inCount)
{
    // bytes read ahead come first, and an emptied socket has nothing until its read event
    Uint64 total = 0;
    for (Uint32 i = 0; i < inCount; i++)
        total += inAreas[i].size;
    if (PendingSize(this) || drained || inCount > kMaxReceiveAreas || total > 0x7FFFFFFF)
        return TTransportObj::ReceiveInto(inAreas, inCount);
    WSABUF areas[kMaxReceiveAreas];
    for (Uint32 i = 0; i < inCount; i++) {
        areas[i].len = inAreas[i].size;
        areas[i].buf = static_cast<char*>(inAreas[i].data);
    }
    DWORD got = 0;
    DWORD flags = 0;
    if (::WSARecv(sock, areas, inCount, &got, &flags, nullptr, nullptr) == SOCKET_ERROR)
        got = 0;
    drained = got < total;
    if (got)
        wanted = 0;
    return Uint32(got);
}

Uint32 TRegularTransportObj::GetReceiveSize()
{
    Uint32 waiting;
    SocketWaiting(this, waiting);
    if (waiting)
        drained = false;        // the bytes came before their read event
    return PendingSize(this) + waiting;
}

Uint32 TRegularTransportObj::GetUnsentSize()
{
    Uint32 n = 0;
    for (SSendBufferHead* b = queue; b; b = b->next)
        n += b->size - b->sent;
    return n;
}

void TRegularTransportObj::NotifyReceivedSize(Uint32 inSize)
{
    wanted = inSize;
    if (inSize)
        ReadTowardsWanted(this);
}

void TRegularTransportObj::NotifyReadyToSend()
{
    readyWanted = true;
    if (QueueLength(this) <= 1) {
        readyWanted = false;
        Post(this, msg_ReadyToSend);
    }
}

bool TRegularTransportObj::IsReadyToSend()
{
    return QueueLength(this) <= 1;
}
