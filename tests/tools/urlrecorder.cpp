// Test helper started by the shell or by the tests: records its command line, shows a window, or calls the protocol handler as a browser would.
//
// Its environment says what to do: QUORVEL_RECORDER_OUT names the file that receives one
// line per run (the program's own path, a tab, then what it records); QUORVEL_RECORDER_MODE is empty (record the command line), "window" (record
// it with a window open, until the window is closed) or "automate" (hand the argument to
// the Open method of the object QUORVEL_RECORDER_PROGID names and record the outcome).
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kWindowClass[] = "QuorvelRecorderWindow";
const UINT kWindowLifeMs = 30000;

std::string Env(const char* inName)
{
    char value[1024];
    DWORD size = ::GetEnvironmentVariableA(inName, value, sizeof(value));
    return size > 0 && size < sizeof(value) ? std::string(value, size) : std::string();
}

void Record(const std::string& inLine)
{
    HANDLE file = ::CreateFileA(Env("QUORVEL_RECORDER_OUT").c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char self[MAX_PATH];
    DWORD selfSize = ::GetModuleFileNameA(nullptr, self, sizeof(self));
    std::string line = std::string(self, selfSize) + "\t" + inLine + "\n";
    DWORD written;
    ::WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

// The first argument after the program's name, without its quotes.
std::string Argument(const char* inLine)
{
    const char* p = inLine;
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        p = p ? p + 1 : inLine + std::strlen(inLine);
    } else {
        while (*p && *p != ' ')
            p++;
    }
    while (*p == ' ')
        p++;
    std::string arg = p;
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    return arg;
}

std::string Automate(const std::string& inURL)
{
    char text[160];
    if (FAILED(::CoInitialize(nullptr)))
        return "automate failed: init";
    std::string progIDText = Env("QUORVEL_RECORDER_PROGID");
    std::wstring progID(progIDText.begin(), progIDText.end());
    std::wstring url(inURL.begin(), inURL.end());
    CLSID classID;
    IDispatch* disp = nullptr;
    HRESULT result = ::CLSIDFromProgID(progID.c_str(), &classID);
    if (SUCCEEDED(result))
        result = ::CoCreateInstance(classID, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&disp));
    DISPID member = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"Open");
    if (SUCCEEDED(result))
        result = disp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &member);
    if (SUCCEEDED(result)) {
        VARIANT arg;
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = ::SysAllocString(url.c_str());
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        result = disp->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                              nullptr);
        ::VariantClear(&arg);
    }
    if (disp)
        disp->Release();
    ::CoUninitialize();
    std::snprintf(text, sizeof(text), "automate %s 0x%08lx", SUCCEEDED(result) ? "ok" : "failed",
                  static_cast<unsigned long>(result));
    return text;
}

LRESULT CALLBACK WindowProc(HWND inWindow, UINT inMsg, WPARAM inW, LPARAM inL)
{
    if (inMsg == WM_TIMER || inMsg == WM_CLOSE) {
        ::DestroyWindow(inWindow);
        return 0;
    }
    if (inMsg == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(inWindow, inMsg, inW, inL);
}

void RecordWithWindow(HINSTANCE inInstance, const char* inLine)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = inInstance;
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassA(&windowClass);
    HWND window = ::CreateWindowA(kWindowClass, "Recorder", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                  inInstance, nullptr);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ::SetTimer(window, 1, kWindowLifeMs, nullptr);
    // Recorded only once the window exists, so that the test finds it.
    Record(inLine);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
}

} // namespace

int WINAPI WinMain(HINSTANCE inInstance, HINSTANCE, LPSTR, int)
{
    const char* line = ::GetCommandLineA();
    std::string mode = Env("QUORVEL_RECORDER_MODE");
    if (mode == "window")
        RecordWithWindow(inInstance, line);
    else if (mode == "automate")
        Record(Automate(Argument(line)));
    else
        Record(line);
    return 0;
}
