// Portable half of UDragAndDrop.h: the drag record and a target's choices.
#include "UDragAndDrop.h"

#include "UGraphics.h"

// The frame of a view that would take the drag over it: blue-grey.
static const SColor kHiliteColor(0x6666, 0x7777, 0x9999);

struct TDragObj {
    Uint16 action;
    bool accepted;
};

TDragObj* UDragAndDrop::New()
{
    return new TDragObj();
}

void UDragAndDrop::Dispose(TDragObj* inDrag)
{
    delete inDrag;
}

void UDragAndDrop::SetDragAction(TDragObj* inDrag, Uint16 inAction)
{
    if (inDrag)
        inDrag->action = inAction;
}

Uint16 UDragAndDrop::GetDragAction(TDragObj* inDrag)
{
    return inDrag ? inDrag->action : 0;
}

void UDragAndDrop::AcceptDrop(TDragObj* inDrag)
{
    if (inDrag)
        inDrag->accepted = true;
}

void UDragAndDrop::RejectDrop(TDragObj* inDrag)
{
    if (inDrag)
        inDrag->accepted = false;
}

bool UDragAndDrop::IsAccepted(TDragObj* inDrag)
{
    return inDrag && inDrag->accepted;
}

void UDragAndDrop::DrawHilite(TImageObj* inImage, const SRect& inRect)
{
    UGraphics::SetInkMode(inImage, inkMode_Copy);
    UGraphics::SetInkColor(inImage, kHiliteColor);
    UGraphics::SetPenSize(inImage, 2);
    UGraphics::FrameRect(inImage, inRect);
    UGraphics::SetPenSize(inImage, 1);
}
