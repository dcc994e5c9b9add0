// Windows implementation of UOperatingSystem.h: version check and OLE start; the unit has no portable half.
#include "Win32(W).h"
#include <ole2.h>

#include "UOperatingSystem.h"
#include "UOperatingSystem(W).h"
#include "UApplication.h"
#include "UError.h"
#include "UMemory.h"
#include "UOleAutomation.h"
#include "UOleAutomation(W).h"

namespace {

// Start-up runs the Windows version check first, then OLE, then the error and memory units. Init
// and _SafeOLEInit hold separate once-only flags. OLE's shutdown goes on the system cleanup list,
// the protocol server's on the application list.
bool IsWindowsSupported()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExA(&info))
        return false;
    if (info.dwPlatformId == VER_PLATFORM_WIN32s)
        return false;
    // The version number counts only on the NT line: NT 3.51 (major 3) is refused, NT 4 passes.
    return !(info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion < 4);
}

void ShutDownOLE()
{
    ::OleUninitialize();
}

} // namespace

void UOperatingSystem::Init()
{
    static bool sDone = false;
    if (sDone)
        return;
    sDone = true;

    if (!IsWindowsSupported()) {
        UError::ShowModalBox("Error", "This program requires Windows 95 or Windows NT 4 or better.",
                             MB_TASKMODAL | MB_ICONERROR | MB_OK);
        ::ExitProcess(0);
    }

    _SafeOLEInit();

    try {
        UError::Init();
        UMemory::Init();
    } catch (...) {
        ::ExitProcess(0);
    }
}

void _SafeOLEInit()
{
    static bool sDone = false;
    if (sDone)
        return;

    if (FAILED(::OleInitialize(nullptr)))
        __Fail(kErrFailed);
    // sDone is still false here, so closing OLE again lets a later call start over with balanced
    // OleInitialize and OleUninitialize calls.
    try {
        UProgramCleanup::InstallSystem(ShutDownOLE);
    } catch (...) {
        ::OleUninitialize();
        throw;
    }
    _InitOleAutomationServer();
    UProgramCleanup::InstallAppl(_UninitOleAutomationServer);
    sDone = true;
}
