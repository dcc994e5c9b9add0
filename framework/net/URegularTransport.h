// Transports over one non-blocking socket: events arrive as transport messages, sends are queued, never blocking.
#pragma once

#include "UTransport.h"

struct TRegularTransportObj;

// The hidden head in front of every send buffer (and of the buffers ReceiveBuffer hands out).
struct SSendBufferHead {
    SSendBufferHead* next;    // the transport's send queue
    Uint32 sent;              // bytes of the data already sent
    Uint32 size;              // bytes of data that follow the head
};

// --- SOCKS version 4: the connect request and the firewall's reply
const Uint32 kSocksRequestSize = 10;
const Uint32 kSocksReplySize = 8;
// The request to connect onwards to a target (port in machine order, address in network order).
void MakeSocksRequest(const Uint8 inHost[4], Uint16 inPort, Uint8 outRequest[kSocksRequestSize]);
// Whether a whole reply grants the connection; only its first two bytes are judged.
bool IsSocksGranted(const Uint8 inReply[kSocksReplySize]);

class URegularTransport {
public:
    static bool HasTCP();
    // Once at start: the hidden windows that receive socket events and lookups, and Winsock.
    static void Init();

    // A null transport fails (1,2) except where noted.
    static TRegularTransportObj* New(Uint32 inProtocol, Uint32 inOptions);
    static void Dispose(TRegularTransportObj* inTpt);         // null ignored
    static void SetMessageHandler(TRegularTransportObj* inTpt, TMessageProc inProc, void* inContext,
                                  void* inObject);
    static void PostMessage(TRegularTransportObj* inTpt, Uint32 inMsg, const void* inData,
                            Uint32 inDataSize, Int16 inPriority);
    // Fills an SInternetAddress (12 bytes) with the socket's local address; the buffer must
    // hold at least 16 bytes.
    static Uint32 GetLocalAddress(TRegularTransportObj* inTpt, void* outAddr, Uint32 inMaxSize);

    static bool IsConnected(TRegularTransportObj* inTpt);     // false for null
    static void StartConnect(TRegularTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize,
                             Uint32 inMaxSecs);
    // Through a SOCKS version 4 firewall: msg_ConnectionEstablished once it grants the connection.
    static void StartConnectThruFirewall(TRegularTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                         const void* inFirewall, Uint32 inFirewallSize, Uint32 inMaxSecs,
                                         Uint32 inOptions);
    static Uint16 GetConnectStatus(TRegularTransportObj* inTpt);
    static void Disconnect(TRegularTransportObj* inTpt);      // null ignored
    // Shuts down once the queued data has gone out.
    static void StartDisconnect(TRegularTransportObj* inTpt); // null ignored

    static void* NewBuffer(Uint32 inSize);
    static void DisposeBuffer(void* inBuf);
    static Uint32 GetBufferSize(const void* inBuf);
    static void SendBuffer(TRegularTransportObj* inTpt, void* inBuf);
    static void Send(TRegularTransportObj* inTpt, const void* inData, Uint32 inSize);

    // Hands over the queued buffers that have not begun to go out, oldest first, linked
    // through their heads; null when there are none.
    static void* TakeUnsentBuffers(TRegularTransportObj* inTpt);

    static bool ReceiveBuffer(TRegularTransportObj* inTpt, void*& outBuf, Uint32& outSize);
    static Uint32 Receive(TRegularTransportObj* inTpt, void* outData, Uint32 inMaxSize);   // 0 for null
    static Uint32 GetReceiveSize(TRegularTransportObj* inTpt);                             // 0 for null
    static Uint32 GetUnsentSize(TRegularTransportObj* inTpt);                              // 0 for null
    static void NotifyReceivedSize(TRegularTransportObj* inTpt, Uint32 inSize);
    static void NotifyReadyToSend(TRegularTransportObj* inTpt);
    static bool IsReadyToSend(TRegularTransportObj* inTpt);                                // true for null
};
