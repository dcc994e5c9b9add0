// The articles of one news category as a tree of threads, and the "Articles" window that shows it (twin: CMyNewsArticleTree.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CMyItemsWin.h"
#include "CMyNewsListing.h"

class CIconButtonView;
class CNZReadList;
class CMyNewsCategoryExplWin;

class CMyNewsArticleTreeView : public CMyTreeStatusView<SMyNewsArticle> {
public:
    CMyNewsArticleTreeView(CViewHandler* inHandler, const SRect& inBounds, CNZReadList* inReadList);
    ~CMyNewsArticleTreeView() override;

    // Replaces every row by the articles of one list; true when the tree holds any row.
    bool SetItemsFromData(const void* inData, Uint32 inSize);
    void DeleteAll();
    Uint32 GetSelectedItemNameAndID(Uint8* outTitle);
    // The same, and the row is marked read (the row only).
    Uint32 ReadSelectedItemNameAndID(Uint8* outTitle);
    void SetSelectedItem(Uint32 inID);
    void SetCurrentItem(Uint32 inID);
    // The tree index of the first row of that id in depth-first order, 0 when none.
    Uint32 FindArticle(Uint32 inID) const;
    // Whether the row's title is drawn bold: unread, or collapsed over an unread reply at any depth.
    bool IsTitleBold(Uint32 inIndex) const;

    bool KeyDown(const SKeyMsgData& inMsg) override;
    void SelectionChanged(Uint32 inIndex, SMyNewsArticle* inRecord, bool inSelected) override;
    void ItemDraw(Uint32 inIndex, Uint32 inLevel, SMyNewsArticle* inRecord, SItem* inItem, TImageObj* inImage,
                  const SRect& inRowRect, const SRect& inUpdate, Uint32 inOptions) override;
    void TreeItemMouseDown(Uint32 inIndex, const SMouseMsgData& inMsg) override;

    Uint32 mKeyDownTime = 0;
    CNZReadList* mReadList;
    static TIconObj* mThreadRootIcon;
};

class CMyNewsArticleTreeWin : public CMyItemsTreeWin<SMyNewsArticle> {
public:
    CMyNewsArticleTreeWin(CNZReadList* inReadList, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyNewsArticleTreeWin() override;

    void GetContent() override;
    void SetAccess() override;
    void SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields, bool inStoreInCache);

    CMyNewsArticleTreeView* TreeView() const { return static_cast<CMyNewsArticleTreeView*>(mTreeView); }

    struct {
        CIconButtonView* newArt;
        CIconButtonView* refresh;
        CIconButtonView* trash;
    } mViews;
};

// The size column's text: kibibytes rounded up.
Uint32 NewsSizeText(Uint32 inSize, char* outText, Uint32 inMaxSize);
