// Transactions over a transport: the handshake, headers and field lists out, pieces in, replies matched by id.
#include "UTransactObj.h"

#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UMemory.h"
#include "UTimer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Carries requests and replies over one transport, pairing them by id. StartConnect begins, and
// repeated GetConnectStatus calls send the hello and judge the answer; from then on a session ties
// an outgoing record to an incoming one. The connection owns the records: one list holds them in
// the order made, a second the incoming ones still short of data. Transport events pass through
// RelayProc, which reads input before telling the owner, and both timers post their timeouts the
// same way. Sessions must be disposed before their connection.
Uint32 gTransactHandshakeTimeout = 20000;
// Copied by New into the connection and from there into each session, so a change reaches only
// connections made later.
Uint32 gTransactReplyTimeout = 200000;

// Only borrows its two records: they live in the connection's lists and are freed through it.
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
    // Failed input still counts, so that whole requests received before the failure can be taken
    // by NewReceiveSession.
    return inTrn->step == step_Connected || inTrn->step == step_InputFailed;
}

// Ids start at 1 and skip 0 when the counter wraps: after 0xFFFFFFFF comes 1.
Uint32 NextID(TTransactObj* inTrn)
{
    if (++inTrn->lastID == 0)
        inTrn->lastID = 1;
    return inTrn->lastID;
}

// Does nothing for a record that is not in the open list, so RemoveRecord may pass outgoing and
// completed ones.
void UnlinkOpen(TTransactObj* inTrn, STransactRecord* inRec)
{
    for (STransactRecord** link = &inTrn->openRecords; *link; link = &(*link)->nextOpen) {
        if (*link == inRec) {
            *link = inRec->nextOpen;
            return;
        }
    }
}

void RemoveRecord(TTransactObj* inTrn, STransactRecord* inRec)
{
    // DisposeSession passes null here when NewSendSession failed before both records were made.
    if (!inRec)
        return;
    // A piece of this record is still being read: the pointer must not outlive the record, and
    // pieceDropped notes that the piece has lost its owner.
    if (inTrn->pieceRecord == inRec) {
        inTrn->pieceRecord = nullptr;
        inTrn->pieceDropped = true;
    }
    // Both lists must let go before the memory does. In the main list a missing neighbour means
    // the record is its head or tail, so the connection's own pointer is moved instead.
    UnlinkOpen(inTrn, inRec);
    (inRec->prev ? inRec->prev->next : inTrn->records) = inRec->next;
    (inRec->next ? inRec->next->prev : inTrn->lastRecord) = inRec->prev;
    // Data handed out by ReceiveSessionData is no longer here, as that call nulls the field.
    UMemory::Dispose(inRec->data);
    UMemory::Dispose(inRec);
}

// Sends one piece: a header filled up to byte 20, big-endian, then the data. Bytes 12 to 15 give
// the size of the whole transaction and 16 to 19 that of this piece; a 300-byte field list sent at
// once has 300 in both. The buffer is queued by SendBuffer and not touched afterwards.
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

// A whole incoming transaction takes no more data, so reading could not change what is
// asked of it: the input is then left for later calls and the transport's next message.
void ReadUnlessWhole(TTransactSessionObj* inSession)
{
    if (!inSession->incoming || !_IsTransactComplete(inSession->incoming))
        _ReadTransactInput(inSession->connection);
}

// The transport's messages: data is read before the owner hears of it.
void RelayProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    TTransactObj* trn = static_cast<TTransactObj*>(inContext);
    if (inMsg == msg_DataArrived)
        _ReadTransactInput(trn);
    // The close may be told while bytes still wait: they are read, and the owner hears of
    // them, first.
    if (inMsg == msg_ConnectionClosed && _ReadTransactInput(trn, true) && trn->proc)
        UApplication::PostMessage(msg_DataArrived, nullptr, 0, 0, trn->proc, trn->context, trn);
    // Posted with the same proc, context and connection that Dispose flushes by, so messages still
    // waiting can be withdrawn.
    if (trn->proc)
        UApplication::PostMessage(inMsg, nullptr, 0, 0, trn->proc, trn->context, trn);
}

void HandshakeTimerProc(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg != msg_Timer)
        return;
    TTransactObj* trn = static_cast<TTransactObj*>(inContext);
    // Only a handshake still waiting is marked. The error itself is raised by the next
    // GetConnectStatus, which the posted message prompts the owner to call.
    if (trn->step == step_HandshakeSent)
        trn->step = step_HandshakeTimedOut;
    _PostThroughTransport(trn, msg_DataTimeOut);
}

// Ticks counted by the system clock, which wraps: a is before b.
bool IsBefore(Uint32 inA, Uint32 inB)
{
    // The signed difference survives the wrap: 0xFFFFFFF0 against 0x10 gives -32, so it is before.
    // This holds only for times less than 2^31 ms apart, about 24 days, which also bounds a usable
    // timeout.
    return Int32(inA - inB) < 0;
}

// One timer serves all sessions and stands at the earliest deadline. If it is set for 5000, a
// deadline of 8000 changes nothing, since ReplyTimerProc sets it again for what remains; one of
// 3000 restarts it.
void SetReplyTimer(TTransactObj* inTrn, Uint32 inDue)
{
    if (inTrn->replyTimerSet && !IsBefore(inDue, inTrn->replyTimerDue))
        return;
    Uint32 now = UDateTime::GetMilliseconds();
    // A deadline already past gives 0, where the unsigned subtraction would wrap to a huge delay.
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
    // Cleared first, or SetReplyTimer below would compare the next deadline with the one just past
    // and decline to start the timer.
    trn->replyTimerSet = false;
    Uint32 now = UDateTime::GetMilliseconds();
    TTransactSessionObj* next = nullptr;
    for (TTransactSessionObj* s = trn->sessions; s; s = s->nextSession) {
        if (!s->timing || s->timedOut)
            continue;
        // A deadline equal to now has come. With now at 7000, deadlines 7000 and 9000 give one
        // timeout, and the timer is set about 2000 ahead.
        if (!IsBefore(now, s->deadline)) {
            s->timedOut = true;
            // The message names no session; the owner learns which one it was when
            // IsSessionReceiveComplete fails for it.
            _PostThroughTransport(trn, msg_DataTimeOut);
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
    // Nulled because the answer, a timeout, a new attempt and Dispose all come through here, and
    // the timer must go only once.
    inTrn->handshakeTimer = nullptr;
}

}  // namespace

STransactRecord* _AddTransactRecord(TTransactObj* inTrn, Uint16 inKind, Uint32 inID, Uint16 inType)
{
    // Cleared memory gives the record zero sizes, no data and null links; it is linked only after
    // the allocation has succeeded.
    STransactRecord* rec = static_cast<STransactRecord*>(UMemory::NewClear(sizeof(STransactRecord)));
    rec->kind = inKind;
    rec->id = inID;
    rec->type = inType;
    rec->prev = inTrn->lastRecord;
    (rec->prev ? rec->prev->next : inTrn->records) = rec;
    inTrn->lastRecord = rec;
    // Only records that take data from the other side are open. They are appended, so the open
    // list stays oldest first.
    if (inKind == kind_IncomingRequest || inKind == kind_AwaitedReply) {
        STransactRecord** link = &inTrn->openRecords;
        while (*link)
            link = &(*link)->nextOpen;
        *link = rec;
    }
    return rec;
}

// A whole record leaves only the open list; it stays in the main one until its session or the
// connection is disposed.
void _CloseIfComplete(TTransactObj* inTrn, STransactRecord* inRec)
{
    if (_IsTransactComplete(inRec))
        UnlinkOpen(inTrn, inRec);
}

void _PostThroughTransport(TTransactObj* inTrn, Uint32 inMsg)
{
    UTransport::PostMessage(inTrn->transport, inMsg, nullptr, 0, 0);
}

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
        // Whatever was not yet made is still null from NewClear.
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
    // Where asserts are compiled out, surviving sessions are cut loose here, so that a later
    // DisposeSession frees only the session itself.
    for (TTransactSessionObj* s = inTrn->sessions; s; s = s->nextSession) {
        s->connection = nullptr;
        s->outgoing = s->incoming = nullptr;
    }
    // A message delivered after this call would carry a pointer to a freed connection.
    if (inTrn->proc)
        UApplication::FlushMessages(inTrn->proc, inTrn->context, inTrn);
    while (inTrn->records)
        RemoveRecord(inTrn, inTrn->records);
    UMemory::Dispose(inTrn->input);
    UMemory::Dispose(inTrn->ahead);
    _FreeLaidOut(inTrn);
    // The timers go before the transport, because their procs post through it.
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
    // With a null proc the owner hears nothing, but RelayProc goes on reading input.
    inTrn->proc = inProc;
    inTrn->context = inContext;
}

// Must come before the GetConnectStatus call that sends the hello, which is where both values are
// used.
void UTransact::SetVersion(TTransactObj* inTrn, Uint32 inProtocolID, Uint16 inVersion)
{
    CheckObject(inTrn);
    inTrn->protocolID = inProtocolID;
    inTrn->version = inVersion;
}

bool UTransact::IsConnected(TTransactObj* inTrn)
{
    CheckObject(inTrn);
    // Once the input has failed the connection counts as lost, even if the transport is still up.
    return inTrn->step != step_InputFailed && UTransport::IsConnected(inTrn->transport);
}

void UTransact::StartConnect(TTransactObj* inTrn, const void* inAddr, Uint32 inAddrSize, Uint32 inMaxSecs)
{
    CheckObject(inTrn);
    UTransport::StartConnect(inTrn->transport, inAddr, inAddrSize, inMaxSecs);
    // Failed input is not cleared by connecting again.
    if (inTrn->step != step_InputFailed)
        inTrn->step = step_Connecting;
}

// Drives the handshake by being called repeatedly: the hello goes out only when a call finds the
// transport connected, and the answer is judged only when a later call finds it whole. Failures
// are thrown, not returned.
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
        // An attempt given up before its answer may have left its timer running.
        DisposeHandshakeTimer(inTrn);
        inTrn->handshakeTimer = UTimer::StartNew(HandshakeTimerProc, inTrn, gTransactHandshakeTimeout, 0);
        inTrn->step = step_HandshakeSent;
        return kConnectStatus_SettingUp;
    }

    if (!UTransport::IsConnected(tpt))
        __Fail(kErrNotConnected);
    // A partial answer is left in the transport untouched, and a notice is asked for once enough
    // bytes are there.
    if (UTransport::GetReceiveSize(tpt) < kHandshakeAnswerSize) {
        UTransport::NotifyReceivedSize(tpt, kHandshakeAnswerSize);
    } else {
        Uint8 answer[kHandshakeAnswerSize];
        UTransport::Receive(tpt, answer, sizeof(answer));
        DisposeHandshakeTimer(inTrn);
        if (ReadBE32(answer) != kTransactMagic)
            __Fail(kErrBadFormat);
        // Any nonzero second word is a refusal.
        if (ReadBE32(answer + 4) != 0)
            __Fail(kErrBadVersion);
        inTrn->step = step_Connected;
        // What came behind the answer may have arrived while input was not yet read, and the
        // answer may have come from bytes the transport set aside, with no socket read to
        // bring another notice: the relay reads it now.
        if (UTransport::GetReceiveSize(tpt))
            _PostThroughTransport(inTrn, msg_DataArrived);
        return kConnectStatus_Connected;
    }
    // Looked at only after the answer, so one that has arrived by this call still counts although
    // the timer has fired.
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
    // From here GetConnectStatus fails until StartConnect is called again.
    if (inTrn->step == step_Connected)
        inTrn->step = step_Disconnected;
}

// --- sessions

TTransactSessionObj* UTransact::NewSendSession(TTransactObj* inTrn, Uint16 inType)
{
    CheckObject(inTrn);
    TTransactSessionObj* session = static_cast<TTransactSessionObj*>(UMemory::NewClear(sizeof(TTransactSessionObj)));
    // Attached before its records are made, so that the catch can undo any stage through
    // DisposeSession.
    AttachSession(inTrn, session);
    try {
        session->awaitsReply = true;
        // Both records share one id, and the awaited reply is recorded before anything is sent, so
        // a reply cannot come before there is a record to match it.
        Uint32 id = NextID(inTrn);
        session->outgoing = _AddTransactRecord(inTrn, kind_OutgoingRequest, id, inType);
        session->incoming = _AddTransactRecord(inTrn, kind_AwaitedReply, id, 0);
    } catch (...) {
        DisposeSession(session);
        throw;
    }
    return session;
}

// Takes the oldest untaken request of the type, 0 meaning any type, or returns null. With
// inCompleteOnly 1 a partial request is passed over: if A has 100 of 500 bytes and a later B is
// whole, B is taken.
TTransactSessionObj* UTransact::NewReceiveSession(TTransactObj* inTrn, Uint16 inType, Uint16 inCompleteOnly)
{
    CheckObject(inTrn);
    // reading more cannot change which request is taken when the oldest of the type is whole
    STransactRecord* first = inTrn->records;
    while (first && (first->kind != kind_IncomingRequest || first->taken || (inType && first->type != inType)))
        first = first->next;
    if (!first || (inCompleteOnly == 1 && first->transferred < first->totalSize))
        _ReadTransactInput(inTrn);
    if (!HandshakeDone(inTrn))
        return nullptr;

    // Searched afresh, as the read may have added requests or completed one.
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
        // The step that can fail comes before the request is marked taken, so after a failure the
        // next call can still find it. The session is not attached yet, and the catch need only
        // free its memory.
        session->outgoing = _AddTransactRecord(inTrn, kind_OutgoingReply, rec->id, 0);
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
    // No effect once the request has gone out whole, because the deadline is worked out at that
    // moment.
    CheckObject(inSession)->timeout = inMillisecs;
}

Uint32 UTransact::GetSessionTimeout(TTransactSessionObj* inSession)
{
    return CheckObject(inSession)->timeout;
}

void UTransact::SendSessionData(TTransactSessionObj* inSession, TFieldDataObj* inFields)
{
    if (!CheckObject(inSession)->outgoing)
        __Fail(kErrBadArgument);
    THdlObj* data = UFieldData::GetDataHandle(inFields);
    Uint32 size = UMemory::GetSize(data);
    STransactRecord* out = inSession->outgoing;
    // A total of 0 means none is set yet: the first data sent then fixes it.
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
    // The clock starts once, when the last bytes are queued. A request completed at 1000000 with a
    // timeout of 200000 is due at 1200000. Replies start no clock.
    if (inSession->awaitsReply && !inSession->timing && out->transferred >= out->totalSize) {
        inSession->timing = true;
        inSession->deadline = UDateTime::GetMilliseconds() + inSession->timeout;
        SetReplyTimer(inSession->connection, inSession->deadline);
    }
}

// Keeps no record and makes no session, so nothing here waits for an answer to this id.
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
    bool complete = _IsTransactComplete(inSession->incoming);
    // A reply that was whole before the input failed is still good; an unfinished one can no
    // longer be completed.
    if (!complete && inSession->connection->step == step_InputFailed)
        __Fail(kErrNotConnected);
    return complete;
}

Uint16 UTransact::GetSessionReceiveType(TTransactSessionObj* inSession)
{
    CheckObject(inSession);
    // Like the three getters below, this reads no input: it tells what earlier reads recorded, or
    // 0 without an incoming record.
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
    // Counts all bytes that have arrived, including those ReceiveSessionData has already handed
    // out.
    return inSession->incoming ? inSession->incoming->transferred : 0;
}

// Gives what has arrived so far, whole or not, by passing the handle itself to outFields.
void UTransact::ReceiveSessionData(TTransactSessionObj* inSession, TFieldDataObj* outFields)
{
    CheckObject(inSession);
    ReadUnlessWhole(inSession);
    STransactRecord* in = inSession->incoming;
    if (in && in->data) {
        UFieldData::SetDataHandle(outFields, in->data, 0);
        // The handle now belongs to outFields; kept here, it would be freed a second time by
        // RemoveRecord.
        in->data = nullptr;
    } else {
        // With nothing new, old contents must not pass for received data.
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
        // The incoming record goes too: a taken request is not offered again, and a reply still to
        // come finds no record waiting for it.
        RemoveRecord(trn, inSession->outgoing);
        RemoveRecord(trn, inSession->incoming);
    }
    UMemory::Dispose(inSession);
}
