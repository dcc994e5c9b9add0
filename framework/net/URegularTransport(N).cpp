// Native half of URegularTransport.h for the fuzz build: sockets without a network, whose
// peer is the fuzz target: it hands each socket its bytes in pieces and closes it, and what
// the program sends is read and dropped; twin of URegularTransport(W).cpp.
#include "URegularTransport.h"
#include "UTransportObj.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct TRegularTransportObj final : TTransportObj {
    ~TRegularTransportObj() override;

    Uint32 GetLocalAddress(void* outAddr, Uint32 inMaxSize) override;
    bool IsConnected() override { return connected; }
    void StartConnect(const void*, Uint32, Uint32) override;
    void StartConnectThruFirewall(const void*, Uint32, const void*, Uint32, Uint32, Uint32) override;
    Uint16 GetConnectStatus() override;
    void Disconnect() override;
    void SendBuffer(void* inBuf) override;
    void Send(const void* inData, Uint32 inSize) override;
    bool ReceiveBuffer(void*& outBuf, Uint32& outSize) override;
    Uint32 Receive(void* outData, Uint32 inMaxSize) override;
    Uint32 GetReceiveSize() override;
    Uint32 GetUnsentSize() override { return 0; }
    void NotifyReceivedSize(Uint32 inSize) override;
    void NotifyReadyToSend() override;
    bool IsReadyToSend() override { return true; }

    bool connected = false;
    bool refused = false;
    bool firewall = false;    // the first 8 bytes are the firewall's reply
    std::string firewallReply;
    std::string incoming;
    size_t read = 0;
    Uint32 wanted = 0;
};

namespace {

// Sockets in the order they connected; a disposed one leaves a hole, so numbers stay.
std::vector<TRegularTransportObj*> sSockets;
volatile Uint8 sSent;

void Post(TRegularTransportObj* inTpt, Uint32 inMsg)
{
    _PostToOwner(inTpt, inMsg);
}

void PostDataArrived(TRegularTransportObj* inTpt)
{
    if (inTpt->proc)
        UApplication::ReplaceMessage(msg_DataArrived, nullptr, 0, 0, inTpt->proc, inTpt->context,
                                     static_cast<TTransportObj*>(inTpt));
}

Uint32 Waiting(const TRegularTransportObj* inTpt)
{
    return Uint32(inTpt->incoming.size() - inTpt->read);
}

void Connect(TRegularTransportObj* inTpt, bool inFirewall)
{
    if (inTpt->connected)
        __Fail(kErrWrongState);
    inTpt->firewall = inFirewall;
    sSockets.push_back(inTpt);
    if (!inFirewall) {
        inTpt->connected = true;
        Post(inTpt, msg_ConnectionEstablished);
    }
}

void Drop(const void* inData, Uint32 inSize)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    Uint8 sum = 0;
    for (Uint32 i = 0; i < inSize; i++)
        sum += p[i];
    sSent = sum;
}

} // namespace

// --- what the fuzz targets call in place of a peer

Uint32 _NativeSocketCount()
{
    return Uint32(sSockets.size());
}

void _NativeSocketArrive(Uint32 inIndex, const void* inData, Uint32 inSize)
{
    TRegularTransportObj* t = inIndex < sSockets.size() ? sSockets[inIndex] : nullptr;
    if (!t || t->refused || !inSize)
        return;
    const char* data = static_cast<const char*>(inData);
    if (t->firewall && !t->connected) {
        const Uint32 take = std::min<Uint32>(inSize, Uint32(kSocksReplySize - t->firewallReply.size()));
        t->firewallReply.append(data, take);
        data += take;
        inSize -= take;
        if (t->firewallReply.size() < kSocksReplySize)
            return;
        if (!IsSocksGranted(reinterpret_cast<const Uint8*>(t->firewallReply.data()))) {
            t->refused = true;
            Post(t, msg_ConnectionRefused);
            return;
        }
        t->connected = true;
        Post(t, msg_ConnectionEstablished);
    }
    if (!t->connected)
        return;
    t->incoming.append(data, inSize);
    if (t->wanted == 0) {
        PostDataArrived(t);
    } else if (Waiting(t) >= t->wanted) {
        t->wanted = 0;
        Post(t, msg_DataArrived);
    }
}

void _NativeSocketClose(Uint32 inIndex)
{
    TRegularTransportObj* t = inIndex < sSockets.size() ? sSockets[inIndex] : nullptr;
    if (!t || !t->connected)
        return;
    t->connected = false;
    Post(t, msg_ConnectionClosed);
}

void _NativeSocketsForget()
{
    sSockets.clear();
}

// --- the transport

void URegularTransport::Init()
{
}

TTransportObj* URegularTransport::New(Uint32, Uint32)
{
    return new TRegularTransportObj();
}

TRegularTransportObj::~TRegularTransportObj()
{
    for (TRegularTransportObj*& socket : sSockets)
        if (socket == this)
            socket = nullptr;
    if (proc)
        UApplication::FlushMessages(proc, context, static_cast<TTransportObj*>(this));
}

namespace {

TRegularTransportObj* Socket(TTransportObj* inTpt)
{
    TRegularTransportObj* t = dynamic_cast<TRegularTransportObj*>(CheckObject(inTpt));
    if (!t)
        __Fail(kErrBadArgument);
    return t;
}

} // namespace

Uint32 TRegularTransportObj::GetLocalAddress(void* outAddr, Uint32)
{
    SInternetAddress address = {kAddressType_Internet, 1, {127, 0, 0, 1}, {}};
    std::memcpy(outAddr, &address, sizeof(address));
    return sizeof(address);
}

void TRegularTransportObj::StartConnect(const void*, Uint32, Uint32)
{
    Connect(this, false);
}

void TRegularTransportObj::StartConnectThruFirewall(const void*, Uint32, const void*, Uint32, Uint32, Uint32)
{
    Connect(this, true);
}

Uint16 TRegularTransportObj::GetConnectStatus()
{
    if (refused)
        __Fail(kErrRefused);
    return connected ? kConnectStatus_Connected : kConnectStatus_Connecting;
}

void TRegularTransportObj::Disconnect()
{
    connected = false;
    incoming.clear();
    read = 0;
}

void URegularTransport::StartDisconnect(TTransportObj* inTpt)
{
    Socket(inTpt)->Disconnect();
}

void TRegularTransportObj::SendBuffer(void* inBuf)
{
    Drop(inBuf, URegularTransport::GetBufferSize(inBuf));
    URegularTransport::DisposeBuffer(inBuf);
}

void TRegularTransportObj::Send(const void* inData, Uint32 inSize)
{
    Drop(inData, inSize);
}

void* URegularTransport::TakeUnsentBuffers(TTransportObj* inTpt)
{
    Socket(inTpt);
    return nullptr;
}

bool TRegularTransportObj::ReceiveBuffer(void*& outBuf, Uint32& outSize)
{
    outBuf = nullptr;
    outSize = Waiting(this);
    if (outSize == 0)
        return false;
    outBuf = URegularTransport::NewBuffer(outSize);
    Receive(outBuf, outSize);
    return true;
}

Uint32 TRegularTransportObj::Receive(void* outData, Uint32 inMaxSize)
{
    const Uint32 n = std::min(Waiting(this), inMaxSize);
    std::memcpy(outData, incoming.data() + read, n);
    read += n;
    if (read == incoming.size()) {
        incoming.clear();
        read = 0;
    }
    return n;
}

Uint32 TRegularTransportObj::GetReceiveSize()
{
    return Waiting(this);
}

void TRegularTransportObj::NotifyReceivedSize(Uint32 inSize)
{
    wanted = inSize;
    if (inSize && Waiting(this) >= inSize) {
        wanted = 0;
        Post(this, msg_DataArrived);
    }
}

void TRegularTransportObj::NotifyReadyToSend()
{
    Post(this, msg_ReadyToSend);
}
