// The views of a news bundle listing: a flat list of one level and a tree in which bundles open in place (twin: CMyNewsCategoryViews.cpp).
#pragma once

#include "CMyNewsListing.h"
#include "CMyStatusViews.h"
#include "CPtrList.h"
#include "UMemory.h"

class CMyNewsCategoryWin;

// Bundles of either listing form open; categories hold articles.
inline bool IsBundleType(const SNewsCatItm* inRow)
{
    return inRow && (inRow->type == newsType_Bundle || inRow->type == newsType_ShortBundle);
}

// A row's record: made and freed by the views, its icon loaded with it.
SNewsCatItm* NewNewsCatRow(const SNewsCatItm& inRow);
void FreeNewsCatRow(SNewsCatItm* inRow);

class CMyNewsCategoryListView : public CMyListStatusView {
public:
    CMyNewsCategoryListView(CViewHandler* inHandler, const SRect& inBounds);
    ~CMyNewsCategoryListView() override;

    // Appends a listing's rows, sorts them by name and announces them; true when any was added.
    bool AddListFromFields(TFieldDataObj* inFields);
    // Selects the first row of that name, ignoring case; its index, 0 when none.
    Uint32 SelectNames(const Uint8* inName);
    void DeleteAll();
    const SNewsCatItm* GetItem(Uint32 inIndex) const { return mList.GetItem(inIndex); }

    Uint32 GetItemCount() override { return mList.mCount; }
    void ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect& inUpdate,
                  Uint32 inOptions) override;
    void SetItemSelect(Uint32 inItem, bool inSelect) override;

    static Int32 CompareNames(SNewsCatItm* inA, SNewsCatItm* inB, void* inRef);

    CPtrList<SNewsCatItm> mList;
};

class CMyNewsCategoryTreeView : public CMyTreeStatusView<SNewsCatItm> {
public:
    // The window's path and size are read through the pointers on every use.
    CMyNewsCategoryTreeView(CViewHandler* inHandler, const SRect& inBounds, TPtrObj* const* inPathData,
                            const Uint32* inPathSize, bool inTreeExpl);
    ~CMyNewsCategoryTreeView() override;

    bool AddListFromFields(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields);
    Uint32 SelectNames(const Uint8* inName);
    void DeleteAll();
    void DeletePath(const void* inPath, Uint32 inPathSize);
    Uint16 GetSelectedItemName(Uint8* outName, SGUID* outGUID);
    // New blocks the caller frees (UMemory::Dispose).
    TPtrObj* GetSelectedCategoryPath(Uint32& outSize, SGUID* outGUID);
    TPtrObj* RefreshSelectedBundlePath(Uint32& outSize, bool* outIsCategory);
    bool GetBundleIndex(const void* inPath, Uint32 inPathSize, Uint32& outIndex);
    TPtrObj* GetBundlePath(Uint32& ioIndex, Uint32& outSize);

    bool KeyDown(const SKeyMsgData& inMsg) override;
    void SelectionChanged(Uint32 inIndex, SNewsCatItm* inRecord, bool inSelected) override;
    void DisclosureChanged(Uint32 inIndex, SNewsCatItm* inRecord, Uint8 inState) override;
    void ItemDraw(Uint32 inIndex, Uint32 inLevel, SNewsCatItm* inRecord, SItem* inItem, TImageObj* inImage,
                  const SRect& inRowRect, const SRect& inUpdate, Uint32 inOptions) override;

    static Int32 CompareNames(void* inA, void* inB, void* inRef);

    TPtrObj* const* mPathData;
    const Uint32* mPathSize;
    bool mTreeExpl;
    Uint32 mKeyDownTime = 0;
    Uint32 mRefreshBundleIndex = 0;

private:
    CMyNewsCategoryWin* Window() const;
    void FreeChildRecords(Uint32 inIndex);
};

// Draws a row's icon, count and name in the rectangles of a list or tree row.
void DrawNewsCatRow(TImageObj* inImage, const SNewsCatItm& inRow, const SRect& inIconRect, const SRect& inCountRect,
                    const SRect& inNameRect, bool inSelectedActive);
