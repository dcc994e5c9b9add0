// Windows half of UApplication.h: the thread's system messages, the wait and its wake-up; twin of UApplication.cpp.
#include "Win32(W).h"

#include "UApplication(W).h"

HINSTANCE _gProgramInstance = nullptr;
int _gStartupShowCmd = 0;

bool _DispatchSystemMessages(bool inOnlyFirst)
{
    // not translated into character messages: key handling reads the keyboard itself
    bool any = false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageA(&msg);
        any = true;
        if (inOnlyFirst)
            break;
    }
    return any;
}

void _WaitSystemMessage()
{
    // Any message in the queue ends the wait. A wait for new messages only (WaitMessage)
    // sleeps on one that an earlier look at the queue saw and left there, such as a look for
    // other message numbers while a window moves.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void _WakeSystemWait()
{
    // a thread message without a window: the wait returns and dispatching it does nothing
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
}
