// Windows half of UApplication.h: the thread's system messages, the wait and its wake-up; twin of UApplication.cpp.
#include "Win32(W).h"

#include "UApplication(W).h"

HINSTANCE _gProgramInstance = nullptr;
int _gStartupShowCmd = 0;

bool _DispatchSystemMessages()
{
    // not translated into character messages: key handling reads the keyboard itself
    bool any = false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageA(&msg);
        any = true;
    }
    return any;
}

void _WaitSystemMessage()
{
    ::WaitMessage();
}

void _WakeSystemWait()
{
    // a thread message without a window: the wait returns and dispatching it does nothing
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
}
