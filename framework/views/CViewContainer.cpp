// The one-view container and the view list; twin of CViewContainer.h.
#include "CViewContainer.h"

// --- one view

CSingleViewContainer::~CSingleViewContainer()
{
    // cleared first, so that the view's own removal finds nothing to forget
    CView* view = mView;
    mView = nullptr;
    delete view;
}

void CSingleViewContainer::SetView(CView* inView)
{
    // Null has no view to carry the request, so it goes straight to HandleInstall, which deletes
    // the view held.
    if (inView)
        inView->SetHandler(this);
    else
        HandleInstall(nullptr);
}

CView* CSingleViewContainer::DetachView()
{
    // Kept in a local because HandleRemove clears mView once the view leaves this handler.
    CView* view = mView;
    if (view)
        view->SetHandler(nullptr);
    return view;
}

bool CSingleViewContainer::GetNextView(CView*& outView, Uint32& ioIndex)
{
    if (ioIndex != 0 || !mView)
        return false;
    outView = mView;
    ioIndex++;
    return true;
}

void CSingleViewContainer::HandleInstall(CView* inView)
{
    // Installing the held view again must stop here, or the code below would delete it and keep
    // the dead pointer.
    if (inView == mView)
        return;
    CView* previous = mView;
    mView = nullptr;
    delete previous;
    mView = inView;
}

void CSingleViewContainer::HandleRemove(CView* inView)
{
    if (inView && inView == mView)
        mView = nullptr;
}

// --- a list of views

CMultiViewContainer::~CMultiViewContainer()
{
    DeleteAllViews();
}

void CMultiViewContainer::DeleteAllViews()
{
    // Keeps HandleRemove from shrinking the list during the loop: if deleting view 1 took it out,
    // view 2 would move to index 1 and the step to i = 2 would skip it.
    mIsDestructing = 1;
    for (Uint32 i = 1; i <= mViewList.mCount; i++)
        delete mViewList.GetItem(i);
    mViewList.Clear();
}

void CMultiViewContainer::InstallView(CView* inView)
{
    if (inView)
        inView->SetHandler(this);
}

void CMultiViewContainer::RemoveView(CView* inView)
{
    if (inView && inView->mHandler == this)
        inView->SetHandler(nullptr);
}

bool CMultiViewContainer::GetNextView(CView*& outView, Uint32& ioIndex)
{
    // The list counts from 1. With two views, 0 gives item 1, 1 gives item 2, and 2 becomes 3 and
    // ends the walk.
    ioIndex++;
    if (ioIndex > mViewList.mCount)
        return false;
    outView = mViewList.GetItem(ioIndex);
    return true;
}

void CMultiViewContainer::HandleInstall(CView* inView)
{
    mViewList.AddItem(inView);
}

void CMultiViewContainer::HandleRemove(CView* inView)
{
    if (!mIsDestructing && inView)
        mViewList.RemoveItem(inView);
}
