// The step-by-step window: its buttons, its ring of panes and the modal run (twin: CMyWizardWin.h).
#include "CMyWizardWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "UError.h"

#include <algorithm>

namespace {

const Int32 kMinWidth = 250;
const Int32 kButtonsHeight = 30;

// The title leads with its length. The literals passed in are split after that byte because the C
// of Cancel or the B of Back would otherwise be read as part of the hex escape. The ID is what
// Process switches on.
CButtonView* AddButton(CContainerView* inContainer, const SRect& inBounds, Uint32 inID, const Uint8* inTitle,
                       Uint8 inSizing, bool inDefault)
{
    auto* btn = new CButtonView(inContainer, inBounds);
    btn->mID = inID;
    btn->SetTitle(inTitle + 1, inTitle[0]);
    btn->mSizing = inSizing;
    btn->SetDefault(inDefault);
    btn->SetVisible(true);
    return btn;
}

const Uint8 sizing_FollowBottom = sizing_MoveTop | sizing_MoveBottom;
const Uint8 sizing_FollowCorner = sizing_MoveLeft | sizing_MoveTop | sizing_MoveRight | sizing_MoveBottom;

} // namespace

CWizard::CWizard() : CWindow(SRect(0, 0, 300, kButtonsHeight), windowLayer_Modal, 0, 0)
{
    CContainerView* c = mContainerView = new CContainerView(this, SRect(0, 0, 300, kButtonsHeight));
    c->SetVisible(true);
    mCancelBtn = AddButton(c, SRect(10, 3, 90, 25), kWizardCancelHit,
                           reinterpret_cast<const Uint8*>("\x06" "Cancel"), sizing_FollowBottom, false);
    mBackBtn = AddButton(c, SRect(110, 3, 190, 25), kWizardBackHit, reinterpret_cast<const Uint8*>("\x04" "Back"),
                         sizing_FollowCorner, false);
    // Next and Finish share one place; ShowNext keeps just one of them visible.
    mNextBtn = AddButton(c, SRect(210, 0, 290, 28), kWizardNextHit, reinterpret_cast<const Uint8*>("\x04" "Next"),
                         sizing_FollowCorner, true);
    mFinishBtn = AddButton(c, SRect(210, 0, 290, 28), kWizardFinishHit,
                           reinterpret_cast<const Uint8*>("\x06" "Finish"), sizing_FollowCorner, true);
    c->mCancelView = mCancelBtn;
    c->mDefaultView = mNextBtn;
}

CWizard::~CWizard()
{
    if (mHeadPane) {
        // The pane on show is detached before it is deleted, so the container does not keep a
        // deleted child. In the loop the next link is read before its holder goes, and the head
        // pointer just marks where the ring closes.
        Finish();
        SMyViewLink* link = mHeadPane;
        do {
            SMyViewLink* next = link->next;
            delete link->view;
            delete link;
            link = next;
        } while (link != mHeadPane);
        mHeadPane = mCurrentPane = nullptr;
    }
}

// The new link goes between the tail and the head, and a first link is its own neighbour. The
// window grows but does not shrink: from 300 x 30, a pane reaching 320 x 200 makes it 320 x 230.
void CWizard::AddPane(CView* inView)
{
    CheckObject(inView);
    auto* link = new SMyViewLink{inView, nullptr, nullptr};
    if (!mHeadPane) {
        link->prev = link->next = link;
        mHeadPane = link;
    } else {
        SMyViewLink* last = mHeadPane->prev;
        link->prev = last;
        link->next = mHeadPane;
        last->next = link;
        mHeadPane->prev = link;
    }
    // a pane lives detached until it is shown
    inView->SetHandler(nullptr);

    SRect b;
    UWindow::GetBounds(mWindow, b);
    const Int32 w = std::max<Int32>({b.GetWidth(), inView->mBounds.right, kMinWidth});
    const Int32 h = std::max<Int32>(b.GetHeight(), inView->mBounds.bottom + kButtonsHeight);
    if (w != b.GetWidth() || h != b.GetHeight()) {
        b.right = b.left + w;
        b.bottom = b.top + h;
        SetBounds(b);
    }
}

void CWizard::ShowPane(SMyViewLink* inLink)
{
    if (mCurrentPane)
        mCurrentPane->view->SetHandler(nullptr);
    CView* view = inLink->view;
    view->SetHandler(mContainerView);
    // The view is attached first, so that the container gives the focus to a child of its own.
    mContainerView->SetFocusView(view);
    view->SetVisible(true);
    mCurrentPane = inLink;
}

// Next or Finish: the one shown is the container's default view.
void CWizard::ShowNext(bool inNext)
{
    mNextBtn->SetVisible(inNext);
    mFinishBtn->SetVisible(!inNext);
    mContainerView->mDefaultView = inNext ? mNextBtn : mFinishBtn;
}

void CWizard::Reset()
{
    if (!mHeadPane)
        return;
    SetAutoBounds(windowPos_Center, 0);
    ShowPane(mHeadPane);
    mBackBtn->SetEnable(false);
    // A lone pane is its own next, so the run opens with Finish.
    ShowNext(mHeadPane->next != mHeadPane);
}

// Nothing here stops at the last pane, where the ring leads back to the head; the walk ends
// because ShowNext hides Next there. With two panes, one step both enables Back and brings up
// Finish.
void CWizard::GoNext()
{
    if (!mCurrentPane)
        return;
    SMyViewLink* leaving = mCurrentPane;
    ShowPane(leaving->next);
    if (leaving == mHeadPane)
        mBackBtn->SetEnable(true);
    if (mCurrentPane->next == mHeadPane)
        ShowNext(false);
}

// Leaving the last pane brings Next back, and reaching the head disables Back, which keeps the
// walk from wrapping round to the tail.
void CWizard::GoBack()
{
    if (!mCurrentPane)
        return;
    SMyViewLink* leaving = mCurrentPane;
    ShowPane(leaving->prev);
    if (leaving->next == mHeadPane)
        ShowNext(true);
    if (mCurrentPane == mHeadPane)
        mBackBtn->SetEnable(false);
}

// The panes stay alive until the destructor, so a caller can still read them after Process
// returns.
void CWizard::Finish()
{
    UWindow::SetVisible(mWindow, windowShow_Hide);
    if (mCurrentPane)
        mCurrentPane->view->SetHandler(nullptr);
}

// Each run starts again at the first pane. A hit with another ID matches no case and the modal
// loop simply goes on.
bool CWizard::Process()
{
    Reset();
    UWindow::SetVisible(mWindow, windowShow_Front);
    for (;;) {
        ProcessModal();
        switch (GetHitID()) {
            case kWizardCancelHit:
                Finish();
                return false;
            case kWizardBackHit:
                GoBack();
                break;
            case kWizardNextHit:
                GoNext();
                break;
            case kWizardFinishHit:
                Finish();
                return true;
        }
    }
}
