// Drag and drop: drags the program starts and drags offered to its windows, each carrying its
// data in flavours named by four-character codes (twins: UDragAndDrop.cpp, UDragAndDrop(W).cpp).
#pragma once

#include "Types.h"

struct TDragObj;
struct TImageObj;
struct TRegionObj;
struct TFileSysRefObj;
struct SRect;
struct SPoint;

// Drag actions a target chooses; any other value copies.
enum {
    dragAction_None = 0,
    dragAction_Copy = 1,
    dragAction_Move = 2,
    dragAction_Link = 3
};

// Flavours with a system meaning; any other code is the program's own.
enum : Uint32 {
    flavor_Text = 'TEXT',
    flavor_Picture = 'PICT',
    flavor_File = 'FILE',
    flavor_Path = 'PATH'
};

// Called when a target outside the program asks for the promised files: it makes them (or
// starts what makes them) and sets outDone once they exist or making them has failed; the
// request waits, running the application loop, until then. A raise passes the failure on.
typedef void (*TDragSendProc)(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor, void* inRef, bool& outDone);

class UDragAndDrop {
public:
    static void Init();
    static bool IsAvailable();

    // --- drags the program starts
    static TDragObj* New();
    // Null ignored.
    static void Dispose(TDragObj* inDrag);
    // The data is copied. Item and flags are not used; 'PICT' adds nothing.
    static void AddFlavor(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor, const void* inData, Uint32 inSize,
                          Uint32 inFlags = 0);
    // Macintosh Roman text offered as the system's text.
    static void AddTextFlavor(TDragObj* inDrag, Uint32 inItem, const void* inText, Uint32 inLength,
                              Uint32 inFlags = 0);
    // A file of that name in the drop folder, made by the send handler when a target asks.
    static void AddPromisedFileSysFlavor(TDragObj* inDrag, Uint32 inNameLength, const void* inName,
                                         Uint32 inFlags = 0);
    static void SetSendHandler(TDragObj* inDrag, TDragSendProc inProc, void* inRef);
    // A new reference to the folder where promised files are made.
    static TFileSysRefObj* GetDropFolder(TDragObj* inDrag);
    static void CreatedPromisedFile(TDragObj* inDrag, Uint32 inItem, TFileSysRefObj* inFile);
    static bool DropLocationIsTrash(TDragObj* inDrag);
    // Runs the drag until the user drops (true) or cancels (false). The start point and the
    // outline are not used on this platform.
    static bool Track(TDragObj* inDrag, const SPoint& inStart, TRegionObj* inOutline);

    // --- a target's choices
    static void SetDragAction(TDragObj* inDrag, Uint16 inAction);   // null ignored
    static Uint16 GetDragAction(TDragObj* inDrag);                  // 0 for null
    static void AcceptDrop(TDragObj* inDrag);
    static void RejectDrop(TDragObj* inDrag);
    // The verdict given on the drop, for the drop target.
    static bool IsAccepted(TDragObj* inDrag);

    // --- reading a drag offered to a window
    static Uint32 GetItemCount(TDragObj* inDrag);
    static Uint32 GetItem(TDragObj* inDrag, Uint32 inIndex);
    static Uint32 GetFlavourCount(TDragObj* inDrag, Uint32 inItem);
    // The clipboard format of the n-th flavour (from 1), 0 when there is none.
    static Uint32 GetFlavor(TDragObj* inDrag, Uint32 inIndex, Uint32 inItem);
    static bool HasFlavor(TDragObj* inDrag, Uint32 inFlavor);
    static Uint32 GetFlavorDataSize(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor);
    // Bytes copied; text comes in the system's character set with CR line ends.
    static Uint32 GetFlavorData(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor, void* outData, Uint32 inSize,
                                Uint32 inOffset = 0);
    // A new reference to dropped file number inItem (from 1); null when there is none or the
    // drag is the program's own.
    static TFileSysRefObj* GetFileSysFlavor(TDragObj* inDrag, Uint32 inItem);
    // Tells a received drag that is the program's own running drag from others.
    static bool Equals(TDragObj* inA, TDragObj* inB);

    // A 2-pixel frame inside the rectangle: the view under the drag would take it.
    static void DrawHilite(TImageObj* inImage, const SRect& inRect);
};
