// What the Windows halves of UDragAndDrop.h share: the drag record, the unit's state and the
// system's drag objects (UDragAndDrop(W).cpp, UDragAndDropOle(W).cpp).
#pragma once

#include "Win32(W).h"

#include <ole2.h>

#include "UDragAndDrop.h"
#include "UDragAndDrop(W).h"

// One flavour of a drag: a system memory block, or for a file medium a wide file name (a
// framework block).
struct SDragFlavor {
    SDragFlavor* next;
    Uint16 format;
    HGLOBAL block;
    wchar_t* fileName;
};

struct TDragObj {
    SDragFlavor* flavors;
    bool flavorsBuilt;        // a received drag lists the sender's formats on first use
    IDataObject* sender;      // received drags only; one reference held
    bool accepted;
    Uint16 action;
    TDragSendProc sendProc;
    void* sendRef;
    bool promiseDone;         // the send handler's done flag: lives as long as the drag
};

struct SDragState {
    bool initialised;
    TDragObj* running;        // the drag Track runs
    bool source;              // this process is the drag source
    bool overOwnWindow;       // the pointer is over one of the program's windows
    bool dropping;            // the user released the button over a target
    bool promiseDelivered;    // the send handler has run for the running drag
    bool promiseFailed;       // ... and passed on a failure: the files never come
};
extern SDragState _gDDData;

// Private interfaces: the data object itself, and the running drag it serves.
extern const IID IID_LW_DDDataObject;
extern const IID IID_LWSDragRefPtr;

// The format description of a clipboard format, with the medium of the flavour table.
FORMATETC _DDFormatEtc(Uint16 inFormat);
DWORD _DDTymedOf(Uint16 inFormat);

// Appends a flavour that owns the block or name given.
void _DDAppendFlavor(TDragObj* inDrag, Uint16 inFormat, HGLOBAL inBlock, wchar_t* inFileName);
// The flavour list of a received drag: the sender's formats, in its order, without data.
void _DDBuildFlavList(TDragObj* inDrag);

// The system's objects over a drag the program starts; each comes with one reference.
IDataObject* _DDNewDataObject(TDragObj* inDrag);
IDropSource* _DDNewDropSource();
IEnumFORMATETC* _DDNewFormatEtcEnum(const FORMATETC* inFormats, ULONG inCount);
// A drop target of the window, not registered yet.
IDropTarget* _DDNewDropTarget(TWindowObj* inWindow);
