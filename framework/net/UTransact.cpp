// Transactions over a transport: the handshake, headers and field lists out, pieces in, replies matched by id.
#include "UTransact.h"

#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UMemory.h"
#include "UTimer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

Uint32 gTransactHandshakeTimeout = 20000;
Uint32 gTransactReplyTimeout = 200000;

namespace {

// Input is read in pieces of this size, so that many small transactions cost one read. A read
// that fills it shows a busy stream, which then gets the larger size: a copy costs far less
// than a call.
const Uint32 kReadAheadSize = 65536;
const Uint32 kBusyReadAheadSize = 4 << 20;
// Behind a piece with at least this much data, reads are laid out for more like it, so that
// their data comes straight into their blocks (see ReadLaidOut): as many as this holds, at
// most 63 (with the piece under way and the bytes read ahead, 128 areas for the system).
const Uint32 kLargePiece = 65536;
const Uint32 kLaidOutSize = 4 << 20;
const Uint32 kMaxLaidOutPieces = 63;
const Uint32 kReadBudget = 256 * 1024;
// Server requests begun and not yet complete, at most.
const Uint32 kMaxUnfinishedRequests = 64;

enum ERecordKind : Uint16 {
    kind_OutgoingRequest = 1,
    kind_OutgoingReply   = 2,
    kind_IncomingRequest = 3,
    kind_AwaitedReply    = 4
};

struct STransactRecord {
    STransactRecord* next;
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

}  // namespace

struct TTransactObj {
    TTransportObj* transport;
    TMessageProc proc;
    void* context;
    Uint32 lastID;
    STransactRecord* records;   // oldest first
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

struct TTransactSessionObj {
    TTransactObj* connection;   // null once the connection has gone
    TTransactSessionObj* nextSession;
    Uint32 timeout;
    Uint32 deadline;            // of the reply, once the request has gone out whole
    STransactRecord* outgoing;
    STransactRecord* incoming;
    bool awaitsReply;           // a send session
    bool timing;                // its deadline runs
    bool timedOut;
};

namespace {

// The handshake completed; the input may have failed since.
bool HandshakeDone(const TTransactObj* inTrn)
{
    return inTrn->step == step_Connected || inTrn->step == step_InputFailed;
}

Uint32 NextID(TTransactObj* inTrn)
{
    if (++inTrn->lastID == 0)
        inTrn->lastID = 1;
    return inTrn->lastID;
}

STransactRecord* AddRecord(TTransactObj* inTrn, Uint16 inKind, Uint32 inID, Uint16 inType)
{
    STransactRecord* rec = static_cast<STransactRecord*>(UMemory::NewClear(sizeof(STransactRecord)));
    rec->kind = inKind;
    rec->id = inID;
    rec->type = inType;
    STransactRecord** link = &inTrn->records;
    while (*link)
        link = &(*link)->next;
    *link = rec;
    return rec;
}

void RemoveRecord(TTransactObj* inTrn, STransactRecord* inRec)
{
    if (!inRec)
        return;
    if (inTrn->pieceRecord == inRec) {
        inTrn->pieceRecord = nullptr;
        inTrn->pieceDropped = true;
    }
    for (STransactRecord** link = &inTrn->records; *link; link = &(*link)->next) {
        if (*link == inRec) {
            *link = inRec->next;
            break;
        }
    }
    UMemory::Dispose(inRec->data);
    UMemory::Dispose(inRec);
}

bool IsComplete(const STransactRecord* inRec)
{
    return inRec->headerReceived && inRec->transferred >= inRec->totalSize;
}

// The record still taking pieces of that id. A finished transaction takes no more, so an id
// that comes again starts a new one.
STransactRecord* FindOpen(TTransactObj* inTrn, Uint16 inKind, Uint32 inID)
{
    for (STransactRecord* rec = inTrn->records; rec; rec = rec->next)
        if (rec->kind == inKind && rec->id == inID && !IsComplete(rec))
            return rec;
    return nullptr;
}

void WriteTransaction(TTransactObj* inTrn, const STransactHeader& inHeader, THdlObj* inData, Uint32 inDataSize)
{
    Uint8* buf = static_cast<Uint8*>(UTransport::NewBuffer(kTransactHeaderSize + inDataSize));
    buf[0] = 0;
    buf[1] = inHeader.isReply;
    WriteBE16(buf + 2, inHeader.type);
    WriteBE32(buf + 4, inHeader.id);
    WriteBE32(buf + 8, inHeader.error);
    WriteBE32(buf + 12, inHeader.totalSize);
    WriteBE32(buf + 16, inDataSize);
    if (inDataSize)
        UMemory::Read(inData, 0, buf + kTransactHeaderSize, inDataSize);
    UTransport::SendBuffer(inTrn->transport, buf);
}

void PostThroughTransport(TTransactObj* inTrn, Uint32 inMsg)
{
    UTransport::PostMessage(inTrn->transport, inMsg, nullptr, 0, 0);
}

void FreeLaidOut(TTransactObj* inTrn)
{
    while (inTrn->laidOutCount)
        UMemory::Dispose(inTrn->laidOut[--inTrn->laidOutCount]);
}

// No more input is read on this connection; the owner hears that it is closed. The caller
// raises why.
void CloseInput(TTransactObj* inTrn)
{
    FreeLaidOut(inTrn);
    inTrn->step = step_InputFailed;
    UMemory::Dispose(inTrn->input);
    inTrn->input = nullptr;
    inTrn->aheadSize = inTrn->aheadRead = 0;
    UTransport::Disconnect(inTrn->transport);
    try {
        PostThroughTransport(inTrn, msg_ConnectionClosed);
    } catch (...) {
    }
}

[[noreturn]] void FailInput(TTransactObj* inTrn, SErrorCode inCode,
                            const std::source_location& inWhere = std::source_location::current())
{
    CloseInput(inTrn);
    __Fail(inCode, inWhere);
}

// A header that announces more than a transaction may hold, or that contradicts what its
// transaction announced before, ends the connection before anything is allocated.
void CheckHeader(TTransactObj* inTrn, const STransactHeader& inHeader, const STransactRecord* inRec)
{
    if (inHeader.totalSize > kTransactMaxSize || inHeader.dataSize > inHeader.totalSize)
        FailInput(inTrn, kErrBadSize);
    if (inRec && inRec->headerReceived &&
        (inHeader.totalSize != inRec->totalSize || inHeader.dataSize > inRec->totalSize - inRec->transferred))
        FailInput(inTrn, kErrBadSize);

    // The pieces of a server's request follow one another, so a sound server leaves at most
    // one unfinished at a time; many begun and left open would hold memory without end.
    if (!inRec && !inHeader.isReply && inHeader.dataSize < inHeader.totalSize) {
        Uint32 open = 0;
        Uint32 held = inHeader.totalSize;
        for (const STransactRecord* rec = inTrn->records; rec; rec = rec->next) {
            if (rec->kind == kind_IncomingRequest && !IsComplete(rec)) {
                open++;
                held += rec->totalSize;   // at most 64 of at most 16 MiB each: no overflow
            }
        }
        if (open >= kMaxUnfinishedRequests || held > kTransactMaxSize)
            FailInput(inTrn, kErrBadSize);
    }
}

// A large new block's pages are mapped on first touch; one write per page here costs far less
// than when the socket's read meets them one by one.
void MapPages(Uint8* inData, Uint32 inSize)
{
    volatile Uint8* p = inData;
    for (Uint32 i = 0; i < inSize; i += 4096)
        p[i] = 0;
}

// Begins the piece whose header is read. A block of the piece's size that its data was read
// into already (see ReadLaidOut) becomes its input, and ioBlock is then cleared.
void StartPiece(TTransactObj* inTrn, THdlObj** ioBlock = nullptr, Uint32 inBlockSize = 0)
{
    const Uint8* raw = inTrn->rawHeader;
    STransactHeader& h = inTrn->header;
    h.flags = raw[0];
    h.isReply = raw[1] ? 1 : 0;
    h.type = ReadBE16(raw + 2);
    h.id = ReadBE32(raw + 4);
    h.error = ReadBE32(raw + 8);
    h.totalSize = ReadBE32(raw + 12);
    h.dataSize = ReadBE32(raw + 16);
    STransactRecord* rec = FindOpen(inTrn, h.isReply ? kind_AwaitedReply : kind_IncomingRequest, h.id);
    CheckHeader(inTrn, h, rec);

    if (h.dataSize && ioBlock && *ioBlock && h.dataSize == inBlockSize) {
        UMemory::Dispose(inTrn->input);
        inTrn->input = *ioBlock;
        *ioBlock = nullptr;
    } else if (h.dataSize) {
        try {
            if (inTrn->input)
                UMemory::SetSize(inTrn->input, h.dataSize);
            else
                inTrn->input = UMemory::NewHandle(h.dataSize);
        } catch (...) {
            CloseInput(inTrn);
            throw;
        }
        StHdlLock block(inTrn->input);
        MapPages(block.Data(), h.dataSize);
    }
    inTrn->pieceRecord = rec;
    inTrn->pieceDropped = false;
    inTrn->inPiece = true;
    inTrn->expected = h.dataSize;
    inTrn->received = 0;
    inTrn->counted = 0;
}

// The piece has wholly arrived: it joins its transaction, or begins one.
void FinishPiece(TTransactObj* inTrn)
{
    const STransactHeader& h = inTrn->header;
    inTrn->inPiece = false;
    Uint32 size = inTrn->received;
    STransactRecord* rec = inTrn->pieceRecord;
    inTrn->pieceRecord = nullptr;

    if (inTrn->pieceDropped || (!rec && h.isReply))
        return;     // its session has gone
    if (!rec) {
        rec = AddRecord(inTrn, kind_IncomingRequest, h.id, h.type);
        inTrn->counted = 0;
    }
    rec->error = h.error;
    rec->type = h.type;
    rec->totalSize = h.totalSize;
    rec->headerReceived = true;
    if (size) {
        if (!rec->data) {
            rec->data = inTrn->input;
            inTrn->input = nullptr;
        } else {
            StHdlLock piece(inTrn->input);
            UMemory::Append(rec->data, piece.Data(), size);
        }
    }
    rec->transferred += size - inTrn->counted;
}

// Counts bytes of the piece's data that are in its block; the piece is finished once whole.
void TakeData(TTransactObj* inTrn, Uint32 inSize)
{
    inTrn->received += inSize;
    // progress of a reply shows while its piece arrives
    STransactRecord* rec = inTrn->pieceRecord;
    if (rec && rec->kind == kind_AwaitedReply) {
        rec->totalSize = inTrn->header.totalSize;
        rec->transferred += inSize;
        inTrn->counted += inSize;
    }
    if (inTrn->received == inTrn->expected)
        FinishPiece(inTrn);
}

// Takes up to the size from the bytes read ahead.
Uint32 TakeAhead(TTransactObj* inTrn, void* outData, Uint32 inSize)
{
    Uint32 n = inTrn->aheadSize - inTrn->aheadRead;
    if (n > inSize)
        n = inSize;
    // before the first read there is no block to copy from
    if (n == 0)
        return 0;
    std::memcpy(outData, inTrn->ahead + inTrn->aheadRead, n);
    inTrn->aheadRead += n;
    return n;
}

// The buffer for bytes read ahead, grown once a read has filled it.
void PrepareAhead(TTransactObj* inTrn)
{
    if (!inTrn->ahead || (inTrn->aheadSize == inTrn->aheadCap && inTrn->aheadCap < kBusyReadAheadSize)) {
        Uint32 cap = inTrn->ahead ? kBusyReadAheadSize : kReadAheadSize;
        UMemory::Dispose(inTrn->ahead);
        inTrn->ahead = nullptr;
        inTrn->aheadCap = 0;
        inTrn->ahead = static_cast<Uint8*>(UMemory::New(cap));
        inTrn->aheadCap = cap;
    }
}

// A read that brings less than it asked for has emptied the transport: another would only
// cost a call, and the transport reports what comes next.
bool ReadAhead(TTransactObj* inTrn, bool& ioDrained)
{
    if (ioDrained)
        return false;
    // the stream no longer brings large pieces
    FreeLaidOut(inTrn);
    PrepareAhead(inTrn);
    inTrn->aheadRead = 0;
    inTrn->aheadSize = UTransport::Receive(inTrn->transport, inTrn->ahead, inTrn->aheadCap);
    ioDrained = inTrn->aheadSize < inTrn->aheadCap;
    return inTrn->aheadSize != 0;
}

// The blocks of a laid-out read, locked while the transport fills them; those that no piece
// took are kept by the connection for its next laid-out read.
struct SLaidOutRead {
    explicit SLaidOutRead(TTransactObj* inTrn) : trn(inTrn) {}
    TTransactObj* trn;
    THdlObj* lockedInput = nullptr;
    THdlObj* blocks[kMaxLaidOutPieces] = {};    // locked, until Unlock, as they are added
    Uint8 headers[kMaxLaidOutPieces][kTransactHeaderSize];
    Uint32 count = 0;
    bool locked = true;

    SLaidOutRead(const SLaidOutRead&) = delete;
    SLaidOutRead& operator=(const SLaidOutRead&) = delete;
    ~SLaidOutRead()
    {
        Unlock();
        for (Uint32 i = 0; i < count; i++) {
            if (blocks[i] && trn->step == step_Connected)
                trn->laidOut[trn->laidOutCount++] = blocks[i];
            else
                UMemory::Dispose(blocks[i]);
        }
    }
    void Unlock()
    {
        if (!locked)
            return;
        locked = false;
        UMemory::Unlock(lockedInput);
        for (Uint32 i = 0; i < count; i++)
            UMemory::Unlock(blocks[i]);
    }
};

// Bytes of a laid-out read from piece inFirst's data on, in the order they came, become the
// bytes read ahead: that piece announced another size than its block has.
void MoveToAhead(TTransactObj* inTrn, SLaidOutRead& inRead, Uint32 inFirst, Uint32 inBlockSize, Uint32 inLeft)
{
    Uint32 cap = std::max(inLeft, inTrn->aheadCap);
    Uint8* bytes = static_cast<Uint8*>(UMemory::New(cap));
    Uint32 at = 0;
    auto put = [&](const Uint8* inData, Uint32 inSize) {
        Uint32 n = std::min(inLeft - at, inSize);
        std::memcpy(bytes + at, inData, n);
        at += n;
    };
    for (Uint32 i = inFirst; i < inRead.count && at < inLeft; i++) {
        if (i > inFirst)
            put(inRead.headers[i], kTransactHeaderSize);
        StHdlLock block(inRead.blocks[i]);
        put(block.Data(), inBlockSize);
    }
    put(inTrn->ahead, inTrn->aheadCap);
    UMemory::Dispose(inTrn->ahead);
    inTrn->ahead = bytes;
    inTrn->aheadCap = cap;
    inTrn->aheadRead = 0;
    inTrn->aheadSize = at;
}

// A read laid out for a stream of large transactions of one size: the rest of the piece under
// way straight into its block, then a header and a block of that size for each piece likely
// to follow, then the first bytes read ahead for whatever comes after them. One call of the
// system brings them all, and no data is copied. Only the usual read-ahead size goes behind
// the pieces: the system goes over every page it is given on each read, whatever comes, and
// more than the pieces is left for the next read. A piece that announces another size has
// what came after its header moved to the bytes read ahead, to be read the usual way. Counts
// the data taken into ioTaken; false when nothing came.
bool ReadLaidOut(TTransactObj* inTrn, Uint32 inBlockSize, bool& ioDrained, Uint32& ioTaken)
{
    if (ioDrained)
        return false;
    PrepareAhead(inTrn);
    if (inTrn->laidOutSize != inBlockSize) {
        FreeLaidOut(inTrn);
        inTrn->laidOutSize = inBlockSize;
    }
    SLaidOutRead read(inTrn);
    SReceiveArea areas[2 * kMaxLaidOutPieces + 2];
    Uint32 areaCount = 0;
    Uint64 planned = 0;
    auto add = [&](void* inData, Uint32 inSize) {
        areas[areaCount++] = {inData, inSize};
        planned += inSize;
    };
    const bool inPiece = inTrn->inPiece;
    if (inPiece) {
        Uint8* data = static_cast<Uint8*>(UMemory::Lock(inTrn->input));
        read.lockedInput = inTrn->input;
        add(data + inTrn->received, inTrn->expected - inTrn->received);
    }
    const Uint32 pieces = std::clamp(kLaidOutSize / inBlockSize, 1u, kMaxLaidOutPieces);
    for (Uint32 i = 0; i < pieces; i++) {
        if (i == 0 && !inPiece)
            add(inTrn->rawHeader + inTrn->rawHeaderSize, kTransactHeaderSize - inTrn->rawHeaderSize);
        else
            add(read.headers[i], kTransactHeaderSize);
        bool fresh = inTrn->laidOutCount == 0;
        THdlObj* block = fresh ? UMemory::NewHandle(inBlockSize) : inTrn->laidOut[--inTrn->laidOutCount];
        Uint8* data;
        try {
            data = static_cast<Uint8*>(UMemory::Lock(block));
        } catch (...) {
            UMemory::Dispose(block);
            throw;
        }
        read.blocks[read.count++] = block;
        if (fresh)
            MapPages(data, inBlockSize);
        add(data, inBlockSize);
    }
    add(inTrn->ahead, std::min(inTrn->aheadCap, kReadAheadSize));

    Uint32 left = UTransport::ReceiveInto(inTrn->transport, areas, areaCount);
    read.Unlock();
    ioDrained = left < planned;
    inTrn->aheadRead = inTrn->aheadSize = 0;
    if (left == 0)
        return false;

    if (inPiece) {
        Uint32 n = std::min(left, inTrn->expected - inTrn->received);
        left -= n;
        ioTaken += n;
        TakeData(inTrn, n);
        if (inTrn->inPiece)
            return true;
    }
    for (Uint32 i = 0; i < read.count && left; i++) {
        Uint32 n = std::min(left, kTransactHeaderSize - inTrn->rawHeaderSize);
        if (i > 0 || inPiece)
            std::memcpy(inTrn->rawHeader + inTrn->rawHeaderSize, read.headers[i], n);
        inTrn->rawHeaderSize += n;
        left -= n;
        if (inTrn->rawHeaderSize < kTransactHeaderSize)
            return true;
        inTrn->rawHeaderSize = 0;
        StartPiece(inTrn, &read.blocks[i], inBlockSize);
        if (read.blocks[i]) {
            // another size: its block was not taken
            if (inTrn->expected == 0)
                FinishPiece(inTrn);
            if (left)
                MoveToAhead(inTrn, read, i, inBlockSize, left);
            return true;
        }
        n = std::min(left, inBlockSize);
        left -= n;
        ioTaken += n;
        TakeData(inTrn, n);
        if (inTrn->inPiece)
            return true;
    }
    // what came after the laid-out pieces is in the bytes read ahead
    inTrn->aheadSize = left;
    return true;
}

// Reads more from the transport, laid out for pieces like the last one when that was large;
// false when nothing came.
bool ReadMore(TTransactObj* inTrn, bool& ioDrained, Uint32& ioTaken)
{
    Uint32 size = inTrn->header.dataSize;
    if (size >= kLargePiece)
        return ReadLaidOut(inTrn, size, ioDrained, ioTaken);
    return ReadAhead(inTrn, ioDrained);
}

// Reads whatever has arrived, piece by piece, until the transport has no more; unless asked
// for all of it, it may stop after a few large transactions and leave the rest to the
// transport's next notice. True when it took any bytes.
bool ReadInput(TTransactObj* inTrn, bool inAll = false)
{
    if (inTrn->step != step_Connected)
        return false;
    bool drained = false;
    Uint32 readNow = 0;
    bool fetched = false;     // bytes came from the transport
    // Once enough has been read, the next piece waits for a later call; only before a read of
    // the transport, so that nothing read is left behind unnoticed.
    auto budgetSpent = [&] { return !inAll && readNow >= kReadBudget && !drained; };
    for (;;) {
        if (!inTrn->inPiece) {
            Uint32 have = inTrn->rawHeaderSize;
            have += TakeAhead(inTrn, inTrn->rawHeader + have, kTransactHeaderSize - have);
            inTrn->rawHeaderSize = have;
            if (have < kTransactHeaderSize) {
                if (budgetSpent())
                    return fetched;
                if (!ReadMore(inTrn, drained, readNow)) {
                    UTransport::NotifyReceivedSize(inTrn->transport, kTransactHeaderSize - inTrn->rawHeaderSize);
                    return fetched;
                }
                fetched = true;
                continue;
            }
            inTrn->rawHeaderSize = 0;
            StartPiece(inTrn);
            if (inTrn->expected == 0) {
                FinishPiece(inTrn);
                continue;
            }
        }

        if (inTrn->aheadRead == inTrn->aheadSize) {
            if ((inTrn->received == 0 && budgetSpent()) || !ReadMore(inTrn, drained, readNow))
                return fetched;
            fetched = true;
            continue;
        }
        Uint32 n;
        {
            StHdlLock block(inTrn->input);
            n = TakeAhead(inTrn, block.Data() + inTrn->received, inTrn->expected - inTrn->received);
        }
        readNow += n;
        TakeData(inTrn, n);
    }
}

// A whole incoming transaction takes no more data, so reading could not change what is
// asked of it: the input is then left for later calls and the transport's next message.
void ReadUnlessWhole(TTransactSessionObj* inSession)
{
    if (!inSession->incoming || !IsComplete(inSession->incoming))
        ReadInput(inSession->connection);
}

// The transport's messages: data is read before the owner hears of it.
void RelayProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    TTransactObj* trn = static_cast<TTransactObj*>(inContext);
    if (inMsg == msg_DataArrived)
        ReadInput(trn);
    // The close may be told while bytes still wait: they are read, and the owner hears of
    // them, first.
    if (inMsg == msg_ConnectionClosed && ReadInput(trn, true) && trn->proc)
        UApplication::PostMessage(msg_DataArrived, nullptr, 0, 0, trn->proc, trn->context, trn);
    if (trn->proc)
        UApplication::PostMessage(inMsg, nullptr, 0, 0, trn->proc, trn->context, trn);
}

void HandshakeTimerProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg != msg_Timer)
        return;
    TTransactObj* trn = static_cast<TTransactObj*>(inContext);
    if (trn->step == step_HandshakeSent)
        trn->step = step_HandshakeTimedOut;
    PostThroughTransport(trn, msg_DataTimeOut);
}

// Ticks counted by the system clock, which wraps: a is before b.
bool IsBefore(Uint32 inA, Uint32 inB)
{
    return Int32(inA - inB) < 0;
}

void SetReplyTimer(TTransactObj* inTrn, Uint32 inDue)
{
    if (inTrn->replyTimerSet && !IsBefore(inDue, inTrn->replyTimerDue))
        return;
    Uint32 now = UDateTime::GetMilliseconds();
    UTimer::Start(inTrn->replyTimer, IsBefore(now, inDue) ? inDue - now : 0, 0);
    inTrn->replyTimerDue = inDue;
    inTrn->replyTimerSet = true;
}

// Every session whose time has come is timed out, and the timer set for the next.
void ReplyTimerProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg != msg_Timer)
        return;
    TTransactObj* trn = static_cast<TTransactObj*>(inContext);
    trn->replyTimerSet = false;
    Uint32 now = UDateTime::GetMilliseconds();
    TTransactSessionObj* next = nullptr;
    for (TTransactSessionObj* s = trn->sessions; s; s = s->nextSession) {
        if (!s->timing || s->timedOut)
            continue;
        if (!IsBefore(now, s->deadline)) {
            s->timedOut = true;
            PostThroughTransport(trn, msg_DataTimeOut);
        } else if (!next || IsBefore(s->deadline, next->deadline)) {
            next = s;
        }
    }
    if (next)
        SetReplyTimer(trn, next->deadline);
}

void AttachSession(TTransactObj* inTrn, TTransactSessionObj* inSession)
{
    inSession->connection = inTrn;
    inSession->timeout = inTrn->replyTimeout;
    inSession->nextSession = inTrn->sessions;
    inTrn->sessions = inSession;
}

void DisposeHandshakeTimer(TTransactObj* inTrn)
{
    UTimer::Dispose(inTrn->handshakeTimer);
    inTrn->handshakeTimer = nullptr;
}

}  // namespace

// --- the connection

TTransactObj* UTransact::New(Uint32 inProtocol, bool inIsRegular, Uint32 inOptions)
{
    TTransactObj* trn = static_cast<TTransactObj*>(UMemory::NewClear(sizeof(TTransactObj)));
    trn->replyTimeout = gTransactReplyTimeout;
    try {
        trn->replyTimer = UTimer::New(ReplyTimerProc, trn);
        trn->transport = UTransport::New(inProtocol, inIsRegular, inOptions);
        UTransport::SetMessageHandler(trn->transport, RelayProc, trn);
    } catch (...) {
        UTimer::Dispose(trn->replyTimer);
        UTransport::Dispose(trn->transport);
        UMemory::Dispose(trn);
        throw;
    }
    return trn;
}

void UTransact::Dispose(TTransactObj* inTrn)
{
    if (!inTrn)
        return;
    // their records go with the connection, and disposing them afterwards would free them again
    assert(!inTrn->sessions && "sessions must be disposed before their connection");
    for (TTransactSessionObj* s = inTrn->sessions; s; s = s->nextSession) {
        s->connection = nullptr;
        s->outgoing = s->incoming = nullptr;
    }
    if (inTrn->proc)
        UApplication::FlushMessages(inTrn->proc, inTrn->context, inTrn);
    while (inTrn->records)
        RemoveRecord(inTrn, inTrn->records);
    UMemory::Dispose(inTrn->input);
    UMemory::Dispose(inTrn->ahead);
    FreeLaidOut(inTrn);
    DisposeHandshakeTimer(inTrn);
    UTimer::Dispose(inTrn->replyTimer);
    UTransport::Dispose(inTrn->transport);
    UMemory::Dispose(inTrn);
}

TTransportObj* UTransact::GetTransport(TTransactObj* inTrn)
{
    return CheckObject(inTrn)->transport;
}

void UTransact::SetMessageHandler(TTransactObj* inTrn, TMessageProc inProc, void* inContext)
{
    CheckObject(inTrn);
    inTrn->proc = inProc;
    inTrn->context = inContext;
}

void UTransact::SetVersion(TTransactObj* inTrn, Uint32 inProtocolID, Uint16 inVersion)
{
    CheckObject(inTrn);
    inTrn->protocolID = inProtocolID;
    inTrn->version = inVersion;
}

bool UTransact::IsConnected(TTransactObj* inTrn)
{
    CheckObject(inTrn);
    return inTrn->step != step_InputFailed && UTransport::IsConnected(inTrn->transport);
}

void UTransact::StartConnect(TTransactObj* inTrn, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs)
{
    CheckObject(inTrn);
    UTransport::StartConnect(inTrn->transport, inAddr, inAddrSize, inMaxSecs);
    if (inTrn->step != step_InputFailed)
        inTrn->step = step_Connecting;
}

Uint16 UTransact::GetConnectStatus(TTransactObj* inTrn)
{
    CheckObject(inTrn);
    if (HandshakeDone(inTrn))
        return kConnectStatus_Connected;

    TTransportObj* tpt = inTrn->transport;
    if (inTrn->step == step_Disconnected)
        __Fail(kErrNotConnected);
    if (inTrn->step == step_Connecting) {
        if (UTransport::GetConnectStatus(tpt) != kConnectStatus_Connected)
            return kConnectStatus_Connecting;
        Uint8 hello[kHandshakeSize];
        WriteBE32(hello, kTransactMagic);
        WriteBE32(hello + 4, inTrn->protocolID);
        WriteBE16(hello + 8, 1);
        WriteBE16(hello + 10, inTrn->version);
        UTransport::Send(tpt, hello, sizeof(hello));
        DisposeHandshakeTimer(inTrn);
        inTrn->handshakeTimer = UTimer::StartNew(HandshakeTimerProc, inTrn, gTransactHandshakeTimeout, 0);
        inTrn->step = step_HandshakeSent;
        return kConnectStatus_SettingUp;
    }

    if (!UTransport::IsConnected(tpt))
        __Fail(kErrNotConnected);
    if (UTransport::GetReceiveSize(tpt) < kHandshakeAnswerSize) {
        UTransport::NotifyReceivedSize(tpt, kHandshakeAnswerSize);
    } else {
        Uint8 answer[kHandshakeAnswerSize];
        UTransport::Receive(tpt, answer, sizeof(answer));
        DisposeHandshakeTimer(inTrn);
        if (ReadBE32(answer) != kTransactMagic)
            __Fail(kErrBadFormat);
        if (ReadBE32(answer + 4) != 0)
            __Fail(kErrBadVersion);
        inTrn->step = step_Connected;
        // What came behind the answer may have arrived while input was not yet read, and the
        // answer may have come from bytes the transport set aside, with no socket read to
        // bring another notice: the relay reads it now.
        if (UTransport::GetReceiveSize(tpt))
            PostThroughTransport(inTrn, msg_DataArrived);
        return kConnectStatus_Connected;
    }
    if (inTrn->step == step_HandshakeTimedOut) {
        DisposeHandshakeTimer(inTrn);
        __Fail(kErrReplyTimeout);
    }
    return kConnectStatus_SettingUp;
}

void UTransact::Disconnect(TTransactObj* inTrn)
{
    if (!inTrn)
        return;
    UTransport::Disconnect(inTrn->transport);
    if (inTrn->step == step_Connected)
        inTrn->step = step_Disconnected;
}

// --- sessions

TTransactSessionObj* UTransact::NewSendSession(TTransactObj* inTrn, Uint16 inType)
{
    CheckObject(inTrn);
    TTransactSessionObj* session = static_cast<TTransactSessionObj*>(UMemory::NewClear(sizeof(TTransactSessionObj)));
    AttachSession(inTrn, session);
    try {
        session->awaitsReply = true;
        Uint32 id = NextID(inTrn);
        session->outgoing = AddRecord(inTrn, kind_OutgoingRequest, id, inType);
        session->incoming = AddRecord(inTrn, kind_AwaitedReply, id, 0);
    } catch (...) {
        DisposeSession(session);
        throw;
    }
    return session;
}

TTransactSessionObj* UTransact::NewReceiveSession(TTransactObj* inTrn, Uint16 inType, Uint16 inCompleteOnly)
{
    CheckObject(inTrn);
    // reading more cannot change which request is taken when the oldest of the type is whole
    STransactRecord* first = inTrn->records;
    while (first && (first->kind != kind_IncomingRequest || first->taken || (inType && first->type != inType)))
        first = first->next;
    if (!first || (inCompleteOnly == 1 && first->transferred < first->totalSize))
        ReadInput(inTrn);
    if (!HandshakeDone(inTrn))
        return nullptr;

    STransactRecord* rec = inTrn->records;
    for (; rec; rec = rec->next) {
        if (rec->kind == kind_IncomingRequest && !rec->taken && (inType == 0 || rec->type == inType) &&
            (inCompleteOnly != 1 || rec->transferred >= rec->totalSize))
            break;
    }
    if (!rec)
        return nullptr;

    TTransactSessionObj* session = static_cast<TTransactSessionObj*>(UMemory::NewClear(sizeof(TTransactSessionObj)));
    try {
        session->outgoing = AddRecord(inTrn, kind_OutgoingReply, rec->id, 0);
    } catch (...) {
        UMemory::Dispose(session);
        throw;
    }
    AttachSession(inTrn, session);
    rec->taken = true;
    session->incoming = rec;
    return session;
}

void UTransact::SetSessionTimeout(TTransactSessionObj* inSession, Uint32 inMillisecs)
{
    CheckObject(inSession)->timeout = inMillisecs;
}

void UTransact::SendSessionData(TTransactSessionObj* inSession, TFieldDataObj* inFields)
{
    if (!CheckObject(inSession)->outgoing)
        __Fail(kErrBadArgument);
    THdlObj* data = UFieldData::GetDataHandle(inFields);
    Uint32 size = UMemory::GetSize(data);
    STransactRecord* out = inSession->outgoing;
    if (out->totalSize == 0)
        out->totalSize = size;

    STransactHeader h = {};
    h.isReply = out->kind == kind_OutgoingReply;
    h.type = out->type;
    h.id = out->id;
    h.error = out->error;
    h.totalSize = out->totalSize;
    WriteTransaction(inSession->connection, h, data, size);

    out->transferred += size;
    if (inSession->awaitsReply && !inSession->timing && out->transferred >= out->totalSize) {
        inSession->timing = true;
        inSession->deadline = UDateTime::GetMilliseconds() + inSession->timeout;
        SetReplyTimer(inSession->connection, inSession->deadline);
    }
}

void UTransact::SendTransaction(TTransactObj* inTrn, Uint16 inType, TFieldDataObj* inFields)
{
    CheckObject(inTrn);
    THdlObj* data = UFieldData::GetDataHandle(inFields);
    Uint32 size = UMemory::GetSize(data);
    STransactHeader h = {};
    h.type = inType;
    h.id = NextID(inTrn);
    h.totalSize = size;
    WriteTransaction(inTrn, h, data, size);
}

bool UTransact::IsSessionReceiveComplete(TTransactSessionObj* inSession)
{
    if (!CheckObject(inSession)->incoming)
        __Fail(kErrBadArgument);
    ReadUnlessWhole(inSession);
    if (inSession->timedOut)
        __Fail(kErrReplyTimeout);
    bool complete = IsComplete(inSession->incoming);
    if (!complete && inSession->connection->step == step_InputFailed)
        __Fail(kErrNotConnected);
    return complete;
}

Uint16 UTransact::GetSessionReceiveType(TTransactSessionObj* inSession)
{
    CheckObject(inSession);
    return inSession->incoming ? inSession->incoming->type : 0;
}

Uint32 UTransact::GetSessionReceiveError(TTransactSessionObj* inSession)
{
    CheckObject(inSession);
    return inSession->incoming ? inSession->incoming->error : 0;
}

Uint32 UTransact::GetSessionReceiveSize(TTransactSessionObj* inSession)
{
    CheckObject(inSession);
    return inSession->incoming ? inSession->incoming->totalSize : 0;
}

Uint32 UTransact::GetSessionReceiveTransferedSize(TTransactSessionObj* inSession)
{
    CheckObject(inSession);
    return inSession->incoming ? inSession->incoming->transferred : 0;
}

void UTransact::ReceiveSessionData(TTransactSessionObj* inSession, TFieldDataObj* outFields)
{
    CheckObject(inSession);
    ReadUnlessWhole(inSession);
    STransactRecord* in = inSession->incoming;
    if (in && in->data) {
        UFieldData::SetDataHandle(outFields, in->data, 0);
        in->data = nullptr;
    } else {
        UFieldData::DeleteAllFields(outFields);
    }
}

void UTransact::DisposeSession(TTransactSessionObj* inSession)
{
    if (!inSession)
        return;
    if (TTransactObj* trn = inSession->connection) {
        for (TTransactSessionObj** link = &trn->sessions; *link; link = &(*link)->nextSession) {
            if (*link == inSession) {
                *link = inSession->nextSession;
                break;
            }
        }
        RemoveRecord(trn, inSession->outgoing);
        RemoveRecord(trn, inSession->incoming);
    }
    UMemory::Dispose(inSession);
}
