// Native half of URegularTransport.h for the fuzz build: sockets without a network, whose
// peer is the fuzz target: it hands each socket its bytes in pieces and closes it, and what
// the program sends is read and dropped; twin of URegularTransport(W).cpp.
#include "URegularTransport.h"

#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct TRegularTransportObj {
    TMessageProc proc;
    void* context;
    void* object;
    bool connected;
    bool refused;
    bool firewall;            // the first 8 bytes are the firewall's reply
    std::string firewallReply;
    std::string incoming;
    size_t read;
    Uint32 wanted;
};

namespace {

// Sockets in the order they connected; a disposed one leaves a hole, so numbers stay.
std::vector<TRegularTransportObj*> sSockets;
volatile Uint8 sSent;

void Post(TRegularTransportObj* inTpt, Uint32 inMsg)
{
    if (inTpt->proc)
        UApplication::PostMessage(inMsg, nullptr, 0, 0, inTpt->proc, inTpt->context, inTpt->object);
}

void PostDataArrived(TRegularTransportObj* inTpt)
{
    if (inTpt->proc)
        UApplication::ReplaceMessage(msg_DataArrived, nullptr, 0, 0, inTpt->proc, inTpt->context, inTpt->object);
}

Uint32 Waiting(const TRegularTransportObj* inTpt)
{
    return Uint32(inTpt->incoming.size() - inTpt->read);
}

void Connect(TRegularTransportObj* inTpt, bool inFirewall)
{
    CheckObject(inTpt);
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

TRegularTransportObj* URegularTransport::New(Uint32, Uint32)
{
    return new TRegularTransportObj{};
}

void URegularTransport::Dispose(TRegularTransportObj* inTpt)
{
    if (!inTpt)
        return;
    for (TRegularTransportObj*& socket : sSockets)
        if (socket == inTpt)
            socket = nullptr;
    UApplication::FlushMessages(inTpt->proc, inTpt->context, inTpt->object);
    delete inTpt;
}

void URegularTransport::SetMessageHandler(TRegularTransportObj* inTpt, TMessageProc inProc, void* inContext,
                                          void* inObject)
{
    CheckObject(inTpt);
    inTpt->proc = inProc;
    inTpt->context = inContext;
    inTpt->object = inObject;
}

void URegularTransport::PostMessage(TRegularTransportObj* inTpt, Uint32 inMsg, const void* inData,
                                    Uint32 inDataSize, Int16 inPriority)
{
    if (CheckObject(inTpt)->proc)
        UApplication::PostMessage(inMsg, inData, inDataSize, inPriority, inTpt->proc, inTpt->context,
                                  inTpt->object);
}

Uint32 URegularTransport::GetLocalAddress(TRegularTransportObj* inTpt, void* outAddr, Uint32)
{
    CheckObject(inTpt);
    SInternetAddress address = {kAddressType_Internet, 1, {127, 0, 0, 1}, {}};
    std::memcpy(outAddr, &address, sizeof(address));
    return sizeof(address);
}

bool URegularTransport::IsConnected(TRegularTransportObj* inTpt)
{
    return inTpt && inTpt->connected;
}

void URegularTransport::StartConnect(TRegularTransportObj* inTpt, const void*, Uint32, Uint32)
{
    Connect(inTpt, false);
}

void URegularTransport::StartConnectThruFirewall(TRegularTransportObj* inTpt, const void*, Uint32, const void*,
                                                 Uint32, Uint32, Uint32)
{
    Connect(inTpt, true);
}

Uint16 URegularTransport::GetConnectStatus(TRegularTransportObj* inTpt)
{
    if (CheckObject(inTpt)->refused)
        __Fail(kErrRefused);
    return inTpt->connected ? kConnectStatus_Connected : kConnectStatus_Connecting;
}

void URegularTransport::Disconnect(TRegularTransportObj* inTpt)
{
    if (!inTpt)
        return;
    inTpt->connected = false;
    inTpt->incoming.clear();
    inTpt->read = 0;
}

void URegularTransport::StartDisconnect(TRegularTransportObj* inTpt)
{
    Disconnect(inTpt);
}

void URegularTransport::SendBuffer(TRegularTransportObj* inTpt, void* inBuf)
{
    if (!inTpt || !inBuf) {
        DisposeBuffer(inBuf);
        __Fail(kErrBadArgument);
    }
    Drop(inBuf, GetBufferSize(inBuf));
    DisposeBuffer(inBuf);
}

void URegularTransport::Send(TRegularTransportObj* inTpt, const void* inData, Uint32 inSize)
{
    CheckObject(inTpt);
    Drop(inData, inSize);
}

void* URegularTransport::TakeUnsentBuffers(TRegularTransportObj* inTpt)
{
    CheckObject(inTpt);
    return nullptr;
}

bool URegularTransport::ReceiveBuffer(TRegularTransportObj* inTpt, void*& outBuf, Uint32& outSize)
{
    outBuf = nullptr;
    outSize = Waiting(CheckObject(inTpt));
    if (outSize == 0)
        return false;
    outBuf = NewBuffer(outSize);
    Receive(inTpt, outBuf, outSize);
    return true;
}

Uint32 URegularTransport::Receive(TRegularTransportObj* inTpt, void* outData, Uint32 inMaxSize)
{
    if (!inTpt)
        return 0;
    const Uint32 n = std::min(Waiting(inTpt), inMaxSize);
    std::memcpy(outData, inTpt->incoming.data() + inTpt->read, n);
    inTpt->read += n;
    if (inTpt->read == inTpt->incoming.size()) {
        inTpt->incoming.clear();
        inTpt->read = 0;
    }
    return n;
}

Uint32 URegularTransport::GetReceiveSize(TRegularTransportObj* inTpt)
{
    return inTpt ? Waiting(inTpt) : 0;
}

Uint32 URegularTransport::GetUnsentSize(TRegularTransportObj*)
{
    return 0;
}

void URegularTransport::NotifyReceivedSize(TRegularTransportObj* inTpt, Uint32 inSize)
{
    CheckObject(inTpt)->wanted = inSize;
    if (inSize && Waiting(inTpt) >= inSize) {
        inTpt->wanted = 0;
        Post(inTpt, msg_DataArrived);
    }
}

void URegularTransport::NotifyReadyToSend(TRegularTransportObj* inTpt)
{
    Post(CheckObject(inTpt), msg_ReadyToSend);
}

bool URegularTransport::IsReadyToSend(TRegularTransportObj*)
{
    return true;
}
