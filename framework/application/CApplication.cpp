// The application base class of CApplication.h; portable, no Windows part.
#include "CApplication.h"
#include "CDecompressImage.h"
#include "CMsgWin.h"
#include "CSnapWindows.h"
#include "CWindow.h"
#include "UDragAndDrop.h"
#include "UApplication.h"
#include "UEditText.h"
#include "UFileSys.h"
#include "UGraphics.h"
#include "UKeyboard.h"
#include "UOperatingSystem.h"
#include "URegion.h"
#include "UTimer.h"
#include "UTooltip.h"
#include "UTransport.h"
#include "UWindow.h"

#include <cstring>

// Turns messages from the application queue into virtual calls on the application object. The
// constructor brings up the framework's units, publishes the object in gApplication and registers
// MessageHandler with the object as context; Run then hands control to UApplication, and messages
// come back through MessageHandler into HandleMessage, which picks the virtual to call. Window
// hits take another route: their context is the window, so WindowHitHandler finds the application
// through gApplication. A quit from the key command or from the queue passes through UserQuit
// before Quit, so a derived class can step in there.
CApplication* gApplication = nullptr;

CApplication::CApplication()
{
    UOperatingSystem::Init();
    UApplication::Init();
    UTimer::Init();
    UWindow::Init();
    CSnapWindows::InstallFrameHooks();
    UGraphics::Init();
    URegion::Init();
    if (UDragAndDrop::IsAvailable())
        UDragAndDrop::Init();
    UTooltip::Init();
    // Set before the handlers below are registered: WindowHitHandler looks the application up here
    // and drops a hit while the pointer is null.
    gApplication = this;
    UApplication::SetMessageHandler(MessageHandler, this);
    CWindow::SetWindowHitHandler(WindowHitHandler);
    // the command key (0x10) is never held on this platform: the row never matches
    static const SKeyCmd kQuitCommand = {kCmdFrameworkQuit, 'q', 0x10};
    UWindow::InstallKeyCommands(&kQuitCommand, 1, MessageHandler, this);
    gLaunchURLProc = UTransport::LaunchURL;
    CDecompressImage::SetErrorDisplayProc(CMsgWin::DisplayErrorMessage);
}

CApplication::~CApplication()
{
    // An object that a later one has replaced must leave the handlers alone, since they now serve
    // its successor.
    if (gApplication != this)
        return;
    gApplication = nullptr;
    UApplication::SetMessageHandler(nullptr, nullptr);
    gLaunchURLProc = nullptr;
    CDecompressImage::SetErrorDisplayProc(nullptr);
    // With gApplication already null, a hit that reaches WindowHitHandler while the windows go is
    // ignored.
    gWindowList.ClearWindowList();
}

void CApplication::Run()
{
    UApplication::Run();
}

void CApplication::UserQuit()
{
    Quit();
}

void CApplication::Quit()
{
    UApplication::Quit();
}

void CApplication::KeyCommand(Uint32 inCmd, const SKeyMsgData& /*inInfo*/)
{
    if (inCmd == kCmdFrameworkQuit)
        UserQuit();
}

void CApplication::Error(const SError& inError)
{
    if (!inError.silent)
        UError::Alert(inError);
}

void CApplication::Timer(TTimerObj* /*inTimer*/)
{
}

void CApplication::OpenDocuments()
{
    while (TFileSysRefObj* ref = UApplication::GetDocumentToOpen()) {
        // Disposes of the reference at the end of each turn, also when OpenDocument throws.
        StFileSysRef disposer(ref);
        OpenDocument(ref);
    }
}

void CApplication::OpenDocument(TFileSysRefObj* /*inRef*/)
{
}

void CApplication::WindowHit(CWindow* /*inWin*/, const SHitMsgData& /*inInfo*/)
{
}

void CApplication::HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    switch (inMsg) {
        case msg_Error:
            // A message too short for its record is dropped. The record is copied to a local, so
            // Error does not depend on the alignment of the message data.
            if (inDataSize >= sizeof(SError)) {
                SError err(0, 0);
                std::memcpy(&err, inData, sizeof(SError));
                Error(err);
            }
            break;
        case msg_Timer:
            Timer(static_cast<TTimerObj*>(inObject));
            break;
        case msg_UserQuit:
            UserQuit();
            break;
        case msg_KeyCommand:
            // the command id, then the key
            if (inDataSize >= sizeof(Uint32) + sizeof(SKeyMsgData)) {
                // Only the id is copied out. The key record is passed as a reference into the
                // message data, so KeyCommand must copy whatever it wants to keep.
                const Uint8* p = static_cast<const Uint8*>(inData);
                Uint32 cmd;
                std::memcpy(&cmd, p, sizeof(cmd));
                KeyCommand(cmd, *reinterpret_cast<const SKeyMsgData*>(p + sizeof(cmd)));
            }
            break;
        case msg_OpenDocuments:
            OpenDocuments();
            break;
    }
}

void CApplication::MessageHandler(void* inContext, void* inObject, Uint32 inMsg,
                                  const void* inData, Uint32 inDataSize)
{
    static_cast<CApplication*>(inContext)->HandleMessage(inObject, inMsg, inData, inDataSize);
}

void CApplication::WindowHitHandler(void* inContext, void* /*inObject*/, Uint32 /*inMsg*/,
                                    const void* inData, Uint32 inDataSize)
{
    CWindow* window = static_cast<CWindow*>(inContext);
    SHitMsgData hit;
    // the view may have gone while the hit waited
    if (gApplication && window->ReadHit(inData, inDataSize, hit))
        gApplication->WindowHit(window, hit);
}
