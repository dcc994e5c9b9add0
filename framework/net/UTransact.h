// The client-server transaction protocol over one transport: handshake, 20-byte headers, sessions, replies, time-outs.
#pragma once

#include "Types.h"
#include "UFieldData.h"
#include "UTransport.h"

struct TTransactObj;
struct TTransactSessionObj;

// --- the wire, numbers big-endian

// Handshake, client to server: 'TRTP', protocol id, 1, protocol version.
const Uint32 kTransactMagic = 'TRTP';
const Uint32 kHandshakeSize = 12;
// Answer, server to client: 'TRTP', error code (0 accepts).
const Uint32 kHandshakeAnswerSize = 8;

// Transaction header, followed at once by the data it announces:
//   0 flags (u8, written 0, ignored), 1 is reply (u8, non-zero = reply), 2 type (u16),
//   4 id (u32), 8 error code (u32), 12 total size (u32), 16 data size of this piece (u32)
const Uint32 kTransactHeaderSize = 20;

// The largest transaction accepted; anything larger, or pieces that contradict their
// announced total, close the connection.
const Uint32 kTransactMaxSize = 16 * 1024 * 1024;

// Default time-outs in milliseconds; tests shorten them.
extern Uint32 gTransactHandshakeTimeout;    // 20,000
extern Uint32 gTransactReplyTimeout;        // 200,000, copied into each new connection

class UTransact {
public:
    // A null connection or session fails (1,2) except in Dispose, Disconnect and DisposeSession.
    static TTransactObj* New(Uint32 inProtocol, bool inIsRegular, Uint32 inOptions);
    // Sessions must be disposed first (asserted: their records go with the connection).
    static void Dispose(TTransactObj* inTrn);
    static TTransportObj* GetTransport(TTransactObj* inTrn);
    // Every transport message is relayed here, with the connection as object.
    static void SetMessageHandler(TTransactObj* inTrn, TMessageProc inProc, void* inContext);
    static void SetVersion(TTransactObj* inTrn, Uint32 inProtocolID, Uint16 inVersion);

    // The transport is up and the input has not failed (the handshake is not considered).
    static bool IsConnected(TTransactObj* inTrn);
    static void StartConnect(TTransactObj* inTrn, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs);
    // Drives the handshake; kConnectStatus_Connecting, _SettingUp (handshake) or _Connected.
    static Uint16 GetConnectStatus(TTransactObj* inTrn);
    static void Disconnect(TTransactObj* inTrn);

    // A request with a new id whose reply the session awaits.
    static TTransactSessionObj* NewSendSession(TTransactObj* inTrn, Uint16 inType);
    // The oldest request from the server that no session holds, of the type (0 = any); with
    // inCompleteOnly = 1 only one that has wholly arrived. Null when none.
    static TTransactSessionObj* NewReceiveSession(TTransactObj* inTrn, Uint16 inType, Uint16 inCompleteOnly);
    static void SetSessionTimeout(TTransactSessionObj* inSession, Uint32 inMillisecs);
    static Uint32 GetSessionTimeout(TTransactSessionObj* inSession);
    static void SendSessionData(TTransactSessionObj* inSession, TFieldDataObj* inFields);
    // A one-way request: no record, no reply awaited.
    static void SendTransaction(TTransactObj* inTrn, Uint16 inType, TFieldDataObj* inFields);

    // Fails (8,111) once the session has timed out, and (8,102) when the connection's input
    // failed before the reply was complete. The input it reads may fail (1,9): a header that
    // announces more than kTransactMaxSize or contradicts its transaction, or too many server
    // requests left unfinished; the connection is then closed.
    static bool IsSessionReceiveComplete(TTransactSessionObj* inSession);
    static Uint16 GetSessionReceiveType(TTransactSessionObj* inSession);
    static Uint32 GetSessionReceiveError(TTransactSessionObj* inSession);
    static Uint32 GetSessionReceiveSize(TTransactSessionObj* inSession);
    static Uint32 GetSessionReceiveTransferedSize(TTransactSessionObj* inSession);
    // Hands the received data to the list (which then owns it); a second call empties the list.
    static void ReceiveSessionData(TTransactSessionObj* inSession, TFieldDataObj* outFields);
    static void DisposeSession(TTransactSessionObj* inSession);
};
