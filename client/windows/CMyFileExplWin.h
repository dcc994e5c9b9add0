// The paned file window: the folder tree on the left, the list of the folder selected there on
// the right (twin: CMyFileExplWin.cpp).
#pragma once

#include "CMyFileWin.h"

class CPaneView;
class CScrollerView;

class CMyFileExplWin : public CMyItemsTreeWin<SMyFileItem>, public CMyFileWin {
public:
    // Takes the path block; a checksum of 0 is computed. Built hidden, titled "Files".
    CMyFileExplWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyFileExplWin() override;

    void GetContent() override;
    void SetAccess() override;
    void KeyDown(const SKeyMsgData& inMsg) override;

    bool HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder) override;
    TFileSysRefObj* GetItemToUpload() override;
    void ClearUploadList() override;
    void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inAddToCache) override;
    bool GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse) override;
    TPtrObj* GetSelectedParentFolderPath(Uint32& outSize, bool* outMustFree) override;
    void SearchFileName() override;
    CMyItemsWin* ItemsWin() override { return this; }

    TPtrObj* GetSelectedFolderPath(Uint32& outSize);
    // Lists the folder selected in the tree in the right pane: from the cache or by a request.
    void GetContentFileList();
    // The same 500 ms after the last call.
    void GetContentFileListTimer();
    static void FileListTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);
    void FollowTreeSelection(bool inAtOnce) override;

    CMyFileTreeView* FileTree() const { return static_cast<CMyFileTreeView*>(mTreeView); }
    bool TreeHasFocus() const;
    bool ListHasFocus() const;

    TTimerObj* mFileListTimer = nullptr;
    CMyFileListView* mFileListView = nullptr;
    CPaneView* mPane = nullptr;
    CScrollerView* mTreeScroller = nullptr;
    CScrollerView* mListScroller = nullptr;
};
