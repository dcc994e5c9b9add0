// The tree-style file window: one server folder whose sub-folders open in place (twin: CMyFileTreeWin.cpp).
#pragma once

#include "CMyFileWin.h"

class CScrollerView;

class CMyFileTreeWin : public CMyItemsTreeWin<SMyFileItem>, public CMyFileWin {
public:
    // Takes the path block; a checksum of 0 is computed. Built hidden, titled "Files".
    CMyFileTreeWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyFileTreeWin() override;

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
    CMyFileTreeView* FileTree() const { return static_cast<CMyFileTreeView*>(mTreeView); }

    CScrollerView* mScroller = nullptr;
};
