// The views of a news bundle listing (twin: CMyNewsCategoryViews.h).
#include "CMyNewsCategoryViews.h"

#include "CMyNewsCategoryWin.h"
#include "CMyPathData.h"
#include "Quorvel.h"
#include "UDateTime.h"
#include "UFileSys.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UText.h"
#include "UUserInterface.h"

#include <cstring>
#include <vector>

namespace {

// Shows the bundles and categories of a news listing, either as a flat list or as a tree that
// loads its branches when they are opened. Both views turn listing fields into heap records with
// their own icon, and must give each back through FreeNewsCatRow. In the tree, GetBundlePath turns
// a row into a path block and GetBundleIndex finds the row for such a block; filling, emptying and
// refreshing a branch rest on this pair. The tree reads the window's path through pointers, so it
// sees changes to it. Selection and disclosure changes are passed to the hosting window, which
// does the fetching.
const Uint32 kDarkenTransform = 0x4000;
const Uint32 kIconAlign = align_CenterHoriz | align_CenterVert;
const Uint16 kVisibleAlign = 0x180;
const Uint32 kArrowDelay = 500;         // ms: arrow keys within this fetch through the timer

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

// A category is bold only while it has unread articles; rows of the other types are bold
// regardless.
bool IsBold(const SNewsCatItm& inRow)
{
    return inRow.type != newsType_Category || inRow.unread;
}

// Lower-cased copies compared whole.
bool SameLowercase(const Uint8* inLower, const Uint8* inName)
{
    // The caller must have lower-cased inLower already; only the row's name is converted here.
    // Unequal lengths end the test before any copying.
    if (inLower[0] != inName[0])
        return false;
    Uint8 name[256];
    std::memcpy(name, inName, inName[0] + 1);
    UText::MakeLowercase(name + 1, name[0]);
    return std::memcmp(name + 1, inLower + 1, name[0]) == 0;
}


} // namespace

// Makes the heap copy that a view keeps. The copied icon pointer is cleared and a new icon is
// loaded, so the record releases only what it loaded itself. If loading throws, the copy is
// deleted and the exception goes on to the caller.
SNewsCatItm* NewNewsCatRow(const SNewsCatItm& inRow)
{
    auto* row = new SNewsCatItm(inRow);
    row->icon = nullptr;
    try {
        row->icon = UIcon::Load(NewsCatIconID(row->type));
    } catch (...) {
        delete row;
        throw;
    }
    return row;
}

// The counterpart of NewNewsCatRow: a plain delete would leave the icon unreleased. Null is
// accepted.
void FreeNewsCatRow(SNewsCatItm* inRow)
{
    if (!inRow)
        return;
    UIcon::Release(inRow->icon);
    delete inRow;
}

void DrawNewsCatRow(TImageObj* inImage, const SNewsCatItm& inRow, const SRect& inIconRect, const SRect& inCountRect,
                    const SRect& inNameRect, bool inSelectedActive)
{
    if (inRow.icon)
        UIcon::Draw(inRow.icon, inImage, inIconRect, kIconAlign, inSelectedActive ? kDarkenTransform : 0);
    // Short bundles and other types show no count. The largest 32-bit count takes 10 digits, so
    // with brackets and the closing zero it needs 13 of the 15 bytes.
    if (inRow.type == newsType_Bundle || inRow.type == newsType_Category) {
        char count[15];
        const Uint32 n = UText::Format(count, sizeof(count), "(%lu)", (unsigned long)inRow.count);
        UGraphics::DrawText(inImage, inCountRect, count, n, 0, align_Right | align_CenterVert);
    }
    UGraphics::SetFontEffect(inImage, IsBold(inRow) ? fontEffect_Bold : 0);
    UGraphics::DrawText(inImage, inNameRect, inRow.name + 1, inRow.name[0], 0, align_Left | align_CenterVert);
    // The effect is put back so that later drawing on this image is not bold.
    UGraphics::SetFontEffect(inImage, 0);
}

// --- the list

CMyNewsCategoryListView::CMyNewsCategoryListView(CViewHandler* inHandler, const SRect& inBounds)
    : CMyListStatusView(inHandler, inBounds)
{
}

CMyNewsCategoryListView::~CMyNewsCategoryListView()
{
    // Rows are taken from the end until RemoveItem returns null, which is expected for position 0
    // of the emptied list.
    while (SNewsCatItm* row = mList.RemoveItem(mList.mCount))
        FreeNewsCatRow(row);
}

Int32 CMyNewsCategoryListView::CompareNames(SNewsCatItm* inA, SNewsCatItm* inB, void*)
{
    if (!inA || !inB)
        return 0;
    // Names are compared without case over the shorter length, and a tie is settled by length.
    // "News" and "Newsgroup" agree over 4 characters, then 4 - 9 = -5 puts "News" first.
    const Uint32 shorter = std::min(inA->name[0], inB->name[0]);
    const Int32 order = UText::CompareInsensitive(inA->name + 1, inB->name + 1, shorter);
    if (order)
        return order;
    return Int32(inA->name[0]) - Int32(inB->name[0]);
}

bool CMyNewsCategoryListView::AddListFromFields(TFieldDataObj* inFields)
{
    std::vector<SNewsCatItm> rows;
    ReadNewsCatListing(inFields, gApp ? gApp->mNZHist : nullptr, rows);
    // Rows are added to those already there, so a caller that wants to replace the list must call
    // DeleteAll first. The old count is kept to tell whether this listing brought any.
    const Uint32 before = mList.mCount;
    mList.Preallocate(Uint32(rows.size()));
    for (const SNewsCatItm& row : rows)
        mList.AddItem(NewNewsCatRow(row));
    // a stable order: rows of equal names keep theirs
    std::stable_sort(mList.mData, mList.mData + mList.mCount, [](void* a, void* b) {
        return CompareNames(static_cast<SNewsCatItm*>(a), static_cast<SNewsCatItm*>(b), nullptr) < 0;
    });
    if (mList.mCount > before)
        ItemsInserted(before + 1, mList.mCount - before);
    return mList.mCount > before;
}

// Selects the first row whose whole name matches without regard to case and returns its position,
// counted from 1. With no match it returns 0 and leaves the selection alone.
Uint32 CMyNewsCategoryListView::SelectNames(const Uint8* inName)
{
    Uint8 lower[256];
    std::memcpy(lower, inName, inName[0] + 1);
    UText::MakeLowercase(lower + 1, lower[0]);
    for (Uint32 i = 1; i <= mList.mCount; i++) {
        if (!SameLowercase(lower, mList.GetItem(i)->name))
            continue;
        DeselectAll();
        SetItemSelect(i, true);
        MakeItemVisible(i, kVisibleAlign);
        return i;
    }
    return 0;
}

void CMyNewsCategoryListView::DeleteAll()
{
    // The loop brings mCount down to 0, so the count is saved for the notice to the view, which is
    // skipped if the list was already empty.
    const Uint32 count = mList.mCount;
    while (SNewsCatItm* row = mList.RemoveItem(mList.mCount))
        FreeNewsCatRow(row);
    if (count)
        ItemsRemoved(1, count);
}

void CMyNewsCategoryListView::ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect&,
                                       Uint32)
{
    const SNewsCatItm* row = mList.GetItem(inItem);
    if (!row)
        return;
    const SRect& r = inItemRect;
    const bool selected = IsItemSelected(inItem);
    const bool active = mState == viewState_Focus && mIsEnabled;
    SColor ink = color_Black;
    if (selected) {
        SColor back, text;
        UUserInterface::GetHighlightColor(&back, &text);
        UGraphics::SetInkColor(inImage, back);
        const SRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom);
        // With the focus the selection is a filled bar with highlight text; without it only a
        // frame is drawn, and the text stays black because nothing dark lies behind it.
        if (active) {
            UGraphics::FillRect(inImage, inner);
            ink = text;
        } else {
            UGraphics::FrameRect(inImage, inner);
        }
    }
    UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonHilite));
    UGraphics::FrameRect(inImage, SRect(r.left, r.top, r.right, r.bottom + 1));
    // The ink was used for the highlight and the row's frame, so it must be set again before the
    // text is drawn.
    UGraphics::SetInkColor(inImage, ink);
    DrawNewsCatRow(inImage, *row, SRect(r.left + 5, r.top + 2, r.left + 21, r.top + 18),
                   SRect(r.right - 25, r.top + 2, r.right - 5, r.top + 18),
                   SRect(r.left + 29, r.top + 2, r.right - 30, r.top + 18), selected && active);
}

void CMyNewsCategoryListView::SetItemSelect(Uint32 inItem, bool inSelect)
{
    // The base class goes first so that the window sees the new selection when it updates its
    // access.
    CMyListStatusView::SetItemSelect(inItem, inSelect);
    if (auto* win = dynamic_cast<CMyNewsCategoryWin*>(GetDragAndDropHandler()))
        win->SetAccessNews();
}

// --- the tree

CMyNewsCategoryTreeView::CMyNewsCategoryTreeView(CViewHandler* inHandler, const SRect& inBounds,
                                                 TPtrObj* const* inPathData, const Uint32* inPathSize,
                                                 bool inTreeExpl)
    : CMyTreeStatusView<SNewsCatItm>(inHandler, inBounds), mPathData(inPathData), mPathSize(inPathSize),
      mTreeExpl(inTreeExpl)
{
}

CMyNewsCategoryTreeView::~CMyNewsCategoryTreeView()
{
    DeleteAll();
}

// Returns null when the view is hosted by something other than a news category window, so callers
// must test the result.
CMyNewsCategoryWin* CMyNewsCategoryTreeView::Window() const
{
    return dynamic_cast<CMyNewsCategoryWin*>(GetDragAndDropHandler());
}

Int32 CMyNewsCategoryTreeView::CompareNames(void* inA, void* inB, void* inRef)
{
    return CMyNewsCategoryListView::CompareNames(static_cast<SNewsCatItm*>(inA), static_cast<SNewsCatItm*>(inB),
                                                 inRef);
}

void CMyNewsCategoryTreeView::DeleteAll()
{
    // The records are freed while the tree can still be indexed; ClearTree then drops the rows
    // that pointed to them.
    for (Uint32 i = 1; i <= GetTreeCount(); i++)
        FreeNewsCatRow(GetTreeItem(i));
    ClearTree();
}

// Empties a branch but keeps its own row. The descendants are the unbroken run of deeper rows
// after inIndex, and their records are freed before RemoveChildTree takes the rows away.
void CMyNewsCategoryTreeView::FreeChildRecords(Uint32 inIndex)
{
    const Uint32 level = GetTreeItemLevel(inIndex);
    for (Uint32 i = inIndex + 1; i <= GetTreeCount() && GetTreeItemLevel(i) > level; i++)
        FreeNewsCatRow(GetTreeItem(i));
    RemoveChildTree(inIndex);
}

bool CMyNewsCategoryTreeView::AddListFromFields(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields)
{
    Uint32 parent;
    // A listing is placed by its path, not by the selection. If no row matches that path any more,
    // for instance because the branch was removed meanwhile, the listing is dropped.
    if (!GetBundleIndex(inPath, inPathSize, parent))
        return false;
    std::vector<SNewsCatItm> rows;
    ReadNewsCatListing(inFields, gApp ? gApp->mNZHist : nullptr, rows);
    for (const SNewsCatItm& row : rows) {
        SNewsCatItm* record = NewNewsCatRow(row);
        // Both bundle types are added as rows that can be opened, even though their contents are
        // not loaded yet.
        const bool bundle = row.type == newsType_Bundle || row.type == newsType_ShortBundle;
        // A record the tree did not accept is still owned here and must be freed.
        if (!AddTreeItem(parent, record, bundle))
            FreeNewsCatRow(record);
    }
    Sort(parent, CompareNames, nullptr);
    return !rows.empty();
}

Uint32 CMyNewsCategoryTreeView::SelectNames(const Uint8* inName)
{
    Uint8 lower[256];
    std::memcpy(lower, inName, inName[0] + 1);
    UText::MakeLowercase(lower + 1, lower[0]);
    SNewsCatItm* row;
    Uint32 index = 0;
    // Only rows yielded by GetNextVisibleTreeItem are compared, unlike FindArticle-style searches
    // over the whole tree, so a name inside a collapsed bundle is not matched.
    while (GetNextVisibleTreeItem(row, index)) {
        if (!row || !SameLowercase(lower, row->name))
            continue;
        DeselectAllTreeItems();
        SelectTreeItem(index, true);
        MakeTreeItemVisibleInList(index, kVisibleAlign);
        return index;
    }
    return 0;
}

// Removes what lies below the path, not the bundle's own row. Index 0 means the window's own path
// and clears the whole tree; a path that is not found changes nothing.
void CMyNewsCategoryTreeView::DeletePath(const void* inPath, Uint32 inPathSize)
{
    Uint32 index;
    if (!GetBundleIndex(inPath, inPathSize, index))
        return;
    if (index == 0)
        DeleteAll();
    else
        FreeChildRecords(index);
}

Uint16 CMyNewsCategoryTreeView::GetSelectedItemName(Uint8* outName, SGUID* outGUID)
{
    const SNewsCatItm* row = GetTreeItem(GetFirstSelectedTreeItem());
    // The id is zeroed first, so it stays zero for anything but a category. The result is the
    // row's type, or 0 with nothing selected.
    if (outGUID)
        std::memset(outGUID, 0, sizeof(SGUID));
    if (!row) {
        if (outName)
            outName[0] = 0;
        return 0;
    }
    if (outName)
        std::memcpy(outName, row->name, row->name[0] + 1);
    if (outGUID && row->type == newsType_Category)
        *outGUID = row->guid;
    return row->type;
}

// Returns a new block that the caller must dispose of, or null with size 0 when the selection is
// not a category with a name.
TPtrObj* CMyNewsCategoryTreeView::GetSelectedCategoryPath(Uint32& outSize, SGUID* outGUID)
{
    outSize = 0;
    Uint32 index = GetFirstSelectedTreeItem();
    const SNewsCatItm* row = GetTreeItem(index);
    if (outGUID)
        std::memset(outGUID, 0, sizeof(SGUID));
    if (!row || row->type != newsType_Category || row->name[0] == 0)
        return nullptr;
    if (outGUID)
        *outGUID = row->guid;
    Uint32 bundleSize = 0;
    // This call changes index to that of the enclosing bundle, so the category's own data must
    // come from row, fetched before.
    TPtrObj* bundle = GetBundlePath(index, bundleSize);
    Uint8 level[3 + 255];
    // One path level is two zero bytes, a length byte and the name: "abc" becomes 0, 0, 3, a, b,
    // c, which is 3 + 3 = 6 bytes.
    level[0] = level[1] = 0;
    std::memcpy(level + 2, row->name, row->name[0] + 1);
    TPtrObj* path = nullptr;
    try {
        path = CMyPathData::MakePath(bundle, bundleSize, level, 3u + row->name[0], 1, &outSize);
    } catch (...) {
        UMemory::Dispose(bundle);
        throw;
    }
    UMemory::Dispose(bundle);
    return path;
}

// Gives the path to be fetched again; the caller must dispose of it. For a bundle the rows below
// it are removed first, whereas a category's path is returned with the tree unchanged.
TPtrObj* CMyNewsCategoryTreeView::RefreshSelectedBundlePath(Uint32& outSize, bool* outIsCategory)
{
    if (outIsCategory)
        *outIsCategory = false;
    // the explorer lists a selected category's articles again
    if (!mTreeExpl) {
        const SNewsCatItm* row = GetTreeItem(GetFirstSelectedTreeItem());
        if (row && row->type == newsType_Category) {
            if (TPtrObj* path = GetSelectedCategoryPath(outSize, nullptr)) {
                if (outIsCategory)
                    *outIsCategory = true;
                return path;
            }
        }
    }
    Uint32 selected = GetFirstSelectedTreeItem();
    Uint32 index = selected;
    // When the selected row is no bundle, index moves to its parent. DeletePath then removes the
    // selected row with its siblings, so the bundle is selected in its place below.
    TPtrObj* path = GetBundlePath(index, outSize);
    DeletePath(path, outSize);
    if (selected && index && index <= GetTreeCount()) {
        SelectTreeItem(index, true);
        if (GetDisclosure(index) != disclosure_Disclosed) {
            // Tells DisclosureChanged not to fetch when the bundle is opened here, since the
            // caller gets the path for that purpose.
            mRefreshBundleIndex = index;
            SetDisclosure(index, disclosure_Disclosed);
        }
    }
    return path;
}

// Follows the path level by level to a row. An index of 0 with true means the window's own path;
// failure also leaves 0, so callers must test the result before using the index.
bool CMyNewsCategoryTreeView::GetBundleIndex(const void* inPath, Uint32 inPathSize, Uint32& outIndex)
{
    outIndex = 0;
    const Uint32 ownSize = *mPathSize;
    const Uint8* own = static_cast<const Uint8*>(*mPathData);
    // No path matches only a window that has none itself.
    if (!inPath || inPathSize == 0)
        return !own || ownSize == 0;
    // The shortest path has a two-byte level count, two bytes, a length byte and one character of
    // name.
    if (inPathSize < 6)
        return false;
    const Uint8* p = static_cast<const Uint8*>(inPath);
    Uint32 levels = ReadBE16(p);
    Uint32 at = 2;
    if (own && ownSize) {
        // The level counts in the first two bytes differ for a deeper path, so only the bytes
        // after them must agree. If the window's path is "ab" (7 bytes) and inPath is "ab", "cd"
        // (12 bytes, 2 levels), one level remains, starting at offset 7.
        if (inPathSize < ownSize || ownSize < 2 || std::memcmp(p + 2, own + 2, ownSize - 2) != 0)
            return false;
        const Uint32 ownLevels = ReadBE16(own);
        if (levels < ownLevels)
            return false;
        levels -= ownLevels;
        at = ownSize;
    }
    Uint32 current = 0;
    for (Uint32 level = 0; level < levels; level++) {
        if (GetChildTreeCount(current) == 0)
            return false;
        // The offset at does not pass inPathSize, so this unsigned difference cannot wrap. More
        // than two bytes must remain for the length byte to be readable.
        if (inPathSize - at <= 2)
            return false;
        at += 2;
        const Uint32 length = p[at];
        // An empty name, or one running past the end of the block, ends the search.
        if (length == 0 || inPathSize - at - 1 < length)
            return false;
        const Uint8* name = p + at + 1;
        at += 1 + length;
        // the children of the current row, sibling by sibling
        Uint32 child = current + 1;
        const Uint32 childLevel = current ? GetTreeItemLevel(current) + 1 : 1;
        Uint32 found = 0;
        // The scan stops at the first row above the children's level. Deeper rows are passed over,
        // and names must match byte for byte, case included.
        while (child <= GetTreeCount() && GetTreeItemLevel(child) >= childLevel) {
            const SNewsCatItm* row = GetTreeItem(child);
            if (GetTreeItemLevel(child) == childLevel && IsBundleType(row) && row->name[0] == length &&
                std::memcmp(row->name + 1, name, length) == 0) {
                found = child;
                break;
            }
            child++;
        }
        if (!found)
            return false;
        current = found;
    }
    outIndex = current;
    return true;
}

// Builds a new path block for a bundle, which the caller must dispose of. A row that is no bundle
// moves ioIndex to its parent, and at the top level the result is a copy of the window's own path,
// or null if it has none.
TPtrObj* CMyNewsCategoryTreeView::GetBundlePath(Uint32& ioIndex, Uint32& outSize)
{
    const Uint32 ownSize = *mPathSize;
    const Uint8* own = static_cast<const Uint8*>(*mPathData);
    outSize = 0;
    const SNewsCatItm* row = GetTreeItem(ioIndex);
    if (ioIndex && row && !IsBundleType(row))
        ioIndex = GetParentTreeIndex(ioIndex);
    if (ioIndex == 0 || !GetTreeItem(ioIndex)) {
        ioIndex = 0;
        if (!own || ownSize == 0)
            return nullptr;
        outSize = ownSize;
        return UMemory::New(own, ownSize);
    }
    // the bundle and its ancestors, innermost first
    std::vector<const SNewsCatItm*> chain;
    // Starts with the window's own path, or with 2 bytes for the level count alone. Each level
    // adds its name and 3 bytes: "xyz" holding "ab" gives 2 + 6 + 5 = 13.
    Uint32 size = own && ownSize ? ownSize : 2;
    for (Uint32 i = ioIndex; i; i = GetParentTreeIndex(i)) {
        chain.push_back(GetTreeItem(i));
        size += chain.back()->name[0] + 3u;
    }
    if (size < 6)
        return nullptr;
    auto* path = static_cast<Uint8*>(UMemory::NewClear(size));
    Uint32 levels = 0;
    if (own && ownSize) {
        std::memcpy(path, own, ownSize);
        levels = ReadBE16(own);
    }
    // The chain runs from the innermost bundle outwards, so the block is filled from its end. In
    // the 13-byte example "ab" goes to offset 8 and "xyz" to offset 2, right after the count.
    Uint32 end = size;
    for (const SNewsCatItm* item : chain) {
        end -= item->name[0] + 3u;
        path[end] = path[end + 1] = 0;
        std::memcpy(path + end + 2, item->name, item->name[0] + 1);
    }
    // This overwrites the count copied from the window's path with the total number of levels.
    WriteBE16(path, Uint16(levels + chain.size()));
    outSize = size;
    return path;
}

bool CMyNewsCategoryTreeView::KeyDown(const SKeyMsgData& inMsg)
{
    // The time must be set before the base class moves the selection. It is noted only when
    // mTreeExpl is false, as SelectionChanged reads it only then.
    if (!mTreeExpl && (inMsg.keyCode == key_Up || inMsg.keyCode == key_Down || inMsg.keyCode == key_Left ||
                       inMsg.keyCode == key_Right))
        mKeyDownTime = UDateTime::GetMilliseconds();
    return CMyTreeStatusView<SNewsCatItm>::KeyDown(inMsg);
}

void CMyNewsCategoryTreeView::SelectionChanged(Uint32, SNewsCatItm*, bool)
{
    CMyNewsCategoryWin* win = Window();
    if (!win)
        return;
    win->SetAccessNews();
    // Passes true when the last arrow key is more than 500 ms back, as with a mouse click after a
    // pause, and false while arrow keys are moving the selection.
    if (!mTreeExpl)
        win->CategorySelectionChanged(UDateTime::GetMilliseconds() - mKeyDownTime > kArrowDelay);
}

void CMyNewsCategoryTreeView::DisclosureChanged(Uint32 inIndex, SNewsCatItm*, Uint8 inState)
{
    // A bundle is fetched when it is opened without any rows below it; one already filled opens as
    // it is. The bundle being opened by a refresh is left out.
    if (inIndex != mRefreshBundleIndex && inState == disclosure_Disclosed && GetChildTreeCount(inIndex) == 0) {
        Uint32 index = inIndex;
        Uint32 size = 0;
        // GetBundlePath may change the index it is given, so a copy is passed.
        if (TPtrObj* path = GetBundlePath(index, size)) {
            DeletePath(path, size);
            try {
                if (CMyNewsCategoryWin* win = Window())
                    win->GetNewsContent(path, size);
            } catch (...) {
                UMemory::Dispose(path);
                throw;
            }
            // The path is disposed of as soon as GetNewsContent returns, or in the handler above
            // if it throws.
            UMemory::Dispose(path);
        }
    }
    // The mark serves for a single disclosure change; left set, it would stop that bundle from
    // loading when opened later.
    mRefreshBundleIndex = 0;
}

void CMyNewsCategoryTreeView::ItemDraw(Uint32, Uint32, SNewsCatItm* inRecord, SItem* inItem, TImageObj* inImage,
                                       const SRect& inRowRect, const SRect&, Uint32)
{
    if (!inRecord)
        return;
    const SRect& r = inRowRect;
    const bool active = mState == viewState_Focus && mIsEnabled;
    const bool selected = inItem && inItem->bIsSelected;
    // The selection's text colour is used only with the focus, the same condition that darkens the
    // icon in DrawNewsCatRow.
    UGraphics::SetInkColor(inImage, selected && active ? SysColor(sysColor_SelectionText) : color_Black);
    DrawNewsCatRow(inImage, *inRecord, SRect(r.left + 2, r.top + 2, r.left + 18, r.top + 18),
                   SRect(r.right - 25, r.top + 2, r.right - 5, r.top + 18),
                   SRect(r.left + 26, r.top + 2, r.right - 30, r.top + 18), selected && active);
}
