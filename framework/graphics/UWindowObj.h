// Inside of UWindow shared with the units beside it, without the system's headers: the frame
// hooks that snapping installs, what snapping asks of the native windows, and the placement
// rules of the portable half (UWindow.cpp).
#pragma once

#include "UWindow.h"

// --- frame hooks

// What the window procedure asks of whoever pulls frames together while the user presses on,
// moves and sizes a window (snapping). Frames are native frames in screen coordinates.
struct SWindowFrameHooks {
    // UWindow::EnableSnapWindows.
    void (*enable)(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound);
    // The calls below marked "while on" come only while this answers true; a moved window
    // then follows its proposed frame at once.
    bool (*isOn)();
    // While on: the frame was pressed, on the caption or elsewhere.
    void (*pressed)(TWindowObj* inWindow, bool inOnCaption);
    // While on: the button was released on a frame, or the mouse moved over one.
    void (*released)();
    // While on: a proposed frame while the user sizes the window.
    void (*sizing)(TWindowObj* inWindow, SRect& ioFrame);
    // While on: the window has moved.
    void (*moved)(TWindowObj* inWindow);
    // Every proposed change of position, on or off.
    void (*positionChanging)(TWindowObj* inWindow, SRect& ioFrame);
    // The window is being disposed.
    void (*disposed)(TWindowObj* inWindow);
};

// The table stays the caller's; null removes it.
void _SetWindowFrameHooks(const SWindowFrameHooks* inHooks);
const SWindowFrameHooks* _GetWindowFrameHooks();

// --- what snapping asks of the native windows

// The restored frame (screen coordinates), as the system reports it.
SRect _GetRealWinBounds(TWindowObj* inWindow);
// The desktop less the taskbar.
SRect _GetScreenBounds();
// Walks every native window, front to back: null gives the first; null after the last.
TWindowObj* _GetNextWindow(TWindowObj* inWindow);
// Moves the frame's top-left to the point without sizing, activating or telling the window
// beforehand; directly behind inBehind, or keeping its stacking place when that is null.
void _PlaceWindowBehind(TWindowObj* inWindow, const SPoint& inFrameTopLeft, TWindowObj* inBehind);
// Made with windowOption_Tooltip.
bool _IsTooltipWindow(TWindowObj* inWindow);

// --- placement (UWindow.cpp)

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
