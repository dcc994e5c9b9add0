// Magnetic windows: frames pulled onto each other and onto the screen while dragged or sized,
// windows that touch the dragged one moving with it, keep-on-screen windows (twin:
// CSnapWindows.cpp). Frames are native frame rectangles in screen coordinates.
#pragma once

#include "CPtrList.h"
#include "GrafTypes.h"

struct TWindowObj;

// Plays a sound resource id; the default plays it from the search chain.
typedef void (*TSnapSoundProc)(Int32 inID);

class CSnapWindows {
public:
    // Hands the window procedure the frame events of every window (the application object
    // does this once); until then UWindow::EnableSnapWindows does nothing.
    static void InstallFrameHooks();

    void EnableSnapWindows(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound);
    bool IsEnableSnapWindows() const { return mEnabled; }

    // The registration lasts until RemoveWindow.
    void AddKeepOnScreenWin(TWindowObj* inWindow);
    // Forgets a window that is going away: keep-on-screen list, group and lead.
    void RemoveWindow(TWindowObj* inWindow);

    // The caption was pressed: the window leads everything that touches it, directly or not.
    void CreateSnapWinList(TWindowObj* inWindow);
    // Records the window's contacts without sound and without a group.
    void CreateSnapSound(TWindowObj* inWindow);
    void DestroySnapWinListSound(bool inAll);

    // Snaps a proposed frame; true when anything snapped.
    bool WinSnapTogether(TWindowObj* inWindow, SRect& ioFrame, bool inMoving);
    // After the lead moved: the group follows by the same distance.
    void WinMoveTogether(TWindowObj* inWindow);
    // False for a window that is not registered or already inside.
    bool WinKeepOnScreen(TWindowObj* inWindow, SRect& ioFrame);

    // Snaps a to b; in moving mode the whole frame moves, else only the edges concerned.
    static bool RectSnapTogether(SRect& ioA, const SRect& inB, bool inMoving);
    static bool RectSnapScreen(SRect& ioRect, bool inMoving);
    static bool RectKeepOnScreen(SRect& ioRect);

    void ComposeSnapWinList(TWindowObj* inWindow, const SRect& inFrame);
    void ComposeSnapSound(TWindowObj* inWindow, const SRect& inFrame, bool inPlay, bool inWithWindows);

    static TSnapSoundProc sSoundProc;

private:
    enum {
        contact_Left, contact_Top, contact_Right, contact_Bottom,
        contact_TopRight, contact_TopLeft, contact_BottomLeft, contact_BottomRight,
        contact_ScreenLeft, contact_ScreenTop, contact_ScreenRight, contact_ScreenBottom,
        contact_Count
    };

    bool mEnabled = false;
    Uint32 mSnapSound = 0;
    Uint32 mUnsnapSound = 0;
    CPtrList<TWindowObj> mKeepOnScreen;
    bool mRestack = false;
    TWindowObj* mLead = nullptr;
    SRect mLeadRect;
    bool mContacts[contact_Count] = {};
    TWindowObj* mPlacing = nullptr;
    CPtrList<TWindowObj> mGroup;
};

extern CSnapWindows gSnapWindows;
