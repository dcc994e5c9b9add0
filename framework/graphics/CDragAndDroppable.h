// The drag-and-drop mix-in of views and the interface of the object that starts their drags and
// takes their drops (header only).
#pragma once

#include "UWindow.h"

class CDragAndDroppable;

// The defaults start nothing and refuse every drop.
class CDragAndDropHandler {
public:
    // Starts a drag of what the view has selected.
    virtual void HandleDrag(CDragAndDroppable*, const SMouseMsgData&) {}
    virtual void HandleSetDragAction(CDragAndDroppable*, const SDragMsgData&) {}
    // True when the drop was taken.
    virtual bool HandleDrop(CDragAndDroppable*, const SDragMsgData&) { return false; }

protected:
    ~CDragAndDropHandler() = default;
};

class CDragAndDroppable {
public:
    virtual void SetDragAndDropHandler(CDragAndDropHandler* inHandler) { mDragAndDropHandler = inHandler; }
    CDragAndDropHandler* GetDragAndDropHandler() const { return mDragAndDropHandler; }

    CDragAndDropHandler* mDragAndDropHandler = nullptr;

protected:
    ~CDragAndDroppable() = default;
};
