// Transports over one non-blocking socket: events arrive as transport messages, sends are queued, never blocking.
#pragma once

#include "UTransport.h"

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

    // Used through UTransport; a firewall connection is StartConnectThruFirewall.
    static TTransportObj* New(Uint32 inProtocol, Uint32 inOptions);
    // Shuts down once the queued data has gone out. A transport that is not a socket fails (1,2).
    static void StartDisconnect(TTransportObj* inTpt);
    // Hands over the queued buffers that have not begun to go out, oldest first, linked
    // through their heads; null when there are none.
    static void* TakeUnsentBuffers(TTransportObj* inTpt);

    // The socket send-buffer size of the sockets made from now on and, for a socket
    // transport given, of that one too (another transport is left alone).
    static void SetSendBufferSize(TTransportObj* inTpt, Int32 inBytes);
    // That transport's socket's size; the unit's setting for null or another transport.
    static Int32 GetSendBufferSize(TTransportObj* inTpt);

    static void* NewBuffer(Uint32 inSize);
    static void DisposeBuffer(void* inBuf);
    static Uint32 GetBufferSize(const void* inBuf);
};
