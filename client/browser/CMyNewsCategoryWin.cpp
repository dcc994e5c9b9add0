// The news windows of bundles (twin: CMyNewsCategoryWin.h).
#include "CMyNewsCategoryWin.h"

#include "CButtonView.h"
#include "CMyButtonBar.h"
#include "CMyNewsArticleTree.h"
#include "CMyNewsReadHistory.h"
#include "CPaneView.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "QuorvelNewsTasks.h"
#include "UDateTime.h"
#include "UEditText.h"
#include "UFieldData.h"
#include "UTimer.h"
#include "UWindow.h"

#include <cstring>
#include <vector>

namespace {

// Drives the news windows that show bundle listings as a list, a tree or an explorer. Opening or
// refreshing clears the view, shows the loading status and asks for the listing; a cached one goes
// to SetContent at once, otherwise a task is started. SetContent fills the view, then works out
// again which toolbar buttons are enabled. The explorer adds two further stages, from selected
// category to article list and from selected article to text, each startable directly or through a
// timer. Answers for those stages carry a category path and are shown only while that category is
// still selected.
const Uint16 kScrollOptions = 0x36;
const Uint16 kPaneScrollOptions = 0x32;
const Uint16 kRowBehaviour = 0x61;
const Uint16 kTextBoxOptions = 0x2e;
const Int32 kNewsIcon = 413;
// Wait between a selection change and the fetch it causes, used by both explorer timers, so that
// moving quickly through rows need not request each one passed.
const Uint32 kFetchDelay = 500;             // ms
const Uint32 kMaxArticleText = 65536;
// A length-prefixed string: the first byte is 4, the number of characters after it. The terminator
// the literal adds is not counted.
const Uint8 kNewsTitle[] = "\x04" "News";

// The tip goes to the button in any case; the second message is built only when there is a
// shortcut. Both texts must stay within 255 characters, because the length is kept in one byte and
// the buffers hold 256.
CIconButtonView* ToolButton(CViewHandler* inRoot, const SRect& inBounds, Int32 inIcon, const char* inTip,
                            const char* inShortcut, Uint32 inHit)
{
    CIconButtonView* btn = MakeBarButton(inRoot, inBounds, inIcon, inTip, inHit);
    if (inShortcut) {
        Uint8 tip[256], alt[256];
        // C strings become length-prefixed ones here: "Refresh" gives tip[0] = 7 and its letters
        // in tip[1] to tip[7], with no terminator copied.
        tip[0] = Uint8(std::strlen(inTip));
        std::memcpy(tip + 1, inTip, tip[0]);
        alt[0] = Uint8(std::strlen(inShortcut));
        std::memcpy(alt + 1, inShortcut, alt[0]);
        btn->SetTooltipMsg(tip, alt);
    }
    return btn;
}

// The listing view inside a scroller that fills the window below the toolbar.
CScrollerView* MakeListScroller(CContainerView* inRoot, const SRect& inBounds)
{
    auto* scroll = new CScrollerView(inRoot, inBounds, kScrollOptions, 0);
    // Visibility is not set here; InstallRowView shows the scroller once its row view is inside.
    scroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    scroll->SetCanFocus(true);
    return scroll;
}

// Common setup for the list, category tree and article tree views, which is why the view type is a
// template parameter. The hit ID becomes the view's mID, and the window is made the handler of its
// drags and drops.
template <class V>
void InstallRowView(V* inView, CScrollerView* inScroll, Uint32 inHitID, CDragAndDropHandler* inWin)
{
    inView->SetBehaviour(kRowBehaviour);
    inView->mSizing = sizing_MoveRight | sizing_FullHeight;
    inView->SetCanFocus(true);
    inView->mID = inHitID;
    inView->SetDragAndDropHandler(inWin);
    inView->SetVisible(true);
    inScroll->SetVisible(true);
}

// Takes the scroller's present visible size, so the scroller must already have its bounds when a
// row view is made from this.
SRect Content(CScrollerView* inScroll)
{
    return SRect(0, 0, inScroll->GetVisibleContentWidth(), inScroll->GetVisibleContentHeight());
}

// A null or zero-length path means the top level, which has no parent to open.
bool HasPath(CMyPathData& inWin)
{
    return inWin.mPathData && inWin.mPathSize;
}

} // namespace

void SetArticleText(CTextView* inView, TFieldDataObj* inFields)
{
    // The field size is capped before the buffer is made, so a field of 70,000 bytes allocates and
    // reads only its first 65,536.
    const Uint32 size = std::min(UFieldData::GetFieldSize(inFields, kFieldNewsArticleData), kMaxArticleText);
    std::vector<Uint8> text(size);
    if (size)
        UFieldData::ReadField(inFields, kFieldNewsArticleData, 0, text.data(), size);
    inView->SetText(text.data(), size);
    // Puts an empty selection at offset 0, so a new article starts from its beginning.
    UEditText::SetSelect(inView->mText, 0, 0);
}

// --- the shared toolbar

CMyNewsCategoryWin::CMyNewsCategoryWin(CContainerView* inRoot, Int32 inWidth)
{
    // Buttons are 24 wide and start 27 apart, leaving gaps of 3. The root container must exist by
    // now; the window classes ensure this by naming their items window base, which supplies mVC,
    // before this one.
    mViews.parentFolder = ToolButton(inRoot, SRect(3, 3, 27, 27), 221, "Open Parent", "Ctrl-^", kCmdGoParent);
    mViews.newCategory = ToolButton(inRoot, SRect(30, 3, 54, 27), 413, "Create New Category", "Alt-E",
                                    kCmdNewCategory);
    mViews.newFolder = ToolButton(inRoot, SRect(57, 3, 81, 27), 231, "Create New Bundle", "Ctrl-E", kCmdNewFolder);
    mViews.refresh = ToolButton(inRoot, SRect(84, 3, 108, 27), 205, "Refresh", "Ctrl-R", kCmdRefresh);
    mViews.trash = ToolButton(inRoot, SRect(inWidth - 27, 3, inWidth - 3, 27), 212, "Delete", "Ctrl-Del", kCmdDelete);
    // Keeps the button at the right edge as the window is resized. In a window 300 wide it starts
    // out spanning 273 to 297.
    mViews.trash->mSizing = sizing_MoveLeft | sizing_MoveRight;
}

CMyNewsCategoryWin::~CMyNewsCategoryWin() = default;

void CMyNewsCategoryWin::GetNewsContent(const void* inPath, Uint32 inPathSize)
{
    // On a hit, SetContent runs before this method returns, so callers must finish clearing and
    // setting the loading status first. On a miss, the loading status stays until an answer is
    // delivered.
    if (TFieldDataObj* cached = gApp->SearchCacheBundleList(inPath, inPathSize)) {
        // The false stops a listing that has just come from the cache from being stored there
        // again.
        SetContent(inPath, inPathSize, cached, false);
        return;
    }
    new CMyGetNewsCatListTask(inPath, inPathSize);
}

void CMyNewsCategoryWin::SetNewsAccess(const Uint8*, const void* inPath, Uint32 inPathSize, Uint16 inType)
{
    // A category can be created only inside a bundle, so a non-empty path is needed as well as the
    // privilege. A new bundle needs the privilege alone and can also go at the top level.
    mViews.newCategory->SetEnable(inPath && inPathSize && gApp->HasBundlePriv(kPrivCreateCategories));
    mViews.newFolder->SetEnable(gApp->HasBundlePriv(kPrivCreateNewsBundles));
    // The privilege asked for follows the type of the selected row. Any other type, including the
    // 0 that stands for no selection, leaves deletion off.
    const bool canDelete = (inType == newsType_Bundle && gApp->HasBundlePriv(kPrivDeleteNewsBundles)) ||
                           (inType == newsType_Category && gApp->HasBundlePriv(kPrivDeleteCategories));
    mViews.trash->SetEnable(canDelete);
    mViews.trash->SetVisible(canDelete);
}

CMyItemsWin* NewNewsCategoryWin(Uint8 inStyle, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
{
    switch (inStyle) {
        case kWindowStyleList: return new CMyNewsCategoryListWin(inPath, inPathSize, inChecksum);
        case kWindowStyleTree: return new CMyNewsCategoryTreeWin(inPath, inPathSize, inChecksum);
        // The explorer also serves as the fallback for any style value that is not list or tree.
        default: return new CMyNewsCategoryExplWin(inPath, inPathSize, inChecksum);
    }
}

CMyNewsCategoryWin* AsNewsCategoryWin(CMyItemsWin* inWin)
{
    // A cross-cast between two unrelated bases of one object, so it has to be dynamic: a static
    // cast would not compile. The result is null for a window of another kind.
    return dynamic_cast<CMyNewsCategoryWin*>(inWin);
}

// --- the list flavour

CMyNewsCategoryListWin::CMyNewsCategoryListWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyItemsListWin(SRect(0, 0, 300, 300), inPath, inPathSize, inChecksum), CMyNewsCategoryWin(mVC, 300)
{
    UWindow::SetTitle(mWindow, kNewsTitle);
    UWindow::SetLimits(mWindow, 230, 150, 0x7fff, 0x7fff);
    _SetWinIcon(mWindow, kNewsIcon);
    CScrollerView* scroll = MakeListScroller(mVC, SRect(-1, 30, 301, 301));
    auto* list = new CMyNewsCategoryListView(scroll, Content(scroll));
    mListView = list;
    InstallRowView(list, scroll, kCmdCategoryList, this);
    mVC->SetFocusView(scroll);
    // Done last, when the list view is in place, so that whoever walks the application's window
    // list finds a complete window.
    gApp->mCategoryWinList.AddItem(this);
}

CMyNewsCategoryListWin::~CMyNewsCategoryListWin()
{
    gApp->mCategoryWinList.RemoveItem(this);
}

void CMyNewsCategoryListWin::GetContent()
{
    ListView()->DeleteAll();
    // Must come before the request: a cached listing sets its own final status during
    // GetNewsContent, and setting the loading status afterwards would overwrite it.
    SetStatus(kStatusLoading);
    GetNewsContent(mPathData, mPathSize);
}

void CMyNewsCategoryListWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                        bool inStoreInCache)
{
    // AddListFromFields appends, so rows left from an earlier answer would appear twice without
    // this.
    ListView()->DeleteAll();
    const bool any = ListView()->AddListFromFields(inFields);
    SetStatus(any ? kStatusNone : kStatusEmpty);
    // Replacing the rows drops the selection, and the delete button depends on it.
    SetAccess();
    mViews.parentFolder->SetEnable(HasPath(*this));
    if (inStoreInCache)
        gApp->AddCacheBundleList(inPath, inPathSize, inFields);
}

void CMyNewsCategoryListWin::SetAccess()
{
    Uint8 name[256];
    const Uint16 type = GetSelectedItemName(name, nullptr);
    // A list shows one level only, so the window's own path is where new items go, whatever row is
    // selected.
    SetNewsAccess(name, mPathData, mPathSize, type);
}

// Either output may be null. outName needs room for 256 bytes and becomes an empty string when
// nothing is selected; the GUID stays zero unless the row is a category. The result is the row's
// type, or 0 for no selection.
Uint16 CMyNewsCategoryListWin::GetSelectedItemName(Uint8* outName, SGUID* outGUID)
{
    const SNewsCatItm* row = ListView()->GetItem(ListView()->GetFirstSelectedItem());
    if (outGUID)
        std::memset(outGUID, 0, sizeof(SGUID));
    if (!row) {
        if (outName)
            outName[0] = 0;
        return 0;
    }
    // Copies the length byte and the characters it counts: a name of 4 letters takes 5 bytes.
    if (outName)
        std::memcpy(outName, row->name, row->name[0] + 1);
    if (outGUID && row->type == newsType_Category)
        *outGUID = row->guid;
    return row->type;
}

TPtrObj* CMyNewsCategoryListWin::GetSelectedParentBundlePath(Uint32& outSize, bool& outOwned)
{
    outOwned = false;
    outSize = mPathSize;
    return mPathData;
}

// --- the tree flavour

CMyNewsCategoryTreeWin::CMyNewsCategoryTreeWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyNewsCategoryTreeWin(SRect(0, 0, 300, 300), inPath, inPathSize, inChecksum)
{
    // The delegated constructor has already set the title and icon and registered the window. What
    // remains here is the part the explorer replaces with its panes.
    UWindow::SetLimits(mWindow, 230, 150, 0x7fff, 0x7fff);
    CScrollerView* scroll = MakeListScroller(mVC, SRect(-1, 30, 301, 301));
    auto* tree = new CMyNewsCategoryTreeView(scroll, Content(scroll), &mPathData, &mPathSize, true);
    mTreeView = tree;
    InstallRowView(tree, scroll, kCmdCategoryTree, this);
    mVC->SetFocusView(scroll);
}

CMyNewsCategoryTreeWin::CMyNewsCategoryTreeWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize,
                                               Uint32 inChecksum)
    : CMyItemsTreeWin<SNewsCatItm>(inBounds, inPath, inPathSize, inChecksum),
      CMyNewsCategoryWin(mVC, inBounds.GetWidth())
{
    UWindow::SetTitle(mWindow, kNewsTitle);
    _SetWinIcon(mWindow, kNewsIcon);
    // Registration is shared by the tree and explorer windows and happens before either has made
    // its tree view; the constructor that called this one sets mTreeView next.
    gApp->mCategoryWinList.AddItem(this);
}

CMyNewsCategoryTreeWin::~CMyNewsCategoryTreeWin()
{
    gApp->mCategoryWinList.RemoveItem(this);
}

void CMyNewsCategoryTreeWin::GetContent()
{
    TreeView()->DeleteAll();
    SetStatus(kStatusLoading);
    GetNewsContent(mPathData, mPathSize);
}

void CMyNewsCategoryTreeWin::FillTree(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                      bool inStoreInCache)
{
    Uint32 index;
    // The bundle may have left the tree while its listing was on the way. The rows are then left
    // alone, but status, access and cache are still brought up to date.
    if (TreeView()->GetBundleIndex(inPath, inPathSize, index)) {
        // Removes what the bundle held before, so a refresh replaces its rows instead of adding to
        // them.
        TreeView()->DeletePath(inPath, inPathSize);
        TreeView()->AddListFromFields(inPath, inPathSize, inFields);
    }
    // Counts the whole tree, not the rows just added: opening an empty bundle inside the tree does
    // not show the empty status, because the bundle's own row still counts.
    SetStatus(TreeView()->GetTreeCount() ? kStatusNone : kStatusEmpty);
    SetAccess();
    mViews.parentFolder->SetEnable(HasPath(*this));
    if (inStoreInCache)
        gApp->AddCacheBundleList(inPath, inPathSize, inFields);
}

void CMyNewsCategoryTreeWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                        bool inStoreInCache)
{
    FillTree(inPath, inPathSize, inFields, inStoreInCache);
}

void CMyNewsCategoryTreeWin::SetAccess()
{
    Uint8 name[256];
    const Uint16 type = GetSelectedItemName(name, nullptr);
    Uint32 size = 0;
    bool owned = true;
    // Unlike in the list, the place for new items depends on the selection, because rows of
    // several levels are visible at once.
    TPtrObj* path = GetSelectedParentBundlePath(size, owned);
    SetNewsAccess(name, path, size, type);
    // Freed without testing owned, since the tree windows' GetSelectedParentBundlePath always sets
    // it to true.
    UMemory::Dispose(path);
}

Uint16 CMyNewsCategoryTreeWin::GetSelectedItemName(Uint8* outName, SGUID* outGUID)
{
    return TreeView()->GetSelectedItemName(outName, outGUID);
}

// Gives the bundle that contains the selection. With bundle B selected inside A, the index moves
// up to A before the path is built. The caller frees the result.
TPtrObj* CMyNewsCategoryTreeWin::GetSelectedParentBundlePath(Uint32& outSize, bool& outOwned)
{
    outOwned = true;
    Uint32 index = TreeView()->GetFirstSelectedTreeItem();
    // a selected bundle is held by its parent
    if (index && IsBundleType(TreeView()->GetTreeItem(index)))
        index = TreeView()->GetParentTreeIndex(index);
    return TreeView()->GetBundlePath(index, outSize);
}

// Starts from the selected row itself: for bundle B inside A it asks for the path at B, where
// GetSelectedParentBundlePath asks at A. The caller frees the result.
TPtrObj* CMyNewsCategoryTreeWin::GetSelectedBundlePath(Uint32& outSize)
{
    Uint32 index = TreeView()->GetFirstSelectedTreeItem();
    return TreeView()->GetBundlePath(index, outSize);
}

// --- the explorer flavour

CMyNewsCategoryExplWin::CMyNewsCategoryExplWin(TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyNewsCategoryTreeWin(SRect(0, 0, 640, 320), inPath, inPathSize, inChecksum)
{
    UWindow::SetLimits(mWindow, 500, 200, 0x7fff, 0x7fff);
    // The two article buttons continue the shared toolbar, whose fourth button ends at 108.
    mNewViews.newArt = ToolButton(mVC, SRect(130, 3, 154, 27), 223, "New Article", "Ctrl-A", kCmdNewArticle);
    mNewViews.replArt = ToolButton(mVC, SRect(157, 3, 181, 27), 220, "Reply", nullptr, kCmdReplyArticle);

    // Two nested panes: the outer one has the category tree on the left and the inner pane on the
    // right, and the inner one stacks the article tree above the article text.
    auto* outer = new CPaneView(mVC, SRect(0, 30, 640, 320));
    outer->mSizing = sizing_MoveRight | sizing_MoveBottom;
    auto* catScroll = new CScrollerView(outer, SRect(-1, 0, 250, 291), kPaneScrollOptions, 0);
    catScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    catScroll->SetCanFocus(true);
    // Replaces the scroller and tree of the plain tree window. mTreeView must point to this view,
    // since the inherited methods reach the tree through it.
    auto* tree = new CMyNewsCategoryTreeView(catScroll, Content(catScroll), &mPathData, &mPathSize, false);
    mTreeView = tree;
    InstallRowView(tree, catScroll, kCmdExplCategoryTree, this);
    outer->SetViewLimits(catScroll, 180, 0);

    auto* inner = new CPaneView(outer, SRect(255, 0, 640, 320));
    inner->mSizing = sizing_MoveLeft | sizing_MoveRight | sizing_MoveBottom;
    auto* artScroll = new CScrollerView(inner, SRect(0, 0, 386, 150), kPaneScrollOptions, 0);
    artScroll->mSizing = sizing_MoveRight | sizing_MoveBottom;
    artScroll->SetCanFocus(true);
    mArticleTreeView = new CMyNewsArticleTreeView(artScroll, Content(artScroll), nullptr);
    InstallRowView(mArticleTreeView, artScroll, kCmdExplArticleTree, this);
    // No category is selected yet, so there is nothing to load.
    mArticleTreeView->SetStatus(kStatusEmpty);
    inner->SetViewLimits(artScroll, 0, 50);
    mNewViews.articleScroll = MakeTextBoxView(inner, SRect(-1, 155, 387, 292), kTextBoxOptions,
                                              &mNewViews.articleText);
    mNewViews.articleScroll->mSizing = sizing_MoveRight | sizing_MoveBottom | sizing_MoveTop;
    mNewViews.articleText->SetFont(fontName_Fixed, nullptr, 12, 0);
    UEditText::SetEditable(mNewViews.articleText->mText, false);
    mNewViews.articleScroll->SetVisible(true);
    inner->SetViewLimits(mNewViews.articleScroll, 0, 70);
    inner->SetVisible(true);
    outer->SetViewLimits(inner, 300, 0);
    outer->SetVisible(true);
    outer->SetFocusView(catScroll);
    mVC->SetFocusView(outer);
    // Comes after the panes are built because it writes to both the article scroller and its text
    // view.
    SetTextColor(gApp->mOptions.ColorNews);
}

CMyNewsCategoryExplWin::~CMyNewsCategoryExplWin()
{
    // Both timers carry this window as their context, so they must not outlive it. They are null
    // if no delayed fetch was ever started.
    UTimer::Dispose(mArticleListTimer);
    UTimer::Dispose(mArticleTextTimer);
}

void CMyNewsCategoryExplWin::ClearArticleText()
{
    mNewViews.articleText->SetText(nullptr, 0);
}

void CMyNewsCategoryExplWin::GetContent()
{
    TreeView()->DeleteAll();
    SetStatus(kStatusLoading);
    mArticleTreeView->DeleteAll();
    mArticleTreeView->SetStatus(kStatusEmpty);
    // The read list belongs to the category that was selected. Kept, it could record articles of
    // the next category under the wrong one.
    mArticleTreeView->mReadList = nullptr;
    ClearArticleText();
    GetNewsContent(mPathData, mPathSize);
}

void CMyNewsCategoryExplWin::SetContent(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                        bool inStoreInCache)
{
    FillTree(inPath, inPathSize, inFields, inStoreInCache);
}

void CMyNewsCategoryExplWin::CategorySelectionChanged(bool inAtOnce)
{
    if (inAtOnce)
        GetContentArticleList();
    else
        GetContentArticleListTimer();
}

TPtrObj* CMyNewsCategoryExplWin::GetSelectedCategoryPath(Uint32& outSize, SGUID* outGUID)
{
    return TreeView()->GetSelectedCategoryPath(outSize, outGUID);
}

// Tells whether an answer still concerns what is on show. Sizes are compared before bytes, so
// memcmp never runs past the shorter path. A missing path on either side gives false, even if both
// are missing.
bool CMyNewsCategoryExplWin::IsSelectedCategory(const void* inPath, Uint32 inPathSize)
{
    Uint32 size = 0;
    TPtrObj* path = GetSelectedCategoryPath(size, nullptr);
    const bool same = path && size == inPathSize && inPath && std::memcmp(path, inPath, size) == 0;
    UMemory::Dispose(path);
    return same;
}

void CMyNewsCategoryExplWin::GetContentArticleList()
{
    // A direct call can come while a delayed one is pending; without the stop, the same list would
    // be fetched a second time.
    if (mArticleListTimer)
        UTimer::Stop(mArticleListTimer);
    // Clearing comes before the path test, so selecting a bundle or nothing also empties the
    // article panes.
    mArticleTreeView->DeleteAll();
    ClearArticleText();
    mArticleTreeView->mReadList = nullptr;
    Uint32 size = 0;
    SGUID guid;
    TPtrObj* path = GetSelectedCategoryPath(size, &guid);
    if (!path) {
        mArticleTreeView->SetStatus(kStatusEmpty);
        return;
    }
    // The path is a block this method must free, so a failure frees it and then passes the
    // exception on.
    try {
        mArticleTreeView->SetStatus(kStatusLoading);
        // Read marks are found by the category's GUID. Without a history the list is null, and
        // users of mReadList have to test for that.
        mArticleTreeView->mReadList = gApp->mNZHist ? gApp->mNZHist->GetReadList(guid) : nullptr;
        if (TFieldDataObj* cached = gApp->SearchCacheArticleList(path, size)) {
            const Uint32 n = UFieldData::GetFieldSize(cached, kFieldNewsArtListData);
            std::vector<Uint8> bytes(n);
            // A listing without data skips the read, adds no items and ends with the empty status.
            if (n)
                UFieldData::GetField(cached, kFieldNewsArtListData, bytes.data(), n);
            const bool any = mArticleTreeView->SetItemsFromData(bytes.data(), n);
            mArticleTreeView->SetStatus(any ? kStatusNone : kStatusEmpty);
        } else {
            new CMyGetNewsArtListTask(path, size);
        }
    } catch (...) {
        UMemory::Dispose(path);
        throw;
    }
    UMemory::Dispose(path);
}

void CMyNewsCategoryExplWin::GetContentArticleListTimer()
{
    // The timer is made on first use and kept for later selections; the destructor frees it.
    if (!mArticleListTimer)
        mArticleListTimer = UTimer::New(ArticleListTimer, this);
    UTimer::Start(mArticleListTimer, kFetchDelay, 0);
}

// Static because the timer takes a plain function; the window comes back through the context
// pointer. Messages other than 2 are ignored.
void CMyNewsCategoryExplWin::ArticleListTimer(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == 2)
        static_cast<CMyNewsCategoryExplWin*>(inContext)->GetContentArticleList();
}

void CMyNewsCategoryExplWin::GetContentArticleText()
{
    if (mArticleTextTimer)
        UTimer::Stop(mArticleTextTimer);
    // Clears before the early returns, so the text of the previous article does not stay when no
    // article or category is selected.
    ClearArticleText();
    Uint8 title[256];
    const Uint32 id = mArticleTreeView->ReadSelectedItemNameAndID(title);
    // An id of 0 means no article is selected; title[0] is the length byte, so 0 there means an
    // empty title.
    if (!id || !title[0])
        return;
    Uint32 size = 0;
    TPtrObj* path = GetSelectedCategoryPath(size, nullptr);
    if (!path)
        return;
    try {
        gApp->DoNewsCatOpen(path, size, id, title);
    } catch (...) {
        UMemory::Dispose(path);
        throw;
    }
    UMemory::Dispose(path);
}

void CMyNewsCategoryExplWin::GetContentArticleTextTimer()
{
    if (!mArticleTextTimer)
        mArticleTextTimer = UTimer::New(ArticleTextTimer, this);
    UTimer::Start(mArticleTextTimer, kFetchDelay, 0);
}

void CMyNewsCategoryExplWin::ArticleTextTimer(void* inContext, void*, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg == 2)
        static_cast<CMyNewsCategoryExplWin*>(inContext)->GetContentArticleText();
}

void CMyNewsCategoryExplWin::SetContentArticleList(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields,
                                                   bool inStoreInCache)
{
    // The user may have moved to another category since the request. The list is then not shown
    // but can still be cached, ready for when that category is selected again.
    if (IsSelectedCategory(inPath, inPathSize)) {
        mArticleTreeView->DeleteAll();
        ClearArticleText();
        SGUID guid;
        Uint32 size = 0;
        // Only the GUID is wanted here, but the call also returns a new path block, which is freed
        // at once.
        UMemory::Dispose(GetSelectedCategoryPath(size, &guid));
        mArticleTreeView->mReadList = gApp->mNZHist ? gApp->mNZHist->GetReadList(guid) : nullptr;
        const Uint32 n = UFieldData::GetFieldSize(inFields, kFieldNewsArtListData);
        std::vector<Uint8> bytes(n);
        if (n)
            UFieldData::GetField(inFields, kFieldNewsArtListData, bytes.data(), n);
        const bool any = mArticleTreeView->SetItemsFromData(bytes.data(), n);
        mArticleTreeView->SetStatus(any ? kStatusNone : kStatusEmpty);
        SetAccess();
    }
    if (inStoreInCache)
        gApp->AddCacheArticleList(inPath, inPathSize, inFields);
}

void CMyNewsCategoryExplWin::SetContentArticleText(const void* inPath, Uint32 inPathSize, Uint32 inID,
                                                   TFieldDataObj* inFields)
{
    // Both the article and its category must still be selected. Otherwise the text is dropped, and
    // unlike lists it is not cached here.
    if (mArticleTreeView->GetSelectedItemNameAndID(nullptr) != inID || !IsSelectedCategory(inPath, inPathSize))
        return;
    Uint8 flavor[64];
    const Uint32 n = UFieldData::GetField(inFields, kFieldNewsArticleFlavor, flavor, sizeof(flavor));
    // The buffer takes 64 bytes at most, so a longer flavour is refused outright instead of being
    // judged by its first 64 bytes.
    const bool isText = UFieldData::GetFieldSize(inFields, kFieldNewsArticleFlavor) <= sizeof(flavor) &&
                        IsFlavorText(flavor, n, "text/plain");
    if (isText) {
        SetArticleText(mNewViews.articleText, inFields);
        // An article is marked as read only once its text has been put on show; other flavours
        // leave the mark unchanged.
        if (mArticleTreeView->mReadList)
            mArticleTreeView->mReadList->SetRead(inID, true);
    }
    SetAccess();
}

void CMyNewsCategoryExplWin::SetCurrentArticle(const void* inPath, Uint32 inPathSize, Uint32 inCurrentID,
                                               Uint32 inNewID)
{
    // Moves from one article to another only if the user is still on the first. If the selection
    // has changed meanwhile, it is left as it is.
    if (!IsSelectedCategory(inPath, inPathSize) || mArticleTreeView->GetSelectedItemNameAndID(nullptr) != inCurrentID)
        return;
    mArticleTreeView->SetCurrentItem(inNewID);
    SetAccess();
}

void CMyNewsCategoryExplWin::SelectArticle(const void* inPath, Uint32 inPathSize, Uint32 inID)
{
    // Does nothing when the article is already selected, which avoids a needless selection change.
    if (!IsSelectedCategory(inPath, inPathSize) || mArticleTreeView->GetSelectedItemNameAndID(nullptr) == inID)
        return;
    mArticleTreeView->SetSelectedItem(inID);
    SetAccess();
}

void CMyNewsCategoryExplWin::SetTextColor(const SMyColorInfo& inColors)
{
    mNewViews.articleScroll->SetContentColor(inColors.backColor);
    UEditText::SetColor(mNewViews.articleText->mText, inColors.textColor);
    mNewViews.articleText->SetFontSize(inColors.textSize);
}

void CMyNewsCategoryExplWin::SetAccess()
{
    // Must run first: it sets the delete button for the selected category or bundle, and the
    // article case below may then override it.
    CMyNewsCategoryTreeWin::SetAccess();
    const Uint16 type = GetSelectedItemName(nullptr, nullptr);
    // Bundles hold no articles, so posting and replying are off whatever the privileges.
    if (type == newsType_Bundle || type == newsType_ShortBundle) {
        mNewViews.newArt->SetEnable(false);
        mNewViews.replArt->SetEnable(false);
        return;
    }
    const bool mayPost = gApp->HasBundlePriv(kPrivPostArticles);
    mNewViews.newArt->SetEnable(mayPost);
    // A reply needs an article to answer, so a selected id other than 0 is required as well as the
    // privilege.
    mNewViews.replArt->SetEnable(mayPost && mArticleTreeView->GetSelectedItemNameAndID(nullptr) != 0);
    // With the focus in the article tree, the delete button concerns articles, so their privilege
    // replaces the one chosen for the category.
    if (mArticleTreeView->mState == viewState_Focus) {
        const bool mayDelete = gApp->HasBundlePriv(kPrivDeleteArticles);
        mViews.trash->SetEnable(mayDelete);
        mViews.trash->SetVisible(mayDelete);
    }
}
