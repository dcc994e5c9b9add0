// The threaded news on the application's side: the read history's life, replies routed into the news windows, showing and closing them.
#include "Quorvel.h"

#include "CMyNewsArticleTree.h"
#include "CMyNewsArticTextWin.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsReadHistory.h"
#include "QuorvelNewsTasks.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "UWindow.h"

#include <cstring>

namespace {

// Delivers news replies to whichever windows show the path they belong to, and opens, finds and
// closes those windows. The window lists hold what is open and count from 1. Standalone windows
// are looked up by path, while explorer windows are all offered the reply along with its path, as
// one of them can show folders, articles and text together. Folder and article lists may also go
// into a cache. The read history is a separate object that may be null, so its users have to test
// for that.
const Uint8 kNewsTitle[] = "\x04" "News";
const Uint16 kScreen = 4;

// A copy of a path for a window to own; null for none.
TPtrObj* CopyPath(const void* inPath, Uint32 inSize)
{
    // Null stands for the root, which has no path; either a null pointer or a size of 0 leads to
    // it.
    return inPath && inSize ? UMemory::New(inPath, inSize) : nullptr;
}

} // namespace

// --- the read history

void CMyApplication::OpenNewsHistory()
{
    // without a history the news shows no read marks; the client goes on
    try {
        // Only an SError is absorbed; any other exception still reaches the caller.
        mNZHist = new CMyNewsReadHistory(GetNewsHistRef());
    } catch (const SError&) {
        mNZHist = nullptr;
    }
}

void CMyApplication::PurgeNewsHistory()
{
    if (mNZHist)
        mNZHist->PurgeToDisk();
}

void CMyApplication::DeleteNewsHistory()
{
    delete mNZHist;
    // Cleared so that a later PurgeNewsHistory finds null and does nothing instead of using the
    // deleted object.
    mNZHist = nullptr;
}

// --- routing replies

void CMyApplication::SetBundleWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields)
{
    // The window style decides the route. In the other styles one window can cover many folders,
    // so every category window is offered the reply and it is cached as well. In list style a
    // folder has its own window, which is looked up by path; the reply is not cached here, and is
    // dropped when that window is not open.
    if (mOptions.nNewsWindow != kWindowStyleList) {
        for (Uint32 i = 1; i <= mCategoryWinList.mCount; i++)
            if (CMyNewsCategoryWin* win = AsNewsCategoryWin(mCategoryWinList.GetItem(i)))
                win->SetContent(inPath, inSize, inFields, false);
        AddCacheBundleList(inPath, inSize, inFields);
        return;
    }
    CMyItemsWin* win = GetNewsFolderWinByPath(inPath, inSize, 0);
    if (CMyNewsCategoryWin* news = AsNewsCategoryWin(win))
        news->SetContent(inPath, inSize, inFields, true);
}

void CMyApplication::SetCategoryWinContent(const void* inPath, Uint32 inSize, TFieldDataObj* inFields)
{
    // The cast also covers a failed lookup: dynamic_cast of null gives null, so a closed window is
    // simply passed over.
    if (auto* win = dynamic_cast<CMyNewsArticleTreeWin*>(GetNewsArticleListWinByPath(inPath, inSize, 0)))
        win->SetContent(inPath, inSize, inFields, false);
    for (Uint32 i = 1; i <= mCategoryWinList.mCount; i++)
        if (auto* expl = dynamic_cast<CMyNewsCategoryExplWin*>(mCategoryWinList.GetItem(i)))
            expl->SetContentArticleList(inPath, inSize, inFields, false);
    // Cached whether or not a window took the list.
    AddCacheArticleList(inPath, inSize, inFields);
}

void CMyApplication::SetArticleWinContent(const void* inPath, Uint32 inSize, Uint32 inID, TFieldDataObj* inFields)
{
    // An article window is matched by id as well as path, and nothing is cached here, unlike the
    // article list.
    if (CMyNewsArticTextWin* win = CMyNewsArticTextWin::FindWindowByPathAndID(inID, inPath, inSize, 0))
        win->SetContentsFromFields(inFields);
    for (Uint32 i = 1; i <= mCategoryWinList.mCount; i++)
        if (auto* expl = dynamic_cast<CMyNewsCategoryExplWin*>(mCategoryWinList.GetItem(i)))
            expl->SetContentArticleText(inPath, inSize, inID, inFields);
}

void CMyApplication::SetCurrentArticle(const void* inPath, Uint32 inSize, Uint32 inSum, Uint32 inOldID,
                                       Uint32 inNewID)
{
    if (auto* win = dynamic_cast<CMyNewsArticleTreeWin*>(GetNewsArticleListWinByPath(inPath, inSize, inSum)))
        if (win->TreeView()->GetSelectedItemNameAndID(nullptr) == inOldID)
            win->TreeView()->SetCurrentItem(inNewID);
    for (Uint32 i = 1; i <= mCategoryWinList.mCount; i++)
        if (auto* expl = dynamic_cast<CMyNewsCategoryExplWin*>(mCategoryWinList.GetItem(i)))
            expl->SetCurrentArticle(inPath, inSize, inOldID, inNewID);
}

void CMyApplication::SelectArticle(const void* inPath, Uint32 inSize, Uint32 inSum, Uint32 inID)
{
    if (auto* win = dynamic_cast<CMyNewsArticleTreeWin*>(GetNewsArticleListWinByPath(inPath, inSize, inSum)))
        if (win->TreeView()->GetSelectedItemNameAndID(nullptr) != inID)
            win->TreeView()->SetSelectedItem(inID);
    for (Uint32 i = 1; i <= mCategoryWinList.mCount; i++)
        if (auto* expl = dynamic_cast<CMyNewsCategoryExplWin*>(mCategoryWinList.GetItem(i)))
            expl->SelectArticle(inPath, inSize, inID);
}

CMyGetNewsArticleDataTask* CMyApplication::SearchGetNewsArticleTask(const void* inPath, Uint32 inSize, Uint32 inID)
{
    for (Uint32 i = 1; i <= mTaskList.mCount; i++)
        if (auto* task = dynamic_cast<CMyGetNewsArticleDataTask*>(mTaskList.GetItem(i)))
            if (!task->IsFinished() && task->GetThisNewsArticle(inPath, inSize, inID))
                return task;
    return nullptr;
}

// --- showing and closing

void CMyApplication::ShowThreadedNews()
{
    // An open root window is only raised, not loaded again.
    if (CMyItemsWin* win = GetRootNewsFolderWin()) {
        UWindow::BringToFront(win->mWindow);
        return;
    }
    CMyItemsWin* win = NewNewsCategoryWin(mOptions.nNewsWindow, nullptr, 0, 0);
    UWindow::SetTitle(win->mWindow, kNewsTitle);
    win->SetAutoBounds(windowPos_Center, kScreen);
    win->SetAutoBounds(windowPos_FreeSpot, kScreen);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
    // Comes last, so the window is already on screen when its content is asked for.
    win->GetContent();
}

void CMyApplication::DoShowNewsWin()
{
    // Being connected is not enough: the agreement must have been accepted too.
    if (!mIsConnected || !mIsAgreed)
        return;
    // servers before 150 have only the flat news, which is shown elsewhere
    if (mServerVers < 150)
        return;
    ShowThreadedNews();
}

void CMyApplication::CloseNewsWindow(CWindow* inWin)
{
    if (!inWin)
        return;
    // A window is deleted only if one of the three news lists holds it; indexes count from 1, so 0
    // means not found. The pointer must still be a live window, because dynamic_cast reads its
    // type.
    if (mCategoryWinList.GetItemIndex(static_cast<CMyItemsWin*>(dynamic_cast<CMyItemsWin*>(inWin))) ||
        mArticleTreeWinList.GetItemIndex(dynamic_cast<CMyItemsWin*>(inWin)) ||
        mNewsArticTxtWinList.GetItemIndex(inWin))
        delete inWin;
}

void CMyApplication::DoCloseAllNewsWindows()
{
    // Takes the first item until the list is empty. Deleting a window must also remove it from its
    // list, or the loop would meet the same pointer again.
    while (CMyItemsWin* win = mCategoryWinList.GetItem(1))
        delete win;
    while (CMyItemsWin* win = mArticleTreeWinList.GetItem(1))
        delete win;
    while (CWindow* win = mNewsArticTxtWinList.GetItem(1))
        delete win;
}

// --- the news opened at a start-up path

void CMyApplication::ShowStartupNews(const void* inPath, Uint32 inSize, TFieldDataObj* inFields,
                                     const Uint8* inCategoryName)
{
    // A size of 0 means the root.
    CMyItemsWin* win = inSize ? GetNewsFolderWinByPath(inPath, inSize, 0) : GetRootNewsFolderWin();
    if (win) {
        // Old entries are cleared before the supplied fields are put in, whichever of the two
        // views the window has.
        if (auto* list = dynamic_cast<CMyNewsCategoryListWin*>(win))
            list->ListView()->DeleteAll();
        else if (auto* tree = dynamic_cast<CMyNewsCategoryTreeWin*>(win))
            tree->TreeView()->DeleteAll();
        UWindow::BringToFront(win->mWindow);
    } else {
        win = NewNewsCategoryWin(mOptions.nNewsWindow, CopyPath(inPath, inSize), inSize, 0);
        Uint8 title[256];
        if (inSize) {
            // The last part of the path becomes the title; 256 bytes hold the length and at most
            // 255 characters.
            title[0] = Uint8(UFileSys::GetPathTargetName(inPath, inSize, title + 1, 255));
            UWindow::SetTitle(win->mWindow, title);
        } else {
            UWindow::SetTitle(win->mWindow, kNewsTitle);
        }
        win->SetAutoBounds(windowPos_Center, kScreen);
        UWindow::SetVisible(win->mWindow, windowShow_Front);
    }
    CMyNewsCategoryWin* news = AsNewsCategoryWin(win);
    // The fields are already at hand, so GetContent is not called as it is in ShowThreadedNews.
    // The names must be in the view before SelectNames can find one.
    news->SetContent(inPath, inSize, inFields, true);
    if (!inCategoryName || !inCategoryName[0])
        return;
    Uint32 found = 0;
    if (auto* list = dynamic_cast<CMyNewsCategoryListWin*>(win))
        found = list->ListView()->SelectNames(inCategoryName);
    else if (auto* tree = dynamic_cast<CMyNewsCategoryTreeWin*>(win))
        found = tree->TreeView()->SelectNames(inCategoryName);
    // DoNewsFldrOpen is given no name, only the window, so it depends on the selection just made.
    // When nothing matched, the folder stays open and the user gets a message.
    if (found)
        DoNewsFldrOpen(win, 0);
    else
        DisplayStandardMessage(reinterpret_cast<const Uint8*>("\x0E" "Server Message"),
                               reinterpret_cast<const Uint8*>("\x2A" "The specified category could not be found."),
                               1002, 1);
}
