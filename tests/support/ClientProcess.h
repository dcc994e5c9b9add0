// Quorvel.exe as a user starts it, watched and driven from outside: its windows, real keys and
// clicks, pictures of what the screen shows, its files. For tests on a desktop of their own.
#pragma once

#include "Win32(W).h"

#include <functional>
#include <string>
#include <vector>

// Polls until the condition holds; the client is another process, so no loop of ours is needed.
bool WaitFor(const std::function<bool()>& inCondition, unsigned inMillisecs = 15000);

std::string TitleOf(HWND inWindow);
// The window's frame and its client area, in screen coordinates.
RECT FrameOf(HWND inWindow);
RECT ClientAreaOf(HWND inWindow);

// Saves what the screen shows of the window as NAME.bmp among the artefacts.
void SaveScreenshot(HWND inWindow, const std::string& inName);

// Keys go to the focused window of the whole display, which other test programs may take: the
// window is asked for the front before every key.
void Focus(HWND inWindow);
void Press(HWND inWindow, WORD inKey, bool inShift = false, bool inControl = false);
void Type(HWND inWindow, const std::string& inText);
void Click(HWND inWindow, POINT inClientPoint);

// The visible top-level windows of a process, whoever started it.
std::vector<HWND> WindowsOf(DWORD inProcessId);
// The first of them with that title, or null.
HWND WindowOf(DWORD inProcessId, const std::string& inTitle);

// One run of the program from a folder of its own: the program and its resource file copied
// there, so that its "Data" folder (preferences, bookmarks) belongs to the test alone.
class CClientProcess {
public:
    // A new, empty folder beside the tests' working folder.
    CClientProcess();
    // Ends the program when it still runs and removes the folder.
    ~CClientProcess();
    CClientProcess(const CClientProcess&) = delete;
    CClientProcess& operator=(const CClientProcess&) = delete;

    const std::string& Folder() const { return mFolder; }
    std::string DataPath(const std::string& inName) const { return mFolder + "\\Data\\" + inName; }

    // Starts the program with the command line's arguments; false when it did not start.
    bool Start(const std::string& inArguments = "");
    bool IsRunning();
    // Until it ends by itself; false when it still runs after the time.
    bool WaitForExit(unsigned inMillisecs = 15000);
    void Kill();

    // Its visible top-level windows.
    std::vector<HWND> Windows();
    HWND Window(const std::string& inTitle);
    // The window of that title once it is shown, or null after the time.
    HWND AwaitWindow(const std::string& inTitle, unsigned inMillisecs = 15000);
    // A window that was not there before.
    HWND AwaitNewWindow(const std::vector<HWND>& inBefore, unsigned inMillisecs = 15000);
    // Until the window is gone or hidden.
    bool AwaitGone(HWND inWindow, unsigned inMillisecs = 15000);

private:
    std::string mFolder;
    PROCESS_INFORMATION mProcess = {};
};
