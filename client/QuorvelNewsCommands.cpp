// The threaded news commands: opening bundles, categories and articles, refreshing, deleting, creating, composing, replying, sending and stepping between articles.
#include "Quorvel.h"

#include "CMyNewsArticleTree.h"
#include "CMyNewsArticTextWin.h"
#include "CMyNewsCategoryWin.h"
#include "CMyNewsReadHistory.h"
#include "CTextView.h"
#include "MsgBox.h"
#include "QuorvelCommands.h"
#include "QuorvelNewsTasks.h"
#include "UEditText.h"
#include "UFileSys.h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "USound.h"
#include "UText.h"
#include "UWindow.h"

#include <cstring>
#include <vector>

namespace {

// Carries out the news commands for three kinds of window: bundle and category windows, article
// trees, and article text windows. NewsCommand casts the window to learn its kind and calls a
// handler, which reads the selection and path, then brings a matching open window forward, shows
// another one or starts a server task. Paths are raw blocks that travel with a byte size; StPath
// holds those a handler must free until a window takes them over. A window with both a category
// tree and an article pane serves commands of both kinds. Sending and stepping can delete the
// window passed in, so callers must not use it afterwards.
const Int16 kBoxDeleteNewsItem = 160;
const Int16 kBoxEmptyArticle = 162;
const Int16 kBoxDeleteArticle = 163;
const Uint16 kScreen = 4;
// A Pascal string: the first byte is the length, 4, and the text follows. The other titles and
// names passed around here as Uint8 pointers have the same layout.
const Uint8 kNewsTitle[] = "\x04" "News";
const char kTextFlavor[] = "text/plain";

// Only changes the pointer type and adds no length byte, so the literal must already start with
// its own.
const Uint8* PS(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

bool AltHeld(Uint32 inMods)
{
    return (inMods & mod_Alt) != 0;
}

// A path block the caller owns, freed when this goes unless released.
class StPath {
public:
    StPath() = default;
    // A null block forces the size to 0, so a failed lookup can't leave a size with no data behind
    // it.
    StPath(TPtrObj* inPath, Uint32 inSize) : mPath(inPath), mSize(inPath ? inSize : 0) {}
    ~StPath() { UMemory::Dispose(mPath); }
    StPath(const StPath&) = delete;
    StPath& operator=(const StPath&) = delete;

    // Frees the block held so far before taking the new one, so it must not be given the block it
    // already holds.
    void Reset(TPtrObj* inPath, Uint32 inSize)
    {
        UMemory::Dispose(mPath);
        mPath = inPath;
        mSize = inPath ? inSize : 0;
    }
    // Hands the block to the caller, after which the destructor has nothing to free. Sum works on
    // the block itself, so it has to be read before this call.
    TPtrObj* Release()
    {
        TPtrObj* path = mPath;
        mPath = nullptr;
        return path;
    }
    TPtrObj* Get() const { return mPath; }
    Uint32 Size() const { return mSize; }
    Uint32 Sum() const { return CMyPathData::PathSum(mPath, mSize); }

private:
    TPtrObj* mPath = nullptr;
    Uint32 mSize = 0;
};

// Returns null for a null or empty path, which callers take to mean that there is no path.
// Otherwise the result is a separate block that the caller must free or hand on.
TPtrObj* CopyPath(const void* inPath, Uint32 inSize)
{
    return inPath && inSize ? UMemory::New(inPath, inSize) : nullptr;
}

// The path with one more level of that name.
TPtrObj* ChildPath(const void* inHolder, Uint32 inHolderSize, const Uint8* inName, Uint32& outSize)
{
    // One level is two zero bytes, a length byte and up to 255 characters, so 258 bytes is the
    // most it can need. The name "News" gives 00 00 04 and four letters: 7 bytes, which is the 3
    // plus name length passed to MakePath.
    Uint8 level[3 + 255];
    level[0] = level[1] = 0;
    std::memcpy(level + 2, inName, inName[0] + 1);
    return CMyPathData::MakePath(inHolder, inHolderSize, level, 3u + inName[0], 1, &outSize);
}

// The size of the path less its last level; 0 for the top.
Uint32 ParentPathSize(const void* inPath, Uint32 inSize)
{
    if (!inPath || inSize < 2)
        return 0;
    // The path opens with a two-byte big-endian count of its levels, hence the check for at least
    // 2 bytes. With a count of 3 the result is the size of the first two levels; with a count of 1
    // it is 0. The parent is a leading part of the same block, so cutting the size is enough to
    // name it.
    const Uint16 levels = ReadBE16(inPath);
    return levels > 1 ? UFileSys::GetPathSize(inPath, inSize, levels - 1) : 0;
}

void LastName(const void* inPath, Uint32 inSize, Uint8* outName)
{
    // Starting from an empty name gives callers a valid title even when there is no path. The text
    // goes in after the length byte, so outName needs room for 256 bytes.
    outName[0] = 0;
    if (inPath && inSize)
        outName[0] = Uint8(UFileSys::GetPathTargetName(inPath, inSize, outName + 1, 255));
}

// New news windows start at the top-left of the window the command came from.
void PlaceFrom(CWindow* inWin, CWindow* inFrom)
{
    // Without a source window the new one keeps its own location as the starting point for the
    // placing below.
    if (inFrom) {
        SRect from;
        UWindow::GetBounds(inFrom->mWindow, from);
        inWin->SetLocation(SPoint(from.left, from.top));
    }
    inWin->SetAutoBounds(windowPos_Stagger, kScreen);
    inWin->SetAutoBounds(windowPos_FreeSpot, kScreen);
    // Shown only after the placing, so the window does not appear in one spot and then jump to
    // another.
    UWindow::SetVisible(inWin->mWindow, windowShow_Front);
}

// The window must already hold its path, since its content is requested as the last step here.
void ShowItemsWin(CMyItemsWin* inWin, CWindow* inFrom, const Uint8* inTitle)
{
    UWindow::SetTitle(inWin->mWindow, inTitle);
    PlaceFrom(inWin, inFrom);
    inWin->GetContent();
}

void Refuse(const char* inText)
{
    Uint8 text[256];
    // The length is kept in one byte, so a message may have at most 255 characters. One of 300
    // would be stored as 300 - 256 = 44 and shown cut short.
    text[0] = Uint8(std::strlen(inText));
    std::memcpy(text + 1, inText, text[0]);
    gApp->DisplayStandardMessage(PS("\x0E" "Server Message"), text, 1002, 1);
}

// Gives null for a null window as well as for one of another class, so the result alone can be
// tested.
CMyNewsArticleTreeWin* AsArticleTreeWin(CWindow* inWin)
{
    return dynamic_cast<CMyNewsArticleTreeWin*>(inWin);
}

CMyNewsCategoryExplWin* AsExplWin(CWindow* inWin)
{
    return dynamic_cast<CMyNewsCategoryExplWin*>(inWin);
}

} // namespace

// --- dispatch

bool CMyApplication::NewsCommand(CWindow* inWin, Uint32 inCmd, Uint32 inMods, Uint32 inHitType)
{
    // lists and trees report selection changes too; only opening a row acts
    const bool opened = inHitType == hitType_Activate || inHitType == hitType_AltActivate;
    // Handled ahead of the window casts because showing the news needs no news window, or any
    // window at all, to start from.
    if (inCmd == kCmdShowNews) {
        DoShowNewsWin();
        return true;
    }
    auto* items = dynamic_cast<CMyItemsWin*>(inWin);
    CMyNewsCategoryWin* category = AsNewsCategoryWin(items);
    CMyNewsArticleTreeWin* articles = AsArticleTreeWin(inWin);
    auto* text = dynamic_cast<CMyNewsArticTextWin*>(inWin);
    // False tells the caller that the command was not handled here. Past this point a listed
    // command returns true even when it has no meaning for this kind of window, such as a refresh
    // in an article text window.
    if (!category && !articles && !text)
        return false;
    switch (inCmd) {
        case kCmdRefresh:
            if (category)
                DoNewsFldrRefresh(items, inMods);
            else if (articles)
                DoNewsCatRefresh(articles);
            break;
        case kCmdDelete:
            if (category)
                DoNewsFldrTrash(items);
            else if (articles)
                DoNewsCatTrash(articles);
            break;
        case kCmdNewFolder:
            if (category)
                DoNewsFldrNewFldr(items);
            break;
        case kCmdNewCategory:
            if (category)
                DoNewsFldrNewCat(items);
            break;
        case kCmdGoParent:
            if (category)
                DoNewsFldrOpenParent(items, inMods);
            else if (articles)
                DoNewsCatOpenParent(articles);
            else
                DoNewsArticOpenParent(text);
            break;
        case kCmdArticleTree:
        case kCmdExplArticleTree:
            // The same command arrives when a row is merely selected, so without the opened test
            // each click or arrow key would open an article. The cast accepts both windows that
            // can show an article list.
            if (opened && (articles || AsExplWin(inWin)))
                DoNewsCatOpen(items);
            break;
        case kCmdNewArticle:
            if (articles || AsExplWin(inWin))
                DoNewsCatNewArticle(items);
            break;
        case kCmdCategoryList:
        case kCmdCategoryTree:
        case kCmdExplCategoryTree:
            if (opened && category)
                DoNewsFldrOpen(items, inMods);
            break;
        case kCmdPrevArticle:
            if (text)
                DoNewsArticGoPrev(text, inMods);
            break;
        case kCmdNextArticle:
            if (text)
                DoNewsArticGoNext(text, inMods);
            break;
        case kCmdParentArticle:
            if (text)
                DoNewsArticGoParent(text, inMods);
            break;
        case kCmdFirstChildArticle:
            if (text)
                DoNewsArticGoFirstChild(text, inMods);
            break;
        case kCmdReplyArticle:
            if (text || AsExplWin(inWin))
                DoNewsArticReply(inWin);
            break;
        case kCmdSendArticle:
            if (text)
                DoNewsArticSend(text);
            break;
        case kCmdArticleTitle:
            if (text)
                DoNewsArticTitleChanged(text);
            break;
        case kCmdClose:
        case kWindowCloseHitID:
            // A text window can refuse to close through CanClose, and then it stays open while the
            // command still counts as handled. The other news windows are closed without asking.
            if (!text || text->CanClose())
                CloseNewsWindow(inWin);
            break;
        default:
            return false;
    }
    return true;
}

// --- bundles and categories

void CMyApplication::DoNewsFldrOpen(CMyItemsWin* inWin, Uint32 inMods)
{
    CMyNewsCategoryWin* news = AsNewsCategoryWin(inWin);
    if (!mIsConnected || !mIsAgreed || !news)
        return;
    Uint8 name[256];
    SGUID guid;
    // A return value outside the four types below, such as 0, ends the command before any path is
    // built.
    const Uint16 type = news->GetSelectedItemName(name, &guid);
    if (type != newsType_Bundle && type != newsType_Category && type != newsType_ShortBundle &&
        type != newsType_ShortCategory)
        return;
    Uint32 holderSize = 0;
    bool owned = false;
    TPtrObj* holder = news->GetSelectedParentBundlePath(holderSize, owned);
    // The holder path is sometimes a fresh block and sometimes the window's own. It is given to
    // the guard only in the first case, as freeing the window's own path would leave the window
    // with a dead pointer.
    StPath holderOwner(owned ? holder : nullptr, holderSize);
    Uint32 size = 0;
    TPtrObj* child = ChildPath(holder, holderSize, name, size);
    StPath path(child, size);
    if (type == newsType_Bundle || type == newsType_ShortBundle) {
        // The lookup comes before the path is released, so on this early return the guard still
        // owns the path and frees it.
        if (CMyItemsWin* open = GetNewsFolderWinByPath(path.Get(), path.Size(), path.Sum())) {
            UWindow::BringToFront(open->mWindow);
            return;
        }
        // Alt reverses the option. The bundle replaces this window's content when both are off or
        // both are on; it gets a window of its own when just one is on. With the option off, a
        // plain open reuses the window and an Alt open makes a new one.
        if (AltHeld(inMods) == mOptions.bBrowseFolders) {
            // The size is copied out first because the order in which call arguments are evaluated
            // is not fixed. The same is done wherever a path is released into a call.
            const Uint32 pathSize = path.Size();
            inWin->SetPath(path.Release(), pathSize, 0);
            UWindow::SetTitle(inWin->mWindow, name);
            inWin->GetContent();
            return;
        }
        const Uint32 pathSize = path.Size();
        CMyItemsWin* win = NewNewsCategoryWin(mOptions.nNewsWindow, path.Release(), pathSize, 0);
        ShowItemsWin(win, inWin, name);
        return;
    }
    if (CMyItemsWin* open = GetNewsArticleListWinByPath(path.Get(), path.Size(), path.Sum())) {
        UWindow::BringToFront(open->mWindow);
        return;
    }
    // Only the full category type uses the GUID to find its read list. A short category, or a
    // missing history, gives the window a null list.
    CNZReadList* list = type == newsType_Category && mNZHist ? mNZHist->GetReadList(guid) : nullptr;
    const Uint32 pathSize = path.Size();
    auto* win = new CMyNewsArticleTreeWin(list, path.Release(), pathSize, 0);
    ShowItemsWin(win, inWin, name);
}

void CMyApplication::DoNewsFldrRefresh(CMyItemsWin* inWin, Uint32 inMods)
{
    if (!mIsConnected || !mIsAgreed)
        return;
    if (auto* list = dynamic_cast<CMyNewsCategoryListWin*>(inWin)) {
        list->ListView()->DeleteAll();
        list->SetStatus(kStatusLoading);
        new CMyGetNewsCatListTask(list->mPathData, list->mPathSize);
        return;
    }
    auto* tree = dynamic_cast<CMyNewsCategoryTreeWin*>(inWin);
    if (!tree)
        return;
    CMyNewsCategoryExplWin* expl = AsExplWin(inWin);
    // With the focus in the article pane, a refresh means the article's text. This has to be
    // decided before the lists are cleared below, or both panes would lose their content.
    if (expl && expl->mArticleTreeView->mState == viewState_Focus) {
        expl->GetContentArticleText();
        return;
    }
    if (expl) {
        expl->mArticleTreeView->DeleteAll();
        expl->mArticleTreeView->SetStatus(kStatusLoading);
    }
    // Alt drops the selection first, so the path fetched below is asked for with nothing selected.
    if (AltHeld(inMods))
        tree->TreeView()->DeselectAllTreeItems();
    Uint32 size = 0;
    bool isCategory = false;
    TPtrObj* refreshed = tree->TreeView()->RefreshSelectedBundlePath(size, &isCategory);
    StPath path(refreshed, size);
    // A selected category holds articles rather than further bundles, so it needs the article list
    // task. The category list task at the end serves the other case.
    if (isCategory) {
        ChangedCacheArticleList(path.Get(), path.Size());
        new CMyGetNewsArtListTask(path.Get(), path.Size());
        return;
    }
    if (tree->TreeView()->GetTreeCount() == 0) {
        tree->SetStatus(kStatusLoading);
        if (expl)
            expl->mArticleTreeView->SetStatus(kStatusEmpty);
    }
    new CMyGetNewsCatListTask(path.Get(), path.Size());
}

void CMyApplication::DoNewsFldrTrash(CMyItemsWin* inWin)
{
    CMyNewsCategoryWin* news = AsNewsCategoryWin(inWin);
    if (!mIsConnected || !mIsAgreed || !news)
        return;
    CMyNewsCategoryExplWin* expl = AsExplWin(inWin);
    // In the window with two panes the focus decides what is deleted: an article here, or else the
    // selected bundle or category. Without this test a delete in the article pane would go for the
    // whole category.
    if (expl && expl->mArticleTreeView->mState == viewState_Focus) {
        DoNewsCatTrash(inWin);
        return;
    }
    Uint8 name[256];
    const Uint16 type = news->GetSelectedItemName(name, nullptr);
    if (type == 0)
        return;
    if (type == newsType_ShortBundle && !HasBundlePriv(kPrivDeleteNewsBundles)) {
        Refuse("You are not allowed to delete news bundles.");
        return;
    }
    if (!HasBundlePriv(kPrivDeleteCategories)) {
        Refuse("You are not allowed to delete news categories.");
        return;
    }
    const char* kind = type == newsType_ShortBundle ? "news bundle" : "news item";
    // Answer 2 cancels. The dialog runs before the path is fetched, so nothing has been allocated
    // yet when the user backs out.
    if (MsgBox(kBoxDeleteNewsItem, kind, name) == 2)
        return;
    Uint32 size = 0;
    bool owned = false;
    TPtrObj* holder = news->GetSelectedParentBundlePath(size, owned);
    StPath holderOwner(owned ? holder : nullptr, size);
    new CMyDeleteNewsFldrItemTask(name, type, holder, size);
}

// The bundle new bundles and categories go into: the list window's own, else the selected one.
static TPtrObj* TargetBundle(CMyItemsWin* inWin, Uint32& outSize, bool& outOwned)
{
    // The tree returns a path that the caller must free, while a list window lends its own. The
    // outOwned flag carries that difference to the caller, which must not free a lent path.
    if (auto* tree = dynamic_cast<CMyNewsCategoryTreeWin*>(inWin)) {
        outOwned = true;
        return tree->GetSelectedBundlePath(outSize);
    }
    outOwned = false;
    outSize = inWin->mPathSize;
    return inWin->mPathData;
}

// Runs the name dialog; false when cancelled.
static bool AskName(CMyNewNewsCatWin& ioWin, Uint8* outName)
{
    UWindow::SetVisible(ioWin.mWindow, windowShow_Front);
    // Hit 3 only updates the Create button and keeps the dialog running; hits 1 and 2 end it.
    // Accepting an empty name returns false, just as cancelling does.
    for (;;) {
        ioWin.ProcessModal();
        switch (ioWin.GetHitID()) {
            case 1:
                ioWin.GetName(outName);
                return outName[0] != 0;
            case 2:
                return false;
            case 3:
                ioWin.UpdateCreateButton();
                break;
        }
    }
}

void CMyApplication::DoNewsFldrNewCat(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !AsNewsCategoryWin(inWin))
        return;
    if (!HasBundlePriv(kPrivCreateCategories)) {
        Refuse("You are not allowed to create news categories.");
        return;
    }
    Uint8 name[256];
    {
        CMyNewNewsCatWin dialog;
        if (!AskName(dialog, name))
            return;
    }
    Uint32 size = 0;
    bool owned = false;
    TPtrObj* path = TargetBundle(inWin, size, owned);
    StPath owner(owned ? path : nullptr, size);
    new CMyNewNewsCatTask(path, size, name);
}

void CMyApplication::DoNewsFldrNewFldr(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !AsNewsCategoryWin(inWin))
        return;
    if (!HasBundlePriv(kPrivCreateNewsBundles)) {
        Refuse("You are not allowed to create news bundles.");
        return;
    }
    Uint8 name[256];
    {
        // The length byte 0x12 is 18, the number of characters in the title. The literal is split
        // because C is a hex digit: in one piece the escape would be read as \x12C.
        CMyNewNewsCatWin dialog(PS("\x12" "Create News Folder"), "Enter a name for the new news bundle:");
        if (!AskName(dialog, name))
            return;
    }
    Uint32 size = 0;
    bool owned = false;
    TPtrObj* path = TargetBundle(inWin, size, owned);
    StPath owner(owned ? path : nullptr, size);
    new CMyNewNewsFldrTask(path, size, name);
}

void CMyApplication::DoNewsFldrOpenParent(CMyItemsWin* inWin, Uint32 inMods)
{
    // A window at the top of the news has no path and therefore no parent, so the command ends
    // here.
    if (!mIsConnected || !mIsAgreed || !inWin || !inWin->mPathData || !inWin->mPathSize)
        return;
    const bool browse = AltHeld(inMods) == mOptions.bBrowseFolders;
    const Uint32 parentSize = ParentPathSize(inWin->mPathData, inWin->mPathSize);
    // A size of 2 would hold only the level count, and 0 means the path had a single level, so
    // both stand for the top. Above 2 there is at least one named level to open.
    if (parentSize > 2) {
        StPath parent(CopyPath(inWin->mPathData, parentSize), parentSize);
        if (CMyItemsWin* open = GetNewsFolderWinByPath(parent.Get(), parent.Size(), parent.Sum())) {
            UWindow::BringToFront(open->mWindow);
            return;
        }
        Uint8 title[256];
        LastName(parent.Get(), parent.Size(), title);
        if (browse) {
            // The title was read from the parent path above, while the guard still held it. After
            // this call the block belongs to the window.
            inWin->SetPath(parent.Release(), parentSize, 0);
            UWindow::SetTitle(inWin->mWindow, title);
            inWin->GetContent();
            return;
        }
        CMyItemsWin* win = NewNewsCategoryWin(mOptions.nNewsWindow, parent.Release(), parentSize, 0);
        ShowItemsWin(win, inWin, title);
        return;
    }
    if (browse) {
        // When browsing in place, an open top window is brought forward rather than turning this
        // one into a second copy of it. Only if there is none does this window take the empty
        // path.
        if (CMyItemsWin* root = GetRootNewsFolderWin()) {
            UWindow::BringToFront(root->mWindow);
            return;
        }
        inWin->SetPath(nullptr, 0, 0);
        UWindow::SetTitle(inWin->mWindow, kNewsTitle);
        inWin->GetContent();
        return;
    }
    DoShowNewsWin();
}

void CMyApplication::DoNewsCatOpenParent(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin)
        return;
    const Uint32 parentSize = ParentPathSize(inWin->mPathData, inWin->mPathSize);
    // An article list can't turn into a bundle window in place, so the browse option plays no part
    // here. The parent always gets a window of its own kind, either one already open or a new one.
    if (parentSize <= 2) {
        DoShowNewsWin();
        return;
    }
    StPath parent(CopyPath(inWin->mPathData, parentSize), parentSize);
    if (CMyItemsWin* open = GetNewsFolderWinByPath(parent.Get(), parent.Size(), parent.Sum())) {
        UWindow::BringToFront(open->mWindow);
        return;
    }
    Uint8 title[256];
    LastName(parent.Get(), parent.Size(), title);
    CMyItemsWin* win = NewNewsCategoryWin(mOptions.nNewsWindow, parent.Release(), parentSize, 0);
    ShowItemsWin(win, inWin, title);
}

void CMyApplication::DoNewsArticOpenParent(CMyNewsArticTextWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin || !inWin->mPath)
        return;
    if (inWin->mPathSize <= 2) {
        DoShowNewsWin();
        return;
    }
    // A text window's path is that of the category holding the article, with the article known
    // only by its ID. The whole path therefore names the list to open, and no level is taken off.
    if (CMyItemsWin* open = GetNewsArticleListWinByPath(inWin->mPath, inWin->mPathSize, inWin->mPathSum)) {
        UWindow::BringToFront(open->mWindow);
        return;
    }
    Uint8 title[256];
    LastName(inWin->mPath, inWin->mPathSize, title);
    // The text window stays open and keeps its path, so the list window gets a copy. Sharing one
    // block would leave two owners for it.
    auto* win = new CMyNewsArticleTreeWin(inWin->mReadList, CopyPath(inWin->mPath, inWin->mPathSize),
                                          inWin->mPathSize, inWin->mPathSum);
    ShowItemsWin(win, inWin, title);
}

void CMyApplication::DoNewsCatRefresh(CMyItemsWin* inWin)
{
    CMyNewsArticleTreeWin* win = AsArticleTreeWin(inWin);
    if (!mIsConnected || !mIsAgreed || !win)
        return;
    // The old rows are removed before the request, so the loading status does not stand over
    // articles from the previous list.
    win->TreeView()->DeleteAll();
    win->SetStatus(kStatusLoading);
    ChangedCacheArticleList(win->mPathData, win->mPathSize);
    new CMyGetNewsArtListTask(win->mPathData, win->mPathSize);
}

// --- articles

void CMyApplication::DoNewsCatOpen(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin)
        return;
    Uint8 title[256];
    Uint32 id = 0;
    CNZReadList* list = nullptr;
    StPath path;
    if (CMyNewsArticleTreeWin* articles = AsArticleTreeWin(inWin)) {
        id = articles->TreeView()->ReadSelectedItemNameAndID(title);
        list = articles->TreeView()->mReadList;
        // The article tree lends its own path, so a copy goes into the guard. The other branch
        // stores the returned block directly because that block is the caller's to free.
        path.Reset(CopyPath(articles->mPathData, articles->mPathSize), articles->mPathSize);
    } else if (CMyNewsCategoryExplWin* expl = AsExplWin(inWin)) {
        Uint32 size = 0;
        TPtrObj* selected = expl->GetSelectedCategoryPath(size, nullptr);
        path.Reset(selected, size);
        if (!path.Get())
            return;
        id = expl->mArticleTreeView->ReadSelectedItemNameAndID(title);
        list = expl->mArticleTreeView->mReadList;
    } else {
        return;
    }
    // ID 0 means that no article is selected, so the command ends quietly and no refusal is shown.
    if (!id)
        return;
    if (!HasBundlePriv(kPrivReadArticles) || !path.Get()) {
        Refuse("You are not allowed to read articles.");
        return;
    }
    if (CMyNewsArticTextWin* open = CMyNewsArticTextWin::FindWindowByPathAndID(id, path.Get(), path.Size(), 0)) {
        UWindow::BringToFront(open->mWindow);
        return;
    }
    const Uint32 size = path.Size(), sum = path.Sum();
    // The window gets a copy because the guard's path is still needed below to search for a
    // running task or start one.
    auto* win = new CMyNewsArticTextWin(list, false, id, CopyPath(path.Get(), size), size, sum, 0);
    win->SetMyTitle(title);
    win->SetTextColor(mOptions.ColorNews);
    PlaceFrom(win, inWin);
    // Opening the same article again while its task is still found does not start a second
    // request.
    if (!SearchGetNewsArticleTask(path.Get(), size, id))
        new CMyGetNewsArticleDataTask(path.Get(), size, id, title, kTextFlavor, 0);
}

void CMyApplication::DoNewsCatOpen(const void* inPath, Uint32 inSize, Uint32 inArticleID, const Uint8* inArticleName)
{
    if (!mIsConnected || !mIsAgreed)
        return;
    // This form is for callers that have a path and an ID but no window. It starts the request
    // without creating or raising a window, and a missing path is refused in the same way as a
    // missing privilege.
    if (!HasBundlePriv(kPrivReadArticles) || !inPath || !inSize) {
        Refuse("You are not allowed to read articles.");
        return;
    }
    if (!SearchGetNewsArticleTask(inPath, inSize, inArticleID))
        new CMyGetNewsArticleDataTask(inPath, inSize, inArticleID, inArticleName, kTextFlavor, 0);
}

void CMyApplication::DoNewsCatNewArticle(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin)
        return;
    CNZReadList* list = nullptr;
    StPath path;
    if (CMyNewsArticleTreeWin* articles = AsArticleTreeWin(inWin)) {
        path.Reset(CopyPath(articles->mPathData, articles->mPathSize), articles->mPathSize);
        list = articles->TreeView()->mReadList;
    } else if (CMyNewsCategoryExplWin* expl = AsExplWin(inWin)) {
        Uint32 size = 0;
        TPtrObj* selected = expl->GetSelectedCategoryPath(size, nullptr);
        path.Reset(selected, size);
        list = expl->mArticleTreeView->mReadList;
    }
    if (!path.Get())
        return;
    const Uint32 size = path.Size(), sum = path.Sum();
    // True opens the window for composing. Both IDs are 0: the article has no number yet and,
    // unlike a reply, no parent.
    auto* win = new CMyNewsArticTextWin(list, true, 0, path.Release(), size, sum, 0);
    win->SetTextColor(mOptions.ColorNews);
    PlaceFrom(win, inWin);
}

void CMyApplication::DoNewsCatTrash(CMyItemsWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin)
        return;
    Uint8 title[256];
    Uint32 id = 0;
    StPath path;
    if (CMyNewsArticleTreeWin* articles = AsArticleTreeWin(inWin)) {
        id = articles->TreeView()->GetSelectedItemNameAndID(title);
        path.Reset(CopyPath(articles->mPathData, articles->mPathSize), articles->mPathSize);
    } else if (CMyNewsCategoryExplWin* expl = AsExplWin(inWin)) {
        id = expl->mArticleTreeView->GetSelectedItemNameAndID(title);
        Uint32 size = 0;
        TPtrObj* selected = expl->GetSelectedCategoryPath(size, nullptr);
        path.Reset(selected, size);
        if (!path.Get())
            return;
    }
    if (!id)
        return;
    // Answers 1 and 2 both delete, and 2 sets the task's last argument to true. Other answers
    // leave the article alone.
    const Uint16 answer = MsgBox(kBoxDeleteArticle, title);
    if (answer != 1 && answer != 2)
        return;
    if (!HasBundlePriv(kPrivDeleteArticles) || !path.Get()) {
        Refuse("You are not allowed to delete articles.");
        return;
    }
    new CMyNewsDeleteArticTask(path.Get(), path.Size(), id, title, answer == 2);
}

void CMyApplication::DoNewsArticSend(CMyNewsArticTextWin* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin || !inWin->IsComposing())
        return;
    if (!HasBundlePriv(kPrivPostArticles) || !inWin->mPath) {
        Refuse("You are not allowed to post articles.");
        return;
    }
    // The buffer takes a length byte and at most 31 characters, the same limit that applies to the
    // title made for a reply.
    Uint8 title[32];
    inWin->GetMyTitle(title);
    if (!inWin->mPathSize || !title[0])
        return;
    const Uint32 size = UEditText::GetTextSize(inWin->mViews.data->mText);
    if (size == 0) {
        // For an empty article, answer 2 discards the window and other answers leave it open for
        // writing. Nothing is posted in either case.
        if (MsgBox(kBoxEmptyArticle) == 2)
            delete inWin;
        return;
    }
    // one field carries the text: a longer one is refused, and the window keeps it
    if (size > kMaxFieldSize) {
        Refuse("This article is too long to post: an article holds at most 65,535 characters.");
        return;
    }
    std::vector<Uint8> text(size);
    UEditText::GetText(inWin->mViews.data->mText, text.data(), size);
    // The task is built from the window's path and parent ID, so the window may be deleted only
    // after this line.
    new CMyPostNewsTextArticle(inWin->mPath, inWin->mPathSize, inWin->mParentID, title, 0, text.data(), size);
    delete inWin;
}

void CMyApplication::DoNewsArticReply(CWindow* inWin)
{
    if (!mIsConnected || !mIsAgreed || !inWin) {
        USound::Beep();
        return;
    }
    Uint8 title[256];
    Uint32 id = 0;
    CNZReadList* list = nullptr;
    StPath path;
    if (auto* text = dynamic_cast<CMyNewsArticTextWin*>(inWin)) {
        // The title is read from the window itself, leaving room at the front for the length byte.
        // The article's ID then becomes the parent ID of the reply.
        title[0] = Uint8(UWindow::GetTitle(text->mWindow, title + 1, 255));
        path.Reset(CopyPath(text->mPath, text->mPathSize), text->mPathSize);
        id = text->mID;
        list = text->mReadList;
    } else if (CMyNewsCategoryExplWin* expl = AsExplWin(inWin)) {
        id = expl->mArticleTreeView->GetSelectedItemNameAndID(title);
        Uint32 size = 0;
        TPtrObj* selected = expl->GetSelectedCategoryPath(size, nullptr);
        path.Reset(selected, size);
        list = expl->mArticleTreeView->mReadList;
        if (!id || !path.Get())
            return;
    } else {
        return;
    }
    Uint8 replyTitle[32];
    // A title that already starts with "Re: " is kept, so replies to replies do not pile up
    // prefixes. It is still cut to 31 characters. Other titles get the prefix, which leaves 27 of
    // the 31 characters for the old title. The test is exact, so "RE: " gets a second prefix.
    if (title[0] >= 4 && std::memcmp(title + 1, "Re: ", 4) == 0) {
        replyTitle[0] = std::min<Uint8>(title[0], 31);
        std::memcpy(replyTitle + 1, title + 1, replyTitle[0]);
    } else {
        replyTitle[0] = Uint8(UText::Format(replyTitle + 1, 31, "Re: %#s", title));
    }
    const Uint32 size = path.Size(), sum = path.Sum();
    auto* win = new CMyNewsArticTextWin(list, true, 0, path.Release(), size, sum, id);
    win->SetMyTitle(replyTitle);
    win->SetTextColor(mOptions.ColorNews);
    win->SetAutoBounds(windowPos_Center, kScreen);
    win->SetAutoBounds(windowPos_FreeSpot, kScreen);
    UWindow::SetVisible(win->mWindow, windowShow_Front);
}

// Passes the edit on to the window, with no need of a connection because nothing is sent.
void CMyApplication::DoNewsArticTitleChanged(CMyNewsArticTextWin* inWin)
{
    if (inWin)
        inWin->TitleChanged();
}

// The four stepping commands differ only in the neighbour ID they take from the window and the
// command they pass on. DoNewsNavigateArticle uses that command to work out the way back.
void CMyApplication::DoNewsArticGoParent(CMyNewsArticTextWin* inWin, Uint32 inMods)
{
    if (inWin)
        DoNewsNavigateArticle(inWin, inWin->mParentID, kCmdParentArticle, inMods);
}

void CMyApplication::DoNewsArticGoFirstChild(CMyNewsArticTextWin* inWin, Uint32 inMods)
{
    if (inWin)
        DoNewsNavigateArticle(inWin, inWin->mFirstChildID, kCmdFirstChildArticle, inMods);
}

void CMyApplication::DoNewsArticGoPrev(CMyNewsArticTextWin* inWin, Uint32 inMods)
{
    if (inWin)
        DoNewsNavigateArticle(inWin, inWin->mPrevID, kCmdPrevArticle, inMods);
}

void CMyApplication::DoNewsArticGoNext(CMyNewsArticTextWin* inWin, Uint32 inMods)
{
    if (inWin)
        DoNewsNavigateArticle(inWin, inWin->mNextID, kCmdNextArticle, inMods);
}

void CMyApplication::DoNewsNavigateArticle(CMyNewsArticTextWin* inWin, Uint32 inID, Uint32 inType, Uint32 inMods)
{
    if (!mIsConnected || !mIsAgreed || !inWin || inWin->IsComposing())
        return;
    // the keys reach here past a disabled button: no article 0, and never the window's own
    if (inID == 0 || inID == inWin->mID)
        return;
    const bool alt = AltHeld(inMods);
    if (CMyNewsArticTextWin* open = CMyNewsArticTextWin::FindWindowByPathAndID(inID, inWin->mPath, inWin->mPathSize,
                                                                               inWin->mPathSum)) {
        // A plain step moves the user to the open window and closes this one, while Alt keeps
        // both.
        UWindow::BringToFront(open->mWindow);
        if (!alt)
            delete inWin;
        return;
    }
    // Only the link back to the article just left is known before the reply. Going next from
    // article 12 to 15 gives 15 a previous ID of 12 and leaves the others 0, which the check above
    // refuses to follow. Stepping to a parent sets none, since the article left need not be its
    // first child.
    Uint32 prev = 0, next = 0, parent = 0;
    switch (inType) {
        case kCmdPrevArticle: next = inWin->mID; break;
        case kCmdNextArticle: prev = inWin->mID; break;
        case kCmdFirstChildArticle: parent = inWin->mID; break;
    }
    CMyNewsArticTextWin* target = inWin;
    if (alt) {
        // With Alt the new article gets a window and a path copy of its own, and inWin keeps its
        // article and links.
        target = new CMyNewsArticTextWin(inWin->mReadList, false, inID, CopyPath(inWin->mPath, inWin->mPathSize),
                                         inWin->mPathSize, inWin->mPathSum, 0);
        target->SetTextColor(mOptions.ColorNews);
        PlaceFrom(target, inWin);
    } else {
        // This replaces the window's article ID, so the links above must be worked out from the
        // old value first.
        inWin->SetArticID(inID);
    }
    target->SetPrevArticID(prev);
    target->SetNextArticID(next);
    target->SetParentID(parent);
    target->SetFirstChildID(0);
    // The step's command goes with the request, where an article opened from a list passes 0. No
    // title is given because only the ID of the neighbour is known.
    if (!SearchGetNewsArticleTask(target->mPath, target->mPathSize, inID))
        new CMyGetNewsArticleDataTask(target->mPath, target->mPathSize, inID, nullptr, kTextFlavor, inType);
}
