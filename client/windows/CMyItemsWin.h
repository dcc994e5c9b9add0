// The windows of server listings: one server path and one list or tree view that shows a
// status line while empty; the file and news windows build on them (twin: CMyItemsWin.cpp;
// the tree form's template is here whole).
#pragma once

#include "CContainerView.h"
#include "CMyPathData.h"
#include "CMyStatusViews.h"
#include "CPtrList.h"
#include "CStaticViews.h"
#include "CWindow.h"

class CMyItemsWin : public CWindow, public CMyPathData {
public:
    // The bounds are (0, 0, width, height): the application places the window afterwards.
    // Takes the path block as CMyPathData does.
    CMyItemsWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);
    ~CMyItemsWin() override;

    virtual void SetStatus(Uint32 inStatus) = 0;
    // Clears the view, says "Loading..." and shows a cached listing of the path or asks for one.
    virtual void GetContent() = 0;
    // Enables the window's buttons from the user's privileges and the selection.
    virtual void SetAccess() = 0;

    // The first window of the list, in list order, that shows the path; the list holds
    // CMyItemsWin pointers, as the application keeps its windows (of either form).
    static CMyItemsWin* FindInList(const CVoidPtrList& inList, const void* inPath, Uint32 inSize, Uint32 inChecksum);

    CContainerView* mVC;
    CBoxView* mBoxView;    // the strip behind the buttons, 30 high

    static const Int32 kStripHeight = 30;

protected:
    // The zoom asks for the window's width and a height that shows inFullHeight of content
    // below the strip; it changes nothing where the platform does not zoom.
    void ZoomToContent(bool inHasView, Uint32 inFullHeight);
};

class CMyItemsListWin : public CMyItemsWin {
public:
    CMyItemsListWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum);

    void SetStatus(Uint32 inStatus) override;
    void UserZoom(const SMouseMsgData& inMsg) override;

    // The list holds windows of this class.
    static CMyItemsListWin* FindWindowByPath(const CVoidPtrList& inList, const void* inPath, Uint32 inSize,
                                             Uint32 inChecksum);

    CMyListStatusView* mListView = nullptr;    // created by the subclass
};

template <class T>
class CMyItemsTreeWin : public CMyItemsWin {
public:
    CMyItemsTreeWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
        : CMyItemsWin(inBounds, inPath, inPathSize, inChecksum)
    {
    }

    void SetStatus(Uint32 inStatus) override
    {
        if (mTreeView)
            mTreeView->SetStatus(inStatus);
    }
    void UserZoom(const SMouseMsgData&) override
    {
        ZoomToContent(mTreeView != nullptr, mTreeView ? mTreeView->GetFullHeight() : 0);
    }

    // The list holds windows of this class.
    static CMyItemsTreeWin* FindWindowByPath(const CVoidPtrList& inList, const void* inPath, Uint32 inSize,
                                             Uint32 inChecksum)
    {
        return static_cast<CMyItemsTreeWin*>(FindInList(inList, inPath, inSize, inChecksum));
    }

    CMyTreeStatusView<T>* mTreeView = nullptr;    // created by the subclass
};
