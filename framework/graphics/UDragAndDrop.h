// Drags offered to the program's windows: the action a target chooses and its verdict on a drop
// (twin: UDragAndDrop.cpp).
#pragma once

#include "Types.h"

struct TDragObj;
struct TImageObj;
struct SRect;

// Drag actions a target accepts; any other value copies.
enum {
    dragAction_None = 0,
    dragAction_Copy = 1,
    dragAction_Move = 2,
    dragAction_Link = 3
};

class UDragAndDrop {
public:
    static TDragObj* New();
    static void Dispose(TDragObj* inDrag);              // null ignored

    static void SetDragAction(TDragObj* inDrag, Uint16 inAction);   // null ignored
    static Uint16 GetDragAction(TDragObj* inDrag);                  // 0 for null
    static void AcceptDrop(TDragObj* inDrag);
    static void RejectDrop(TDragObj* inDrag);
    // The verdict given on the drop, for the drop target.
    static bool IsAccepted(TDragObj* inDrag);
    // A 2-pixel frame inside the rectangle: the view under the drag would take it.
    static void DrawHilite(TImageObj* inImage, const SRect& inRect);
};
