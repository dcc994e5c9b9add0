// What the halves of UWindow.h and the other Windows halves share: the system window behind a
// native window, states, drags and placement. The portable half includes it too, so the
// system window is named by its own struct, without <windows.h>.
#pragma once

#include "UWindow.h"

struct HWND__;

// --- the Windows half (UWindow(W).cpp), for the platform's own code

// The system window.
HWND__* _WindowToHandle(TWindowObj* inWindow);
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
// The native window of the tooltip, shown without activation.
extern TWindowObj* _TTWin;
// The restored frame (screen coordinates), as the system reports it.
SRect _GetRealWinBounds(TWindowObj* inWindow);
// The desktop less the taskbar.
SRect _GetScreenBounds();
// Walks every native window, front to back: null gives the first; null after the last.
TWindowObj* _GetNextWindow(TWindowObj* inWindow);
// Moves the frame's top-left to the point without sizing, activating or telling the window
// beforehand; directly behind inBehind, or keeping its stacking place when that is null.
void _PlaceWindowBehind(TWindowObj* inWindow, const SPoint& inFrameTopLeft, TWindowObj* inBehind);

// --- the portable half (UWindow.cpp)

// What placement needs of a window besides its bounds.
struct SAutoBoundsInfo {
    SRect margins;          // content edge to frame edge, each side as a positive distance
    Int32 minWidth, minHeight;
    bool resizable;
};

// The placement of content bounds C on screen S (codes other than windowPos_FreeSpot).
SRect _PlaceBounds(Uint16 inPosition, const SRect& inBounds, const SRect& inScreen, const SAutoBoundsInfo& inInfo);
// One step of the free-spot search: the frame moved off an overlapping frame when it fits on
// the screen, else unchanged.
SRect _MoveFrameOff(const SRect& inFrame, const SRect& inOther, const SRect& inScreen);
// Limits as stored: minimums at least 16, maximums at most 30000 and not below the minimum.
void _ClampLimits(Int32& ioMinWidth, Int32& ioMinHeight, Int32& ioMaxWidth, Int32& ioMaxHeight);
