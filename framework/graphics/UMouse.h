// The cursor shape, the pointer position and the double-click time.
#pragma once

#include "Types.h"

struct SPoint;

// Cursor kinds; 11, 13, 14, 15 and unknown kinds show the arrow.
enum {
    mouseImage_Standard      = 0,
    mouseImage_Text          = 1,
    mouseImage_Cross         = 2,    // 3 as well
    mouseImage_Wait          = 4,
    mouseImage_NotAllowed    = 5,
    mouseImage_Move          = 6,
    mouseImage_SizeWE        = 7,
    mouseImage_SizeNS        = 8,
    mouseImage_SizeNWSE      = 9,
    mouseImage_SizeNESW      = 10,
    mouseImage_Link          = 12    // the arrow on this platform
};

class UMouse {
public:
    static void SetImage(Uint32 inKind);     // nothing when the kind is the current one
    static Uint32 GetImage();                // the kind last set; 0 at start
    static void GetLocation(SPoint& outLoc); // screen coordinates
    static Uint32 GetDoubleClickTime();      // milliseconds
};
