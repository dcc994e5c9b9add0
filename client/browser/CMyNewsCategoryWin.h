// The news windows of bundles in three flavours (list, tree, explorer) and the toolbar and content request they share (twin: CMyNewsCategoryWin.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CMyItemsWin.h"
#include "CMyNewsCategoryViews.h"
#include "QuorvelOptions.h"

class CIconButtonView;
class CScrollerView;
class CTextView;
class CMyNewsArticleTreeView;
struct TTimerObj;

class CMyNewsCategoryWin : public CDragAndDropHandler {
public:
    // Builds the toolbar in the root container of a window of that width.
    CMyNewsCategoryWin(CContainerView* inRoot, Int32 inWidth);
    virtual ~CMyNewsCategoryWin();

    virtual void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache) = 0;
    virtual Uint16 GetSelectedItemName(Uint8* outName, SGUID* outGUID) = 0;
    // The list window's own block (the caller must not free it, outOwned false) or a new one.
    virtual TPtrObj* GetSelectedParentBundlePath(Uint32& outSize, bool& outOwned) = 0;
    virtual CMyItemsWin* ItemsWin() = 0;
    // The selection in the category view moved; the explorer lists the selected category.
    virtual void CategorySelectionChanged(bool /*inAtOnce*/) {}

    // A cached listing at once, else a listing request.
    void GetNewsContent(const void* inPath, Uint32 inPathSize);
    void SetNewsAccess(const Uint8* inName, const void* inPath, Uint32 inPathSize, Uint16 inType);
    void SetAccessNews() { ItemsWin()->SetAccess(); }

    struct {
        CIconButtonView* parentFolder;
        CIconButtonView* newCategory;
        CIconButtonView* newFolder;
        CIconButtonView* refresh;
        CIconButtonView* trash;
    } mViews;
};

class CMyNewsCategoryListWin : public CMyItemsListWin, public CMyNewsCategoryWin {
public:
    CMyNewsCategoryListWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyNewsCategoryListWin() override;

    void GetContent() override;
    void SetAccess() override;
    void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache) override;
    Uint16 GetSelectedItemName(Uint8* outName, SGUID* outGUID) override;
    TPtrObj* GetSelectedParentBundlePath(Uint32& outSize, bool& outOwned) override;
    CMyItemsWin* ItemsWin() override { return this; }

    CMyNewsCategoryListView* ListView() const { return static_cast<CMyNewsCategoryListView*>(mListView); }
};

class CMyNewsCategoryTreeWin : public CMyItemsTreeWin<SNewsCatItm>, public CMyNewsCategoryWin {
public:
    CMyNewsCategoryTreeWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyNewsCategoryTreeWin() override;

    void GetContent() override;
    void SetAccess() override;
    void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache) override;
    Uint16 GetSelectedItemName(Uint8* outName, SGUID* outGUID) override;
    TPtrObj* GetSelectedParentBundlePath(Uint32& outSize, bool& outOwned) override;
    CMyItemsWin* ItemsWin() override { return this; }
    TPtrObj* GetSelectedBundlePath(Uint32& outSize);

    CMyNewsCategoryTreeView* TreeView() const { return static_cast<CMyNewsCategoryTreeView*>(mTreeView); }

protected:
    // The explorer builds its own panes instead of the scroller.
    CMyNewsCategoryTreeWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    void FillTree(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache);
};

class CMyNewsCategoryExplWin : public CMyNewsCategoryTreeWin {
public:
    CMyNewsCategoryExplWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyNewsCategoryExplWin() override;

    void GetContent() override;
    void SetAccess() override;
    void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache) override;
    void CategorySelectionChanged(bool inAtOnce) override;

    void GetContentArticleList();
    void GetContentArticleListTimer();
    static void ArticleListTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inSize);
    void GetContentArticleText();
    void GetContentArticleTextTimer();
    static void ArticleTextTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inSize);
    void SetContentArticleList(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache);
    void SetContentArticleText(const void* inPath, Uint32 inPathSize, Uint32 inID, TFieldDataObj* inFields);
    void SetCurrentArticle(const void* inPath, Uint32 inPathSize, Uint32 inCurrentID, Uint32 inNewID);
    void SelectArticle(const void* inPath, Uint32 inPathSize, Uint32 inID);
    void SetTextColor(const SMyColorInfo& inColors);
    TPtrObj* GetSelectedCategoryPath(Uint32& outSize, SGUID* outGUID);
    // The selected category's path equals this one, byte for byte.
    bool IsSelectedCategory(const void* inPath, Uint32 inPathSize);

    TTimerObj* mArticleListTimer = nullptr;
    TTimerObj* mArticleTextTimer = nullptr;
    CMyNewsArticleTreeView* mArticleTreeView = nullptr;
    struct {
        CScrollerView* articleScroll;
        CTextView* articleText;
        CIconButtonView* newArt;
        CIconButtonView* replArt;
    } mNewViews;

private:
    void ClearArticleText();
};

// The flavour the options choose, for a path (taken); hidden, not yet placed.
CMyItemsWin* NewNewsCategoryWin(Uint8 inStyle, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
CMyNewsCategoryWin* AsNewsCategoryWin(CMyItemsWin* inWin);
// Sets a text view's text to at most 65,536 bytes of an article's text field.
void SetArticleText(CTextView* inView, TFieldDataObj* inFields);
