// Prioritised message queues of UMessageSys.h; portable, no Windows part.
#include "UMessageSys.h"
#include "UError.h"
#include "UMemory.h"

#include <cstring>

namespace {

// One queued message; its data follows the record in the same fixed block.
struct SMessageRec {
    SMessageRec* next;
    Uint32 msg;
    Int32 priority;
    TMessageProc proc;
    void* context;
    void* object;
    Uint32 dataSize;

    // The bytes directly behind the record. They exist only because NewRec allocates dataSize
    // bytes more than the record itself.
    Uint8* Data() { return reinterpret_cast<Uint8*>(this + 1); }
};

} // namespace

// Oldest record first; the tail makes posting independent of the queue's length.
struct TMessageSysObj {
    // Head and tail are both null in an empty queue, and both must be kept up to date whenever a
    // record is linked or removed.
    SMessageRec* head;
    SMessageRec* tail;
    TMessageProc defaultProc;
    void* defaultContext;
};

namespace {

SMessageRec* NewRec(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                    TMessageProc inProc, void* inContext, void* inObject)
{
    SMessageRec* rec = static_cast<SMessageRec*>(UMemory::New(sizeof(SMessageRec) + inDataSize));
    rec->next = nullptr;
    rec->msg = inMsg;
    rec->priority = inPriority;
    rec->proc = inProc;
    rec->context = inContext;
    rec->object = inObject;
    rec->dataSize = inDataSize;
    if (inData && inDataSize)
        std::memcpy(rec->Data(), inData, inDataSize);
    return rec;
}

void Append(TMessageSysObj* inQueue, SMessageRec* inRec)
{
    // A null tail means an empty queue, so the record becomes the head as well. The record's own
    // next must already be null, as NewRec leaves it.
    if (inQueue->tail)
        inQueue->tail->next = inRec;
    else
        inQueue->head = inRec;
    inQueue->tail = inRec;
}

// Unlinks the record that follows inPrev (the head when inPrev is null).
void Unlink(TMessageSysObj* inQueue, SMessageRec* inPrev, SMessageRec* inRec)
{
    (inPrev ? inPrev->next : inQueue->head) = inRec->next;
    // Removing the last record moves the tail back to its predecessor, or to null when the queue
    // becomes empty. A stale tail would make the next Append write into a disposed record.
    if (inQueue->tail == inRec)
        inQueue->tail = inPrev;
}

bool InFilter(const Uint32* inFilter, Uint32 inMsg)
{
    // Zero ends the list, so a message numbered 0 cannot be named in a filter.
    for (; *inFilter; ++inFilter)
        if (*inFilter == inMsg)
            return true;
    return false;
}

void Call(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
          TMessageProc inProc, void* inContext, void* inObject)
{
    // Procedure and context are replaced as a pair, while the object is passed on unchanged. The
    // default is looked up at the moment of the call, so a record already queued goes to whichever
    // receiver is set when it runs.
    if (!inProc) {
        inProc = inQueue->defaultProc;
        inContext = inQueue->defaultContext;
        if (!inProc)
            return;
    }
    try {
        inProc(inContext, inObject, inMsg, inData, inDataSize);
    } catch (const SError& err) {
        // an error while reporting an error is dropped, so a report cannot loop
        if (inMsg == msg_Error)
            return;
        try {
            // Post copies the error into the new record, so it outlives this handler. With a null
            // procedure it goes to the default receiver, or is dropped if there is none when it
            // runs.
            UMessageSys::Post(inQueue, msg_Error, &err, sizeof(SError), kErrorMsgPriority,
                              nullptr, nullptr, nullptr);
        } catch (...) {
        }
    } catch (...) {
    }
}

} // namespace

TMessageSysObj* UMessageSys::New()
{
    // The cleared block is already a valid empty queue: no records and no default receiver.
    return static_cast<TMessageSysObj*>(UMemory::NewClear(sizeof(TMessageSysObj)));
}

void UMessageSys::SetDefaultProc(TMessageSysObj* inQueue, TMessageProc inProc, void* inContext)
{
    CheckObject(inQueue);
    inQueue->defaultProc = inProc;
    inQueue->defaultContext = inContext;
}

void UMessageSys::GetDefaultProc(TMessageSysObj* inQueue, TMessageProc& outProc, void*& outContext)
{
    CheckObject(inQueue);
    outProc = inQueue->defaultProc;
    outContext = inQueue->defaultContext;
}

void UMessageSys::Post(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                       Int16 inPriority, TMessageProc inProc, void* inContext, void* inObject)
{
    CheckObject(inQueue);
    // The record is complete before Append touches any link, which is why a failed allocation
    // changes nothing.
    Append(inQueue, NewRec(inMsg, inData, inDataSize, inPriority, inProc, inContext, inObject));
}

void UMessageSys::Replace(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                          Int16 inPriority, TMessageProc inProc, void* inContext, void* inObject)
{
    CheckObject(inQueue);

    // The list is linked one way only, so the predecessor is carried along for relinking.
    SMessageRec* prev = nullptr;
    SMessageRec* rec = inQueue->head;
    for (; rec; prev = rec, rec = rec->next)
        if (rec->msg == inMsg && rec->proc == inProc && rec->context == inContext
            && (!inObject || rec->object == inObject))
            break;

    if (!rec) {
        Append(inQueue, NewRec(inMsg, inData, inDataSize, inPriority, inProc, inContext, inObject));
        return;
    }

    if (rec->dataSize == inDataSize) {
        // Message, procedure and context already match, so only priority, object and data can
        // differ.
        rec->priority = inPriority;
        rec->object = inObject;
        if (inData && inDataSize)
            std::memcpy(rec->Data(), inData, inDataSize);
        return;
    }

    // Allocated before any link changes: if this fails, the old record is still queued and intact.
    SMessageRec* fresh = NewRec(inMsg, inData, inDataSize, inPriority, inProc, inContext, inObject);
    // The new record takes over the old one's successor, predecessor and, if need be, tail role,
    // so its age among equal priorities is kept.
    fresh->next = rec->next;
    (prev ? prev->next : inQueue->head) = fresh;
    if (inQueue->tail == rec)
        inQueue->tail = fresh;
    UMemory::Dispose(rec);
}

void UMessageSys::Flush(TMessageSysObj* inQueue, TMessageProc inProc, void* inContext, void* inObject)
{
    CheckObject(inQueue);

    SMessageRec* prev = nullptr;
    SMessageRec* rec = inQueue->head;
    while (rec) {
        // Read before the record may be disposed.
        SMessageRec* next = rec->next;
        if (rec->proc == inProc && rec->context == inContext && (!inObject || rec->object == inObject)) {
            Unlink(inQueue, prev, rec);
            UMemory::Dispose(rec);
        } else {
            // Moves on only past records that stay; after a removal the predecessor is still the
            // same.
            prev = rec;
        }
        rec = next;
    }
}

bool UMessageSys::Execute(TMessageSysObj* inQueue, const Uint32* inFilter)
{
    CheckObject(inQueue);
    // An empty list becomes null here, since InFilter would otherwise reject each record.
    if (inFilter && !*inFilter)
        inFilter = nullptr;

    // strictly greater replaces the best, so the oldest wins among equals
    SMessageRec* best = nullptr;
    // Remembered with the best record, because the scan runs on to the end and prev moves past it.
    // With priorities 0, 5, 5 the second record is chosen.
    SMessageRec* bestPrev = nullptr;
    SMessageRec* prev = nullptr;
    for (SMessageRec* rec = inQueue->head; rec; prev = rec, rec = rec->next) {
        if (inFilter && !InFilter(inFilter, rec->msg))
            continue;
        if (!best || rec->priority > best->priority) {
            best = rec;
            bestPrev = prev;
        }
    }
    if (!best)
        return false;

    // unlinked first: the procedure may flush, post or run nested loops on this queue
    Unlink(inQueue, bestPrev, best);
    best->next = nullptr;
    // The data passed lies inside the record, so the record must live until the procedure returns.
    Call(inQueue, best->msg, best->Data(), best->dataSize, best->proc, best->context, best->object);
    // Reached even when the procedure throws, because Call catches the exception.
    UMemory::Dispose(best);
    return true;
}

void UMessageSys::Send(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                       TMessageProc inProc, void* inContext, void* inObject)
{
    // Checked outside Call's handlers, so a null queue still fails to the caller. Records waiting
    // in the queue are neither run nor overtaken by priority; the call simply happens now.
    CheckObject(inQueue);
    Call(inQueue, inMsg, inData, inDataSize, inProc, inContext, inObject);
}
