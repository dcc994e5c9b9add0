// The article tree and the "Articles" window (twin: CMyNewsArticleTree.h).
#include "CMyNewsArticleTree.h"

#include "CButtonView.h"
#include "CMyButtonBar.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsReadHistory.h"
#include "CScrollerView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelNewsTasks.h"
#include "UDateTime.h"
#include "UFieldData.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UText.h"
#include "UUserInterface.h"
#include "UWindow.h"

#include <cstring>
#include <vector>

namespace {

// Shows the articles of one news category as a tree of threads, and hosts that tree in a window
// with buttons. List data arrives from the application's cache or from a task, is parsed into rows
// that name their parent row, and is added to the tree depth first as heap records. The view owns
// those records, so they are deleted before the tree is cleared. Selecting a row makes the
// explorer window fetch the article, at once or through a timer when an arrow key was pressed
// shortly before. The read flag in each record decides how titles are drawn, and an Alt-click
// changes it in the read list too.
const Int32 kThreadRootIconID = 223;
const Uint16 kVisibleAlign = 0x180;
// Milliseconds since the last arrow key; a selection change within this time goes through the
// timer.
const Uint32 kFetchDelay = 500;
const Uint32 kTopAlign = align_Top;

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

} // namespace

TIconObj* CMyNewsArticleTreeView::mThreadRootIcon = nullptr;

Uint32 NewsSizeText(Uint32 inSize, char* outText, Uint32 inMaxSize)
{
    // The sum is made in 64 bits, so a size near the top of the 32-bit range does not wrap. A size
    // of 0 gives "0K", 1024 gives "1K" and 1025 gives "2K".
    const Uint32 kib = Uint32((Uint64(inSize) + 1023) / 1024);
    return UText::Format(outText, inMaxSize, "%luK", (unsigned long)kib);
}

// --- the view

CMyNewsArticleTreeView::CMyNewsArticleTreeView(CViewHandler* inHandler, const SRect& inBounds, CNZReadList* inReadList)
    : CMyTreeStatusView<SMyNewsArticle>(inHandler, inBounds), mReadList(inReadList)
{
    // The icon is static and shared by the views: the first one loads it, and the destructor
    // leaves it loaded for the others.
    if (!mThreadRootIcon)
        mThreadRootIcon = UIcon::Load(kThreadRootIconID);
}

CMyNewsArticleTreeView::~CMyNewsArticleTreeView()
{
    DeleteAll();
}

void CMyNewsArticleTreeView::DeleteAll()
{
    // The records must go while the tree can still be indexed; after ClearTree nothing would point
    // to them.
    for (Uint32 i = 1; i <= GetTreeCount(); i++)
        delete GetTreeItem(i);
    ClearTree();
}

// The rows go in depth-first order, so every parent's tree index is known when its replies come:
// no row is searched for and nothing recurses, however deep the threads.
bool CMyNewsArticleTreeView::SetItemsFromData(const void* inData, Uint32 inSize)
{
    std::vector<SMyNewsArticleRow> rows;
    // A bad header returns before DeleteAll, so the rows already shown stay. A readable but empty
    // list does clear them and also returns false.
    if (ReadNewsArticleList(inData, inSize, mReadList, rows) == articleList_BadHeader)
        return false;
    DeleteAll();
    const Uint32 n = Uint32(rows.size());
    if (n == 0)
        return false;
    // children by row, in reading order: first child and next sibling
    std::vector<Uint32> firstChild(n + 1, 0), lastChild(n + 1, 0), nextSibling(n + 1, 0);
    // Rows count from 1, and 0 stands for the invisible root above the threads, hence the n + 1
    // entries. A parent must lie in 0 to n because it is used as an index. With parents 0, 1, 0, 1
    // the threads are rows 1 and 3, linked through nextSibling[1], and row 1 has the replies 2 and
    // 4.
    for (Uint32 row = 1; row <= n; row++) {
        const Uint32 parent = rows[row - 1].parent;
        if (lastChild[parent])
            nextSibling[lastChild[parent]] = row;
        else
            firstChild[parent] = row;
        lastChild[parent] = row;
    }
    std::vector<Uint32> treeIndex(n + 1, 0);
    std::vector<Uint32> stack;
    stack.reserve(64);
    // The stack is empty at the start of each turn, so one thread is added completely before the
    // next begins.
    for (Uint32 top = firstChild[0]; top; top = nextSibling[top]) {
        stack.push_back(top);
        while (!stack.empty()) {
            const Uint32 row = stack.back();
            stack.pop_back();
            const Uint32 parent = rows[row - 1].parent;
            auto* record = new SMyNewsArticle(rows[row - 1].art);
            // A parent is taken off the stack before its children are pushed, so treeIndex[parent]
            // is already set here. The last argument tells the tree that replies will follow.
            const Uint32 index = AddTreeItem(parent ? treeIndex[parent] : 0, record, firstChild[row] != 0);
            // The tree took no ownership of the record, so it is deleted here. Its children are
            // not pushed, so the whole branch below it is left out.
            if (!index) {
                delete record;
                continue;
            }
            treeIndex[row] = index;
            // replies to a reply are shown once their thread is opened
            if (firstChild[row] && parent)
                SetDisclosure(index, disclosure_Disclosed);
            // the children in reverse, so that the first comes off the stack first
            const size_t mark = stack.size();
            for (Uint32 child = firstChild[row]; child; child = nextSibling[child])
                stack.push_back(child);
            // Only the entries from mark on are turned round; those below it are waiting siblings
            // of this row or of its ancestors and must keep their order.
            std::reverse(stack.begin() + mark, stack.end());
        }
    }
    return GetTreeCount() != 0;
}

// The title is copied with its length byte, so outTitle needs room for 256 bytes; it may be null.
// With nothing selected the title is empty and the result is 0.
Uint32 CMyNewsArticleTreeView::GetSelectedItemNameAndID(Uint8* outTitle)
{
    const SMyNewsArticle* art = GetTreeItem(GetFirstSelectedTreeItem());
    if (outTitle)
        outTitle[0] = 0;
    if (!art)
        return 0;
    if (outTitle)
        std::memcpy(outTitle, art->title, art->title[0] + 1);
    return art->id;
}

Uint32 CMyNewsArticleTreeView::ReadSelectedItemNameAndID(Uint8* outTitle)
{
    const Uint32 index = GetFirstSelectedTreeItem();
    SMyNewsArticle* art = GetTreeItem(index);
    if (outTitle)
        outTitle[0] = 0;
    if (!art)
        return 0;
    if (outTitle)
        std::memcpy(outTitle, art->title, art->title[0] + 1);
    // The row is repainted only when the flag changes, since that can alter the bold title.
    if (!art->read) {
        art->read = 1;
        RefreshTreeItem(index);
    }
    return art->id;
}

Uint32 CMyNewsArticleTreeView::FindArticle(Uint32 inID) const
{
    for (Uint32 i = 1; i <= GetTreeCount(); i++)
        if (GetTreeItem(i)->id == inID)
            return i;
    return 0;
}

void CMyNewsArticleTreeView::SetSelectedItem(Uint32 inID)
{
    // The old selection is dropped before the search, so an id that is not in the tree leaves
    // nothing selected.
    DeselectAllTreeItems();
    const Uint32 index = FindArticle(inID);
    if (!index)
        return;
    MakeTreeItemVisible(index);
    SelectTreeItem(index, true);
    MakeTreeItemVisibleInList(index, kVisibleAlign);
}

void CMyNewsArticleTreeView::SetCurrentItem(Uint32 inID)
{
    SetSelectedItem(inID);
    const Uint32 index = FindArticle(inID);
    // An id that was not found gives index 0, and the code relies on GetTreeItem returning null
    // for it. The read list is not touched here.
    if (SMyNewsArticle* art = GetTreeItem(index)) {
        art->read = 1;
        RefreshTreeItem(index);
    }
}

bool CMyNewsArticleTreeView::IsTitleBold(Uint32 inIndex) const
{
    const SMyNewsArticle* art = GetTreeItem(inIndex);
    if (!art)
        return false;
    if (!art->read)
        return true;
    // An open row shows its unread replies itself, so only a collapsed one takes their bold.
    if (GetDisclosure(inIndex) != disclosure_Collapsed)
        return false;
    const Uint32 level = GetTreeItemLevel(inIndex);
    // Descendants follow their row directly and have a deeper level. With levels 1, 2, 3, 1 the
    // first row checks rows 2 and 3 and stops at row 4, the next thread.
    for (Uint32 i = inIndex + 1; i <= GetTreeCount() && GetTreeItemLevel(i) > level; i++)
        if (!GetTreeItem(i)->read)
            return true;
    return false;
}

bool CMyNewsArticleTreeView::KeyDown(const SKeyMsgData& inMsg)
{
    // The time is noted before the base class handles the key, because a selection change caused
    // by that key compares against it.
    if (inMsg.keyCode == key_Up || inMsg.keyCode == key_Down || inMsg.keyCode == key_Left ||
        inMsg.keyCode == key_Right)
        mKeyDownTime = UDateTime::GetMilliseconds();
    return CMyTreeStatusView<SMyNewsArticle>::KeyDown(inMsg);
}

void CMyNewsArticleTreeView::SelectionChanged(Uint32, SMyNewsArticle*, bool)
{
    // Other windows that host this tree fail the cast, and a selection there fetches nothing.
    auto* win = dynamic_cast<CMyNewsCategoryExplWin*>(GetDragAndDropHandler());
    if (!win)
        return;
    win->SetAccess();
    // A selection 2 ms after an arrow key waits for the timer, so running through the rows does
    // not fetch every article passed; one 600 ms after it fetches at once.
    if (UDateTime::GetMilliseconds() - mKeyDownTime > kFetchDelay)
        win->GetContentArticleText();
    else
        win->GetContentArticleTextTimer();
}

void CMyNewsArticleTreeView::ItemDraw(Uint32 inIndex, Uint32 inLevel, SMyNewsArticle* inRecord, SItem* inItem,
                                      TImageObj* inImage, const SRect& inRowRect, const SRect&, Uint32)
{
    if (!inRecord)
        return;
    const SRect& r = inRowRect;
    const bool active = mState == viewState_Focus && mIsEnabled;
    // The selection's text colour is used only while the view has the focus and is enabled;
    // otherwise a selected row keeps black text.
    UGraphics::SetInkColor(inImage, inItem && inItem->bIsSelected && active ? SysColor(sysColor_SelectionText)
                                                                            : color_Black);
    const Int32 top = r.top + 3, bottom = r.bottom - 2;
    Uint8 text[64];
    Uint32 n = UDateTime::DateToText(inRecord->dts, text, sizeof(text), 0x10);
    UGraphics::DrawText(inImage, SRect(r.right - 60, top, r.right - 10, bottom), text, n, 0, align_Left | kTopAlign);
    n = UDateTime::DateToText(inRecord->dts, text, sizeof(text), 1);
    UGraphics::DrawText(inImage, SRect(r.right - 120, top, r.right - 70, bottom), text, n, 0, align_Left | kTopAlign);
    UGraphics::DrawTruncText(inImage, SRect(r.right - 190, top, r.right - 130, bottom), inRecord->poster + 1,
                             inRecord->poster[0], 0, align_Left | kTopAlign);
    char size[16];
    n = NewsSizeText(inRecord->size, size, sizeof(size));
    UGraphics::DrawText(inImage, SRect(r.right - 220, top, r.right - 200, bottom), size, n, 0, align_Right | kTopAlign);
    // This comes after the other columns are drawn, so gray affects the title alone, and it
    // replaces the selection colour there.
    if (inRecord->flavCount == 0)
        UGraphics::SetInkColor(inImage, color_Gray);
    UGraphics::SetFontEffect(inImage, IsTitleBold(inIndex) ? fontEffect_Bold : 0);
    UGraphics::DrawTruncText(inImage, SRect(r.left + 24, top, r.right - 230, bottom), inRecord->title + 1,
                             inRecord->title[0], 0, align_Left | kTopAlign);
    // Bold would otherwise carry over into whatever is drawn next on this image.
    UGraphics::SetFontEffect(inImage, 0);
    if (inLevel == 1 && mThreadRootIcon)
        UIcon::Draw(mThreadRootIcon, inImage, SRect(r.left + 2, top, r.left + 18, bottom),
                    align_CenterHoriz | align_CenterVert, 0);
}

void CMyNewsArticleTreeView::TreeItemMouseDown(Uint32 inIndex, const SMouseMsgData& inMsg)
{
    if (!(inMsg.mods & mod_Alt))
        return;
    SMyNewsArticle* art = GetTreeItem(inIndex);
    if (!art)
        return;
    art->read = !art->read;
    // Here the change also goes to the read list, unlike in ReadSelectedItemNameAndID and
    // SetCurrentItem, which mark only the row.
    if (mReadList)
        mReadList->SetRead(art->id, art->read);
    RefreshTreeItem(inIndex);
}

// --- the Articles window

CMyNewsArticleTreeWin::CMyNewsArticleTreeWin(CNZReadList* inReadList, TPtrObj* inPath, Uint32 inPathSize,
                                             Uint32 inChecksum)
    : CMyItemsTreeWin<SMyNewsArticle>(SRect(0, 0, 500, 200), inPath, inPathSize, inChecksum)
{
    // The title starts with its length byte, 8. The literal is split because the A of "Articles"
    // is a hex digit and would be read as part of the escape.
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x08" "Articles"));
    UWindow::SetLimits(mWindow, 420, 150, 0x7fff, 0x7fff);
    _SetWinIcon(mWindow, 413);
    mViews.newArt = MakeBarButton(mVC, SRect(3, 3, 27, 27), 223, "New Article", kCmdNewArticle);
    mViews.refresh = MakeBarButton(mVC, SRect(30, 3, 54, 27), 205, "Refresh", kCmdRefresh);
    mViews.trash = MakeBarButton(mVC, SRect(473, 3, 497, 27), 212, "Delete", kCmdDelete);
    // Both edges move with the window's right side, so the button keeps its width and its distance
    // from that side.
    mViews.trash->mSizing = sizing_MoveLeft | sizing_MoveRight;
    auto* scroll = new CScrollerView(mVC, SRect(-1, 30, 501, 201), 0x36, 0);
    scroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    scroll->SetCanFocus(true);
    auto* tree = new CMyNewsArticleTreeView(
        scroll, SRect(0, 0, scroll->GetVisibleContentWidth(), scroll->GetVisibleContentHeight()), inReadList);
    mTreeView = tree;
    tree->SetBehaviour(0x61);
    tree->mSizing = sizing_MoveRight | sizing_FullHeight;
    tree->SetCanFocus(true);
    tree->mID = kCmdArticleTree;
    tree->SetVisible(true);
    scroll->SetVisible(true);
    mVC->SetFocusView(scroll);
    gApp->mArticleTreeWinList.AddItem(this);
    // SetAccess uses the button pointers, so it must come after they are made.
    SetAccess();
}

CMyNewsArticleTreeWin::~CMyNewsArticleTreeWin()
{
    gApp->mArticleTreeWinList.RemoveItem(this);
}

void CMyNewsArticleTreeWin::GetContent()
{
    // A cached list is shown at once and not stored again. Otherwise a task is started and this
    // method returns with the content unchanged.
    if (TFieldDataObj* cached = gApp->SearchCacheArticleList(mPathData, mPathSize)) {
        SetContent(mPathData, mPathSize, cached, false);
        return;
    }
    new CMyGetNewsArtListTask(mPathData, mPathSize);
}

void CMyNewsArticleTreeWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                       bool inStoreInCache)
{
    // Clearing first matters when the field is absent or its header is bad, as SetItemsFromData
    // then would not remove the old rows.
    TreeView()->DeleteAll();
    bool any = false;
    const Uint32 n = UFieldData::GetFieldSize(inFields, kFieldNewsArtListData);
    if (n) {
        std::vector<Uint8> bytes(n);
        UFieldData::GetField(inFields, kFieldNewsArtListData, bytes.data(), n);
        any = TreeView()->SetItemsFromData(bytes.data(), n);
    }
    SetStatus(any ? kStatusNone : kStatusEmpty);
    SetAccess();
    if (inStoreInCache)
        gApp->AddCacheArticleList(inPath, inPathSize, inFields);
}

void CMyNewsArticleTreeWin::SetAccess()
{
    // Without a path both article buttons are off whatever the privileges. The delete button is
    // hidden as well as disabled, while the one for a new article stays visible.
    const bool hasPath = mPathData && mPathSize;
    mViews.newArt->SetEnable(hasPath && gApp->HasBundlePriv(kPrivPostArticles));
    const bool mayDelete = hasPath && gApp->HasBundlePriv(kPrivDeleteArticles);
    mViews.trash->SetEnable(mayDelete);
    mViews.trash->SetVisible(mayDelete);
}
