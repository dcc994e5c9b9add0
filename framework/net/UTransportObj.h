// Inside of UTransport shared by its transports: the one interface that a socket and an HTTP tunnel implement.
#pragma once

#include "UTransport.h"

// A transport, whichever carries it. The facade checks the handle and calls through here;
// deleting a transport is its Dispose: it closes at once and frees all it holds.
struct TTransportObj {
    TTransportObj() = default;
    TTransportObj(const TTransportObj&) = delete;
    TTransportObj& operator=(const TTransportObj&) = delete;
    virtual ~TTransportObj() = default;

    // The owner: every message goes to this procedure and context, the transport as object.
    TMessageProc proc = nullptr;
    void* context = nullptr;

    virtual Uint32 GetLocalAddress(void* outAddr, Uint32 inMaxSize) = 0;
    virtual bool IsConnected() = 0;
    virtual void StartConnect(const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs) = 0;
    virtual void StartConnectThruFirewall(const void* inTarget, Uint32 inTargetSize, const void* inFirewall,
                                          Uint32 inFirewallSize, Uint32 inMaxSecs, Uint32 inOptions) = 0;
    virtual Uint16 GetConnectStatus() = 0;
    virtual void Disconnect() = 0;

    virtual void SendBuffer(void* inBuf) = 0;
    virtual void Send(const void* inData, Uint32 inSize) = 0;
    virtual bool ReceiveBuffer(void*& outBuf, Uint32& outSize) = 0;
    virtual Uint32 Receive(void* outData, Uint32 inMaxSize) = 0;
    // One Receive after another until one comes back short; a transport that can read into
    // several areas at once does so.
    virtual Uint32 ReceiveInto(const SReceiveArea* inAreas, Uint32 inCount);
    virtual Uint32 GetReceiveSize() = 0;
    virtual Uint32 GetUnsentSize() = 0;
    virtual void NotifyReceivedSize(Uint32 inSize) = 0;
    virtual void NotifyReadyToSend() = 0;
    virtual bool IsReadyToSend() = 0;
};

// Posts a message to the transport's owner; nothing without one.
void _PostToOwner(TTransportObj* inTpt, Uint32 inMsg, const void* inData = nullptr, Uint32 inDataSize = 0,
                  Int16 inPriority = 0);
