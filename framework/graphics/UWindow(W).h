// What the Windows halves of UWindow.h (UWindow(W).cpp and the window procedure,
// UWindowProc(W).cpp) share, and what the other Windows halves ask of native windows:
// the window record, the layer list, states and drags.
#pragma once

#include "Win32(W).h"

#include "UWindow.h"
#include "UWindowObj.h"

// --- for the platform's own code

// The system window.
HWND _WindowToHandle(TWindowObj* inWindow);
// The program's own icon resource as the window's small caption icon; a missing one is ignored.
void _SetWinIcon(TWindowObj* inWindow, Int16 inIconID);
// Recomputes every window's state, announcing each change with msg_StateChanged.
void _CheckWindowStates();
// The front visible modal window (layer 1 or 2) other than the tooltip; null when none.
TWindowObj* _GetTopVisibleModalWindow();
// A drag event of the system's drop target: posted to the window as drag message inMsg, then
// run before the call returns. Key flags and point are the system's (screen coordinates).
void _WNDispatchDrag(TWindowObj* inWindow, TDragObj* inDrag, Uint32 inMsg, Uint32 inKeyFlags, const SPoint& inScreenPt);
// Hands the window holding the system capture the left-button release that a drag loop swallows.
void _WNPostMouseUp();

// --- the unit's own files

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

// The layer list (front to back), the window that holds the mouse capture and the window the
// mouse is in (the last to get msg_MouseEnter).
extern TWindowObj* _gWNLayerList;
extern TWindowObj* _gWNCaptureWin;
extern TWindowObj* _gWNMouseWithin;

// The window procedure of the class "UWindow" (UWindowProc(W).cpp).
LRESULT CALLBACK _WNWindowProc(HWND inWnd, UINT inMsg, WPARAM inWParam, LPARAM inLParam);

// Layers beyond the four named ones are documents.
inline Uint8 _WNEffectiveLayer(const TWindowObj* inWindow)
{
    return inWindow->layer >= windowLayer_Popup && inWindow->layer <= windowLayer_Floating ? inWindow->layer
                                                                                            : windowLayer_Document;
}

inline bool _WNIsResizable(const TWindowObj* inWindow)
{
    return inWindow->options & windowOption_Resizable;
}

inline SRect _WNToSRect(const RECT& inRect)
{
    return SRect(inRect.left, inRect.top, inRect.right, inRect.bottom);
}

// The program's window of a system window; null for any other.
TWindowObj* _WNFromHandle(HWND inWnd);
// Sent at once to the window's message procedure with the window as object; nothing without one.
void _WNSend(TWindowObj* inWindow, Uint32 inMsg, const void* inData = nullptr, Uint32 inSize = 0,
             Int16 inPriority = kWindowMsgPriority);
void _WNUnlinkFromLayers(TWindowObj* inWindow);
// In front of the first window of the same or a later layer; returns the window it now stands
// behind (the last of an earlier layer), or null.
TWindowObj* _WNInsertInLayers(TWindowObj* inWindow);
