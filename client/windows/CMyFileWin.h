// What the three file windows share: the button strip, type-to-search, the drag of a server
// item and the drag actions their views accept (twin: CMyFileWin.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CMyFileViews.h"
#include "CMyItemsWin.h"

struct TTimerObj;
struct TDragObj;
class CIconButtonView;
class CLabelView;

// What a drag out of a file window promises: the item as its flavours give it. A drag's own
// flavours are read only by those it is offered to, so the window keeps them for the promise.
struct SMyPromisedItem {
    Uint8 name[256];        // length-prefixed
    bool isFolder;
    Uint8 path[2048];       // folder path data of the folder holding it
    Uint32 pathSize;        // 0 for the top folder
};

// The second base of every file window, after its item window.
class CMyFileWin : public CDragAndDropHandler {
public:
    // Builds the strip's controls in the root container; the bounds are the window's.
    CMyFileWin(const SRect& inBounds, CContainerView* inRoot);
    virtual ~CMyFileWin();

    void HandleDrag(CDragAndDroppable* inView, const SMouseMsgData& inMsg) override;
    void HandleSetDragAction(CDragAndDroppable* inView, const SDragMsgData& inMsg) override;
    bool HandleDrop(CDragAndDroppable* inView, const SDragMsgData& inMsg) override;

    // Waits (running the loop) for the listing of the path when it is not cached; false when
    // it never came, the connection dropped or the window closed meanwhile.
    virtual bool HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder) = 0;
    virtual TFileSysRefObj* GetItemToUpload() = 0;
    virtual void ClearUploadList() = 0;
    virtual void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inAddToCache) = 0;
    virtual bool GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse) = 0;
    // The path of the folder holding the selection; outMustFree says whether the caller frees it.
    virtual TPtrObj* GetSelectedParentFolderPath(Uint32& outSize, bool* outMustFree) = 0;
    virtual void SearchFileName() = 0;

    // The cached listing of the path, or a listing request.
    void GetFileContent(const void* inPath, Uint32 inPathSize);
    void SetFileAccess(const Uint8* inName, const void* inPath, Uint32 inPathSize, Uint32 inType, bool inIsFolder);
    bool FileKeyDown(const SKeyMsgData& inMsg);
    static void SearchTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);
    // Makes the promised file of a drag to another program (the reference an SMyPromisedItem):
    // starts its download, which sets outDone at its end.
    static void DownloadDragSendProc(TDragObj* inDrag, Uint32 inItem, Uint32 inFlavor, void* inRef, bool& outDone);
    // The search line's text, length-prefixed (256-byte buffer).
    void GetSearchText(Uint8* outText);

    // The paned window's list follows its tree's selection, at once or after a pause.
    virtual void FollowTreeSelection(bool /*inAtOnce*/) {}
    // The window this part belongs to.
    virtual CMyItemsWin* ItemsWin() = 0;

    TDragObj* mCurrentDrag = nullptr;
    TTimerObj* mSearchTimer = nullptr;
    struct SViews {
        CIconButtonView* parentFolder;
        CIconButtonView* downloadBtn;
        CIconButtonView* uploadBtn;
        CIconButtonView* viewBtn;
        CIconButtonView* infoBtn;
        CIconButtonView* newfolderBtn;
        CIconButtonView* deleteBtn;
        CLabelView* searchText;
    } mViews = {};

protected:
    // Whether the view under a drop or drag belongs to this window and the flavours it offers.
    static Uint16 ActionFor(TDragObj* inDrag, Uint16 inMods);
    void EnableGoBack(bool inHasPath);
};

// The window of the path: none when the application has no such window.
CMyFileWin* AsFileWin(CWindow* inWin);
