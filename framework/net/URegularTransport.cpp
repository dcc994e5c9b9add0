// Portable half of URegularTransport.h: send buffers and their queue, the bytes read ahead towards a wanted size, the SOCKS version 4 steps, and the socket events; twin of URegularTransport(W).cpp.
#include "URegularTransport.h"
#include "URegularTransport(W).h"
#include "UTransportObj.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

#include <cstring>

static_assert(sizeof(SSendBufferHead) == 12 || sizeof(void*) != 4, "the buffer head is 12 bytes");

namespace {

const Uint16 kConnectInProgress = 0xFFFF;
// Read at least this much towards a wanted size: a small reply then comes in one receive.
const Uint32 kPendingReadSize = 16384;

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
    TLookupID lookup;             // of the target's name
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
    TSocketID sock = kNoSocket;
    SSendBufferHead* queue = nullptr;       // oldest first
    TLookupID lookup = 0;
    Uint8* lookupBuf = nullptr;
    // bytes read from the socket ahead of the owner (see NotifyReceivedSize)
    Uint8* pending = nullptr;
    Uint32 pendingCap = 0;
    Uint32 pendingEnd = 0;
    Uint32 pendingRead = 0;
    Uint32 wanted = 0;
    Uint16 port = 0;                        // of a name being looked up
    Uint16 connectState = 0;                // kConnectInProgress, else the last system error (0 = none)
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
        _CancelSystemLookup(inTpt->lookup);
    inTpt->lookup = 0;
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

Uint32 ReceiveSome(TRegularTransportObj* inTpt, void* outData, Uint32 inSize)
{
    if (inSize == 0)
        return 0;
    Uint32 got = _SystemReceive(inTpt->sock, outData, inSize > 0x7FFFFFFF ? 0x7FFFFFFF : inSize);
    inTpt->drained = got < inSize;
    return got;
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
        b->sent += _SystemSend(inTpt->sock, DataOf(b) + b->sent, b->size - b->sent);
        if (b->sent < b->size)
            return;
        inTpt->queue = b->next;
        UMemory::Dispose(b);
    }
}

// Binds to any local address and starts a connect; returns the system's error (0 when under
// way).
int ConnectTo(TRegularTransportObj* inTpt, const Uint8 inHost[4], Uint16 inPort)
{
    if (int err = _BindSystemSocket(inTpt->sock))
        return err;
    inTpt->connectState = kConnectInProgress;
    int err = _StartSystemConnect(inTpt->sock, inHost, inPort);
    if (err)
        inTpt->connectState = 0;
    return err;
}

TRegularTransportObj* FindBySocket(TSocketID inSock)
{
    for (TRegularTransportObj* t = gTransports; t; t = t->next)
        if (t->sock == inSock)
            return t;
    return nullptr;
}

TRegularTransportObj* FindByLookup(TLookupID inLookup)
{
    for (TRegularTransportObj* t = gTransports; t; t = t->next)
        if (t->lookup == inLookup)
            return t;
    return nullptr;
}

// Starts a lookup whose answer comes to _LookupDone for inFor.
TLookupID StartLookup(const char* inName, ELookupFor inFor, Uint8*& outBuf)
{
    outBuf = static_cast<Uint8*>(UMemory::New(kLookupBufSize));
    try {
        return _StartSystemLookup(inName, inFor, outBuf);
    } catch (...) {
        UMemory::Dispose(outBuf);
        outBuf = nullptr;
        throw;
    }
}

// --- SOCKS version 4 firewall

void FreeFirewall(TRegularTransportObj* inTpt)
{
    SFirewallRecord* fw = inTpt->firewall;
    if (!fw)
        return;
    if (fw->lookup)
        _CancelSystemLookup(fw->lookup);
    UMemory::Dispose(fw->lookupBuf);
    UMemory::Dispose(fw);
    inTpt->firewall = nullptr;
}

TRegularTransportObj* FindByFirewallLookup(TLookupID inLookup)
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

void HandleFirewallLookupDone(bool inTarget, TLookupID inLookup, int inError)
{
    TRegularTransportObj* t = inTarget ? FindByFirewallLookup(inLookup) : FindByLookup(inLookup);
    if (!t || !t->firewall)
        return;
    SFirewallRecord* fw = t->firewall;
    Uint8*& buf = inTarget ? fw->lookupBuf : t->lookupBuf;
    bool awaited = fw->step == socks_LookingUpBoth ||
                   fw->step == (inTarget ? socks_LookingUpTarget : socks_LookingUpFirewall);

    if (!inError && awaited && t->connectState != kConnectInProgress &&
        !_SystemLookupAddress(buf, inTarget ? fw->targetHost : fw->firewallHost))
        inError = kSocketErrNoData;
    if (inError) {
        FirewallRefused(t, inError);
    } else if (awaited && t->connectState != kConnectInProgress) {
        if (fw->step == socks_LookingUpBoth)
            fw->step = inTarget ? socks_LookingUpFirewall : socks_LookingUpTarget;
        else
            fw->step = socks_Connecting;
        FirewallConnect(t);
    }
    (inTarget ? fw->lookup : t->lookup) = 0;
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
    if (_SystemSend(inTpt->sock, request, kSocksRequestSize) < kSocksRequestSize)
        FirewallRefused(inTpt, kSocketErrRefused);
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
        FirewallRefused(inTpt, kSocketErrRefused);
        return;
    }
    inTpt->connectState = 0;
    inTpt->connected = true;
    fw->step = socks_Granted;
    Post(inTpt, msg_ConnectionEstablished);
}

// --- socket events

// Bytes have come: 100 to the owner, or read towards the size it asked for.
void TellOfBytes(TRegularTransportObj* inTpt)
{
    inTpt->drained = false;
    if (inTpt->wanted == 0)
        PostDataArrived(inTpt);
    else
        ReadTowardsWanted(inTpt);
}

void TellOfWaitingBytes(TRegularTransportObj* inTpt)
{
    Uint32 waiting;
    if (_SystemWaiting(inTpt->sock, waiting) && waiting)
        TellOfBytes(inTpt);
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
    TellOfBytes(inTpt);
}

void HandleWrite(TRegularTransportObj* inTpt)
{
    FlushQueue(inTpt);
    if (!inTpt->queue && inTpt->closeWhenEmpty) {
        _ShutdownSystemSocket(inTpt->sock);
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

void HandleClose(TRegularTransportObj* inTpt)
{
    if (inTpt->firewall && inTpt->firewall->step != socks_Granted) {
        // the firewall hung up instead of answering; after a refusal the owner has heard all
        // there is to hear
        if (inTpt->firewall->step == socks_RequestSent)
            FirewallRefused(inTpt, kSocketErrRefused);
        return;
    }
    // the peer's last bytes may have come without a read event of their own: the owner hears
    // of them before the close
    if (inTpt->proc && inTpt->isStream && inTpt->connected)
        TellOfWaitingBytes(inTpt);
    inTpt->connected = false;
    Post(inTpt, msg_ConnectionClosed);
}

void HandleLookupDone(TLookupID inLookup, int inError)
{
    TRegularTransportObj* t = FindByLookup(inLookup);
    if (!t)
        return;
    if (inError) {
        t->connectState = Uint16(inError);
        Post(t, msg_ConnectionRefused);
    } else if (t->connectState != kConnectInProgress) {
        Uint8 host[4];
        int err = kSocketErrNoData;
        if (_SystemLookupAddress(t->lookupBuf, host))
            err = ConnectTo(t, host, t->port);
        if (err) {
            t->connectState = Uint16(err);
            Post(t, msg_ConnectionRefused);
        }
    }
    t->lookup = 0;
    UMemory::Dispose(t->lookupBuf);
    t->lookupBuf = nullptr;
}

}  // namespace

void _SocketEvent(TSocketID inSock, ESocketEvent inEvent, int inError)
{
    TRegularTransportObj* t = FindBySocket(inSock);
    if (!t)
        return;
    switch (inEvent) {
        case sockEvent_Read:
            HandleRead(t);
            break;
        case sockEvent_Write:
            HandleWrite(t);
            break;
        case sockEvent_Connect:
            HandleConnect(t, inError);
            break;
        case sockEvent_Close:
            HandleClose(t);
            break;
    }
}

void _LookupDone(ELookupFor inFor, TLookupID inLookup, int inError)
{
    if (inFor == lookup_Connect)
        HandleLookupDone(inLookup, inError);
    else
        HandleFirewallLookupDone(inFor == lookup_FirewallTarget, inLookup, inError);
}

// --- the unit

bool URegularTransport::HasTCP()
{
    return true;
}

void URegularTransport::Init()
{
    _StartSystemSockets();
}

TTransportObj* URegularTransport::New(Uint32 inProtocol, Uint32)
{
    if (inProtocol != kProtocolTCP && inProtocol != kProtocolUDP)
        __Fail(kErrTransportNotSupported);

    bool isStream = inProtocol == kProtocolTCP;
    TSocketID sock = _NewSystemSocket(isStream);
    TRegularTransportObj* t = new TRegularTransportObj();
    t->sock = sock;
    t->isStream = isStream;
    t->next = gTransports;
    gTransports = t;
    return t;
}

void URegularTransport::SetSendBufferSize(TTransportObj* inTpt, Int32 inBytes)
{
    if (inBytes <= 0)
        __Fail(kErrBadArgument);
    gSystemSendBufSize = inBytes;
    if (auto* t = dynamic_cast<TRegularTransportObj*>(inTpt))
        _SetSystemSendBufSize(t->sock, inBytes);
}

Int32 URegularTransport::GetSendBufferSize(TTransportObj* inTpt)
{
    if (auto* t = dynamic_cast<TRegularTransportObj*>(inTpt))
        return _GetSystemSendBufSize(t->sock);
    return gSystemSendBufSize;
}

TRegularTransportObj::~TRegularTransportObj()
{
    for (TRegularTransportObj** link = &gTransports; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    _CloseSystemSocket(sock);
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

    SInternetAddress addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.type = kAddressType_Internet;
    _SystemLocalAddress(sock, addr.host, addr.port);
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
    if (outParts.isName && _SystemDottedAddress(outParts.name, outParts.host))
        outParts.isName = false;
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
        lookup = StartLookup(parts.name, lookup_Connect, lookupBuf);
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
            fw->lookup = StartLookup(target.name, lookup_FirewallTarget, fw->lookupBuf);
        } else {
            std::memcpy(fw->targetHost, target.host, 4);
        }

        port = wall.port;
        if (wall.isName) {
            lookup = StartLookup(wall.name, lookup_Firewall, lookupBuf);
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
    _ShutdownSystemSocket(sock);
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
    b->sent = _SystemSend(sock, DataOf(b), b->size);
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
    Uint32 sent = queue ? 0 : _SystemSend(sock, data, inSize);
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
    if (!_SystemWaiting(sock, waiting))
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
    Uint32 got = _SystemReceiveInto(sock, inAreas, inCount);
    drained = got < total;
    if (got)
        wanted = 0;
    return got;
}

Uint32 TRegularTransportObj::GetReceiveSize()
{
    Uint32 waiting;
    _SystemWaiting(sock, waiting);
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

// --- send buffers

void* URegularTransport::NewBuffer(Uint32 inSize)
{
    if (inSize > 0xFFFFFFFF - sizeof(SSendBufferHead))
        __Fail(kErrOutOfMemory);
    SSendBufferHead* head = static_cast<SSendBufferHead*>(UMemory::New(sizeof(SSendBufferHead) + inSize));
    head->next = nullptr;
    head->sent = 0;
    head->size = inSize;
    return head + 1;
}

void URegularTransport::DisposeBuffer(void* inBuf)
{
    if (inBuf)
        UMemory::Dispose(static_cast<SSendBufferHead*>(inBuf) - 1);
}

Uint32 URegularTransport::GetBufferSize(const void* inBuf)
{
    return inBuf ? (static_cast<const SSendBufferHead*>(inBuf) - 1)->size : 0;
}

// --- SOCKS version 4

void MakeSocksRequest(const Uint8 inHost[4], Uint16 inPort, Uint8 outRequest[kSocksRequestSize])
{
    outRequest[0] = 4;                        // version
    outRequest[1] = 1;                        // connect
    WriteBE16(outRequest + 2, inPort);
    std::memcpy(outRequest + 4, inHost, 4);
    outRequest[8] = 'x';                      // the user id, and its end
    outRequest[9] = 0;
}

bool IsSocksGranted(const Uint8 inReply[kSocksReplySize])
{
    const Uint8 kGranted = 90;
    // version 0 is what the protocol asks of a reply; some firewalls echo 4
    return (inReply[0] == 0 || inReply[0] == 4) && inReply[1] == kGranted;
}
