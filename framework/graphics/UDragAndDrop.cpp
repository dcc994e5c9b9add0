// Portable half of UDragAndDrop.h: the drag record and a target's choices.
#include "UDragAndDrop.h"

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
