// Windows half of UMouse.h: system cursors, the pointer position and the double-click time (no portable half).
#include "Win32(W).h"

#include "GrafTypes.h"
#include "UMouse.h"

namespace {

Uint32 gMouseImage = mouseImage_Standard;

LPCSTR CursorOf(Uint32 inKind)
{
    switch (inKind) {
        case mouseImage_Text: return IDC_IBEAM;
        case 2:
        case 3: return IDC_CROSS;
        case mouseImage_Wait: return IDC_WAIT;
        case mouseImage_NotAllowed: return IDC_NO;
        case mouseImage_Move: return IDC_SIZEALL;
        case mouseImage_SizeWE: return IDC_SIZEWE;
        case mouseImage_SizeNS: return IDC_SIZENS;
        case mouseImage_SizeNWSE: return IDC_SIZENWSE;
        case mouseImage_SizeNESW: return IDC_SIZENESW;
        default: return IDC_ARROW;
    }
}

} // namespace

void UMouse::SetImage(Uint32 inKind)
{
    if (inKind == gMouseImage)
        return;
    // each system cursor is loaded once, when first shown
    static HCURSOR sCursors[11];
    Uint32 slot = inKind <= mouseImage_SizeNESW ? inKind : 0;
    if (!sCursors[slot])
        sCursors[slot] = ::LoadCursorA(nullptr, CursorOf(slot));
    ::SetCursor(sCursors[slot]);
    gMouseImage = inKind;
}

Uint32 UMouse::GetImage()
{
    return gMouseImage;
}

void UMouse::GetLocation(SPoint& outLoc)
{
    POINT p = {};
    ::GetCursorPos(&p);
    outLoc.x = p.x;
    outLoc.y = p.y;
}

Uint32 UMouse::GetDoubleClickTime()
{
    return ::GetDoubleClickTime();
}
