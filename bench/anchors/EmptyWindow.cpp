// The start-up benchmark's anchor: an empty Win32 program that shows one window and draws it, and nothing else.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    switch (inMsg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(inWindow, &ps);
            RECT r;
            ::GetClientRect(inWindow, &r);
            ::FillRect(dc, &r, HBRUSH(::GetStockObject(WHITE_BRUSH)));
            // a mark, so that a look at the screen tells a drawn window from a blank one
            r.right /= 2;
            ::FillRect(dc, &r, HBRUSH(::GetStockObject(BLACK_BRUSH)));
            ::EndPaint(inWindow, &ps);
            return 0;
        }
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefWindowProcA(inWindow, inMsg, inWParam, inLParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inInstance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = inInstance;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "EmptyWindow";
    ::RegisterClassA(&wc);
    HWND w = ::CreateWindowA("EmptyWindow", "Empty Window", WS_OVERLAPPEDWINDOW, 40, 40, 400, 120, nullptr,
                             nullptr, inInstance, nullptr);
    ::ShowWindow(w, SW_SHOW);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return 0;
}
