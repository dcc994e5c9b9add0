// The program entry WinMain of UApplication.h, apart from UApplication(W).cpp so that only the program links it (test programs start at main).
#include "Win32(W).h"

#include "UApplication.h"
#include "UApplication(W).h"

int WINAPI WinMain(HINSTANCE inInstance, HINSTANCE /*inPrevInstance*/, LPSTR inCmdLine, int inShowCmd)
{
    _KeepCommandLine(inCmdLine);
    _gProgramInstance = inInstance;
    _gStartupShowCmd = inShowCmd;
    try {
        LoomworkMain();
    } catch (...) {
    }
    return 0;
}
