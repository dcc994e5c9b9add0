// Byte-stream connections behind one facade: transport messages, address records and address texts.
#pragma once

#include "Types.h"
#include "UMessageSys.h"

struct TTransportObj;

// What a transport reports, posted to its message procedure with the transport as object,
// no data and priority 0.
enum {
    msg_DataArrived           = 100,  // bytes arrived, or the size asked by NotifyReceivedSize waits
    msg_DataTimeOut           = 101,  // a layer above timed out (posted through PostMessage)
    msg_ReadyToSend           = 102,  // after NotifyReadyToSend: at most one buffer is queued
    msg_ConnectionClosed      = 103,
    msg_ConnectionRequest     = 104,  // reserved for listening transports; none listens
    msg_ConnectionEstablished = 105,
    msg_ConnectionRefused     = 106   // GetConnectStatus raises the reason
};

// Protocols of UTransport::New.
enum {
    kProtocolTCP = 1,
    kProtocolUDP = 2
};

// Kinds of service of GetProxyServerAddress.
enum {
    kProxyKind_HTTP   = 1,
    kProxyKind_HTTPS  = 2,
    kProxyKind_FTP    = 3,
    kProxyKind_Gopher = 4,
    kProxyKind_SOCKS  = 5
};

// Address record types.
enum {
    kAddressType_Internet     = 2,    // SInternetAddress
    kAddressType_InternetName = 42    // SInternetNameAddress
};

// GetConnectStatus results.
enum {
    kConnectStatus_Connecting = 1,
    kConnectStatus_SettingUp  = 2,
    kConnectStatus_Connected  = 3
};

// Address records: the port in machine order, an IPv4 address in network order.
struct SInternetAddress {
    Uint16 type;          // kAddressType_Internet
    Uint16 port;
    Uint8 host[4];
    Uint8 reserved[4];
};

// Its size is the name's length + 5. A port of 0 takes the port from the text after the
// name's first colon; a non-zero port makes the text end at its first colon.
struct SInternetNameAddress {
    Uint16 type;          // kAddressType_InternetName
    Uint16 port;
    Uint8 name[256];      // length-prefixed: a host name or dotted address, maybe ":port"
};

// One place that a receive fills.
struct SReceiveArea {
    void* data;
    Uint32 size;
};

// An address record read into its parts: a numeric address, or a name (which may still
// turn out to be a dotted address).
struct SAddressParts {
    bool isName;
    Uint16 port;          // machine order
    Uint8 host[4];        // network order, for a numeric address
    char name[256];       // zero-terminated, without any ":port", for a name
};

class UTransport {
public:
    static bool HasTCP();
    static void Init();

    // A null transport fails (1,2) everywhere except Dispose.
    static TTransportObj* New(Uint32 inProtocol, bool inIsRegular, Uint32 inOptions);
    static void Dispose(TTransportObj* inTpt);
    static void SetMessageHandler(TTransportObj* inTpt, TMessageProc inProc, void* inContext);
    // Posts as if the transport had produced the message; nothing without a procedure.
    static void PostMessage(TTransportObj* inTpt, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                            Int16 inPriority);

    // Fills an SInternetAddress (12 bytes) with this end's address; the buffer holds at least 16.
    static Uint32 GetLocalAddress(TTransportObj* inTpt, void* outAddr, Uint32 inMaxSize);
    static bool IsConnected(TTransportObj* inTpt);
    // Returns at once; the outcome comes as msg_ConnectionEstablished or msg_ConnectionRefused.
    static void StartConnect(TTransportObj* inTpt, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs);
    // Through a SOCKS version 4 firewall; the outcome comes as for StartConnect.
    static void StartConnectThruFirewall(TTransportObj* inTpt, const void* inTarget, Uint32 inTargetSize,
                                         const void* inFirewall, Uint32 inFirewallSize, Uint32 inMaxSecs,
                                         Uint32 inOptions);
    static Uint16 GetConnectStatus(TTransportObj* inTpt);
    // Closes at once; unsent data is dropped.
    static void Disconnect(TTransportObj* inTpt);

    // Send buffers carry a hidden queue head in front of the data the caller fills.
    static void* NewBuffer(Uint32 inSize);
    static void DisposeBuffer(void* inBuf);                   // null ignored
    static Uint32 GetBufferSize(const void* inBuf);           // 0 for null
    // The transport owns the buffer from now on.
    static void SendBuffer(TTransportObj* inTpt, void* inBuf);
    static void Send(TTransportObj* inTpt, const void* inData, Uint32 inSize);

    // Everything waiting, in one new buffer the caller frees with DisposeBuffer.
    static bool ReceiveBuffer(TTransportObj* inTpt, void*& outBuf, Uint32& outSize);
    static Uint32 Receive(TTransportObj* inTpt, void* outData, Uint32 inMaxSize);
    // As Receive, into the areas in order, each once the one before is full; by one call of the
    // system where the transport can. The bytes in all of them.
    static Uint32 ReceiveInto(TTransportObj* inTpt, const SReceiveArea* inAreas, Uint32 inCount);
    static Uint32 GetReceiveSize(TTransportObj* inTpt);
    static Uint32 GetUnsentSize(TTransportObj* inTpt);
    // msg_DataArrived once at least this many bytes wait (0 cancels).
    static void NotifyReceivedSize(TTransportObj* inTpt, Uint32 inSize);
    // msg_ReadyToSend once at most one buffer is queued.
    static void NotifyReadyToSend(TTransportObj* inTpt);
    static bool IsReadyToSend(TTransportObj* inTpt);

    // --- the system's proxy settings
    // The proxy for a kind of service as text ("host" or "host:port"), cut to inMaxSize;
    // its length, or 0 when there is none or the host (may be null) is on the bypass list.
    static Uint32 GetProxyServerAddress(Uint16 inKind, void* outText, Uint32 inMaxSize, const void* inHost,
                                        Uint32 inHostSize);

    // --- address texts (the address type is not used)
    // The first word, with every byte that is not printable ASCII replaced by 'x'.
    static Uint32 CleanUpAddressText(Uint16 inAddrType, const void* inText, Uint32 inTextSize,
                                     void* outText, Uint32 inMaxSize);
    // The decimal port after the last colon; 0 when there is none or it is not 1 to 65,535.
    static Uint32 GetPortFromAddressText(Uint16 inAddrType, const void* inText, Uint32 inTextSize);

    // "host[:port]", the one reading of such texts: the length of the host (up to the first
    // colon) and the port after it, 0 when none is written or it is not 1 to 65,535.
    static Uint32 SplitAddressText(const void* inText, Uint32 inTextSize, Uint16& outPort);
    // Reads an address record of type 2 or 42 into its parts; an invalid record, or a port
    // that is not 1 to 65,535, fails (8,101).
    static void ReadAddressRecord(const void* inAddr, Uint32 inAddrSize, SAddressParts& outParts);

    // --- the URL scheme and URLs opened in the browser: see UUrlScheme.h
    static bool IsRegisteredForProtocol(const Uint8* inScheme);
    static bool RegisterProtocol(const Uint8* inScheme);
    static bool LaunchURL(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd);
};
