// The program's one tooltip: a small yellow tip under a view, shown after the mouse has rested
// on it for a second (twin: UTooltip.cpp).
#pragma once

#include "Types.h"

class CView;
struct TWindowObj;

enum {
    tooltipState_Disabled = 0,
    tooltipState_Idle     = 1,
    tooltipState_Waiting  = 2,    // the show delay is running
    tooltipState_Shown    = 3,
    tooltipState_JustHidden = 4   // a new tip shows at once
};

// The tip's native window while it exists, for whoever must tell it apart; null before Init.
extern TWindowObj* _TTWin;

class UTooltip {
public:
    // Makes the tip window and its timers; nothing while they exist. Until then tips are ignored.
    static void Init();
    static bool IsEnabled();
    static Uint16 GetState();
    // Shows the length-prefixed text under the view; an empty text or disabled tips: nothing.
    static void Activate(CView* inView, const Uint8* inText);
    static void Hide();
    static void SetEnable(bool inEnable);
};
