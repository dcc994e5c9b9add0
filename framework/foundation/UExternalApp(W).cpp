// Windows half of UExternalApp.h: starting processes, finding their windows, file-type keys (twin: UExternalApp.cpp).
#include "Win32(W).h"

#include "UExternalApp.h"
#include "UExternalApp(W).h"
#include "UFileSys.h"
#include "UText.h"
#include "URegistry(W).h"

#include <cstring>
#include <new>

// Owns the process and thread handles until Dispose closes them.
struct TExternalAppObj {
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
};

namespace {

const Uint32 kMaxPathSize = 4096;
const Uint32 kMaxCommandValue = 1024;

// The open command registered for a file type: the program, then the document's long name.
const char kOpenCommandTail[] = " %l";

// The thread's hidden helper windows are passed over: the user is shown the first real one.
BOOL CALLBACK _EnumThreadWndProc(HWND inWindow, LPARAM inFound)
{
    if (!::IsWindowVisible(inWindow))
        return TRUE;
    ::BringWindowToTop(inWindow);
    ::SetForegroundWindow(inWindow);
    *reinterpret_cast<bool*>(inFound) = true;
    // FALSE ends the enumeration, so no further window is raised.
    return FALSE;
}

} // namespace

// Returns null when the command line is refused, memory runs out or the process cannot start. The
// caller disposes of the result.
TExternalAppObj* UExternalApp::New(const void* inPath, Uint32 inPathSize, const void* inDoc, Uint32 inDocSize)
{
    // Path and document are each below 4096 bytes; the 8 extra bytes hold five quotes and spaces
    // and the final zero.
    char line[2 * kMaxPathSize + 8];
    if (_BuildCommandLine(inPath, inPathSize, inDoc, inDocSize, line, sizeof(line)) == 0)
        return nullptr;

    // Allocated before the start, so that a lack of memory cannot leave a process running with
    // nobody holding its handles. The braces zero both structures.
    TExternalAppObj* app = new (std::nothrow) TExternalAppObj{};
    if (!app)
        return nullptr;
    app->startup.cb = sizeof(app->startup);
    // With no separate program name, the system takes the program from the start of the line; this
    // is why a plain path is quoted when the line is built.
    if (!::CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_DEFAULT_ERROR_MODE,
                          nullptr, nullptr, &app->startup, &app->process)) {
        delete app;
        return nullptr;
    }
    return app;
}

TExternalAppObj* UExternalApp::LaunchApplication(TFileSysRefObj* inApp, const void* inDoc, Uint32 inDocSize)
{
    char path[kMaxPathSize];
    Uint32 size;
    try {
        // The path is passed on with its size, and a failure to get it becomes a null result
        // instead of an exception.
        size = UFileSys::_GetWinPath(inApp, path, sizeof(path));
    } catch (...) {
        return nullptr;
    }
    if (size == 0)
        return nullptr;
    return New(path, size, inDoc, inDocSize);
}

// Closing the handles does not end the process; it runs on by itself.
void UExternalApp::Dispose(TExternalAppObj* inApp)
{
    if (!inApp)
        return;
    if (inApp->process.hThread)
        ::CloseHandle(inApp->process.hThread);
    if (inApp->process.hProcess)
        ::CloseHandle(inApp->process.hProcess);
    delete inApp;
}

// Looks only at windows of the process's first thread; false when none of them is visible.
bool UExternalApp::TryToActivate(TExternalAppObj* inApp)
{
    if (!inApp || inApp->process.dwThreadId == 0)
        return false;
    bool found = false;
    ::EnumThreadWindows(inApp->process.dwThreadId, _EnumThreadWndProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Follows two steps, from the extension to its type name and from there to the open command, which
// must be the one this program would register.
bool UExternalApp::IsRegisteredAssociation(const Uint8* inExt)
{
    char expected[MAX_PATH + 16];
    if (!inExt || !_MakeProgramCommand(kOpenCommandTail, expected, sizeof(expected)))
        return false;

    char key[600];
    char typeName[256];
    // Format returns the length written, which is where the zero goes; the size less one leaves
    // room for it.
    key[UText::Format(key, sizeof(key) - 1, ".%#s", inExt)] = 0;
    Int32 typeSize = _RegGetText(HKEY_CLASSES_ROOT, key, nullptr, typeName, sizeof(typeName));
    if (typeSize <= 0)
        return false;

    // The type name is turned into a counted string, length byte first, as %#s takes it.
    Uint8 type[256];
    type[0] = Uint8(typeSize);
    std::memcpy(type + 1, typeName, typeSize);
    key[UText::Format(key, sizeof(key) - 1, "%#s\\shell\\open\\command", type)] = 0;
    return _RegTextMatches(HKEY_CLASSES_ROOT, key, nullptr, expected, kMaxCommandValue);
}

// For "txt" this writes ".txt" with the value "txtFile", then the icon, description and open
// command under "txtFile". Path and command are made first, so a failure there writes nothing; a
// later failure leaves the earlier keys in place.
bool UExternalApp::RegisterAssociation(const Uint8* inExt, const Uint8* inDesc)
{
    char path[MAX_PATH];
    char command[MAX_PATH + 16];
    if (!inExt || !_GetProgramPath(path, sizeof(path)) ||
        !_MakeProgramCommand(kOpenCommandTail, command, sizeof(command)))
        return false;

    char extKey[300];
    char typeName[300];
    char key[300];
    typeName[UText::Format(typeName, sizeof(typeName) - 1, "%#sFile", inExt)] = 0;
    extKey[UText::Format(extKey, sizeof(extKey) - 1, ".%#s", inExt)] = 0;

    if (!_RegSetText(HKEY_CLASSES_ROOT, extKey, nullptr, typeName))
        return false;
    // The icon does not decide the result: without it the type still opens with the program.
    char icon[MAX_PATH + 4];
    // The 0 after the comma picks the program's first icon.
    icon[UText::Format(icon, sizeof(icon) - 1, "%s,0", path)] = 0;
    key[UText::Format(key, sizeof(key) - 1, "%#sFile\\DefaultIcon", inExt)] = 0;
    _RegSetText(HKEY_CLASSES_ROOT, key, nullptr, icon);

    // Without a description, one set before stays.
    if (inDesc && inDesc[0] > 0) {
        // A counted string holds at most 255 bytes, so 256 leaves room for the zero.
        char desc[256];
        std::memcpy(desc, inDesc + 1, inDesc[0]);
        desc[inDesc[0]] = 0;
        if (!_RegSetText(HKEY_CLASSES_ROOT, typeName, nullptr, desc))
            return false;
    }
    key[UText::Format(key, sizeof(key) - 1, "%#sFile\\shell\\open\\command", inExt)] = 0;
    return _RegSetText(HKEY_CLASSES_ROOT, key, nullptr, command);
}
