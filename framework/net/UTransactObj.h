// Inside of UTransact shared by its files: the connection, the records of its transactions, and the input read into them.
#pragma once

#include "UTransact.h"

struct THdlObj;
struct TTimerObj;

// The most pieces one laid-out read makes ready (see UTransactInput.cpp).
const Uint32 kMaxLaidOutPieces = 63;

enum ERecordKind : Uint16 {
    kind_OutgoingRequest = 1,
    kind_OutgoingReply   = 2,
    kind_IncomingRequest = 3,
    kind_AwaitedReply    = 4
};

// A hostile stream may leave thousands of records; reading on costs no walk over them.
struct STransactRecord {
    STransactRecord* next;
    STransactRecord* prev;
    STransactRecord* nextOpen;  // in the connection's list of records still taking pieces
    THdlObj* data;              // what has arrived so far, or null
    Uint32 totalSize;
    Uint32 transferred;         // data bytes sent or received so far
    Uint32 id;
    Uint32 error;
    Uint16 type;
    Uint16 kind;
    bool taken;                 // an incoming request held by a receive session
    bool headerReceived;
};

// Steps of a connection, and what moves it on:
//   step               moves on when                                     to
//   Connecting         the transport is up: GetConnectStatus sends the   HandshakeSent
//                      handshake and starts its timer
//   HandshakeSent      the answer "TRTP", 0 is read                      Connected
//                      the handshake timer fires                         HandshakeTimedOut
//   HandshakeTimedOut  an answer still read in time                      Connected
//                      otherwise GetConnectStatus fails (8,111)
//   Connected          input is read; Disconnect                         Disconnected
//                      a header or block that cannot be taken            InputFailed
//   Disconnected       StartConnect                                      Connecting
//   InputFailed        nothing more is read until the connection is disposed
enum EConnectionStep : Uint8 {
    step_Connecting,
    step_HandshakeSent,
    step_HandshakeTimedOut,
    step_Connected,
    step_Disconnected,
    step_InputFailed
};

struct STransactHeader {
    Uint8 flags;
    Uint8 isReply;
    Uint16 type;
    Uint32 id;
    Uint32 error;
    Uint32 totalSize;
    Uint32 dataSize;
};

struct TTransactObj {
    TTransportObj* transport;
    TMessageProc proc;
    void* context;
    Uint32 lastID;
    STransactRecord* records;   // oldest first
    STransactRecord* lastRecord;
    // incoming requests and awaited replies not yet whole, oldest first: a few at most
    STransactRecord* openRecords;
    // the piece being read: its header, then its data into the input block
    Uint8 rawHeader[kTransactHeaderSize];
    Uint32 rawHeaderSize;
    STransactHeader header;
    STransactRecord* pieceRecord;   // the transaction the piece continues, found at its header
    bool pieceDropped;          // its record went away meanwhile
    bool inPiece;
    Uint32 expected;
    Uint32 received;
    Uint32 counted;             // bytes of the piece already counted into its awaited reply
    THdlObj* input;
    Uint8* ahead;               // bytes read from the transport and not yet taken
    Uint32 aheadSize;
    Uint32 aheadRead;
    Uint32 aheadCap;
    // blocks a laid-out read had ready for pieces that had not come yet, for the next one
    THdlObj* laidOut[kMaxLaidOutPieces];
    Uint32 laidOutCount;
    Uint32 laidOutSize;
    TTimerObj* handshakeTimer;
    // one timer for the replies of every session, set for the earliest time-out: a round trip
    // then costs no system timer of its own
    TTimerObj* replyTimer;
    Uint32 replyTimerDue;
    bool replyTimerSet;
    Uint32 replyTimeout;
    Uint32 protocolID;
    Uint16 version;
    EConnectionStep step;
    TTransactSessionObj* sessions;  // open ones, which must be disposed before the connection
};

// --- the connection (UTransact.cpp)
// Every byte of the transaction has come.
inline bool _IsTransactComplete(const STransactRecord* inRec)
{
    return inRec->headerReceived && inRec->transferred >= inRec->totalSize;
}
STransactRecord* _AddTransactRecord(TTransactObj* inTrn, Uint16 inKind, Uint32 inID, Uint16 inType);
// An incoming record that has become whole leaves the open ones.
void _CloseIfComplete(TTransactObj* inTrn, STransactRecord* inRec);
// A message to the owner through the transport's handler, and so after what the transport posted.
void _PostThroughTransport(TTransactObj* inTrn, Uint32 inMsg);

// --- the input (UTransactInput.cpp)
// Reads whatever has arrived, piece by piece, until the transport has no more; unless asked
// for all of it, it may stop after a few large transactions and leave the rest to the
// transport's next notice. True when it took any bytes.
bool _ReadTransactInput(TTransactObj* inTrn, bool inAll = false);
// Frees the blocks kept for the next laid-out read.
void _FreeLaidOut(TTransactObj* inTrn);
