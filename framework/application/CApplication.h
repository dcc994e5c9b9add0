// The application object: default receiver of the application queue, turning the framework's messages into virtual calls.
#pragma once

#include "UError.h"
#include "UMessageSys.h"

struct TTimerObj;
struct TFileSysRefObj;
struct SKeyMsgData;
struct SHitMsgData;
class CWindow;

// The command of the one key command the framework installs (the client names its own quit).
const Uint32 kCmdFrameworkQuit = 10000;

class CApplication {
public:
    // Initialises the framework's units, becomes gApplication and the queue's default receiver.
    CApplication();
    virtual ~CApplication();

    virtual void Run();
    virtual void UserQuit();
    virtual void Quit();
    virtual void KeyCommand(Uint32 inCmd, const SKeyMsgData& inInfo);
    virtual void Error(const SError& inError);
    virtual void Timer(TTimerObj* inTimer);
    virtual void OpenDocuments();
    // Must not keep the reference: the caller disposes of it.
    virtual void OpenDocument(TFileSysRefObj* inRef);
    virtual void WindowHit(CWindow* inWin, const SHitMsgData& inInfo);
    virtual void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);

    // Context: the application object; calls its HandleMessage.
    static void MessageHandler(void* inContext, void* inObject, Uint32 inMsg,
                               const void* inData, Uint32 inDataSize);
    // Context: the window; hands the hit record to gApplication's WindowHit, whatever the
    // message. A message too short for a hit record is dropped.
    static void WindowHitHandler(void* inContext, void* inObject, Uint32 inMsg,
                                 const void* inData, Uint32 inDataSize);
};

extern CApplication* gApplication;
