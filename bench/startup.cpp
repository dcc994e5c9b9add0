// Start-up to the main window drawn: the client's toolbar beside an empty Win32 program showing one window.
#include "Win32(W).h"

#include "Figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drawing is judged from outside, by comparing screen pixels, so the programs measured need no
// hooks. For each program Settled first records how its finished window looks; TimeToDrawn then
// starts it anew and polls until the window matches that record. Both find the window by process
// and title, read it with Look and finish with End. Look copies from the screen itself, so
// whatever covers the window is read too, and the desktop must be left alone during a run.
const int kRuns = 15;
const int kSamplesPerSide = 24;

typedef std::chrono::steady_clock Clock;

struct SProgram {
    const char* label;
    const char* exe;
    const char* title;      // of the window whose drawing ends the start-up
};

// Carries the search through EnumWindows: pid and title go in, and window stays null unless a
// match is found.
struct SFound {
    DWORD pid;
    const char* title;
    HWND window;
};

// A process can own several top-level windows, so visibility and the exact title must match as
// well as the pid. TRUE continues the enumeration, FALSE ends it at the match.
BOOL CALLBACK FindProgramWindow(HWND inWindow, LPARAM inFound)
{
    SFound* found = reinterpret_cast<SFound*>(inFound);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(inWindow, &pid);
    char title[256] = "";
    ::GetWindowTextA(inWindow, title, sizeof(title));
    if (pid != found->pid || !::IsWindowVisible(inWindow) || std::string(title) != found->title)
        return TRUE;
    found->window = inWindow;
    return FALSE;
}

HWND FindWindowOf(DWORD inPid, const char* inTitle)
{
    SFound found = {inPid, inTitle, nullptr};
    ::EnumWindows(FindProgramWindow, LPARAM(&found));
    return found.window;
}

// A grid of the client area's pixels as the screen shows them, read in one copy.
std::vector<COLORREF> Look(HWND inWindow)
{
    RECT r;
    ::GetClientRect(inWindow, &r);
    POINT origin = {0, 0};
    ::ClientToScreen(inWindow, &origin);
    // An empty client area still gets a bitmap of at least 1 by 1, as a bitmap section cannot have
    // a zero side.
    int width = std::max<int>(r.right, 1), height = std::max<int>(r.bottom, 1);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so a pixel lies at row * width + column. At 32
    // bits per pixel the rows have no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    // The pixels are read straight from memory, which is why GdiFlush must complete the copy
    // first.
    const DWORD* p = static_cast<const DWORD*>(bits);
    // Samples sit at the centres of a 24 by 24 grid: for a width of 480 the columns are 10, 30, up
    // to 470. The row is divided out to a whole number before it is multiplied by the width. The
    // mask removes the unused top byte, which could upset the comparison.
    for (int y = 0; y < kSamplesPerSide; y++)
        for (int x = 0; x < kSamplesPerSide; x++)
            pixels.push_back(p[(2 * y + 1) * height / (2 * kSamplesPerSide) * width +
                               (2 * x + 1) * width / (2 * kSamplesPerSide)] & 0xFFFFFF);
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// The caller receives open process and thread handles and must pass them to End.
PROCESS_INFORMATION Start(const SProgram& inProgram)
{
    std::string command = inProgram.exe;
    STARTUPINFOA startup = {sizeof(startup)};
    PROCESS_INFORMATION child = {};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        std::printf("could not start %s\n", inProgram.exe);
        std::exit(1);
    }
    return child;
}

// Termination is only started by the first call, so the wait, at most 10 s, lets the process go
// before its handles are closed.
void End(PROCESS_INFORMATION& ioChild)
{
    ::TerminateProcess(ioChild.hProcess, 0);
    ::WaitForSingleObject(ioChild.hProcess, 10000);
    ::CloseHandle(ioChild.hThread);
    ::CloseHandle(ioChild.hProcess);
    // the screen behind it settles before the next start
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// What the window shows once nothing is left to draw: a look long after the start.
std::vector<COLORREF> Settled(const SProgram& inProgram)
{
    PROCESS_INFORMATION child = Start(inProgram);
    HWND window = nullptr;
    // 2000 tries with 5 ms pauses allow at least 10 s for the window to appear.
    for (int i = 0; i < 2000 && !window; i++) {
        window = FindWindowOf(child.dwProcessId, inProgram.title);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!window) {
        std::printf("%s showed no window \"%s\"\n", inProgram.exe, inProgram.title);
        std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::vector<COLORREF> look = Look(window);
    End(child);
    return look;
}

// From the start of the process until the window looks as it does when settled.
double TimeToDrawn(const SProgram& inProgram, const std::vector<COLORREF>& inSettled)
{
    // The clock starts before the process is created, so loading the program counts too.
    auto start = Clock::now();
    PROCESS_INFORMATION child = Start(inProgram);
    for (;;) {
        // A window found but half drawn differs in some sample, and the loop looks again without a
        // pause to keep the time fine-grained.
        if (HWND window = FindWindowOf(child.dwProcessId, inProgram.title))
            if (Look(window) == inSettled)
                break;
        if (Clock::now() - start > std::chrono::seconds(30)) {
            std::printf("%s did not finish drawing within 30 s\n", inProgram.exe);
            std::exit(1);
        }
    }
    // Taken before End, whose waiting would otherwise be added.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    End(child);
    return ms;
}

}  // namespace

int main()
{
    const SProgram programs[2] = {{"empty Win32 program", "anchor_emptywindow.exe", "Empty Window"},
                                  {"the client's toolbar", "Quorvel.exe", "Quorvel Connect"}};
    std::vector<COLORREF> settled[2];
    std::vector<double> times[2];
    // The reference looks come first, which also means that no timed start is a program's first in
    // this run.
    for (int p = 0; p < 2; p++)
        settled[p] = Settled(programs[p]);
    // alternating, so that both see the same machine
    for (int i = 0; i < kRuns; i++)
        for (int p = 0; p < 2; p++)
            times[p].push_back(TimeToDrawn(programs[p], settled[p]));
    double anchor = Median(times[0]), client = Median(times[1]);
    std::printf("start-up to the window drawn, median (least) of %d runs:\n", kRuns);
    std::printf("  %-22s %8.1f ms (%6.1f)\n", programs[0].label, anchor, Least(times[0]));
    std::printf("  %-22s %8.1f ms (%6.1f)  %.2f x, goal <= 2 x\n", programs[1].label, client, Least(times[1]),
                client / anchor);
    return 0;
}
