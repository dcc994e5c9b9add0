// The step-by-step window: one pane at a time above Cancel, Back, Next and Finish; the first-run
// setup is its one user (twin: CMyWizardWin.cpp).
#pragma once

#include "CWindow.h"

class CButtonView;
class CContainerView;

enum {
    kWizardCancelHit = 1,
    kWizardBackHit = 2,
    kWizardNextHit = 3,
    kWizardFinishHit = 4
};

// The panes form a ring in the order they were added.
struct SMyViewLink {
    CView* view;
    SMyViewLink* prev;
    SMyViewLink* next;
};

class CWizard : public CWindow {
public:
    // Hidden, modal, 300 x 30 with its buttons and no pane.
    CWizard();
    // Deletes every pane.
    ~CWizard() override;

    // The wizard owns the view, a pane placed from the top-left corner; the window grows to
    // hold it and its buttons below. A null view fails (1,2).
    void AddPane(CView* inView);
    // Runs the wizard modally: true for Finish, false for Cancel.
    bool Process();

    CContainerView* mContainerView = nullptr;
    CButtonView* mCancelBtn = nullptr;
    CButtonView* mBackBtn = nullptr;
    CButtonView* mNextBtn = nullptr;
    CButtonView* mFinishBtn = nullptr;
    SMyViewLink* mHeadPane = nullptr;
    SMyViewLink* mCurrentPane = nullptr;

    // Steps the modal run takes on its hits; public for the tests that drive it.
    void Reset();
    void GoNext();
    void GoBack();
    void Finish();

private:
    void ShowPane(SMyViewLink* inLink);
    void ShowNext(bool inNext);
};
