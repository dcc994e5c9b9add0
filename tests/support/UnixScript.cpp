// Paths, files and scripts of the Unix side (UnixScript.h).
#include "Win32(W).h"

#include "UnixScript.h"

#include <fstream>
#include <sstream>

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a".
std::string WindowsPath(const std::string& inUnixPath)
{
    std::string out = "Z:";
    for (char c : inUnixPath)
        out += c == '/' ? '\\' : c;
    return out;
}

bool ReadUnixFile(const std::string& inUnixPath, std::string& outText)
{
    std::ifstream in(WindowsPath(inUnixPath), std::ios::binary);
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    // Set only on success, so after a failed read WaitForStatus still holds the text of the read
    // before.
    outText = s.str();
    return true;
}

bool StartUnixScript(const std::string& inScript, const std::string& inArgs, std::string& outError)
{
    // CreateProcess takes a writable command line, hence a string of its own rather than a
    // constant.
    std::string cmd = "/bin/bash " + inScript + " " + inArgs;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA("/bin/bash", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        outError = inScript + " could not be started (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    if (pi.hProcess)
        ::CloseHandle(pi.hProcess);
    if (pi.hThread)
        ::CloseHandle(pi.hThread);
    return true;
}

std::string WaitForStatus(const std::string& inUnixPath, Uint32 inMillisecs,
                          const std::function<bool(const std::string&)>& inDone)
{
    std::string status;
    DWORD start = ::GetTickCount();
    for (;;) {
        // The file is read before the time is checked, so even a wait of 0 ms reads it once.
        if (ReadUnixFile(inUnixPath, status)) {
            // A script's "ready\r\n" reaches inDone as "ready"; line ends inside the text stay.
            while (!status.empty() && (status.back() == '\n' || status.back() == '\r'))
                status.pop_back();
            if (inDone(status))
                return status;
        }
        // The unsigned difference stays right when the tick count wraps round to zero.
        if (::GetTickCount() - start >= inMillisecs)
            return status;
        ::Sleep(50);
    }
}
