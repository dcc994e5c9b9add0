// The tasks window: a row per task with its description and a progress bar, and the Kill Task
// and Begin Task buttons (twin: CMyTasksWin.cpp).
#pragma once

#include "CListView.h"
#include "CPtrList.h"
#include "CWindow.h"

class CMyTask;
class CMyTasksWin;
class CContainerView;
class CIconButtonView;
class CBoxView;

// One row; owned by the list view.
struct SMyTaskNameInfo {
    CMyTask* task;          // not owned
    Uint32 progVal;
    Uint32 progMax;         // 0: no progress known yet
    Uint32 textSize;
    Uint8* textData;        // the description without length byte, owned; null when empty
};

class CMyTaskListView : public CListView {
public:
    CMyTaskListView(CViewHandler* inHandler, const SRect& inBounds);
    ~CMyTaskListView() override;

    // A null description adds no row; an empty one a row without text.
    void AddTask(CMyTask* inTask, const Uint8* inDesc);
    void RemoveTask(CMyTask* inTask);
    // Reports for a task without a row are ignored; a given text (empty clears) replaces the
    // description. The row is redrawn only when something changed.
    void SetTaskProgress(CMyTask* inTask, Uint32 inValue, Uint32 inMax, const Uint8* inText);
    void ShowFinishedBar(CMyTask* inTask);
    // The task of the first selected row, or null.
    CMyTask* GetSelectedTask();

    Uint32 GetItemCount() override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect& inUpdate,
                  Uint32 inDepth) override;
    void ItemsRemoved(Uint32 inFirst, Uint32 inCount) override;
    void SetItemSelect(Uint32 inItem, bool inSelect) override;

    CPtrList<SMyTaskNameInfo> mTaskList;    // in the order the tasks were added
    CMyTasksWin* mOwner = nullptr;          // its buttons follow the selection

    static const Uint16 kRowHeight = 39;

protected:
    // The task's row and its 1-based index (0 when it has none).
    SMyTaskNameInfo* TaskToInfo(CMyTask* inTask, Uint32& outRow);

private:
    void OwnerUpdateButtons();
};

class CMyTasksWin : public CWindow {
public:
    // Built hidden; the application places and shows it.
    CMyTasksWin();
    ~CMyTasksWin() override;

    // Kill Task and Begin Task from the class and stage of the selected task.
    void UpdateButtons();
    void UserZoom(const SMouseMsgData& inMsg) override;

    struct SViews {
        CIconButtonView* stopTaskIcon;
        CIconButtonView* startTaskIcon;
        CMyTaskListView* list;
        CBoxView* box;
    } mViews = {};
};

// What the tasks window offers for a task: Kill Task and Begin Task enabled or not.
struct SMyTaskButtons {
    bool canKill;
    bool canBegin;
};
SMyTaskButtons TaskButtonsFor(CMyTask* inTask);
