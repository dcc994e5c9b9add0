// Runs a test again in a child process on a desktop of its own; twin of OwnDesktop.h.
#include "Win32(W).h"

#include "OwnDesktop.h"

#include <string>

StRealInput::StRealInput() : mMutex(::CreateMutexA(nullptr, FALSE, "QuorvelTestRealInput"))
{
    // abandoned by a program that died holding it: ours now all the same
    if (mMutex)
        ::WaitForSingleObject(mMutex, INFINITE);
}

StRealInput::~StRealInput()
{
    if (mMutex) {
        ::ReleaseMutex(mMutex);
        ::CloseHandle(mMutex);
    }
}

bool InOwnDesktop()
{
    return ::GetEnvironmentVariableA("QUORVEL_OWN_DESKTOP", nullptr, 0) != 0;
}

unsigned long RunInOwnDesktop()
{
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string command = std::string("\"") + exe + "\" --gtest_filter=" + test->test_suite_name() + "."
                          + test->name();
    // A name no process has used before: process ids come back soon, and a desktop of that
    // name may still be going away with the process that used it.
    static unsigned sRuns = 0;
    std::string desktop = "quorvel-" + std::to_string(::GetCurrentProcessId()) + "-" +
                          std::to_string(::GetTickCount()) + "-" + std::to_string(++sRuns);
    StRealInput input;
    ::SetEnvironmentVariableA("QUORVEL_OWN_DESKTOP", "1");
    STARTUPINFOA startup = {sizeof(startup)};
    startup.lpDesktop = desktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableA("QUORVEL_OWN_DESKTOP", nullptr);
    if (!started)
        return ::GetLastError();
    DWORD code = 1;
    if (::WaitForSingleObject(child.hProcess, 280000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(child.hProcess, &code);
    else
        ::TerminateProcess(child.hProcess, 1);     // its desktop goes with it
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return code;
}
