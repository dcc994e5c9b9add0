// What the halves of UApplication.h and WinMain share: the command line kept at start-up,
// the program's instance, and the wait for the system's messages. The portable half includes
// it too, so a Windows type is named by its own struct, without <windows.h>.
#pragma once

#include "Types.h"

struct HINSTANCE__;

// --- start-up state kept by WinMain

// The command line's documents (a fixed block of UMemory, zero-ended, or null), its length
// and how much of it GetDocumentToOpen has consumed.
extern char* _gCmdLineStr;
extern Uint32 _gCmdLineStrSize;
extern Uint32 _gCmdLineStrOffset;
// The program's instance handle and the show command it was started with.
extern HINSTANCE__* _gProgramInstance;
extern int _gStartupShowCmd;

// True when the line marks a start by the automation system: "-Embedding" in any case
// over its first 10 characters (a shorter line never is).
bool _IsEmbeddingCommandLine(const char* inText);
// Keeps the command line as the documents to open unless it is empty or marks an
// embedding start; a failed allocation keeps nothing.
void _KeepCommandLine(const char* inText);
// Takes the next item of the kept command line as GetDocumentToOpen steps through it: a new
// zero-ended block of UMemory owned by the caller, or null when no text is left. The kept
// text is freed once all of it is consumed.
char* _TakeCommandLineItem(Uint32& outSize);

// --- the Windows half (UApplication(W).cpp)

// Dispatches every waiting system message of the thread, or only the first when asked; true
// when there was any.
bool _DispatchSystemMessages(bool inOnlyFirst = false);
// Blocks until the thread has a system message, returning at once when one is already
// there; it stays in the queue for _DispatchSystemMessages.
void _WaitSystemMessage();
// Makes a blocked _WaitSystemMessage return.
void _WakeSystemWait();
