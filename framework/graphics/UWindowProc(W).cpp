// The window procedure of UWindow(W).cpp's windows: system messages turned into framework
// messages, the stacking order kept by layer, frame events handed to the frame hooks, drags
// and key commands (twins: UWindow.cpp, UWindow(W).cpp).
#include "UWindow(W).h"
#include "UGraphics(W).h"

#include <cstring>

#include "UApplication.h"
#include "UDateTime.h"
#include "UError.h"
#include "UKeyboard(W).h"
#include "UMemory.h"

namespace {

// Receives the system's messages for the program's windows and turns them into framework messages,
// mostly sent at once through _WNSend from records built on the stack. _WNWindowProc finds the
// window record in the native window's user data and hands each message to a helper, to the frame
// hooks or to the default handling; where it calls the default first, the later step relies on its
// result. The helpers share the layer list, the mouse-within and capture windows, and the statics
// below. Handlers run inside these calls, so shared state is updated before a message is sent.
// Init must come before mouse input, since a null arrow would hide the cursor.
HCURSOR sArrow = nullptr;
// Set once a palette query has repainted a window and cleared by the next palette change, so
// repeated queries in between don't repaint again.
bool sPaletteRealized = false;
// Set when the program loses activation; the next raise of a window uses it up in
// AddToLayerAndGetInsertAfter.
bool sAppDeactivated = false;

// An owned copy of the installed rows, or null when there are none; OnKey looks up commands only
// when it is set.
SKeyCmd* sKeyCmds = nullptr;
Uint32 sKeyCmdCount = 0;
TMessageProc sKeyProc = nullptr;
void* sKeyContext = nullptr;

// The hooks while snapping is on, else null.
const SWindowFrameHooks* SnapHooks()
{
    const SWindowFrameHooks* hooks = _GetWindowFrameHooks();
    return hooks && hooks->isOn() ? hooks : nullptr;
}

// --- stacking on activation

// The window is being raised by the system: it goes first in its layer, and natively behind the
// windows of earlier layers. Null keeps the system's choice.
HWND AddToLayerAndGetInsertAfter(TWindowObj* inWindow, HWND inAsked)
{
    // The window must leave the list before it is inserted again, or it would be linked twice.
    _WNUnlinkFromLayers(inWindow);
    TWindowObj* before = _WNInsertInLayers(inWindow);
    if (sAppDeactivated) {
        // back from another program: the earlier layers return in front of the raised window
        sAppDeactivated = false;
        HWND after = inAsked;
        // Each earlier window goes directly behind the one before it. With popup P, floating F and
        // raised document D, P takes the asked place, F goes behind P, and the returned handle
        // puts D behind F. SWP_NOACTIVATE matters: these calls re-enter OnPositionChanging, which
        // leaves the layer list alone when it sees that flag.
        for (TWindowObj* w = _gWNLayerList; w && w != inWindow; w = w->next) {
            ::SetWindowPos(w->hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = w->hwnd;
        }
    }
    return before ? before->hwnd : nullptr;
}

// --- messages into framework records

SMouseMsgData MouseData(LPARAM inLParam, WPARAM inKeyFlags, Uint16 inButton)
{
    SMouseMsgData data = {};
    data.time = ::GetMessageTime();
    // The signed casts matter while the mouse is captured: a point 10 pixels left of the client
    // area arrives as 0xFFF6 and must become -10, not 65526.
    data.loc = SPoint(Int16(LOWORD(inLParam)), Int16(HIWORD(inLParam)));
    data.button = inButton;
    if (inKeyFlags & MK_CONTROL)
        data.mods |= mod_Control;
    if (inKeyFlags & MK_SHIFT)
        data.mods |= mod_Shift;
    // The mouse message's key flags carry Control and Shift but not Alt, so Alt is asked of the
    // keyboard.
    if (UKeyboard::IsOptionKeyDown())
        data.mods |= mod_Alt;
    return data;
}

SKeyMsgData KeyData(WPARAM inVirtualKey, LPARAM inLParam, const BYTE inKeys[256])
{
    SKeyMsgData data = {};
    data.time = ::GetMessageTime();
    data.keyCode = _WinKeyCodeToStd(inVirtualKey);
    // Both Enter keys share one virtual key; bit 24, the extended-key flag, marks the one on the
    // keypad.
    if (data.keyCode == key_Return && (inLParam & (1 << 24)))
        data.keyCode = key_Enter;
    // the character typed as if no Control key were held: Control+A reports 'a'
    BYTE keys[256];
    std::memcpy(keys, inKeys, sizeof(keys));
    keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_RCONTROL] = 0;
    WORD chars[2] = {};
    // Bits 16 to 23 of the parameter are the scan code. A result other than 1 means no single
    // character, as with a dead key or an arrow key, and keyChar stays 0.
    if (::ToAscii(UINT(inVirtualKey), UINT(inLParam >> 16) & 0xFF, keys, chars, 0) == 1)
        data.keyChar = chars[0] & 0xFF;
    // The modifiers come from the caller's key state, not from the copy whose Control entries were
    // cleared; the high bit means the key is down.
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
    // Beginning and ending the paint at once validates the area, which stops the system from
    // repeating WM_PAINT. The drawing itself is left to the handler of msg_Draw.
    PAINTSTRUCT ps;
    ::BeginPaint(inWindow->hwnd, &ps);
    ::EndPaint(inWindow->hwnd, &ps);
    // without a receiver nothing would ever take the pending rectangle
    if (!inWindow->proc)
        return;
    SRect area = _WNToSRect(ps.rcPaint);
    // A draw message is already on its way or its rectangle not yet taken, so the new area is
    // merged into it instead of sending a second message.
    if (inWindow->redrawPending) {
        inWindow->redrawRect |= area;
        return;
    }
    // Flag and rectangle are set before the send, because the handler may take them through
    // GetRedrawRect during the call.
    inWindow->redrawPending = true;
    inWindow->redrawRect = area;
    _WNSend(inWindow, msg_Draw, nullptr, 0, 11);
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
    // The window DC counts from the frame's corner, so the client area is shifted there and
    // widened by one pixel on each side. With the frame at 100, the client origin at 104 and a
    // width of 300, the edge runs from 3 to 305 and its line falls just outside the client's
    // columns 4 to 303.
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

LRESULT OnPalette(HWND inWnd, UINT inMsg, HWND inChanger)
{
    if (inMsg == WM_QUERYNEWPALETTE) {
        RealizePaletteIn(inWnd);
        if (!sPaletteRealized) {
            ::InvalidateRect(inWnd, nullptr, FALSE);
            ::UpdateWindow(inWnd);
        }
        sPaletteRealized = true;
        // Tells the system that this window realized its palette.
        return 1;
    }
    sPaletteRealized = false;
    // The window that caused the change gets this message too; answering its own change would set
    // off another one.
    if (inChanger != inWnd) {
        RealizePaletteIn(inWnd);
        ::InvalidateRect(inWnd, nullptr, FALSE);
        ::UpdateWindow(inWnd);
    }
    return 0;
}

Uint16 ButtonOf(UINT inMsg)
{
    switch (inMsg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            return mouseButton_Left;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
            return mouseButton_Middle;
    }
    return mouseButton_Right;
}

void OnMouseMove(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam)
{
    if (IsBlocked(inWindow))
        return;
    SMouseMsgData data = MouseData(inLParam, inWParam, 0);
    // The capture holder gets moves even while the mouse is outside it, and no enter or leave is
    // produced for it on this path.
    if (inWindow == _gWNMouseWithin || inWindow == _gWNCaptureWin) {
        _WNSend(inWindow, msg_MouseMove, &data, sizeof(data));
        return;
    }
    ::SetCursor(sArrow);
    // The old window is cleared before its leave message and the new one set before its enter
    // message, so a handler that causes further mouse messages doesn't get a second leave. Leave
    // comes before enter.
    if (TWindowObj* previous = _gWNMouseWithin) {
        _gWNMouseWithin = nullptr;
        _WNSend(previous, msg_MouseLeave, &data, sizeof(data));
    }
    _gWNMouseWithin = inWindow;
    _WNSend(inWindow, msg_MouseEnter, &data, sizeof(data));
}

void OnFrameMouseMove(TWindowObj* inWindow, LPARAM inLParam)
{
    // The frame lies outside the client area, so moving onto it ends the mouse's stay in whichever
    // window was last entered, which may be another than this one.
    if (IsBlocked(inWindow) || !_gWNMouseWithin)
        return;
    SMouseMsgData data = MouseData(inLParam, 0, 0);
    TWindowObj* previous = _gWNMouseWithin;
    _gWNMouseWithin = nullptr;
    _WNSend(previous, msg_MouseLeave, &data, sizeof(data));
}

void OnButtonDown(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam, Uint16 inButton, bool inDouble)
{
    // Presses on a hidden window, or on one behind a modal window, are dropped before they can
    // take the capture or the activation. OnButtonUp has no such test, so a window that becomes
    // blocked during a press still learns of the release.
    if (IsBlocked(inWindow))
        return;
    ::SetCapture(inWindow->hwnd);
    // The second press of a double click skips activation, as the first press has already dealt
    // with it.
    if (!inDouble && ::GetActiveWindow() != inWindow->hwnd)
        ::SetActiveWindow(inWindow->hwnd);
    SMouseMsgData data = MouseData(inLParam, inWParam, inButton);
    // The system sends the second press as a double-click message in place of a button-down, so it
    // is passed on as msg_MouseDown with this extra bit.
    if (inDouble)
        data.mods |= mod_DoubleClick;
    _WNSend(inWindow, msg_MouseDown, &data, sizeof(data));
}

void OnButtonUp(TWindowObj* inWindow, WPARAM inWParam, LPARAM inLParam, Uint16 inButton)
{
    // Ends the system capture taken by OnButtonDown, unless a window holds the framework's
    // capture, which has to outlast single clicks.
    if (!_gWNCaptureWin)
        ::ReleaseCapture();
    SMouseMsgData data = MouseData(inLParam, inWParam, inButton);
    _WNSend(inWindow, msg_MouseUp, &data, sizeof(data));
}

void OnKey(TWindowObj* inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    BYTE keys[256];
    // A window without a message procedure takes no keys, and key commands don't fire from it
    // either.
    if (!inWindow->proc || !::GetKeyboardState(keys))
        return;
    SKeyMsgData data = KeyData(inWParam, inLParam, keys);
    if (inMsg == WM_KEYUP || inMsg == WM_SYSKEYUP) {
        _WNSend(inWindow, msg_KeyUp, &data, sizeof(data));
        return;
    }
    // The low word counts keystrokes folded into this message: a count of 3 becomes one
    // msg_KeyRepeat and skips the command table. Repeats of a held key that arrive singly have a
    // count of 1 and go on below, where they can fire a command again.
    if (LOWORD(inLParam) > 1) {
        _WNSend(inWindow, msg_KeyRepeat, &data, sizeof(data));
        return;
    }
    if (Uint32 cmd = sKeyCmds ? UKeyboard::FindKeyCommand(data, sKeyCmds, sKeyCmdCount) : 0) {
        // The command number comes first and the key record follows directly behind it; the
        // receiver must read them in this order. The message goes to the installed procedure, not
        // to this window.
        Uint8 command[sizeof(cmd) + sizeof(data)];
        std::memcpy(command, &cmd, sizeof(cmd));
        std::memcpy(command + sizeof(cmd), &data, sizeof(data));
        UApplication::PostMessage(msg_KeyCommand, command, sizeof(command), kWindowMsgPriority, sKeyProc, sKeyContext);
        return;
    }
    _WNSend(inWindow, msg_KeyDown, &data, sizeof(data));
}

void OnBoundsChanged(TWindowObj* inWindow)
{
    // a batch of moves and sizes waiting in the queue gives one message
    MSG pending;
    // The queued messages in this range are removed without being dispatched; the handler reads
    // the final bounds from the window itself.
    while (::PeekMessageA(&pending, inWindow->hwnd, WM_MOVE, WM_SIZE, PM_REMOVE)) {
    }
    _WNSend(inWindow, msg_BoundsChanged, nullptr, 0, kStateMsgPriority);
}

LRESULT OnMouseActivate(TWindowObj* inWindow, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    // While another modal window is visible, a click here activates that one instead, and the
    // returned code makes the system discard the click. Without one, or on the modal window
    // itself, the default handling decides.
    TWindowObj* modal = _GetTopVisibleModalWindow();
    if (!modal || modal == inWindow)
        return ::DefWindowProcA(inWindow->hwnd, inMsg, inWParam, inLParam);
    if (::GetActiveWindow() != modal->hwnd)
        ::SetActiveWindow(modal->hwnd);
    return MA_NOACTIVATEANDEAT;
}

// The proposed frame as the frame hooks leave it: snapped onto its neighbours, kept on the screen.
void SnapProposal(TWindowObj* inWindow, WINDOWPOS* ioPos)
{
    const SWindowFrameHooks* hooks = _GetWindowFrameHooks();
    if (!hooks)
        return;
    SRect frame;
    // With SWP_NOSIZE the proposal's cx and cy mean nothing, so the size is taken from the current
    // frame.
    if (ioPos->flags & SWP_NOSIZE) {
        RECT current;
        ::GetWindowRect(inWindow->hwnd, &current);
        frame = SRect(ioPos->x, ioPos->y, ioPos->x + current.right - current.left,
                      ioPos->y + current.bottom - current.top);
    } else {
        frame = SRect(ioPos->x, ioPos->y, ioPos->x + ioPos->cx, ioPos->y + ioPos->cy);
    }
    const SRect proposed = frame;
    hooks->positionChanging(inWindow, frame);
    if (frame == proposed)
        return;
    ioPos->x = frame.left;
    ioPos->y = frame.top;
    // A pure move stays one: the size is written, and SWP_NOSIZE cleared, only when the hook
    // changed width or height. Without clearing the flag the system would ignore the new size.
    if (frame.GetWidth() != proposed.GetWidth() || frame.GetHeight() != proposed.GetHeight()) {
        ioPos->cx = frame.GetWidth();
        ioPos->cy = frame.GetHeight();
        ioPos->flags &= ~SWP_NOSIZE;
    }
}

// While snapping is on, the frame follows the proposal at once, sizing proposals snapped first.
bool OnSizingOrMoving(TWindowObj* inWindow, UINT inMsg, RECT* ioProposal)
{
    const SWindowFrameHooks* hooks = SnapHooks();
    if (!hooks)
        return false;
    // The hook adjusts the proposal before the window is moved to it, and the result is written
    // back for the system's own sizing loop. A window without a procedure skips the hook but still
    // follows the proposal.
    if (inMsg == WM_SIZING && inWindow->proc) {
        SRect frame = _WNToSRect(*ioProposal);
        hooks->sizing(inWindow, frame);
        *ioProposal = {frame.left, frame.top, frame.right, frame.bottom};
    }
    ::MoveWindow(inWindow->hwnd, ioProposal->left, ioProposal->top, ioProposal->right - ioProposal->left,
                 ioProposal->bottom - ioProposal->top, TRUE);
    return true;
}

void OnPositionChanging(TWindowObj* inWindow, WINDOWPOS* ioPos)
{
    if (!inWindow->proc)
        return;
    // Snapping looks at changes of position and the layer list at changes of stacking; the two
    // flag tests are independent, so a plain move is snapped without being restacked.
    if (!(ioPos->flags & SWP_NOMOVE))
        SnapProposal(inWindow, ioPos);
    // A change that keeps the stacking order or doesn't activate isn't a raise, so the layer list
    // stays as it is.
    if (ioPos->flags & (SWP_NOACTIVATE | SWP_NOZORDER))
        return;
    if (HWND after = AddToLayerAndGetInsertAfter(inWindow, ioPos->hwndInsertAfter))
        ioPos->hwndInsertAfter = after;
}

void GraySizing(HMENU inMenu)
{
    ::EnableMenuItem(inMenu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    ::EnableMenuItem(inMenu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    ::EnableMenuItem(inMenu, SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
}

void OnSizeLimits(TWindowObj* inWindow, MINMAXINFO* ioInfo)
{
    if (!_WNIsResizable(inWindow))
        return;
    // The stored limits are for the content, the system's for the whole frame: a minimum width of
    // 100 with side margins of 4 each gives 108. Windows that aren't resizable keep the system's
    // values.
    const Int32 dw = inWindow->marginLeft + inWindow->marginRight;
    const Int32 dh = inWindow->marginTop + inWindow->marginBottom;
    ioInfo->ptMinTrackSize.x = inWindow->minWidth + dw;
    ioInfo->ptMinTrackSize.y = inWindow->minHeight + dh;
    ioInfo->ptMaxTrackSize.x = inWindow->maxWidth + dw;
    ioInfo->ptMaxTrackSize.y = inWindow->maxHeight + dh;
}

} // namespace

LRESULT CALLBACK _WNWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    // Messages that arrive before the record is attached, such as those sent during creation, find
    // null here and get the default handling.
    TWindowObj* w = reinterpret_cast<TWindowObj*>(::GetWindowLongPtrA(inWnd, GWLP_USERDATA));
    if (!w)
        return ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);

    switch (inMsg) {
        case WM_PAINT:
            OnPaint(w);
            return 0;
        case WM_NCPAINT: {
            // The default frame is painted first, because the black line of a document window goes
            // on top of it.
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            if (_WNEffectiveLayer(w) == windowLayer_Document)
                DrawDocumentFrame(w);
            return result;
        }
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            return OnPalette(inWnd, inMsg, reinterpret_cast<HWND>(inWParam));
        case WM_NCMOUSEMOVE: {
            // The system's move loop usually swallows the button release, so a plain mouse move
            // over the frame is taken as the sign that the press has ended.
            if (const SWindowFrameHooks* hooks = SnapHooks())
                hooks->released();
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
        case WM_RBUTTONDBLCLK:
            OnButtonDown(w, inWParam, inLParam, ButtonOf(inMsg),
                         inMsg == WM_LBUTTONDBLCLK || inMsg == WM_MBUTTONDBLCLK || inMsg == WM_RBUTTONDBLCLK);
            return 0;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            OnButtonUp(w, inWParam, inLParam, ButtonOf(inMsg));
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // never the default handling: Alt combinations and F10 are the program's
            OnKey(w, inMsg, inWParam, inLParam);
            return 0;
        // The default handling would destroy the window; the request is only passed on, and the
        // message procedure decides what happens.
        case WM_CLOSE: {
            SMouseMsgData data = {};
            data.time = ::GetMessageTime();
            _WNSend(w, msg_UserClose, &data, sizeof(data), 0);
            return 0;
        }
        case WM_NCLBUTTONDOWN:
            // The hook must hear of the press first: the default handling that follows may run the
            // whole move or size loop before it returns.
            if (const SWindowFrameHooks* hooks = SnapHooks(); hooks && w->proc)
                hooks->pressed(w, inWParam == HTCAPTION);
            break;
        case WM_NCLBUTTONUP:
            if (const SWindowFrameHooks* hooks = SnapHooks())
                hooks->released();
            break;
        case WM_SIZING:
        case WM_MOVING:
            if (OnSizingOrMoving(w, inMsg, reinterpret_cast<RECT*>(inLParam)))
                return 1;
            break;
        case WM_MOVE:
            if (const SWindowFrameHooks* hooks = SnapHooks(); hooks && w->proc)
                hooks->moved(w);
            OnBoundsChanged(w);
            return 0;
        case WM_SIZE:
            OnBoundsChanged(w);
            return 0;
        case WM_ACTIVATE: {
            // The default handling runs first, including its setting of the focus; then states are
            // recomputed and the window's outstanding paint is done at once.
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
            // Graying comes after the default handling so that its own setup of the menu can't
            // undo it. The high word is nonzero for the system menu.
            LRESULT result = ::DefWindowProcA(inWnd, inMsg, inWParam, inLParam);
            // the system menu of a window that is not resizable
            if (HIWORD(inLParam) && !_WNIsResizable(w))
                GraySizing(reinterpret_cast<HMENU>(inWParam));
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

// --- the cursor and the key commands

void UWindow::Init()
{
    if (!sArrow)
        sArrow = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
}

void UWindow::InstallKeyCommands(const SKeyCmd* inTable, Uint32 inCount, TMessageProc inProc, void* inContext)
{
    // The copy is made before the old rows are freed, so a table pointing into the installed rows
    // can still be read. A count of 0 leaves null, which turns the lookup in OnKey off.
    SKeyCmd* copy = inCount ? static_cast<SKeyCmd*>(UMemory::New(inTable, inCount * sizeof(SKeyCmd))) : nullptr;
    if (sKeyCmds)
        UMemory::Dispose(sKeyCmds);
    sKeyCmds = copy;
    sKeyCmdCount = inCount;
    sKeyProc = inProc;
    sKeyContext = inContext;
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
    // The tests run in order and the last match wins: with left and right both held, the drag
    // reports the right button.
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
    // The record carries the drag as a bare pointer, so the message is queued and then run below,
    // before control returns to the drop target's caller.
    UWindow::PostMessage(inWindow, inMsg, &data, sizeof(data), kWindowMsgPriority);
    // Draw messages are let through as well, so that windows can repaint while the drag goes on;
    // the 0 ends the list.
    static const Uint32 kDrawAndDrags[] = {msg_Draw, msg_DragEnter, msg_DragMove, msg_DragLeave, msg_Drop, 0};
    UApplication::ProcessOnly(kDrawAndDrags);
}

void _WNPostMouseUp()
{
    // The capture may be held by no window or by one without a record here; then there is nobody
    // to tell.
    TWindowObj* w = _WNFromHandle(::GetCapture());
    if (!w)
        return;
    // No mouse message is at hand to supply a point, so the cursor's present position is used; the
    // modifiers stay 0.
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(w->hwnd, &pt);
    SMouseMsgData data = {};
    data.time = ::GetMessageTime();
    data.loc = SPoint(pt.x, pt.y);
    data.button = mouseButton_Left;
    _WNSend(w, msg_MouseUp, &data, sizeof(data));
}
