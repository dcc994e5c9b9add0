// GDI side shared by the "(W)" files of the control drawing: a drawing scope, lines, edges,
// raised faces and titles in the system's colours.
#pragma once

#include "UGraphics(W).h"
#include "UUserInterface.h"

#include <initializer_list>

// Draws in copy mode with a transparent text background and gives the context back as it was;
// pens made through it live until then.
class StControlDraw {
public:
    explicit StControlDraw(TImageObj* inImage);
    ~StControlDraw();
    StControlDraw(const StControlDraw&) = delete;
    StControlDraw& operator=(const StControlDraw&) = delete;

    HPEN MakePen(COLORREF inColor);

    HDC mDC;

private:
    int mSaved;
    HPEN mPens[4] = {};
    Uint32 mPenCount = 0;
};

inline RECT _ToRECT(const SRect& inRect)
{
    return RECT{inRect.left, inRect.top, inRect.right, inRect.bottom};
}

// Connected lines through the points, each from one point up to, not including, the next.
void _DrawLines(HDC inDC, HPEN inPen, std::initializer_list<POINT> inPoints);
// A sunken edge (dark top and left, light bottom and right) or, with the pens swapped, a
// raised one; the corners (left, bottom - 1) and (right - 1, top) are left as they were.
void _DrawEdge(HDC inDC, const SRect& inRect, HPEN inDark, HPEN inLight);
// A frame in 3-D dark shadow around a raised edge and a button-face inside.
void _DrawRaisedFace(HDC inDC, const SRect& inRect);
void _FillRect(HDC inDC, const SRect& inRect, HBRUSH inBrush);
void _FrameRect(HDC inDC, const SRect& inRect, HBRUSH inBrush);
// One line of text as it stands (no character-set conversion), not clipped; the format's
// alignment bits are DrawTextA's. Nothing for a null or empty title.
void _DrawTitle(HDC inDC, const SRect& inRect, const void* inTitle, Uint32 inLength, COLORREF inColor,
                UINT inFormat);
// Greyed text: in button highlight moved by (1, 1), then in button shadow in place.
void _DrawEmbossedTitle(HDC inDC, const SRect& inRect, const void* inTitle, Uint32 inLength, UINT inFormat);
Uint32 _GetTitleWidth(HDC inDC, const void* inTitle, Uint32 inLength);
