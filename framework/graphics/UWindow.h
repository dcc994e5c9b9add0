// Native top-level windows: layers, placement, capture, key commands, window states and drawing
// through a back buffer; each window's events arrive as framework messages (twins: UWindow.cpp,
// UWindow(W).cpp).
#pragma once

#include "GrafTypes.h"
#include "UKeyboard.h"
#include "UMessageSys.h"

// A native top-level window; its record is SWindow (UWindow(W).cpp).
struct TWindowObj;
struct TImageObj;
// A drag offered to a window (UDragAndDrop).
struct TDragObj;

// Lower layers stay in front of higher ones; any value above 4 is a document.
enum {
    windowLayer_Popup    = 1,
    windowLayer_Modal    = 2,
    windowLayer_Floating = 3,
    windowLayer_Document = 4
};

// Other bits are accepted and have no effect.
enum {
    windowOption_Resizable = 0x04,
    windowOption_WhiteBack = 0x10,
    // the program's tooltip: shown without activation, never a modal window, never snapped
    windowOption_Tooltip   = 0x0100
};

// Matters only for popups: a plain popup without border (the tooltip).
enum {
    windowStyle_Borderless = 1
};

// 0 while the window is being disposed.
enum {
    windowState_Hidden   = 1,
    windowState_Blocked  = 2,    // visible, behind a visible modal window
    windowState_Inactive = 3,
    windowState_Active   = 4
};

// Placement codes of UWindow::GetAutoBounds; 1, 11 and unknown codes only pull onto the screen.
enum {
    windowPos_OnScreen    = 1,
    windowPos_Center      = 2,
    windowPos_CenterH     = 3,
    windowPos_CenterV     = 4,
    windowPos_Alert       = 5,
    windowPos_TopLeft     = 6,
    windowPos_TopRight    = 7,
    windowPos_BottomLeft  = 8,
    windowPos_BottomRight = 9,
    windowPos_Stagger     = 10,
    windowPos_FreeSpot    = 12
};

// Visibility modes of UWindow::SetVisible; any other value shows at the top and activates.
enum {
    windowShow_Hide       = 0,
    windowShow_Front      = 1,
    windowShow_BackNoActivate = 2
};

// Framework window messages, delivered to the window's message procedure with the window as
// object. Drags and hits are queued; the others are sent from inside the window procedure.
enum {
    msg_Draw            = 4,
    msg_KeyDown         = 5,     // SKeyMsgData
    msg_KeyUp           = 6,
    msg_KeyRepeat       = 7,     // repeats the system folded together
    msg_MouseDown       = 9,     // SMouseMsgData
    msg_MouseUp         = 10,
    msg_MouseEnter      = 11,
    msg_MouseLeave      = 12,
    msg_MouseMove       = 13,
    msg_CaptureReleased = 14,    // the window no longer holds the mouse capture; no data
    msg_DragEnter       = 15,    // SDragMsgData
    msg_DragMove        = 16,
    msg_DragLeave       = 17,
    msg_Drop            = 19,
    msg_UserClose       = 20,    // SMouseMsgData, all zero but time
    msg_UserZoom        = 21,    // never produced on this platform
    msg_BoundsChanged   = 22,
    msg_Hit             = 30,    // SHitMsgData, posted by the window's owner to itself
    msg_StateChanged    = 34
};

// Priorities of the queued window messages.
const Int16 kWindowMsgPriority = 10;
const Int16 kStateMsgPriority = 12;

enum {
    mouseButton_Left   = 0xA0,
    mouseButton_Right  = 0xB0,
    mouseButton_Middle = 0xC0
};

// The data of the mouse messages (20 bytes).
struct SMouseMsgData {
    Uint32 time;      // the system's message time in milliseconds
    SPoint loc;       // client coordinates of the window
    Uint16 button;    // mouseButton_..., 0 for moves, enter, leave and close
    Uint16 mods;
    Uint32 misc;      // always 0
};

// The data of the drag messages (20 bytes).
struct SDragMsgData {
    Uint32 time;      // UDateTime::GetMilliseconds when the event became a message
    SPoint loc;       // client coordinates of the window
    Uint16 button;    // the button held during the drag, 0 when none
    Uint16 mods;
    TDragObj* drag;
};

class UWindow {
public:
    static void Init();
    // Window snapping on or off, with the sound ids of a snap and of a release; nothing until
    // snapping has installed its frame hooks (CSnapWindows::InstallFrameHooks).
    static void EnableSnapWindows(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound);

    // The window starts hidden in state 1, with 100 x 100 to 30000 x 30000 content limits.
    static TWindowObj* New(const SRect& inBounds, Uint16 inLayer, Uint16 inOptions, Int16 inStyle);
    static void Dispose(TWindowObj* inWindow);          // null ignored

    static void SetRef(TWindowObj* inWindow, void* inRef);
    static void* GetRef(TWindowObj* inWindow);
    // Flushes the queued messages of the previous procedure for this window; null removes.
    static void SetMessageHandler(TWindowObj* inWindow, TMessageProc inProc, void* inContext);
    // Queued for the installed procedure with the window as object; nothing without one.
    static void PostMessage(TWindowObj* inWindow, Uint32 inMsg, const void* inData, Uint32 inDataSize,
                            Int16 inPriority);

    // The caption shows the Macintosh Roman text in the system's character set.
    static void SetTitle(TWindowObj* inWindow, const Uint8* inTitle);
    // Zero-terminated Macintosh Roman, at most inMaxSize bytes with the zero; returns the length.
    static Uint32 GetTitle(TWindowObj* inWindow, void* outTitle, Uint32 inMaxSize);

    static void SetVisible(TWindowObj* inWindow, Uint16 inMode);
    static bool IsVisible(TWindowObj* inWindow);
    static Uint16 GetLayer(TWindowObj* inWindow);
    static Uint16 GetState(TWindowObj* inWindow);
    // The front window of the layer, visible or not; 0 and values above 3 mean 4.
    static TWindowObj* GetFront(Uint16 inLayer);
    // False when the window already is the topmost of the screen.
    static bool BringToFront(TWindowObj* inWindow);

    // Content bounds in screen coordinates.
    static void SetBounds(TWindowObj* inWindow, const SRect& inBounds);
    static void GetBounds(TWindowObj* inWindow, SRect& outBounds);
    static void SetLimits(TWindowObj* inWindow, Int32 inMinWidth, Int32 inMinHeight,
                          Int32 inMaxWidth, Int32 inMaxHeight);
    // True when the placed bounds differ from the current ones.
    static bool GetAutoBounds(TWindowObj* inWindow, Uint16 inPosition, const SRect& inScreen, SRect& outBounds);
    // On the usable screen; the screen number is not used.
    static bool GetAutoBounds(TWindowObj* inWindow, Uint16 inPosition, Uint16 inScreen, SRect& outBounds);
    // Zooming changes nothing on this platform: the current bounds and false.
    static bool GetZoomBounds(TWindowObj* inWindow, const SRect& inIdeal, SRect& outBounds);
    static void SetMainWindow(TWindowObj* inWindow);

    static void SetBackColor(TWindowObj* inWindow, const SColor& inColor);
    static void SetBackPattern(TWindowObj* inWindow, Int16 inPattern);

    // The window that held the capture is told first (msg_CaptureReleased).
    static void SetMouseCaptureWindow(TWindowObj* inWindow);
    static void ReleaseMouseCaptureWindow(TWindowObj* inWindow);
    static TWindowObj* GetFocus();                     // not supported: (1,4)

    static void Expand(TWindowObj* inWindow);
    static bool IsCollapsed(TWindowObj* inWindow);

    // Client coordinates; drawing follows as msg_Draw.
    static void Refresh(TWindowObj* inWindow);
    static void Refresh(TWindowObj* inWindow, const SRect& inRect);
    // Takes the pending redraw rectangle; false when none is pending (or null).
    static bool GetRedrawRect(TWindowObj* inWindow, SRect& outRect);
    static Uint32 GetDepth(TWindowObj* inWindow);      // always 8

    // Copies the rows; a key-down matching one posts msg_KeyCommand to the receiver instead.
    static void InstallKeyCommands(const SKeyCmd* inTable, Uint32 inCount, TMessageProc inProc, void* inContext);

    // Opens the back buffer for the area (client coordinates); the views draw in window
    // coordinates. A hidden window or an empty area gives the measuring image and opens nothing.
    static TImageObj* BeginDraw(TWindowObj* inWindow, const SRect& inArea);
    static void EndDraw(TWindowObj* inWindow);          // copies to the window; null or closed: nothing
    static void AbortDraw(TWindowObj* inWindow);        // without copying
};
