// Prioritised queues of messages for message procedures: posting, replacing, flushing and running.
#pragma once

#include "Types.h"

// Every callback of the queue, of timers, of transports and of windows. The data may be
// read only during the call.
typedef void (*TMessageProc)(void* inContext, void* inObject, Uint32 inMsg,
                             const void* inData, Uint32 inDataSize);

// Application messages of the framework.
enum {
    msg_Error         = 1,    // data: the SError that escaped a message procedure
    msg_Timer         = 2,    // object: the TTimerObj that ticked
    msg_UserQuit      = 3,
    msg_KeyCommand    = 8,    // data: command id (u32), then the SKeyMsgData of the key
    msg_WindowHit     = 31,   // data: the window's SHitMsgData; context: the window
    msg_OpenDocuments = 33
};

// Priority of the error message made from an escaping error.
const Int16 kErrorMsgPriority = 10;

struct TMessageSysObj;

class UMessageSys {
public:
    // Every operation but New fails (1,2) on a null queue.
    static TMessageSysObj* New();

    // The receiver of records posted without a procedure.
    static void SetDefaultProc(TMessageSysObj* inQueue, TMessageProc inProc, void* inContext);
    static void GetDefaultProc(TMessageSysObj* inQueue, TMessageProc& outProc, void*& outContext);

    // Appends a record holding a copy of the data (null data leaves the copy undefined, so
    // pass null only with size 0). Out of memory (3,101) leaves the queue unchanged.
    static void Post(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                     Int16 inPriority, TMessageProc inProc, void* inContext, void* inObject);

    // Updates the oldest record of the same message, procedure and context (and object,
    // unless the object given is null) in place, keeping its place in the queue; without
    // such a record, posts. Null data keeps the old data when the size is unchanged.
    static void Replace(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                        Int16 inPriority, TMessageProc inProc, void* inContext, void* inObject);

    // Removes every record of the procedure and context, of any message number; a non-null
    // object narrows it to that object's records.
    static void Flush(TMessageSysObj* inQueue, TMessageProc inProc, void* inContext, void* inObject);

    // Runs the record of highest priority (the oldest among equals) whose message number is
    // in the filter (null or empty: any number; the list ends with 0). False when none qualified.
    static bool Execute(TMessageSysObj* inQueue, const Uint32* inFilter = nullptr);

    // Calls the procedure at once (a null procedure means the queue's default receiver).
    // Nothing escapes: an SError becomes msg_Error on this queue unless the message is
    // msg_Error itself; anything else is dropped.
    static void Send(TMessageSysObj* inQueue, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                     TMessageProc inProc, void* inContext, void* inObject);
};
