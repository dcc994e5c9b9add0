// The application queue and its run loop, the documents of the command line, and the program's clean-up lists.
#pragma once

#include "UMessageSys.h"

struct TFileSysRefObj;

class UApplication {
public:
    // Creates the application queue once; that first call also posts msg_OpenDocuments
    // when the command line named documents.
    static void Init();

    static void SetMessageHandler(TMessageProc inProc, void* inContext);

    // A null procedure means the default receiver set by SetMessageHandler. Posting wakes
    // a loop waiting for system messages; replacing does not (ticks need no wake-up).
    static void PostMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                            TMessageProc inProc = nullptr, void* inContext = nullptr, void* inObject = nullptr);
    static void ReplaceMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                               TMessageProc inProc = nullptr, void* inContext = nullptr, void* inObject = nullptr);
    // Removes every queued message of the procedure and context (and object, when given).
    static void FlushMessages(TMessageProc inProc, void* inContext, void* inObject = nullptr);
    // Runs the procedure now; nothing escapes (see UMessageSys::Send). The priority is unused.
    static void SendMessage(Uint32 inMsg, const void* inData, Uint32 inDataSize, Int16 inPriority,
                            TMessageProc inProc = nullptr, void* inContext = nullptr, void* inObject = nullptr);

    // Dispatches the waiting system messages, then runs queued messages until none is left.
    static void Process();
    // For loops that wait for a condition: dispatches the first waiting system message and
    // runs queued messages until none is left; when this call ran or dispatched anything it
    // returns without waiting, so that the caller sees a condition set meanwhile before the
    // program sleeps. Otherwise it waits for one system message and dispatches it.
    static void ProcessAndSleep();
    // As Process, but runs only messages whose number is in the 0-ended filter.
    static void ProcessOnly(const Uint32* inFilter);
    // The main loop: returns once Quit was called and the queue has run empty.
    static void Run();
    // Runs the application clean-up list, then ends Run.
    static void Quit();
    // Between Quit and the end of Run: modal loops end rather than wait for their window.
    static bool IsQuitting();

    // The next document named on the command line: a file reference owned by the caller, or
    // null when none is left. A URL is posted as message 998 (its text as data) instead.
    static TFileSysRefObj* GetDocumentToOpen();
    static TFileSysRefObj* GetAppRef();
    static void SetCanOpenDocuments(bool inCanOpen);
    static void ShowWantsAttention();
};

// The client's message carrying a URL named on the command line.
const Uint32 kMsgOpenURL = 998;

// The program's own entry, called by the framework's WinMain (UApplicationMain(W).cpp).
int LoomworkMain();

// --- clean-up lists

typedef void (*TCleanupProc)();

class UProgramCleanup {
public:
    // Run when the process ends, after the application is gone (OLE and Winsock shut-down).
    static void InstallSystem(TCleanupProc inProc);
    // Run by UApplication::Quit.
    static void InstallAppl(TCleanupProc inProc);
    // Each runs its list in installation order (a failing procedure does not stop the
    // others) and leaves it empty.
    static void CleanupAppl();
    static void CleanupSystem();
};
