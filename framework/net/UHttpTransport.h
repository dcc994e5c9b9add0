// Transports carried inside two long-lived HTTP requests, so that a connection passes through a web proxy.
#pragma once

#include "UTransport.h"

struct THttpTransportObj;

// Every write of the sending leg is padded to this block with a filler record.
const Uint32 kTunnelBlockSize = 14336;
// Record types of both legs' bodies; any other type closes the tunnel.
enum {
    kTunnelRecordClose  = 0,
    kTunnelRecordData   = 1,
    kTunnelRecordFiller = 2
};

class UHttpTransport {
public:
    // Once at start: the housekeeping of closing legs, and their last drain at exit.
    static void Init();

    // A null tunnel fails (1,2) except where noted.
    static THttpTransportObj* New(Uint32 inProtocol, Uint32 inOptions);
    static void Dispose(THttpTransportObj* inTpt);                 // null ignored
    static void SetMessageHandler(THttpTransportObj* inTpt, TMessageProc inProc, void* inContext, void* inObject);
    static void PostMessage(THttpTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                            Int16 inPriority);
    static Uint32 GetLocalAddress(THttpTransportObj* inTpt, void* outAddr, Uint32 inMaxSize);

    static bool IsConnected(THttpTransportObj* inTpt);
    // Both legs go to the system's HTTP proxy, or straight to the target without one.
    static void StartConnect(THttpTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs);
    static void StartConnectThruFirewall(THttpTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                         const void* inFirewall, Uint32 inFirewallSize, Uint32 inMaxSecs,
                                         Uint32 inOptions);
    // 2 while a leg is (re)opening, 3 once established, else 1; raises why the tunnel failed.
    static Uint16 GetConnectStatus(THttpTransportObj* inTpt);
    static void Disconnect(THttpTransportObj* inTpt);

    static void SendBuffer(THttpTransportObj* inTpt, void* inBuf);
    static void Send(THttpTransportObj* inTpt, const void* inData, Uint32 inSize);

    // Data bytes of data records only.
    static bool ReceiveBuffer(THttpTransportObj* inTpt, void*& outBuf, Uint32& outSize);
    static Uint32 Receive(THttpTransportObj* inTpt, void* outData, Uint32 inMaxSize);
    static Uint32 GetReceiveSize(THttpTransportObj* inTpt);
    static Uint32 GetUnsentSize(THttpTransportObj* inTpt);
    static void NotifyReceivedSize(THttpTransportObj* inTpt, Uint32 inSize);
    static void NotifyReadyToSend(THttpTransportObj* inTpt);
    static bool IsReadyToSend(THttpTransportObj* inTpt);

    // How long a leg may take to open (20,000 ms); tests shorten it.
    static void SetConnectTimeOut(Uint32 inMillisecs);
};
