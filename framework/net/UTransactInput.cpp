// Input half of UTransact.h: bytes read ahead from the transport, laid-out reads for streams of large pieces, and the pieces they bring joined into their transactions; beside UTransact.cpp.
#include "UTransactObj.h"

#include "UError.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// Input is read in pieces of this size, so that many small transactions cost one read. A read
// that fills it shows a busy stream, which then gets the larger size: a copy costs far less
// than a call.
const Uint32 kReadAheadSize = 65536;
const Uint32 kBusyReadAheadSize = 4 << 20;
// Behind a piece with at least this much data, reads are laid out for more like it, so that
// their data comes straight into their blocks (see ReadLaidOut): as many as this holds, at
// most kMaxLaidOutPieces (with the piece under way and the bytes read ahead, 128 areas for
// the system).
const Uint32 kLargePiece = 65536;
const Uint32 kLaidOutSize = 4 << 20;
const Uint32 kReadBudget = 256 * 1024;
// Server requests begun and not yet complete, at most.
const Uint32 kMaxUnfinishedRequests = 64;

// The record still taking pieces of that id. A finished transaction takes no more, so an id
// that comes again starts a new one.
STransactRecord* FindOpen(TTransactObj* inTrn, Uint16 inKind, Uint32 inID)
{
    for (STransactRecord* rec = inTrn->openRecords; rec; rec = rec->nextOpen)
        if (rec->kind == inKind && rec->id == inID)
            return rec;
    return nullptr;
}

// No more input is read on this connection; the owner hears that it is closed. The caller
// raises why.
void CloseInput(TTransactObj* inTrn)
{
    _FreeLaidOut(inTrn);
    inTrn->step = step_InputFailed;
    UMemory::Dispose(inTrn->input);
    inTrn->input = nullptr;
    inTrn->aheadSize = inTrn->aheadRead = 0;
    UTransport::Disconnect(inTrn->transport);
    try {
        _PostThroughTransport(inTrn, msg_ConnectionClosed);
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
        for (const STransactRecord* rec = inTrn->openRecords; rec; rec = rec->nextOpen) {
            if (rec->kind == kind_IncomingRequest) {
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
        rec = _AddTransactRecord(inTrn, kind_IncomingRequest, h.id, h.type);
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
    _CloseIfComplete(inTrn, rec);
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
    _FreeLaidOut(inTrn);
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
        _FreeLaidOut(inTrn);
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

}  // namespace

void _FreeLaidOut(TTransactObj* inTrn)
{
    while (inTrn->laidOutCount)
        UMemory::Dispose(inTrn->laidOut[--inTrn->laidOutCount]);
}

bool _ReadTransactInput(TTransactObj* inTrn, bool inAll)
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

