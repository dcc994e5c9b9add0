// Windows half of UWindow.h: native windows in their layer list, the window procedure, window
// states and the back buffer; twin of UWindow.cpp.
#include "UGraphics(W).h"
#include <ole2.h>
#include <shellapi.h>

#include <cstring>

#include "UWindow.h"
#include "UWindow(W).h"
#include "CSnapWindows.h"
#include "UApplication.h"
#include "UDateTime.h"
#include "UDragAndDrop(W).h"
#include "UError.h"
#include "UKeyboard(W).h"
#include "UMemory.h"

// SWindow: one per native window, attached to it as its user data.
struct TWindowObj {
    HWND hwnd;
    TWindowObj* next;          // layer list, front to back
    void* ref;
    TMessageProc proc;
    void* context;
    SRect redrawRect;          // client coordinates
    // an open BeginDraw
    TImageObj* drawImage;
    HDC drawDC;
    HDC memDC;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    HPALETTE oldPalette;
    SRect drawRect;
    HBRUSH backBrush;
    Int16 minHeight, minWidth, maxHeight, maxWidth;
    Uint8 marginLeft, marginTop, marginRight, marginBottom;
    Uint16 options;
    Int16 style;
    Uint8 layer;
    Uint8 state;
    bool redrawPending;
};
using SWindow = TWindowObj;

TWindowObj* _TTWin = nullptr;

namespace {

const char kClassName[] = "UWindow";

TWindowObj* sLayerList = nullptr;
HCURSOR sArrow = nullptr;
TWindowObj* sCaptureWin = nullptr;
TWindowObj* sMouseWithin = nullptr;
bool sPaletteRealized = false;
bool sAppDeactivated = false;
ATOM sClassAtom = 0;

SKeyCmd* sKeyCmds = nullptr;
Uint32 sKeyCmdCount = 0;
TMessageProc sKeyProc = nullptr;
void* sKeyContext = nullptr;

LRESULT CALLBACK WindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam);

// Layers beyond the four named ones are documents.
Uint8 EffectiveLayer(const TWindowObj* inWindow)
{
    return inWindow->layer >= windowLayer_Popup && inWindow->layer <= windowLayer_Floating ? inWindow->layer
                                                                                            : windowLayer_Document;
}

bool IsResizable(const TWindowObj* inWindow)
{
    return inWindow->options & windowOption_Resizable;
}

SRect ToSRect(const RECT& inRect)
{
    return SRect(inRect.left, inRect.top, inRect.right, inRect.bottom);
}

SRect Margins(const TWindowObj* inWindow)
{
    return SRect(inWindow->marginLeft, inWindow->marginTop, inWindow->marginRight, inWindow->marginBottom);
}

SRect ContentToFrame(const TWindowObj* inWindow, const SRect& inContent)
{
    return SRect(inContent.left - inWindow->marginLeft, inContent.top - inWindow->marginTop,
                 inContent.right + inWindow->marginRight, inContent.bottom + inWindow->marginBottom);
}

SRect FrameToContent(const TWindowObj* inWindow, const SRect& inFrame)
{
    return SRect(inFrame.left + inWindow->marginLeft, inFrame.top + inWindow->marginTop,
                 inFrame.right - inWindow->marginRight, inFrame.bottom - inWindow->marginBottom);
}

// The restored frame: where the window stands when neither maximised nor minimised.
SRect RestoredFrame(const TWindowObj* inWindow)
{
    WINDOWPLACEMENT placement = {sizeof(placement)};
    if (!::GetWindowPlacement(inWindow->hwnd, &placement))
        _FailLastWinError(__FILE__, __LINE__);
    return ToSRect(placement.rcNormalPosition);
}

TWindowObj* FromHwnd(HWND inWnd)
{
    for (TWindowObj* w = sLayerList; w; w = w->next)
        if (w->hwnd == inWnd)
            return w;
    return nullptr;
}

void Send(TWindowObj* inWindow, Uint32 inMsg, const void* inData = nullptr, Uint32 inSize = 0,
          Int16 inPriority = kWindowMsgPriority)
{
    if (inWindow->proc)
        UApplication::SendMessage(inMsg, inData, inSize, inPriority, inWindow->proc, inWindow->context, inWindow);
}

// --- the layer list

void Unlink(TWindowObj* inWindow)
{
    for (TWindowObj** link = &sLayerList; *link; link = &(*link)->next)
        if (*link == inWindow) {
            *link = inWindow->next;
            inWindow->next = nullptr;
            return;
        }
}

// In front of the first window of the same or a later layer; returns the window it now stands
// behind (the last of an earlier layer), or null.
TWindowObj* InsertInLayer(TWindowObj* inWindow)
{
    TWindowObj* before = nullptr;
    TWindowObj** link = &sLayerList;
    while (*link && EffectiveLayer(*link) < EffectiveLayer(inWindow)) {
        before = *link;
        link = &(*link)->next;
    }
    inWindow->next = *link;
    *link = inWindow;
    return before;
}

// The window is being raised by the system: it goes first in its layer, and natively behind the
// windows of earlier layers. Null keeps the system's choice.
HWND AddToLayerAndGetInsertAfter(TWindowObj* inWindow, HWND inAsked)
{
    Unlink(inWindow);
    TWindowObj* before = InsertInLayer(inWindow);
    if (sAppDeactivated) {
        // back from another program: the earlier layers return in front of the raised window
        sAppDeactivated = false;
        HWND after = inAsked;
        for (TWindowObj* w = sLayerList; w && w != inWindow; w = w->next) {
            ::SetWindowPos(w->hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = w->hwnd;
        }
    }
    return before ? before->hwnd : nullptr;
}

// --- window states

void SetState(TWindowObj* inWindow, Uint8 inState)
{
    if (inWindow->state == inState)
        return;
    inWindow->state = inState;
    if (inWindow->proc)
        UApplication::ReplaceMessage(msg_StateChanged, nullptr, 0, kStateMsgPriority, inWindow->proc,
                                     inWindow->context, inWindow);
}

void ApplyStateRule(TWindowObj* inWindow, HWND inForeground)
{
    if (inWindow->state == 0)
        return;
    if (!::IsWindowVisible(inWindow->hwnd))
        SetState(inWindow, windowState_Hidden);
    else
        SetState(inWindow, inWindow->hwnd == inForeground ? windowState_Active : windowState_Inactive);
}

// --- messages into framework records

SMouseMsgData MouseData(LPARAM inLParam, WPARAM inKeyFlags, Uint16 inButton)
{
    SMouseMsgData data = {};
    data.time = ::GetMessageTime();
    data.loc = SPoint(Int16(LOWORD(inLParam)), Int16(HIWORD(inLParam)));
    data.button = inButton;
    if (inKeyFlags & MK_CONTROL)
        data.mods |= mod_Control;
    if (inKeyFlags & MK_SHIFT)
        data.mods |= mod_Shift;
    if (UKeyboard::IsOptionKeyDown())
        data.mods |= mod_Alt;
    return data;
}

SKeyMsgData KeyData(WPARAM inVirtualKey, LPARAM inLParam, const BYTE inKeys[256])
{
    SKeyMsgData data = {};
    data.time = ::GetMessageTime();
    data.keyCode = _WinKeyCodeToStd(inVirtualKey);
    if (data.keyCode == key_Return && (inLParam & (1 << 24)))
        data.keyCode = key_Enter;
    // the character typed as if no Control key were held: Control+A reports 'a'
    BYTE keys[256];
    std::memcpy(keys, inKeys, sizeof(keys));
    keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_RCONTROL] = 0;
    WORD chars[2] = {};
    if (::ToAscii(UINT(inVirtualKey), UINT(inLParam >> 16) & 0xFF, keys, chars, 0) == 1)
        data.keyChar = chars[0] & 0xFF;
    if (inKeys[VK_CONTROL] & 0x80)
        data.mods |= mod_Control;
    if (inKeys[VK_MENU] & 0x80)
        data.mods |= mod_Alt;
    if (inKeys[VK_CAPITAL] & 0x80)
        data.mods |= mod_CapsLock;
    if (inKeys[VK_SHIFT] & 0x80)
        data.mods |= mod_Shift;
    return data;
}

bool IsBlocked(const TWindowObj* inWindow)
{
    return inWindow->state == windowState_Hidden || inWindow->state == windowState_Blocked;
}

// --- the window procedure, by message

void OnPaint(TWindowObj* inWindow)
{
    PAINTSTRUCT ps;
    ::BeginPaint(inWindow->hwnd, &ps);
    ::EndPaint(inWindow->hwnd, &ps);
    // without a receiver nothing would ever take the pending rectangle
    if (!inWindow->proc)
        return;
    SRect area = ToSRect(ps.rcPaint);
    if (inWindow->redrawPending) {
        inWindow->redrawRect |= area;
        return;
    }
    inWindow->redrawPending = true;
    inWindow->redrawRect = area;
    Send(inWindow, msg_Draw, nullptr, 0, 11);
}

void DrawDocumentFrame(TWindowObj* inWindow)
{
    HDC dc = ::GetWindowDC(inWindow->hwnd);
    if (!dc)
        return;
    RECT frame, client;
    POINT origin = {0, 0};
    ::GetWindowRect(inWindow->hwnd, &frame);
    ::GetClientRect(inWindow->hwnd, &client);
    ::ClientToScreen(inWindow->hwnd, &origin);
    RECT edge = {origin.x - frame.left - 1, origin.y - frame.top - 1, origin.x - frame.left + client.right + 1,
                 origin.y - frame.top + client.bottom + 1};
    ::FrameRect(dc, &edge, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::ReleaseDC(inWindow->hwnd, dc);
}

void RealizePaletteIn(HWND inWnd)
{
    HDC dc = ::GetDC(inWnd);
    if (!dc)
        return;
    ::SelectPalette(dc, _MAC_PALETTE, FALSE);
    ::RealizePalette(dc);
    ::ReleaseDC(inWnd, dc);
}

void OnMouseMove(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam)
{
    if (IsBlocked(inWindow))
        return;
    SMouseMsgData data = MouseData(inLParam, inWParam, 0);
    if (inWindow == sMouseWithin || inWindow == sCaptureWin) {
        Send(inWindow, msg_MouseMove, &data, sizeof(data));
        return;
    }
    ::SetCursor(sArrow);
    if (TWindowObj* previous = sMouseWithin) {
        sMouseWithin = nullptr;
        Send(previous, msg_MouseLeave, &data, sizeof(data));
    }
    sMouseWithin = inWindow;
    Send(inWindow, msg_MouseEnter, &data, sizeof(data));
}

void OnFrameMouseMove(TWindowObj* inWindow, LPARAM inLParam)
{
    if (IsBlocked(inWindow) || !sMouseWithin)
        return;
    SMouseMsgData data = MouseData(inLParam, 0, 0);
    TWindowObj* previous = sMouseWithin;
    sMouseWithin = nullptr;
    Send(previous, msg_MouseLeave, &data, sizeof(data));
}

void OnButtonDown(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam, Uint16 inButton, bool inDouble)
{
    if (IsBlocked(inWindow))
        return;
    ::SetCapture(inWindow->hwnd);
    if (!inDouble && ::GetActiveWindow() != inWindow->hwnd)
        ::SetActiveWindow(inWindow->hwnd);
    SMouseMsgData data = MouseData(inLParam, inWParam, inButton);
    if (inDouble)
        data.mods |= mod_DoubleClick;
    Send(inWindow, msg_MouseDown, &data, sizeof(data));
}

void OnButtonUp(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam, Uint16 inButton)
{
    if (!sCaptureWin)
        ::ReleaseCapture();
    SMouseMsgData data = MouseData(inLParam, inWParam, inButton);
    Send(inWindow, msg_MouseUp, &data, sizeof(data));
}

void OnKey(TWindowObj* inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    BYTE keys[256];
    if (!inWindow->proc || !::GetKeyboardState(keys))
        return;
    SKeyMsgData data = KeyData(inWParam, inLParam, keys);
    if (inMsg == WM_KEYUP || inMsg == WM_SYSKEYUP) {
        Send(inWindow, msg_KeyUp, &data, sizeof(data));
        return;
    }
    if (LOWORD(inLParam) > 1) {
        Send(inWindow, msg_KeyRepeat, &data, sizeof(data));
        return;
    }
    if (Uint32 cmd = sKeyCmds ? UKeyboard::FindKeyCommand(data, sKeyCmds, sKeyCmdCount) : 0) {
        Uint8 command[sizeof(cmd) + sizeof(data)];
        std::memcpy(command, &cmd, sizeof(cmd));
        std::memcpy(command + sizeof(cmd), &data, sizeof(data));
        UApplication::PostMessage(msg_KeyCommand, command, sizeof(command), kWindowMsgPriority, sKeyProc, sKeyContext);
        return;
    }
    Send(inWindow, msg_KeyDown, &data, sizeof(data));
}

void OnBoundsChanged(TWindowObj* inWindow)
{
    // a batch of moves and sizes waiting in the queue gives one message
    MSG pending;
    while (::PeekMessageA(&pending, inWindow->hwnd, WM_MOVE, WM_SIZE, PM_REMOVE)) {
    }
    Send(inWindow, msg_BoundsChanged, nullptr, 0, kStateMsgPriority);
}

LRESULT OnMouseActivate(TWindowObj* inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    TWindowObj* modal = _GetTopVisibleModalWindow();
    if (!modal || modal == inWindow)
        return ::DefWindowProcA(inWindow->hwnd, inMsg, inWParam, inLParam);
    if (::GetActiveWindow() != modal->hwnd)
        ::SetActiveWindow(modal->hwnd);
    return MA_NOACTIVATEANDEAT;
}

// The proposed frame pulled onto its neighbours and kept on the screen.
void SnapProposal(TWindowObj* inWindow, WINDOWPOS* ioPos)
{
    SRect frame;
    if (ioPos->flags & SWP_NOSIZE) {
        RECT current;
        ::GetWindowRect(inWindow->hwnd, &current);
        frame = SRect(ioPos->x, ioPos->y, ioPos->x + current.right - current.left,
                      ioPos->y + current.bottom - current.top);
    } else {
        frame = SRect(ioPos->x, ioPos->y, ioPos->x + ioPos->cx, ioPos->y + ioPos->cy);
    }
    const SRect proposed = frame;
    if (gSnapWindows.IsEnableSnapWindows())
        gSnapWindows.WinSnapTogether(inWindow, frame, true);
    gSnapWindows.WinKeepOnScreen(inWindow, frame);
    if (frame == proposed)
        return;
    ioPos->x = frame.left;
    ioPos->y = frame.top;
    if (frame.GetWidth() != proposed.GetWidth() || frame.GetHeight() != proposed.GetHeight()) {
        ioPos->cx = frame.GetWidth();
        ioPos->cy = frame.GetHeight();
        ioPos->flags &= ~SWP_NOSIZE;
    }
}

void OnPositionChanging(TWindowObj* inWindow, WINDOWPOS* ioPos)
{
    if (!inWindow->proc)
        return;
    if (!(ioPos->flags & SWP_NOMOVE))
        SnapProposal(inWindow, ioPos);
    if (ioPos->flags & (SWP_NOACTIVATE | SWP_NOZORDER))
        return;
    if (HWND after = AddToLayerAndGetInsertAfter(inWindow, ioPos->hwndInsertAfter))
        ioPos->hwndInsertAfter = after;
}

void OnSizeLimits(TWindowObj* inWindow, MINMAXINFO* ioInfo)
{
    if (!IsResizable(inWindow))
        return;
    const Int32 dw = inWindow->marginLeft + inWindow->marginRight;
    const Int32 dh = inWindow->marginTop + inWindow->marginBottom;
    ioInfo->ptMinTrackSize.x = inWindow->minWidth + dw;
    ioInfo->ptMinTrackSize.y = inWindow->minHeight + dh;
    ioInfo->ptMaxTrackSize.x = inWindow->maxWidth + dw;
    ioInfo->ptMaxTrackSize.y = inWindow->maxHeight + dh;
}

LRESULT CALLBACK WindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    TWindowObj* w = reinterpret_cast<TWindowObj*>(::GetWindowLongPtrA(inWnd, GWLP_USERDATA));
    if (!w)
        return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);

    switch (inMsg) {
        case WM_PAINT:
            OnPaint(w);
            return 0;
        case WM_NCPAINT: {
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            if (EffectiveLayer(w) == windowLayer_Document)
                DrawDocumentFrame(w);
            return result;
        }
        case WM_QUERYNEWPALETTE:
            RealizePaletteIn(inWnd);
            if (!sPaletteRealized) {
                ::InvalidateRect(inWnd, nullptr, FALSE);
                ::UpdateWindow(inWnd);
            }
            sPaletteRealized = true;
            return 1;
        case WM_PALETTECHANGED:
            sPaletteRealized = false;
            if (reinterpret_cast<HWND>(inWParam) != inWnd) {
                RealizePaletteIn(inWnd);
                ::InvalidateRect(inWnd, nullptr, FALSE);
                ::UpdateWindow(inWnd);
            }
            return 0;
        case WM_NCMOUSEMOVE: {
            if (gSnapWindows.IsEnableSnapWindows())
                gSnapWindows.DestroySnapWinListSound(true);
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            OnFrameMouseMove(w, inLParam);
            return result;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(w, inWParam, inLParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: {
            const bool isDouble = inMsg == WM_LBUTTONDBLCLK || inMsg == WM_MBUTTONDBLCLK || inMsg == WM_RBUTTONDBLCLK;
            const Uint16 button = inMsg == WM_LBUTTONDOWN || inMsg == WM_LBUTTONDBLCLK   ? mouseButton_Left
                                  : inMsg == WM_MBUTTONDOWN || inMsg == WM_MBUTTONDBLCLK ? mouseButton_Middle
                                                                                         : mouseButton_Right;
            OnButtonDown(w, inWParam, inLParam, button, isDouble);
            return 0;
        }
        case WM_LBUTTONUP:
            OnButtonUp(w, inWParam, inLParam, mouseButton_Left);
            return 0;
        case WM_MBUTTONUP:
            OnButtonUp(w, inWParam, inLParam, mouseButton_Middle);
            return 0;
        case WM_RBUTTONUP:
            OnButtonUp(w, inWParam, inLParam, mouseButton_Right);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // never the default handling: Alt combinations and F10 are the program's
            OnKey(w, inMsg, inWParam, inLParam);
            return 0;
        case WM_CLOSE: {
            SMouseMsgData data = {};
            data.time = ::GetMessageTime();
            Send(w, msg_UserClose, &data, sizeof(data), 0);
            return 0;
        }
        case WM_NCLBUTTONDOWN:
            if (gSnapWindows.IsEnableSnapWindows() && w->proc) {
                if (inWParam == HTCAPTION && !UKeyboard::IsOptionKeyDown())
                    gSnapWindows.CreateSnapWinList(w);
                else
                    gSnapWindows.CreateSnapSound(w);
            }
            break;
        case WM_NCLBUTTONUP:
            if (gSnapWindows.IsEnableSnapWindows())
                gSnapWindows.DestroySnapWinListSound(true);
            break;
        case WM_SIZING:
            if (gSnapWindows.IsEnableSnapWindows() && w->proc) {
                RECT* proposal = reinterpret_cast<RECT*>(inLParam);
                SRect frame = ToSRect(*proposal);
                gSnapWindows.WinSnapTogether(w, frame, false);
                *proposal = {frame.left, frame.top, frame.right, frame.bottom};
            }
            [[fallthrough]];
        case WM_MOVING:
            if (gSnapWindows.IsEnableSnapWindows()) {
                const RECT* proposal = reinterpret_cast<const RECT*>(inLParam);
                ::MoveWindow(inWnd, proposal->left, proposal->top, proposal->right - proposal->left,
                             proposal->bottom - proposal->top, TRUE);
                return 1;
            }
            break;
        case WM_MOVE:
            if (gSnapWindows.IsEnableSnapWindows() && w->proc) {
                if (UKeyboard::IsOptionKeyDown())
                    gSnapWindows.DestroySnapWinListSound(false);
                else
                    gSnapWindows.WinMoveTogether(w);
            }
            OnBoundsChanged(w);
            return 0;
        case WM_SIZE:
            OnBoundsChanged(w);
            return 0;
        case WM_ACTIVATE: {
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            _CheckWindowStates();
            ::UpdateWindow(inWnd);
            return result;
        }
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(w, inMsg, inWParam, inLParam);
        case WM_ACTIVATEAPP:
            if (!inWParam)
                sAppDeactivated = true;
            break;
        case WM_WINDOWPOSCHANGING:
            OnPositionChanging(w, reinterpret_cast<WINDOWPOS*>(inLParam));
            break;
        case WM_INITMENUPOPUP: {
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            if (HIWORD(inLParam) && !IsResizable(w)) {
                HMENU menu = reinterpret_cast<HMENU>(inWParam);
                ::EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
                ::EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
                ::EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
            }
            return result;
        }
        case WM_SETFOCUS:
            ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            return 0;
        case WM_GETMINMAXINFO:
            ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            OnSizeLimits(w, reinterpret_cast<MINMAXINFO*>(inLParam));
            return 0;
    }
    return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
}

void RegisterWindowClass()
{
    if (sClassAtom)
        return;
    WNDCLASSEXA wc = {sizeof(wc)};
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hIconSm = wc.hIcon;
    wc.lpszClassName = kClassName;
    sClassAtom = ::RegisterClassExA(&wc);
    if (!sClassAtom)
        _FailLastWinError(__FILE__, __LINE__);
}

void ChooseStyles(Uint8 inLayer, bool inResizable, Int16 inStyle, DWORD& outStyle, DWORD& outExStyle)
{
    switch (inLayer) {
        case windowLayer_Popup:
            outStyle = inStyle == windowStyle_Borderless ? WS_POPUP : WS_POPUP | WS_BORDER | WS_THICKFRAME;
            outExStyle = 0;
            break;
        case windowLayer_Modal:
        case windowLayer_Floating:
            outStyle = inResizable ? WS_OVERLAPPEDWINDOW : WS_CAPTION;
            outExStyle = inResizable ? 0 : WS_EX_DLGMODALFRAME;
            if (inLayer == windowLayer_Floating)
                outExStyle |= WS_EX_TOOLWINDOW;
            break;
        default:
            outStyle = inResizable ? WS_OVERLAPPEDWINDOW : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            outExStyle = WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | (inResizable ? 0 : WS_EX_DLGMODALFRAME);
            break;
    }
}

// The desktop less the taskbar, on the side the taskbar stands.
SRect UsableScreen()
{
    RECT desk;
    ::GetClientRect(::GetDesktopWindow(), &desk);
    SRect s = ToSRect(desk);
    APPBARDATA bar = {sizeof(bar)};
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        const RECT& t = bar.rc;
        if (t.left > s.left)
            s.right = t.left;
        else if (t.top > s.top)
            s.bottom = t.top;
        else if (t.right < s.right)
            s.left = t.right;
        else if (t.bottom < s.bottom)
            s.top = t.bottom;
    }
    return s;
}

void CloseDrawing(TWindowObj* inWindow)
{
    _DisposeDCImage(inWindow->drawImage);
    if (inWindow->memDC) {
        if (inWindow->oldBitmap)
            ::SelectObject(inWindow->memDC, inWindow->oldBitmap);
        if (inWindow->oldPalette)
            ::SelectPalette(inWindow->memDC, inWindow->oldPalette, FALSE);
        ::DeleteDC(inWindow->memDC);
    }
    if (inWindow->bitmap)
        ::DeleteObject(inWindow->bitmap);
    if (inWindow->drawDC)
        ::ReleaseDC(inWindow->hwnd, inWindow->drawDC);
    inWindow->drawImage = nullptr;
    inWindow->memDC = nullptr;
    inWindow->drawDC = nullptr;
    inWindow->bitmap = nullptr;
    inWindow->oldBitmap = nullptr;
    inWindow->oldPalette = nullptr;
}

} // namespace

// --- creation and disposal

void UWindow::Init()
{
    if (!sArrow)
        sArrow = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
}

TWindowObj* UWindow::New(const SRect& inBounds, Uint16 inLayer, Uint16 inOptions, Int16 inStyle)
{
    RegisterWindowClass();

    TWindowObj* w = new TWindowObj();
    w->options = inOptions;
    w->style = inStyle;
    w->layer = Uint8(inLayer);
    w->state = windowState_Hidden;
    const Uint8 layer = EffectiveLayer(w);

    DWORD style, exStyle;
    ChooseStyles(layer, IsResizable(w), inStyle, style, exStyle);
    RECT frame = {inBounds.left, inBounds.top, inBounds.right, inBounds.bottom};
    const bool adjusted = layer == windowLayer_Floating
                              ? ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_TOOLWINDOW)
                              : ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    if (!adjusted) {
        delete w;
        _FailLastWinError(__FILE__, __LINE__);
    }
    w->marginLeft = Uint8(inBounds.left - frame.left);
    w->marginTop = Uint8(inBounds.top - frame.top);
    w->marginRight = Uint8(frame.right - inBounds.right);
    w->marginBottom = Uint8(frame.bottom - inBounds.bottom);
    w->minWidth = w->minHeight = 100;
    w->maxWidth = w->maxHeight = 30000;

    w->hwnd = ::CreateWindowExA(exStyle, kClassName, "", style, frame.left, frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (!w->hwnd) {
        delete w;
        _FailLastWinError(__FILE__, __LINE__);
    }
    ::SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));

    TWindowObj* before = InsertInLayer(w);
    ::SetWindowPos(w->hwnd, before ? before->hwnd : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (layer != windowLayer_Popup)
        _DDRegisterWinForDrop(w);
    return w;
}

void UWindow::Dispose(TWindowObj* inWindow)
{
    if (!inWindow)
        return;
    inWindow->state = 0;
    CloseDrawing(inWindow);
    // first: a drop target still registered would outlive the window
    _DDRevokeWinForDrop(inWindow);
    if (inWindow->backBrush)
        ::DeleteObject(inWindow->backBrush);
    ::DestroyWindow(inWindow->hwnd);
    Unlink(inWindow);
    if (inWindow->proc)
        UApplication::FlushMessages(inWindow->proc, inWindow->context, inWindow);
    if (sMouseWithin == inWindow)
        sMouseWithin = nullptr;
    if (sCaptureWin == inWindow)
        sCaptureWin = nullptr;
    if (_TTWin == inWindow)
        _TTWin = nullptr;
    delete inWindow;
}

// --- owner, handler and messages

void UWindow::SetRef(TWindowObj* inWindow, void* inRef)
{
    CheckObject(inWindow)->ref = inRef;
}

void* UWindow::GetRef(TWindowObj* inWindow)
{
    return CheckObject(inWindow)->ref;
}

void UWindow::SetMessageHandler(TWindowObj* inWindow, TMessageProc inProc, void* inContext)
{
    CheckObject(inWindow);
    if (inWindow->proc)
        UApplication::FlushMessages(inWindow->proc, inWindow->context, inWindow);
    inWindow->proc = inProc;
    inWindow->context = inProc ? inContext : nullptr;
}

void UWindow::PostMessage(TWindowObj* inWindow, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                          Int16 inPriority)
{
    CheckObject(inWindow);
    if (inWindow->proc)
        UApplication::PostMessage(inMsg, inData, inDataSize, inPriority, inWindow->proc, inWindow->context,
                                  inWindow);
}

// --- title, visibility, layers

void UWindow::SetTitle(TWindowObj* inWindow, const Uint8* inTitle)
{
    CheckObject(inWindow);
    CheckObject(inTitle);
    char text[256];
    std::memcpy(text, inTitle + 1, inTitle[0]);
    text[inTitle[0]] = 0;
    if (!::SetWindowTextA(inWindow->hwnd, text))
        _FailLastWinError(__FILE__, __LINE__);
}

Uint32 UWindow::GetTitle(TWindowObj* inWindow, void* outTitle, Uint32 inMaxSize)
{
    CheckObject(inWindow);
    if (inMaxSize == 0)
        return 0;
    return ::GetWindowTextA(inWindow->hwnd, static_cast<char*>(outTitle), int(inMaxSize));
}

void UWindow::SetVisible(TWindowObj* inWindow, Uint16 inMode)
{
    CheckObject(inWindow);
    HWND hwnd = inWindow->hwnd;
    const UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;
    if (inMode == windowShow_Hide) {
        ::ShowWindow(hwnd, SW_HIDE);
    } else if (inMode == windowShow_BackNoActivate) {
        ::SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    } else if (inWindow == _TTWin) {
        ::ShowWindow(hwnd, SW_SHOWNA);
    } else {
        TWindowObj* active = FromHwnd(::GetActiveWindow());
        const bool behindDialog = active && active != inWindow && EffectiveLayer(active) == windowLayer_Modal
                                  && EffectiveLayer(inWindow) >= windowLayer_Floating;
        if (behindDialog) {
            ::SetWindowPos(hwnd, active->hwnd, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        } else {
            // the top of its layer, placed here: the system may not take a changed proposal
            Unlink(inWindow);
            TWindowObj* before = InsertInLayer(inWindow);
            ::ShowWindow(hwnd, SW_SHOWNA);
            ::SetForegroundWindow(hwnd);
            ::SetWindowPos(hwnd, before ? before->hwnd : HWND_TOP, 0, 0, 0, 0, kKeepPlace | SWP_NOACTIVATE);
        }
    }
    _CheckWindowStates();
}

bool UWindow::IsVisible(TWindowObj* inWindow)
{
    return ::IsWindowVisible(CheckObject(inWindow)->hwnd);
}

Uint16 UWindow::GetLayer(TWindowObj* inWindow)
{
    return CheckObject(inWindow)->layer;
}

Uint16 UWindow::GetState(TWindowObj* inWindow)
{
    return CheckObject(inWindow)->state;
}

TWindowObj* UWindow::GetFront(Uint16 inLayer)
{
    const Uint8 layer = inLayer >= windowLayer_Popup && inLayer <= windowLayer_Floating ? inLayer : windowLayer_Document;
    for (TWindowObj* w = sLayerList; w; w = w->next)
        if (EffectiveLayer(w) == layer)
            return w;
    return nullptr;
}

bool UWindow::BringToFront(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    if (::GetTopWindow(nullptr) == inWindow->hwnd)
        return false;
    if (!::BringWindowToTop(inWindow->hwnd))
        _FailLastWinError(__FILE__, __LINE__);
    return true;
}

// --- bounds, limits and placement

void UWindow::SetBounds(TWindowObj* inWindow, const SRect& inBounds)
{
    CheckObject(inWindow);
    SRect f = ContentToFrame(inWindow, inBounds);
    if (!::MoveWindow(inWindow->hwnd, f.left, f.top, f.GetWidth(), f.GetHeight(), TRUE))
        _FailLastWinError(__FILE__, __LINE__);
}

void UWindow::GetBounds(TWindowObj* inWindow, SRect& outBounds)
{
    CheckObject(inWindow);
    if (::IsZoomed(inWindow->hwnd)) {
        WINDOWPLACEMENT placement = {sizeof(placement)};
        RECT client;
        if (!::GetWindowPlacement(inWindow->hwnd, &placement) || !::GetClientRect(inWindow->hwnd, &client))
            _FailLastWinError(__FILE__, __LINE__);
        outBounds = ToSRect(client);
        outBounds.Offset(placement.ptMaxPosition.x + inWindow->marginLeft,
                         placement.ptMaxPosition.y + inWindow->marginTop);
        return;
    }
    outBounds = FrameToContent(inWindow, RestoredFrame(inWindow));
}

void UWindow::SetLimits(TWindowObj* inWindow, Int32 inMinWidth, Int32 inMinHeight, Int32 inMaxWidth,
                        Int32 inMaxHeight)
{
    CheckObject(inWindow);
    _ClampLimits(inMinWidth, inMinHeight, inMaxWidth, inMaxHeight);
    inWindow->minWidth = Int16(inMinWidth);
    inWindow->minHeight = Int16(inMinHeight);
    inWindow->maxWidth = Int16(inMaxWidth);
    inWindow->maxHeight = Int16(inMaxHeight);
}

bool UWindow::GetAutoBounds(TWindowObj* inWindow, Uint16 inPosition, const SRect& inScreen, SRect& outBounds)
{
    CheckObject(inWindow);
    SRect current;
    GetBounds(inWindow, current);
    if (inPosition != windowPos_FreeSpot) {
        SAutoBoundsInfo info = {Margins(inWindow), inWindow->minWidth, inWindow->minHeight, IsResizable(inWindow)};
        outBounds = _PlaceBounds(inPosition, current, inScreen, info);
        return outBounds != current;
    }
    if (::IsZoomed(inWindow->hwnd)) {
        outBounds = current;
        return false;
    }
    // only floating windows are avoided, in the order of the layer list
    SRect frame = RestoredFrame(inWindow);
    for (TWindowObj* w = sLayerList; w; w = w->next) {
        if (w == inWindow || EffectiveLayer(w) != windowLayer_Floating || !::IsWindowVisible(w->hwnd))
            continue;
        SRect other = RestoredFrame(w);
        if (other.Intersects(frame))
            frame = _MoveFrameOff(frame, other, inScreen);
    }
    outBounds = FrameToContent(inWindow, frame);
    return outBounds != current;
}

bool UWindow::GetAutoBounds(TWindowObj* inWindow, Uint16 inPosition, Uint16, SRect& outBounds)
{
    return GetAutoBounds(inWindow, inPosition, UsableScreen(), outBounds);
}

bool UWindow::GetZoomBounds(TWindowObj* inWindow, const SRect&, SRect& outBounds)
{
    GetBounds(inWindow, outBounds);
    return false;
}

void UWindow::SetMainWindow(TWindowObj*)
{
}

void UWindow::SetBackColor(TWindowObj* inWindow, const SColor& inColor)
{
    CheckObject(inWindow);
    HBRUSH brush = ::CreateSolidBrush(PALETTERGB(inColor.red >> 8, inColor.green >> 8, inColor.blue >> 8));
    if (!brush)
        _FailLastWinError(__FILE__, __LINE__);
    if (inWindow->backBrush)
        ::DeleteObject(inWindow->backBrush);
    inWindow->backBrush = brush;
}

void UWindow::SetBackPattern(TWindowObj* inWindow, Int16)
{
    CheckObject(inWindow);
}

HWND _WindowToHandle(TWindowObj* inWindow)
{
    return CheckObject(inWindow)->hwnd;
}

void _SetWinIcon(TWindowObj* inWindow, Int16 inIconID)
{
    CheckObject(inWindow);
    if (inIconID == 0)
        __Fail(kErrBadArgument);
    HANDLE icon = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(inIconID), IMAGE_ICON,
                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0);
    if (icon)
        ::SendMessageA(inWindow->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// --- capture, focus, collapsing

void UWindow::SetMouseCaptureWindow(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    if (TWindowObj* previous = sCaptureWin)
        Send(previous, msg_CaptureReleased);
    ::SetCapture(inWindow->hwnd);
    sCaptureWin = inWindow;
}

void UWindow::ReleaseMouseCaptureWindow(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    if (sCaptureWin != inWindow)
        return;
    Send(inWindow, msg_CaptureReleased);
    ::ReleaseCapture();
    sCaptureWin = nullptr;
}

TWindowObj* UWindow::GetFocus()
{
    __Fail(kErrNotSupported);
}

void UWindow::Expand(TWindowObj* inWindow)
{
    if (::IsIconic(CheckObject(inWindow)->hwnd))
        ::ShowWindow(inWindow->hwnd, SW_RESTORE);
}

bool UWindow::IsCollapsed(TWindowObj* inWindow)
{
    return ::IsIconic(CheckObject(inWindow)->hwnd);
}

// --- redrawing

void UWindow::Refresh(TWindowObj* inWindow)
{
    ::InvalidateRect(CheckObject(inWindow)->hwnd, nullptr, FALSE);
}

void UWindow::Refresh(TWindowObj* inWindow, const SRect& inRect)
{
    RECT r = {inRect.left, inRect.top, inRect.right, inRect.bottom};
    ::InvalidateRect(CheckObject(inWindow)->hwnd, &r, FALSE);
}

bool UWindow::GetRedrawRect(TWindowObj* inWindow, SRect& outRect)
{
    if (!inWindow || !inWindow->redrawPending)
        return false;
    outRect = inWindow->redrawRect;
    inWindow->redrawPending = false;
    return true;
}

Uint32 UWindow::GetDepth(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    return 8;
}

void UWindow::InstallKeyCommands(const SKeyCmd* inTable, Uint32 inCount, TMessageProc inProc, void* inContext)
{
    SKeyCmd* copy = inCount ? static_cast<SKeyCmd*>(UMemory::New(inTable, inCount * sizeof(SKeyCmd))) : nullptr;
    if (sKeyCmds)
        UMemory::Dispose(sKeyCmds);
    sKeyCmds = copy;
    sKeyCmdCount = inCount;
    sKeyProc = inProc;
    sKeyContext = inContext;
}

// --- the back buffer

TImageObj* UWindow::BeginDraw(TWindowObj* inWindow, const SRect& inArea)
{
    CheckObject(inWindow);
    if (inWindow->drawImage) {
        DebugBreak("UWindow - BeginDraw() has already been called, need matching EndDraw()/AbortDraw()");
        __Fail(kErrWrongState);
    }
    if (!::IsWindowVisible(inWindow->hwnd) || inArea.IsEmpty())
        return UGraphics::GetDummyImage();
    RECT client;
    if (!::GetClientRect(inWindow->hwnd, &client))
        _FailLastWinError(__FILE__, __LINE__);
    SRect area = inArea;
    area.Constrain(ToSRect(client));
    if (area.IsEmpty())
        return UGraphics::GetDummyImage();

    TWindowObj* w = inWindow;
    w->drawDC = ::GetDC(w->hwnd);
    w->memDC = w->drawDC ? ::CreateCompatibleDC(w->drawDC) : nullptr;
    if (!w->memDC) {
        CloseDrawing(w);
        __Fail(kErrOutOfMemory);
    }
    w->oldPalette = ::SelectPalette(w->memDC, _MAC_PALETTE, FALSE);
    if (!w->oldPalette || ::RealizePalette(w->memDC) == GDI_ERROR) {
        DWORD error = ::GetLastError();
        CloseDrawing(w);
        _FailWinError(Int32(error), __FILE__, __LINE__);
    }
    w->bitmap = ::CreateCompatibleBitmap(w->drawDC, area.GetWidth(), area.GetHeight());
    if (!w->bitmap) {
        CloseDrawing(w);
        __Fail(kErrOutOfMemory);
    }
    w->oldBitmap = ::SelectObject(w->memDC, w->bitmap);

    RECT fill = {0, 0, area.GetWidth(), area.GetHeight()};
    HBRUSH back = (w->options & windowOption_WhiteBack) ? static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))
                  : w->backBrush                        ? w->backBrush
                                                        : ::GetSysColorBrush(COLOR_MENU);
    ::FillRect(w->memDC, &fill, back);
    // the views draw in window coordinates
    ::SetViewportOrgEx(w->memDC, -area.left, -area.top, nullptr);
    try {
        w->drawImage = _NewDCImage(w->memDC, area.GetWidth(), area.GetHeight());
    } catch (...) {
        CloseDrawing(w);
        throw;
    }
    w->drawRect = area;
    return w->drawImage;
}

void UWindow::EndDraw(TWindowObj* inWindow)
{
    if (!inWindow || !inWindow->drawImage)
        return;
    const SRect& r = inWindow->drawRect;
    ::SetViewportOrgEx(inWindow->memDC, 0, 0, nullptr);
    ::BitBlt(inWindow->drawDC, r.left, r.top, r.GetWidth(), r.GetHeight(), inWindow->memDC, 0, 0, SRCCOPY);
    CloseDrawing(inWindow);
}

void UWindow::AbortDraw(TWindowObj* inWindow)
{
    if (inWindow && inWindow->drawImage)
        CloseDrawing(inWindow);
}

// --- what snapping asks of the native windows

SRect _GetRealWinBounds(TWindowObj* inWindow)
{
    return RestoredFrame(CheckObject(inWindow));
}

SRect _GetScreenBounds()
{
    return UsableScreen();
}

TWindowObj* _GetNextWindow(TWindowObj* inWindow)
{
    return inWindow ? inWindow->next : sLayerList;
}

void _PlaceWindowBehind(TWindowObj* inWindow, const SPoint& inFrameTopLeft, TWindowObj* inBehind)
{
    CheckObject(inWindow);
    const UINT flags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING | (inBehind ? 0 : SWP_NOZORDER);
    ::SetWindowPos(inWindow->hwnd, inBehind ? inBehind->hwnd : nullptr, inFrameTopLeft.x, inFrameTopLeft.y, 0, 0,
                   flags);
}

// --- window states

TWindowObj* _GetTopVisibleModalWindow()
{
    for (TWindowObj* w = sLayerList; w && EffectiveLayer(w) <= windowLayer_Modal; w = w->next)
        if (w != _TTWin && w->state != 0 && ::IsWindowVisible(w->hwnd))
            return w;
    return nullptr;
}

void _CheckWindowStates()
{
    HWND foreground = ::GetForegroundWindow();
    TWindowObj* w = _GetTopVisibleModalWindow();
    while (w && EffectiveLayer(w) == windowLayer_Popup) {
        ApplyStateRule(w, foreground);
        w = w->next;
    }
    if (w && EffectiveLayer(w) == windowLayer_Modal) {
        ApplyStateRule(w, foreground);
        // a window behind a modal dialog is blocked while it is visible
        for (TWindowObj* x = w->next; x; x = x->next)
            if (x->state != 0 && EffectiveLayer(x) != windowLayer_Modal)
                SetState(x, ::IsWindowVisible(x->hwnd) ? windowState_Blocked : windowState_Hidden);
        return;
    }
    for (TWindowObj* x = sLayerList; x; x = x->next)
        ApplyStateRule(x, foreground);
}

// --- drags and captured releases

void _WNDispatchDrag(TWindowObj* inWindow, TDragObj* inDrag, Uint32 inMsg, Uint32 inKeyFlags, const SPoint& inScreenPt)
{
    CheckObject(inWindow);
    POINT pt = {inScreenPt.x, inScreenPt.y};
    ::ScreenToClient(inWindow->hwnd, &pt);
    SDragMsgData data = {};
    data.time = UDateTime::GetMilliseconds();
    data.loc = SPoint(pt.x, pt.y);
    if (inKeyFlags & MK_LBUTTON)
        data.button = mouseButton_Left;
    if (inKeyFlags & MK_MBUTTON)
        data.button = mouseButton_Middle;
    if (inKeyFlags & MK_RBUTTON)
        data.button = mouseButton_Right;
    if (inKeyFlags & MK_CONTROL)
        data.mods |= mod_Control;
    if (inKeyFlags & MK_SHIFT)
        data.mods |= mod_Shift;
    if (inKeyFlags & MK_ALT)
        data.mods |= mod_Alt;
    data.drag = inDrag;
    UWindow::PostMessage(inWindow, inMsg, &data, sizeof(data), kWindowMsgPriority);
    static const Uint32 kDrawAndDrags[] = {msg_Draw, msg_DragEnter, msg_DragMove, msg_DragLeave, msg_Drop, 0};
    UApplication::ProcessOnly(kDrawAndDrags);
}

void _WNPostMouseUp()
{
    TWindowObj* w = FromHwnd(::GetCapture());
    if (!w)
        return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(w->hwnd, &pt);
    SMouseMsgData data = {};
    data.time = ::GetMessageTime();
    data.loc = SPoint(pt.x, pt.y);
    data.button = mouseButton_Left;
    Send(w, msg_MouseUp, &data, sizeof(data));
}
