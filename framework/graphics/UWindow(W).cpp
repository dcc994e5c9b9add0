// Windows half of UWindow.h: native windows in their layer list, window states, placement and
// the back buffer; the window procedure is UWindowProc(W).cpp (twins: UWindow.cpp,
// UWindowProc(W).cpp).
#include "UWindow(W).h"

#include <algorithm>
#include "UGraphics(W).h"
#include <shellapi.h>

#include "UApplication.h"
#include "UDragAndDrop(W).h"
#include "UError.h"
#include "UText.h"

// Front to back: sorted by effective layer, and within a layer a newly inserted window comes
// first. Linked through next; UWindow::Dispose takes a window out before deleting it.
TWindowObj* _gWNLayerList = nullptr;
// This and the next pointer are cleared by UWindow::Dispose when they name the dying window, so
// neither is left dangling.
TWindowObj* _gWNCaptureWin = nullptr;
TWindowObj* _gWNMouseWithin = nullptr;

namespace {

const char kClassName[] = "UWindow";

ATOM sClassAtom = 0;

SRect Margins(const TWindowObj* inWindow)
{
    return SRect(inWindow->marginLeft, inWindow->marginTop, inWindow->marginRight, inWindow->marginBottom);
}

// Content (100, 100, 300, 200) with margins 4, 23, 4, 4 gives the frame (96, 77, 304, 204).
// FrameToContent is the exact inverse.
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
    // The length field must be filled in before the call, or GetWindowPlacement fails.
    WINDOWPLACEMENT placement = {sizeof(placement)};
    if (!::GetWindowPlacement(inWindow->hwnd, &placement))
        _FailLastWinError(__FILE__, __LINE__);
    return _WNToSRect(placement.rcNormalPosition);
}

// The size the system gives a resizable window at its next move: its limits hold then, even
// for a first size outside them. A place computed from any other size ends up elsewhere.
SRect WithinLimits(const TWindowObj* inWindow, const SRect& inBounds)
{
    if (!_WNIsResizable(inWindow))
        return inBounds;
    SRect r = inBounds;
    // Left and top stay put and only the far edges move: with a minimum of 100, a width of 60
    // starting at 20 ends at 120 instead of 80.
    r.right = r.left + std::clamp<Int32>(r.GetWidth(), inWindow->minWidth, inWindow->maxWidth);
    r.bottom = r.top + std::clamp<Int32>(r.GetHeight(), inWindow->minHeight, inWindow->maxHeight);
    return r;
}

// --- window states

void SetState(TWindowObj* inWindow, Uint8 inState)
{
    // Only a change is recorded and reported, so the state rules can be run again at will without
    // flooding the handler.
    if (inWindow->state == inState)
        return;
    // Stored before the message goes out and also when there is no handler. The message carries no
    // data; a handler gets the new state from GetState.
    inWindow->state = inState;
    if (inWindow->proc)
        UApplication::ReplaceMessage(msg_StateChanged, nullptr, 0, kStateMsgPriority, inWindow->proc,
                                     inWindow->context, inWindow);
}

void ApplyStateRule(TWindowObj* inWindow, HWND inForeground)
{
    // Zero marks a window that is being disposed of; it must not get a state, or a message, again.
    if (inWindow->state == 0)
        return;
    if (!::IsWindowVisible(inWindow->hwnd))
        SetState(inWindow, windowState_Hidden);
    else
        SetState(inWindow, inWindow->hwnd == inForeground ? windowState_Active : windowState_Inactive);
}

void RegisterWindowClass()
{
    // The class is registered once for the program, at the first UWindow::New.
    if (sClassAtom)
        return;
    WNDCLASSEXA wc = {sizeof(wc)};
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = _WNWindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hIconSm = wc.hIcon;
    wc.lpszClassName = kClassName;
    sClassAtom = ::RegisterClassExA(&wc);
    if (!sClassAtom)
        _FailLastWinError(__FILE__, __LINE__);
}

// Takes the effective layer, not the one stored in the window. Only popup and modal windows can be
// borderless; a floating window that asks for it still gets a caption.
void ChooseStyles(Uint8 inLayer, bool inResizable, Int16 inStyle, DWORD& outStyle, DWORD& outExStyle)
{
    switch (inLayer) {
        case windowLayer_Popup:
            outStyle = inStyle == windowStyle_Borderless ? WS_POPUP : WS_POPUP | WS_BORDER | WS_THICKFRAME;
            outExStyle = 0;
            break;
        case windowLayer_Modal:
        case windowLayer_Floating:
            if (inLayer == windowLayer_Modal && inStyle == windowStyle_Borderless) {
                // a picture that is its own dialog, as the about box
                outStyle = WS_POPUP;
                outExStyle = 0;
                break;
            }
            outStyle = inResizable ? WS_OVERLAPPEDWINDOW : WS_CAPTION;
            outExStyle = inResizable ? 0 : WS_EX_DLGMODALFRAME;
            // Gives the narrow tool caption and keeps the window off the taskbar.
            if (inLayer == windowLayer_Floating)
                outExStyle |= WS_EX_TOOLWINDOW;
            break;
        default:
            // Unlike a dialog, a fixed-size document window keeps its system menu and minimise
            // box.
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
    SRect s = _WNToSRect(desk);
    APPBARDATA bar = {sizeof(bar)};
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        const RECT& t = bar.rc;
        // The first edge of the bar that lies inside the screen tells its side. On a screen of
        // 1920 by 1080, a bar at (0, 1040, 1920, 1080) fails the left test and passes the top one,
        // so the bottom becomes 1040. A bar along the top gets as far as the last test. If the
        // system reports no bar, the whole desktop is returned.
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

// Also cleans up a half-built drawing, as BeginDraw calls it from its failure paths; hence the
// tests on each handle. The old bitmap and palette go back into the memory context first, because
// GDI won't delete a bitmap that is still selected.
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
    // A null drawImage is how BeginDraw, EndDraw and AbortDraw know that no drawing is open.
    // Clearing the handles keeps a second call from freeing them again.
    inWindow->drawImage = nullptr;
    inWindow->memDC = nullptr;
    inWindow->drawDC = nullptr;
    inWindow->bitmap = nullptr;
    inWindow->oldBitmap = nullptr;
    inWindow->oldPalette = nullptr;
}

} // namespace

// --- the layer list and messages, for the window procedure too

TWindowObj* _WNFromHandle(HWND inWnd)
{
    // The list is searched so that a null handle or another program's window simply gives null.
    for (TWindowObj* w = _gWNLayerList; w; w = w->next)
        if (w->hwnd == inWnd)
            return w;
    return nullptr;
}

void _WNSend(TWindowObj* inWindow, Uint32 inMsg, const void* inData, Uint32 inSize, Int16 inPriority)
{
    if (inWindow->proc)
        UApplication::SendMessage(inMsg, inData, inSize, inPriority, inWindow->proc, inWindow->context, inWindow);
}

void _WNUnlinkFromLayers(TWindowObj* inWindow)
{
    // Walking the links rather than the windows makes the first window no special case. A window
    // that isn't in the list is left as it is.
    for (TWindowObj** link = &_gWNLayerList; *link; link = &(*link)->next)
        if (*link == inWindow) {
            *link = inWindow->next;
            inWindow->next = nullptr;
            return;
        }
}

// Stops at the first window of the same or a later layer, so the new one leads its own. With
// layers 1, 3, 3 and a new 3, it goes in after the 1, and the 1 is returned. Null means it is now
// first, which callers turn into HWND_TOP. The window must not be in the list already.
TWindowObj* _WNInsertInLayers(TWindowObj* inWindow)
{
    TWindowObj* before = nullptr;
    TWindowObj** link = &_gWNLayerList;
    while (*link && _WNEffectiveLayer(*link) < _WNEffectiveLayer(inWindow)) {
        before = *link;
        link = &(*link)->next;
    }
    inWindow->next = *link;
    *link = inWindow;
    return before;
}

// --- creation and disposal


TWindowObj* UWindow::New(const SRect& inBounds, Uint16 inLayer, Uint16 inOptions, Int16 inStyle)
{
    RegisterWindowClass();

    TWindowObj* w = new TWindowObj();
    w->options = inOptions;
    w->style = inStyle;
    w->layer = Uint8(inLayer);
    w->state = windowState_Hidden;
    // Works from the object, so the options, style and layer are filled in before this call.
    const Uint8 layer = _WNEffectiveLayer(w);

    DWORD style, exStyle;
    ChooseStyles(layer, _WNIsResizable(w), inStyle, style, exStyle);
    RECT frame = {inBounds.left, inBounds.top, inBounds.right, inBounds.bottom};
    // Floating windows are measured with one fixed pair of styles, so their margins don't depend
    // on whether they can be resized.
    const bool adjusted = layer == windowLayer_Floating
                              ? ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_TOOLWINDOW)
                              : ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    if (!adjusted) {
        delete w;
        _FailLastWinError(__FILE__, __LINE__);
    }
    // AdjustWindowRectEx grows the rectangle outwards, so the differences are the border widths:
    // content at 100 and frame at 92 give 8. They are kept in a byte each and must stay below 256.
    // Later conversions between content and frame rest on them.
    w->marginLeft = Uint8(inBounds.left - frame.left);
    w->marginTop = Uint8(inBounds.top - frame.top);
    w->marginRight = Uint8(frame.right - inBounds.right);
    w->marginBottom = Uint8(frame.bottom - inBounds.bottom);
    w->minWidth = w->minHeight = 100;
    w->maxWidth = w->maxHeight = 30000;

    // None of the styles includes WS_VISIBLE, so the window starts hidden, as its state says.
    // Messages sent during this call arrive before the window is in the layer list, and
    // _WNFromHandle can't find it yet.
    w->hwnd = ::CreateWindowExA(exStyle, kClassName, "", style, frame.left, frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (!w->hwnd) {
        delete w;
        _FailLastWinError(__FILE__, __LINE__);
    }
    ::SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));

    // The native window is then put right behind the one before it, so that the system's order
    // agrees with the list.
    TWindowObj* before = _WNInsertInLayers(w);
    ::SetWindowPos(w->hwnd, before ? before->hwnd : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (layer != windowLayer_Popup)
        _DDRegisterWinForDrop(w);
    return w;
}

void UWindow::Dispose(TWindowObj* inWindow)
{
    if (!inWindow)
        return;
    // Comes first, because destroying the window sends messages and may lead to a new check of the
    // window states; zero makes those rules pass this window by.
    inWindow->state = 0;
    CloseDrawing(inWindow);
    // first: a drop target still registered would outlive the window
    _DDRevokeWinForDrop(inWindow);
    if (inWindow->backBrush)
        ::DeleteObject(inWindow->backBrush);
    ::DestroyWindow(inWindow->hwnd);
    // Not before DestroyWindow, so that the messages it sends can still be matched to this window.
    // The flush follows for the same reason: it also catches messages queued meanwhile, which
    // would otherwise reach the handler with a deleted window.
    _WNUnlinkFromLayers(inWindow);
    if (inWindow->proc)
        UApplication::FlushMessages(inWindow->proc, inWindow->context, inWindow);
    if (_gWNMouseWithin == inWindow)
        _gWNMouseWithin = nullptr;
    if (_gWNCaptureWin == inWindow)
        _gWNCaptureWin = nullptr;
    // The hook runs last, while the object can still be read.
    if (const SWindowFrameHooks* hooks = _GetWindowFrameHooks())
        hooks->disposed(inWindow);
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
    // Messages still waiting for the old handler are dropped, since its context may not outlive
    // the change.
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
    // A Pascal string: the first byte is the length, the text follows, and there can be no more
    // than 255 characters.
    CheckObject(inTitle);
    if (!::SetWindowTextA(inWindow->hwnd, StPCText(inTitle + 1, inTitle[0]).Get()))
        _FailLastWinError(__FILE__, __LINE__);
}

Uint32 UWindow::GetTitle(TWindowObj* inWindow, void* outTitle, Uint32 inMaxSize)
{
    CheckObject(inWindow);
    // With no room even for the terminator there is nothing to write. Otherwise up to inMaxSize -
    // 1 characters are copied, and the result doesn't count the terminator.
    if (inMaxSize == 0)
        return 0;
    char* title = static_cast<char*>(outTitle);
    const Uint32 length = ::GetWindowTextA(inWindow->hwnd, title, int(inMaxSize));
    UText::WindowsToMac(title, length, title);
    return length;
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
    } else if (_IsTooltipWindow(inWindow)) {
        ::ShowWindow(hwnd, SW_SHOWNA);
    } else {
        TWindowObj* active = _WNFromHandle(::GetActiveWindow());
        // A floating or document window shown while a dialog is active goes directly behind that
        // dialog and isn't activated, so the dialog keeps the input.
        const bool behindDialog = active && active != inWindow && _WNEffectiveLayer(active) == windowLayer_Modal
                                  && _WNEffectiveLayer(inWindow) >= windowLayer_Floating;
        if (behindDialog) {
            ::SetWindowPos(hwnd, active->hwnd, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        } else {
            // the top of its layer, placed here: the system may not take a changed proposal
            _WNUnlinkFromLayers(inWindow);
            // Taken out and put back in, the window now leads its layer. SetForegroundWindow may
            // raise it above layers that belong in front, so the SetWindowPos after it puts it
            // back behind its predecessor.
            TWindowObj* before = _WNInsertInLayers(inWindow);
            ::ShowWindow(hwnd, SW_SHOWNA);
            ::SetForegroundWindow(hwnd);
            ::SetWindowPos(hwnd, before ? before->hwnd : HWND_TOP, 0, 0, 0, 0, kKeepPlace | SWP_NOACTIVATE);
        }
    }
    // Run for every mode, since showing or hiding one window can change the state of others.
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
    // A layer outside the range counts as the document layer. Hidden windows are found too, as
    // visibility isn't tested.
    const Uint8 layer = inLayer >= windowLayer_Popup && inLayer <= windowLayer_Floating ? inLayer : windowLayer_Document;
    for (TWindowObj* w = _gWNLayerList; w; w = w->next)
        if (_WNEffectiveLayer(w) == layer)
            return w;
    return nullptr;
}

bool UWindow::BringToFront(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    // Compared with the topmost window of the whole desktop, so false means nothing had to move.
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
    // Callers speak of the content, MoveWindow of the outer frame.
    SRect f = ContentToFrame(inWindow, inBounds);
    if (!::MoveWindow(inWindow->hwnd, f.left, f.top, f.GetWidth(), f.GetHeight(), TRUE))
        _FailLastWinError(__FILE__, __LINE__);
}

void UWindow::GetBounds(TWindowObj* inWindow, SRect& outBounds)
{
    CheckObject(inWindow);
    // The restored frame would be wrong for a maximised window, so its client size is placed at
    // the maximised position plus the margins: a position of (-8, -8) with margins 8 and 31 puts
    // the content at (0, 23). A minimised window takes the ordinary path and reports its restored
    // bounds.
    if (::IsZoomed(inWindow->hwnd)) {
        WINDOWPLACEMENT placement = {sizeof(placement)};
        RECT client;
        if (!::GetWindowPlacement(inWindow->hwnd, &placement) || !::GetClientRect(inWindow->hwnd, &client))
            _FailLastWinError(__FILE__, __LINE__);
        outBounds = _WNToSRect(client);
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
    // Clamped before the casts, which would cut off anything beyond 16 bits. The window isn't
    // resized here.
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
        SAutoBoundsInfo info = {Margins(inWindow), inWindow->minWidth, inWindow->minHeight, _WNIsResizable(inWindow)};
        outBounds = _PlaceBounds(inPosition, WithinLimits(inWindow, current), inScreen, info);
        // Compared with the bounds as they are, not with the size after the limits, so a size
        // outside the limits counts as a change as well.
        return outBounds != current;
    }
    if (::IsZoomed(inWindow->hwnd)) {
        outBounds = current;
        return false;
    }
    // only floating windows are avoided, in the order of the layer list
    SRect frame = RestoredFrame(inWindow);
    // One pass: a frame moved off one window is tested against the next from its new place.
    for (TWindowObj* w = _gWNLayerList; w; w = w->next) {
        if (w == inWindow || _WNEffectiveLayer(w) != windowLayer_Floating || !::IsWindowVisible(w->hwnd))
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
    // The third argument is ignored; the area is the desktop less the taskbar.
    return GetAutoBounds(inWindow, inPosition, UsableScreen(), outBounds);
}

bool UWindow::GetZoomBounds(TWindowObj* inWindow, const SRect&, SRect& outBounds)
{
    // Offers no zoomed size: the present bounds come back, with false.
    GetBounds(inWindow, outBounds);
    return false;
}

void UWindow::SetMainWindow(TWindowObj*)
{
}

void UWindow::SetBackColor(TWindowObj* inWindow, const SColor& inColor)
{
    CheckObject(inWindow);
    // The new brush is made before the old one goes, so a failure leaves the window with its old
    // colour. PALETTERGB has GDI match the colour to the palette. It shows at the next BeginDraw,
    // unless the window has the white-back option.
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
    // shared: one icon for every window that shows it, freed with the program, never per window
    HANDLE icon = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(inIconID), IMAGE_ICON,
                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    // An icon that can't be loaded leaves the present one in place.
    if (icon)
        ::SendMessageA(inWindow->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// --- capture, focus, collapsing

void UWindow::SetMouseCaptureWindow(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    // The previous holder is told first, even if it is this same window. During SetCapture the
    // global still names that holder.
    if (TWindowObj* previous = _gWNCaptureWin)
        _WNSend(previous, msg_CaptureReleased);
    ::SetCapture(inWindow->hwnd);
    _gWNCaptureWin = inWindow;
}

void UWindow::ReleaseMouseCaptureWindow(TWindowObj* inWindow)
{
    CheckObject(inWindow);
    // A window that doesn't hold the capture can't take it away from the one that does.
    if (_gWNCaptureWin != inWindow)
        return;
    _WNSend(inWindow, msg_CaptureReleased);
    ::ReleaseCapture();
    _gWNCaptureWin = nullptr;
}

TWindowObj* UWindow::GetFocus()
{
    __Fail(kErrNotSupported);
}

void UWindow::Expand(TWindowObj* inWindow)
{
    // Tested first because SW_RESTORE would also shrink a maximised window.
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
    // The rectangle is handed out once: the flag is cleared with it, and a second call gives false
    // until more redrawing is pending.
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


// --- the back buffer

TImageObj* UWindow::BeginDraw(TWindowObj* inWindow, const SRect& inArea)
{
    CheckObject(inWindow);
    // One drawing at a time for each window, since the handles are kept in the window itself.
    if (inWindow->drawImage) {
        DebugBreak("UWindow - BeginDraw() has already been called, need matching EndDraw()/AbortDraw()");
        __Fail(kErrWrongState);
    }
    // The caller gets an image to draw into even when nothing can show. drawImage stays null, so
    // the matching EndDraw does nothing.
    if (!::IsWindowVisible(inWindow->hwnd) || inArea.IsEmpty())
        return UGraphics::GetDummyImage();
    RECT client;
    if (!::GetClientRect(inWindow->hwnd, &client))
        _FailLastWinError(__FILE__, __LINE__);
    SRect area = inArea;
    area.Constrain(_WNToSRect(client));
    if (area.IsEmpty())
        return UGraphics::GetDummyImage();

    TWindowObj* w = inWindow;
    w->drawDC = ::GetDC(w->hwnd);
    w->memDC = w->drawDC ? ::CreateCompatibleDC(w->drawDC) : nullptr;
    // Covers a failed GetDC too, which leaves memDC null.
    if (!w->memDC) {
        CloseDrawing(w);
        __Fail(kErrOutOfMemory);
    }
    w->oldPalette = ::SelectPalette(w->memDC, _MAC_PALETTE, FALSE);
    if (!w->oldPalette || ::RealizePalette(w->memDC) == GDI_ERROR) {
        // Saved at once, because the clean-up calls may overwrite the last error.
        DWORD error = ::GetLastError();
        CloseDrawing(w);
        _FailWinError(Int32(error), __FILE__, __LINE__);
    }
    // Made from the window's context: a fresh memory context holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    w->bitmap = ::CreateCompatibleBitmap(w->drawDC, area.GetWidth(), area.GetHeight());
    if (!w->bitmap) {
        CloseDrawing(w);
        __Fail(kErrOutOfMemory);
    }
    w->oldBitmap = ::SelectObject(w->memDC, w->bitmap);

    // In the bitmap's own coordinates, so the fill comes before the origin is moved. After that,
    // with area.left at 40, window column 40 lands on bitmap column 0.
    RECT fill = {0, 0, area.GetWidth(), area.GetHeight()};
    // None of these brushes is deleted here: two belong to the system, and backBrush stays with
    // the window.
    HBRUSH back = (w->options & windowOption_WhiteBack) ? static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))
                  : w->backBrush                        ? w->backBrush
                                                        : ::GetSysColorBrush(COLOR_MENU);
    ::FillRect(w->memDC, &fill, back);
    // the views draw in window coordinates
    ::SetViewportOrgEx(w->memDC, -area.left, -area.top, nullptr);
    try {
        // The context now belongs to an open drawing; CloseDrawing disposes of the image before
        // it.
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
    // BitBlt reads its source in logical coordinates, so the origin goes back to 0 first. With
    // r.left at 40, source column 0 would otherwise mean bitmap column -40.
    const SRect& r = inWindow->drawRect;
    ::SetViewportOrgEx(inWindow->memDC, 0, 0, nullptr);
    ::BitBlt(inWindow->drawDC, r.left, r.top, r.GetWidth(), r.GetHeight(), inWindow->memDC, 0, 0, SRCCOPY);
    CloseDrawing(inWindow);
}

void UWindow::AbortDraw(TWindowObj* inWindow)
{
    // Drops the buffer without copying it, so the window keeps its old content.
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
    // Null starts the walk at the front of the list.
    return inWindow ? inWindow->next : _gWNLayerList;
}

void _PlaceWindowBehind(TWindowObj* inWindow, const SPoint& inFrameTopLeft, TWindowObj* inBehind)
{
    CheckObject(inWindow);
    // Without a window to go behind, only the place changes and the order is kept.
    // SWP_NOSENDCHANGING skips the message through which the window procedure could alter the
    // position.
    const UINT flags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING | (inBehind ? 0 : SWP_NOZORDER);
    ::SetWindowPos(inWindow->hwnd, inBehind ? inBehind->hwnd : nullptr, inFrameTopLeft.x, inFrameTopLeft.y, 0, 0,
                   flags);
}

bool _IsTooltipWindow(TWindowObj* inWindow)
{
    return CheckObject(inWindow)->options & windowOption_Tooltip;
}

// --- window states

TWindowObj* _GetTopVisibleModalWindow()
{
    // The list is sorted by layer, so the search can end at the first window past the modal ones.
    // The result may also be a popup; _CheckWindowStates counts on that and walks on from it.
    for (TWindowObj* w = _gWNLayerList; w && _WNEffectiveLayer(w) <= windowLayer_Modal; w = w->next)
        if (!_IsTooltipWindow(w) && w->state != 0 && ::IsWindowVisible(w->hwnd))
            return w;
    return nullptr;
}

void _CheckWindowStates()
{
    HWND foreground = ::GetForegroundWindow();
    TWindowObj* w = _GetTopVisibleModalWindow();
    while (w && _WNEffectiveLayer(w) == windowLayer_Popup) {
        ApplyStateRule(w, foreground);
        w = w->next;
    }
    if (w && _WNEffectiveLayer(w) == windowLayer_Modal) {
        ApplyStateRule(w, foreground);
        // a window behind a modal dialog is blocked while it is visible
        for (TWindowObj* x = w->next; x; x = x->next)
            if (x->state != 0 && _WNEffectiveLayer(x) != windowLayer_Modal)
                SetState(x, ::IsWindowVisible(x->hwnd) ? windowState_Blocked : windowState_Hidden);
        return;
    }
    // With no dialog in the way, each window follows the plain rule. Popups already handled above
    // come by again, but SetState ignores a state that hasn't changed.
    for (TWindowObj* x = _gWNLayerList; x; x = x->next)
        ApplyStateRule(x, foreground);
}
