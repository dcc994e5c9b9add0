// The tasks window: its rows, their drawing and the two buttons (twin: CMyTasksWin.h).
#include "CMyTasksWin.h"

#include "CButtonView.h"
#include "CMyButtonBar.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "QuorvelCommands.h"
#include "QuorvelTasks.h"
#include "UControls.h"
#include "UGraphics.h"
#include "UUserInterface.h"

#include <cstring>
#include <memory>

namespace {

// Shows a row per task, with its text and a progress bar, and keeps two buttons in step with the
// selected row. A report names its task by pointer, so the list first looks up the row, then
// changes it and has it redrawn. Selection changes and row removals pass through the list's
// overrides to the window's UpdateButtons, which asks TaskButtonsFor what to enable. The list owns
// its rows and their text but not the tasks, so RemoveTask has to run before a task is destroyed;
// otherwise a later button update could look at a dead object.
const Int32 kWidth = 250;
const Int32 kHeight = 120;
const Uint16 kTasksWinOptions = 7;
const Uint32 kStopIconID = 412;
const Uint32 kStartIconID = 216;
const Uint16 kScrollerOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | scrollOpt_NoFocusRing |
                                scrollOpt_NoContentFill | 0x04;
const Uint16 kListBehaviour = itemBehav_SelectOne | itemBehav_TrackDeselects;

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

// A copy of the text's bytes; null for an empty text.
Uint8* CopyText(const Uint8* inText)
{
    // The length byte is left out of the copy, so the caller has to keep the size itself: a
    // 3-letter text gives a block of 3 bytes and a textSize of 3.
    if (inText[0] == 0)
        return nullptr;
    Uint8* copy = static_cast<Uint8*>(UMemory::New(inText + 1, inText[0]));
    return copy;
}

void FreeRow(SMyTaskNameInfo* inRow)
{
    // The text goes first, because its pointer is stored in the row's own block.
    UMemory::Dispose(inRow->textData);
    UMemory::Dispose(inRow);
}

CIconButtonView* AddIconButton(CContainerView* inContainer, const SRect& inBounds, Uint32 inIconID,
                               const char* inTip, Uint32 inHitID)
{
    CIconButtonView* btn = MakeBarButton(inContainer, inBounds, Int32(inIconID), inTip, inHitID);
    // Disabled from the start, as no row is selected yet; UpdateButtons enables it when the
    // selected task allows.
    btn->SetEnable(false);
    return btn;
}

} // namespace

// --- the rows

CMyTaskListView::CMyTaskListView(CViewHandler* inHandler, const SRect& inBounds) : CListView(inHandler, inBounds)
{
    mCellHeight = kRowHeight;
    mRefreshSelectedOnSetActive = 1;
}

CMyTaskListView::~CMyTaskListView()
{
    // Rows are freed directly and not through ItemsRemoved, so the window's buttons are not
    // touched while the list is being destroyed.
    for (Uint32 i = 1; i <= mTaskList.mCount; i++)
        FreeRow(mTaskList.GetItem(i));
    mTaskList.Clear();
}

Uint32 CMyTaskListView::GetItemCount()
{
    return mTaskList.mCount;
}

SMyTaskNameInfo* CMyTaskListView::TaskToInfo(CMyTask* inTask, Uint32& outRow)
{
    // Compares pointers only and never looks into the task. The first match wins.
    for (Uint32 i = 1; i <= mTaskList.mCount; i++)
        if (mTaskList.GetItem(i)->task == inTask) {
            outRow = i;
            return mTaskList.GetItem(i);
        }
    outRow = 0;
    return nullptr;
}

void CMyTaskListView::AddTask(CMyTask* inTask, const Uint8* inDesc)
{
    if (!inDesc)
        return;
    // The block starts cleared: the bar stands at 0 of 0, and the catch can free the row even when
    // CopyText throws before textData is set.
    auto* row = static_cast<SMyTaskNameInfo*>(UMemory::NewClear(sizeof(SMyTaskNameInfo)));
    row->task = inTask;
    try {
        row->textData = CopyText(inDesc);
        row->textSize = inDesc[0];
        mTaskList.AddItem(row);
    } catch (...) {
        FreeRow(row);
        throw;
    }
    // The new row is the last one, so the count is also its index.
    ItemsInserted(mTaskList.mCount, 1);
}

void CMyTaskListView::RemoveTask(CMyTask* inTask)
{
    Uint32 index;
    SMyTaskNameInfo* row = TaskToInfo(inTask, index);
    if (!row)
        return;
    // The row leaves the list before it is freed, and ItemsRemoved comes last because it leads to
    // UpdateButtons, which reads the task of the selected row.
    mTaskList.RemoveItem(index);
    FreeRow(row);
    ItemsRemoved(index, 1);
}

void CMyTaskListView::SetTaskProgress(CMyTask* inTask, Uint32 inValue, Uint32 inMax, const Uint8* inText)
{
    Uint32 index;
    SMyTaskNameInfo* row = TaskToInfo(inTask, index);
    if (!row)
        return;
    bool changed = row->progVal != inValue || row->progMax != inMax;
    if (inText) {
        // Copied before the old text is freed: if the copy throws, the row still has its old text
        // and size.
        Uint8* copy = CopyText(inText);
        UMemory::Dispose(row->textData);
        row->textData = copy;
        row->textSize = inText[0];
        changed = true;
    }
    row->progVal = inValue;
    row->progMax = inMax;
    if (changed)
        RefreshItem(index);
}

void CMyTaskListView::ShowFinishedBar(CMyTask* inTask)
{
    Uint32 index;
    SMyTaskNameInfo* row = TaskToInfo(inTask, index);
    // A full bar is left alone: 50 of 50 returns here. 20 of 50 becomes 100 of 100, and so does 0
    // of 0, since a zero progMax never counts as full.
    if (!row || (row->progMax && row->progVal >= row->progMax))
        return;
    row->progVal = row->progMax = 100;
    RefreshItem(index);
}

CMyTask* CMyTaskListView::GetSelectedTask()
{
    // Rows count from 1, so 0 means that nothing is selected.
    const Uint32 row = GetFirstSelectedItem();
    return row ? mTaskList.GetItem(row)->task : nullptr;
}

void CMyTaskListView::SetItemSelect(Uint32 inItem, bool inSelect)
{
    // The base call comes first, so that the buttons are worked out from the new selection.
    CListView::SetItemSelect(inItem, inSelect);
    OwnerUpdateButtons();
}

void CMyTaskListView::ItemsRemoved(Uint32 inFirst, Uint32 inCount)
{
    CListView::ItemsRemoved(inFirst, inCount);
    OwnerUpdateButtons();
}

void CMyTaskListView::OwnerUpdateButtons()
{
    // Null until the window's constructor sets it, which happens after the list and both buttons
    // are stored in mViews, so UpdateButtons finds them all.
    if (mOwner)
        mOwner->UpdateButtons();
}

// --- drawing

void CMyTaskListView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    UGraphics::SetFont(inImage, fontName_Default, nullptr, 9, 0);
    CListView::Draw(inImage, inUpdate, inDepth);
}

void CMyTaskListView::ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& r, const SRect&, Uint32)
{
    const SMyTaskNameInfo* row = mTaskList.GetItem(inItem);
    if (!row)
        return;
    const bool selected = IsItemSelected(inItem);
    // A selected row is filled while the list is enabled and has the focus, and only framed
    // otherwise. The text colour follows the same test, since the selection colour belongs on the
    // fill.
    const bool active = selected && mState == viewState_Focus && mIsEnabled;
    // For a row from 0 to 39 this runs from 1 to 37; the text then takes 5 to 15 and the bar 19 to
    // 32, with the black dividing line at 38.
    const SRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 2);

    if (selected) {
        SColor hilite;
        UUserInterface::GetHighlightColor(&hilite, nullptr);
        UGraphics::SetInkColor(inImage, hilite);
        if (active)
            UGraphics::FillRect(inImage, inner);
        else
            UGraphics::FrameRect(inImage, inner);
    }
    UGraphics::SetInkColor(inImage, color_Black);
    UGraphics::FillRect(inImage, SRect(r.left, r.bottom - 1, r.right, r.bottom));
    UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonHilite));
    UGraphics::FrameRect(inImage, SRect(r.left, r.top, r.right, r.bottom - 1));

    if (row->textData) {
        UGraphics::SetInkColor(inImage, SysColor(active ? sysColor_SelectionText : sysColor_ButtonText));
        UGraphics::DrawText(inImage, SRect(inner.left + 5, inner.top + 4, inner.right, inner.top + 14), row->textData,
                            row->textSize, 0, align_Left | align_CenterVert);
    }
    // Drawn for a row without text too, and with a maximum of 0 while no progress is known.
    const SProgressBarInfo bar = {row->progVal, row->progMax, 0};
    UProgressBar::Draw(inImage, SRect(inner.left + 4, inner.top + 18, inner.right - 4, inner.top + 31), bar);
}

// --- the window

CMyTasksWin::CMyTasksWin() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, kTasksWinOptions, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x05" "Tasks"));
    UWindow::SetLimits(mWindow, 270, 100, 0x7fff, 0x7fff);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);
    mViews.box = new CBoxView(root, SRect(0, 0, kWidth, 30), boxStyle_Raised, nullptr, nullptr);
    mViews.box->mSizing = sizing_MoveRight;
    mViews.box->SetVisible(true);
    mViews.stopTaskIcon = AddIconButton(root, SRect(3, 3, 27, 27), kStopIconID, "Kill Task", kCmdKillTask);
    mViews.startTaskIcon = AddIconButton(root, SRect(30, 3, 54, 27), kStartIconID, "Begin Task", kCmdBeginTask);

    auto* scroller = new CScrollerView(root, SRect(-1, 30, kWidth + 1, kHeight + 1), kScrollerOptions, 0);
    scroller->mSizing = sizing_MoveRight | sizing_MoveBottom;
    scroller->SetCanFocus(true);
    // The list starts at the size the scroller leaves for its content, so the scroller has to be
    // built first.
    const SRect content(0, 0, scroller->GetVisibleContentWidth(), scroller->GetVisibleContentHeight());
    mViews.list = new CMyTaskListView(scroller, content);
    mViews.list->SetBehaviour(kListBehaviour);
    mViews.list->SetCanFocus(true);
    mViews.list->mSizing = sizing_MoveRight | sizing_FullHeight;
    mViews.list->mOwner = this;
    mViews.list->SetVisible(true);
    scroller->SetVisible(true);
    root->SetFocusView(scroller);
}

CMyTasksWin::~CMyTasksWin() = default;

SMyTaskButtons TaskButtonsFor(CMyTask* inTask)
{
    // Null comes from a list without a selection and turns both buttons off.
    if (!inTask)
        return {false, false};
    // the steps of a login: killing one ends the connection
    if (dynamic_cast<CMyConnectTask*>(inTask) || dynamic_cast<CMyLoginTask*>(inTask) ||
        dynamic_cast<CMyAgreedTask*>(inTask) || (dynamic_cast<CMyDummyTask*>(inTask) && inTask->IsLoginTask()))
        return {true, false};
    return {false, false};
}

void CMyTasksWin::UpdateButtons()
{
    const SMyTaskButtons b = TaskButtonsFor(mViews.list->GetSelectedTask());
    mViews.stopTaskIcon->SetEnable(b.canKill);
    mViews.startTaskIcon->SetEnable(b.canBegin);
}

void CMyTasksWin::UserZoom(const SMouseMsgData&)
{
    ZoomToListHeight(*this, mViews.list->GetFullHeight());
}
