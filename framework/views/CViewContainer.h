// Handlers that own their views: the abstract container, the one-view container and the view
// list (twin: CViewContainer.cpp).
#pragma once

#include "CPtrList.h"
#include "CView.h"

class CViewContainer : public CViewHandler {
public:
    // Start with index 0 and call until false; each call yields the view at the 0-based index
    // and advances it.
    virtual bool GetNextView(CView*& outView, Uint32& ioIndex) = 0;

protected:
    ~CViewContainer() = default;
};

// Holds at most one view and deletes it with itself or when replaced.
class CSingleViewContainer : public CViewContainer {
public:
    CSingleViewContainer() = default;
    virtual ~CSingleViewContainer();
    // Installs the view (which deletes the one held before); null deletes the held view.
    virtual void SetView(CView* inView);
    // Takes the held view out without deleting it; the caller owns it. Null when none.
    virtual CView* DetachView();

    bool GetNextView(CView*& outView, Uint32& ioIndex) override;
    void HandleInstall(CView* inView) override;
    void HandleRemove(CView* inView) override;

    CView* mView = nullptr;
};

// An ordered list of views, owned: index 1 is drawn first and hit-tested last.
class CMultiViewContainer : public CViewContainer {
public:
    CMultiViewContainer() = default;
    virtual ~CMultiViewContainer();
    // Moves a view here from its previous handler; null is ignored.
    void InstallView(CView* inView);
    // Takes out a view of this container without deleting it; the caller owns it.
    void RemoveView(CView* inView);

    bool GetNextView(CView*& outView, Uint32& ioIndex) override;
    void HandleInstall(CView* inView) override;
    void HandleRemove(CView* inView) override;

    CPtrList<CView> mViewList;
    Uint8 mIsDestructing : 1 = 0;

protected:
    // Deletes every view from the first to the last; their removals leave the list alone.
    void DeleteAllViews();
};
