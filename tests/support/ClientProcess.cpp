// The program driven from outside (twin: ClientProcess.h).
#include "ClientProcess.h"

#include "Artifact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

bool WaitFor(const std::function<bool()>& inCondition, unsigned inMillisecs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMillisecs);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string TitleOf(HWND inWindow)
{
    char title[256] = "";
    ::GetWindowTextA(inWindow, title, sizeof(title));
    return title;
}

RECT FrameOf(HWND inWindow)
{
    RECT r = {};
    ::GetWindowRect(inWindow, &r);
    return r;
}

RECT ClientAreaOf(HWND inWindow)
{
    RECT r = {};
    ::GetClientRect(inWindow, &r);
    POINT origin = {0, 0};
    ::ClientToScreen(inWindow, &origin);
    ::OffsetRect(&r, origin.x, origin.y);
    return r;
}

void SaveScreenshot(HWND inWindow, const std::string& inName)
{
    // a window just shown may not have painted yet: its program is left to do so first (its
    // client area starts out black on this display)
    WaitFor([&] {
        RECT c = ClientAreaOf(inWindow);
        HDC screen = ::GetDC(nullptr);
        const COLORREF middle = ::GetPixel(screen, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
        ::ReleaseDC(nullptr, screen);
        return !::GetUpdateRect(inWindow, nullptr, FALSE) && middle != 0;
    }, 3000);
    RECT r = FrameOf(inWindow);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    SaveArtifactBmp(mem, bitmap, width, height, (inName + ".bmp").c_str());
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}

// The window is in front once the system takes it as the foreground and its thread has it
// active and focused (or a control of a system dialog in it): keys are queued for the
// thread's focus when they are sent.
static bool HasKeyboard(HWND inWindow)
{
    GUITHREADINFO info = {sizeof(info)};
    return ::GetForegroundWindow() == inWindow
           && ::GetGUIThreadInfo(::GetWindowThreadProcessId(inWindow, nullptr), &info)
           && info.hwndActive == inWindow
           && (info.hwndFocus == inWindow || ::IsChild(inWindow, info.hwndFocus));
}

// Until the program has run what its queue holds (the activations asked for among it).
static void AwaitIdle(HWND inWindow)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(inWindow, &pid);
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        ::WaitForInputIdle(process, 3000);
        ::CloseHandle(process);
    }
}

void Focus(HWND inWindow)
{
    // Asked once, then given time. Each request from here also tells the thread of the window
    // in front to let go; a request repeated while an earlier one still travels has that
    // happen after the window came to the front, and keys sent then reach no window. And a
    // window that just closed may still pass the front to another one of its program.
    bool focused = HasKeyboard(inWindow);
    for (int ask = 0; !focused && ask < 10; ++ask) {
        AwaitIdle(inWindow);
        if ((focused = HasKeyboard(inWindow)))
            break;
        ::SetForegroundWindow(inWindow);
        if (!WaitFor([&] { return HasKeyboard(inWindow); }, 1500))
            continue;
        AwaitIdle(inWindow);
        // still in front a moment later: nothing that was on its way took the front away
        focused = !WaitFor([&] { return !HasKeyboard(inWindow); }, 100);
    }
    ASSERT_TRUE(focused) << "the window \"" << TitleOf(inWindow) << "\" never came to the front";
}

void Press(HWND inWindow, WORD inKey, bool inShift, bool inControl)
{
    Focus(inWindow);
    std::vector<INPUT> keys;
    auto key = [&](WORD inVK, bool inUp) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = inVK;
        in.ki.dwFlags = inUp ? KEYEVENTF_KEYUP : 0;
        keys.push_back(in);
    };
    if (inControl)
        key(VK_CONTROL, false);
    if (inShift)
        key(VK_SHIFT, false);
    key(inKey, false);
    key(inKey, true);
    if (inShift)
        key(VK_SHIFT, true);
    if (inControl)
        key(VK_CONTROL, true);
    ASSERT_EQ(::SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void Type(HWND inWindow, const std::string& inText)
{
    for (char c : inText) {
        SHORT scan = ::VkKeyScanA(c);
        Press(inWindow, WORD(LOBYTE(scan)), (HIBYTE(scan) & 1) != 0);
    }
}

void Click(HWND inWindow, POINT inClientPoint)
{
    POINT p = inClientPoint;
    ::ClientToScreen(inWindow, &p);
    // nothing of the client's may lie over the point
    ASSERT_TRUE(WaitFor([&] {
        ::SetCursorPos(p.x, p.y);
        return ::WindowFromPoint(p) == inWindow;
    })) << "the point stays covered";
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, click, sizeof(INPUT)), 2u);
}

// --- the process

namespace {

struct SWindowsOf {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND inWindow, LPARAM inParam)
{
    SWindowsOf* of = reinterpret_cast<SWindowsOf*>(inParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(inWindow, &pid);
    if (pid == of->pid && ::IsWindowVisible(inWindow))
        of->found.push_back(inWindow);
    return TRUE;
}

} // namespace

std::vector<HWND> WindowsOf(DWORD inProcessId)
{
    SWindowsOf of = {inProcessId, {}};
    ::EnumWindows(CollectWindow, LPARAM(&of));
    return of.found;
}

HWND WindowOf(DWORD inProcessId, const std::string& inTitle)
{
    for (HWND w : WindowsOf(inProcessId))
        if (TitleOf(w) == inTitle)
            return w;
    return nullptr;
}

CClientProcess::CClientProcess()
{
    static unsigned sRuns = 0;
    mFolder = (std::filesystem::current_path() / ("client-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                  std::to_string(++sRuns)))
                  .string();
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder + "\\Data");
    for (const char* file : {"Quorvel.exe", "Data\\quorvel.dat"})
        std::filesystem::copy_file(file, mFolder + "\\" + file);
}

CClientProcess::~CClientProcess()
{
    Kill();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

bool CClientProcess::Start(const std::string& inArguments)
{
    Kill();
    std::string command = "\"" + mFolder + "\\Quorvel.exe\"";
    if (!inArguments.empty())
        command += " " + inArguments;
    STARTUPINFOA startup = {sizeof(startup)};
    return ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, mFolder.c_str(), &startup,
                            &mProcess);
}

bool CClientProcess::IsRunning()
{
    return mProcess.hProcess && ::WaitForSingleObject(mProcess.hProcess, 0) == WAIT_TIMEOUT;
}

bool CClientProcess::WaitForExit(unsigned inMillisecs)
{
    return !mProcess.hProcess || ::WaitForSingleObject(mProcess.hProcess, inMillisecs) == WAIT_OBJECT_0;
}

void CClientProcess::Kill()
{
    if (!mProcess.hProcess)
        return;
    ::TerminateProcess(mProcess.hProcess, 0);
    ::WaitForSingleObject(mProcess.hProcess, 10000);
    ::CloseHandle(mProcess.hThread);
    ::CloseHandle(mProcess.hProcess);
    mProcess = {};
}

std::vector<HWND> CClientProcess::Windows()
{
    if (!IsRunning())
        return {};
    return WindowsOf(mProcess.dwProcessId);
}

HWND CClientProcess::Window(const std::string& inTitle)
{
    for (HWND w : Windows())
        if (TitleOf(w) == inTitle)
            return w;
    return nullptr;
}

HWND CClientProcess::AwaitWindow(const std::string& inTitle, unsigned inMillisecs)
{
    HWND found = nullptr;
    WaitFor([&] { return (found = Window(inTitle)) != nullptr; }, inMillisecs);
    return found;
}

HWND CClientProcess::AwaitNewWindow(const std::vector<HWND>& inBefore, unsigned inMillisecs)
{
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND w : Windows())
            if (std::find(inBefore.begin(), inBefore.end(), w) == inBefore.end())
                found = w;
        return found != nullptr;
    }, inMillisecs);
    return found;
}

bool CClientProcess::AwaitGone(HWND inWindow, unsigned inMillisecs)
{
    return WaitFor([&] { return !::IsWindow(inWindow) || !::IsWindowVisible(inWindow); }, inMillisecs);
}
