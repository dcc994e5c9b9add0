// The list and tree views of a server folder's listing (twin: CMyFileViews.h).
#include "CMyFileViews.h"

#include "CMyFileWin.h"
#include "QuorvelFileTasks.h"
#include "QuorvelProtocol.h"
#include "UDateTime.h"
#include "UDragAndDrop.h"
#include "UFileSys.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "UText.h"
#include "UUserInterface.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a server folder's listing into rows and shows them as a flat list or a tree. Each listing
// entry becomes a heap row with its icon, owned by the view that holds it. The tree names a folder
// by index, 0 being the root, or by a path block, and GetFolderIndex and GetFolderPath convert
// between the two. Both views share the drawing and drop code: dropped local files wait in an
// upload list, server items go out as hits. Selection changes reach the window through the drag
// handler.
const Uint32 kDarkenTransform = 0x4000;
const Uint32 kIconAlign = align_CenterHoriz | align_CenterVert;
const Uint32 kFolderCreator = 0;
const Uint32 kPathLevelHead = 3;        // two zero bytes and the length byte

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

// The count is stored high byte first whatever the machine's own order: bytes 1 and 2 give 258.
Uint16 PathCount(const void* inData)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    return Uint16((p[0] << 8) | p[1]);
}

void SetPathCount(void* outData, Uint16 inValue)
{
    Uint8* p = static_cast<Uint8*>(outData);
    p[0] = Uint8(inValue >> 8);
    p[1] = Uint8(inValue);
}

// A folder for drawing, the selection's folder flag and partial checks: type and creator.
bool IsDrawnFolder(const SMyFileItem* inRow)
{
    return inRow->type == kMyFolderType && inRow->creator == kFolderCreator;
}

// A folder for the tree's structure: the type alone.
bool IsTreeFolder(const SMyFileItem* inRow)
{
    return inRow && inRow->type == kMyFolderType;
}

// The result has no length byte. Callers go on using inText[0] as the size, and outText needs room
// for 255 characters.
void LowerCopy(const Uint8* inText, Uint8* outText)
{
    std::memcpy(outText, inText + 1, inText[0]);
    UText::MakeLowercase(outText, inText[0]);
}

// The lower-cased name holds the lower-cased text.
bool NameHolds(const Uint8* inName, const Uint8* inLowerText, Uint32 inTextSize)
{
    Uint8 name[256];
    LowerCopy(inName, name);
    return UMemory::Search(inLowerText, inTextSize, name, inName[0]) != nullptr;
}

bool NamesEqualIgnoringCase(const Uint8* inA, const Uint8* inB)
{
    if (inA[0] != inB[0])
        return false;
    Uint8 a[256], b[256];
    LowerCopy(inA, a);
    LowerCopy(inB, b);
    return UMemory::Compare(a, b, inA[0]) == 0;
}

// Case counts here, unlike in NamesEqualIgnoringCase. Path lookup and the partial-file checks use
// this one, so "Docs" and "docs" are two different folders to them.
bool NamesEqual(const Uint8* inA, const Uint8* inB)
{
    return inA[0] == inB[0] && std::memcmp(inA + 1, inB + 1, inA[0]) == 0;
}

SMyFileItem* NewRow(const SMyFileListEntry& inEntry)
{
    const Uint32 n = inEntry.name[0];
    // The block ends right after the name: a 5-character name gets 6 bytes, length byte included.
    // A row therefore can't be copied as a whole struct or given a longer name in place.
    auto* row = static_cast<SMyFileItem*>(UMemory::New(Uint32(offsetof(SMyFileItem, name)) + 1 + n));
    row->icon = nullptr;
    row->type = inEntry.type;
    row->creator = inEntry.creator;
    row->fileSize = inEntry.fileSize;
    // Zero means not measured yet; DrawFileRow fills in the pixel width at the first draw.
    row->nameSize = 0;
    std::memcpy(row->name, inEntry.name, n + 1);
    // Nobody else knows the row yet, so a failed icon load has to free it here.
    try {
        row->icon = UIcon::Load(QuorvelItemIcon(row->type, row->name));
    } catch (...) {
        UMemory::Dispose(row);
        throw;
    }
    return row;
}

void FreeRow(SMyFileItem* inRow)
{
    if (!inRow)
        return;
    // The icon goes first because the only pointer to it is inside the block freed next.
    UIcon::Release(inRow->icon);
    UMemory::Dispose(inRow);
}

// Calls inVisit with every readable entry (field 200) of the listing, in order.
template <class F>
void ForEachEntry(TFieldDataObj* inFields, F&& inVisit)
{
    const Uint16 count = UFieldData::GetFieldCount(inFields);
    for (Uint32 i = 1; i <= count; i++) {
        if (UFieldData::GetFieldID(inFields, i) != kFieldFileListEntry)
            continue;
        Uint8 data[kMyFileListEntryMaxSize];
        const Uint32 size = UFieldData::GetFieldByIndex(inFields, i, data, sizeof(data));
        SMyFileListEntry entry;
        // The size is capped at the buffer, so the reader is not told of bytes that data cannot
        // hold. The entry lives only for the visit; a visitor that keeps it must copy it, as
        // NewRow does.
        if (UMyProtocol::ReadFileListEntry(data, std::min<Uint32>(size, sizeof(data)), entry))
            inVisit(entry);
    }
}

Int32 CompareRowNames(const SMyFileItem* inA, const SMyFileItem* inB)
{
    // Only the length both names share is compared as text, then the shorter name comes first.
    // "Read" and "Readme" agree over 4 characters, and 4 < 6 puts "Read" ahead. Names that differ
    // only in case count as equal.
    const Uint32 n = std::min(inA->name[0], inB->name[0]);
    const Int32 c = UText::CompareInsensitive(inA->name + 1, inB->name + 1, n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (inA->name[0] == inB->name[0])
        return 0;
    return inA->name[0] < inB->name[0] ? -1 : 1;
}

// The first selected row's name and type; true for a folder.
bool RowAnswer(const SMyFileItem* inRow, Uint8* outName, Uint32* outType)
{
    if (!inRow) {
        outName[0] = 0;
        if (outType)
            *outType = 0;
        return false;
    }
    std::memcpy(outName, inRow->name, inRow->name[0] + 1);
    if (outType)
        *outType = inRow->type;
    return IsDrawnFolder(inRow);
}

// On the icon or the name of a row whose content starts at inLeft.
bool OnIconOrName(const SMyFileItem* inRow, Int32 inLeft, Int32 inIconIndent, Int32 inNameIndent, Int32 inX)
{
    // With an icon indent of 10, a name indent of 30 and a name 50 wide, a row starting at 0
    // answers for x from 10 to 80. Before the first draw nameSize is 0, so the zone ends where the
    // name begins.
    return inX >= inLeft + inIconIndent && inX <= inLeft + inNameIndent + Int32(inRow->nameSize);
}

bool IsPartialOf(const SMyFileItem* inRow, const Uint8* inName)
{
    if (inRow->type != kPartialFileType || inRow->creator != kPartialFileCreator)
        return false;
    Uint8 base[256];
    std::memcpy(base, inRow->name, inRow->name[0] + 1);
    // The suffix is cut by shortening the length byte of the copy: "song.qpf" goes from 8 to 4 and
    // compares as "song". A partial row without the suffix is compared under its full name.
    if (IsPartialFileName(base))
        base[0] -= 4;
    return NamesEqual(base, inName);
}

TFileSysRefObj* TakeFirst(CPtrList<TFileSysRefObj>& ioList)
{
    // The file reference leaves the list without being disposed, so it then belongs to the caller.
    // An empty list gives null.
    return ioList.mCount ? ioList.RemoveItem(Uint32(1)) : nullptr;
}

void DisposeAll(CPtrList<TFileSysRefObj>& ioList)
{
    for (Uint32 i = 1; i <= ioList.mCount; i++)
        UFileSys::Dispose(ioList.GetItem(i));
    ioList.Clear();
}

// What both views do with a drop: local files join the upload list and one 'hfs ' hit goes
// out; a server item becomes a 'QVFN' hit with its name and path.
bool DropOnView(CView* inView, CDragAndDroppable* inDD, const SDragMsgData& inMsg,
                CPtrList<TFileSysRefObj>& ioUploads)
{
    if (!inDD->mDragAndDropHandler)
        return false;
    // The handler has to set the action before it is read on the next line; an action of none
    // refuses the whole drop.
    inDD->mDragAndDropHandler->HandleSetDragAction(inDD, inMsg);
    if (UDragAndDrop::GetDragAction(inMsg.drag) == dragAction_None)
        return false;
    bool taken = false, filesSent = false;
    const Uint32 count = UDragAndDrop::GetItemCount(inMsg.drag);
    for (Uint32 i = 1; i <= count; i++) {
        if (TFileSysRefObj* file = UDragAndDrop::GetFileSysFlavor(inMsg.drag, i)) {
            if (!UFileSys::Exists(file)) {
                UFileSys::Dispose(file);
                continue;
            }
            // Once added, the reference belongs to the upload list. Until then it is ours to
            // dispose.
            try {
                ioUploads.AddItem(file);
            } catch (...) {
                UFileSys::Dispose(file);
                throw;
            }
            // Several files in one drop still give a single hit; the receiver finds them through
            // GetItemToUpload.
            if (!filesSent)
                inView->Hit(hitType_Drop, 1, kLocalFilesDropParam);
            filesSent = taken = true;
            continue;
        }
        const Uint32 item = UDragAndDrop::GetItem(inMsg.drag, i);
        const Uint32 nameSize = UDragAndDrop::GetFlavorDataSize(inMsg.drag, item, kFileNameFlavor);
        // The name has to fit behind a single length byte. An item without a usable name is passed
        // over and the rest of the drop goes on.
        if (nameSize == 0 || nameSize > 255)
            continue;
        Uint8 name[256];
        name[0] = Uint8(UDragAndDrop::GetFlavorData(inMsg.drag, item, kFileNameFlavor, name + 1, nameSize));
        const Uint32 pathSize = UDragAndDrop::GetFlavorDataSize(inMsg.drag, item, kFilePathFlavor);
        if (pathSize > kMaxHitData)
            continue;    // cannot fit: refused
        Uint8 path[kMaxHitData];
        // An empty path is valid and is sent on with size 0, so there is nothing to fetch.
        const Uint32 got = pathSize ? UDragAndDrop::GetFlavorData(inMsg.drag, item, kFilePathFlavor, path, pathSize) : 0;
        Uint8 data[kMaxHitData];
        Uint32 size;
        // A path that passed the check above can still be too long once the name and 3 more bytes
        // join it. Such an item is skipped.
        if (!BuildItemDropData(name, path, got, data, size))
            continue;
        inView->Hit(hitType_Drop, inMsg.mods, kFileNameFlavor, data, size);
        taken = true;
    }
    return taken;
}

} // namespace

// --- icons, names and drop data

Int16 QuorvelFileTypeToIcon(Uint32 inType)
{
    // The match is exact on all four characters, so spellings that differ in case or trailing
    // space need their own label. Types not listed get the general icon 400.
    switch (inType) {
        case 'fldr': return 401;
        case 'QRft': return 402;
        case 'SIT!': case 'SIT5': case 'SITD': return 403;
        case 'TEXT': return 404;
        case 'ttro': return 405;
        case 'JPEG': case '8BPS': case 'PICT': case 'GIFf': return 406;
        case 'DEXE': case 'APPL': return 407;
        case 'QRtb': case 'QRbm': case 'QRss': return 408;
        case 'Seg1': case 'Seg2': case 'Seg3': case 'SegN': return 409;
        case 'alis': return 422;
        case 'rohd': case 'dImg': return 423;
        case 'MP3 ': case 'Mp3 ': case 'RAE ': case 'mp3!': case 'SwaT': return 424;
        case 'MPG ': case 'AVI ': case 'MooV': return 425;
        case 'ZIP ': return 426;
        default: return 400;
    }
}

Int16 QuorvelFolderIcon(const Uint8* inName)
{
    static const Uint8 kUpload[] = "upload";
    static const Uint8 kDropBox[] = "drop box";
    Uint8 name[256];
    LowerCopy(inName, name);
    // The words may stand anywhere in the name and in any case, so "My Uploads" gets 421 too. The
    // sizes 6 and 8 leave out the closing zero of the literals.
    const bool upload = UMemory::Search(kUpload, 6, name, inName[0]) || UMemory::Search(kDropBox, 8, name, inName[0]);
    return upload ? 421 : 401;
}

Int16 QuorvelItemIcon(Uint32 inType, const Uint8* inName)
{
    return inType == kMyFolderType ? QuorvelFolderIcon(inName) : QuorvelFileTypeToIcon(inType);
}

bool IsPartialFileName(const Uint8* inName)
{
    // The length test comes first so that the compare does not start before the name. The suffix
    // must be in lower case, and a name that is nothing but ".qpf" passes.
    return inName[0] > 3 && std::memcmp(inName + 1 + inName[0] - 4, ".qpf", 4) == 0;
}

// A path is a two-byte level count, then for each level two zero bytes, a length byte and the
// name. "ab" followed by "c" takes 2 + 5 + 4 = 11 bytes. The levels must fill the block exactly,
// and a count of 0 is refused.
bool IsWellFormedPath(const void* inPath, Uint32 inSize)
{
    if (!inPath || inSize < 2)
        return false;
    const Uint8* p = static_cast<const Uint8*>(inPath);
    const Uint32 count = PathCount(p);
    Uint32 pos = 2;
    for (Uint32 level = 0; level < count; level++) {
        // Only the head is checked against the end here. A name that runs past it leaves pos
        // beyond inSize, and then the next level or the final comparison fails.
        if (pos + kPathLevelHead > inSize || p[pos] || p[pos + 1] || p[pos + 2] == 0)
            return false;
        pos += kPathLevelHead + p[pos + 2];
    }
    return pos == inSize && count > 0;
}

// Writes the name with its length byte, a two-byte path size and the path: "abc" with a 6-byte
// path gives 1 + 3 + 2 + 6 = 12. outData must have room for kMaxHitData bytes. On refusal outSize
// is 0 and nothing is written.
bool BuildItemDropData(const Uint8* inName, const void* inPath, Uint32 inPathSize, Uint8* outData, Uint32& outSize)
{
    outSize = 0;
    const Uint32 size = 1 + inName[0] + 2 + inPathSize;
    if (inName[0] == 0 || inPathSize > 0xFFFF || size > kMaxHitData)
        return false;
    std::memcpy(outData, inName, inName[0] + 1);
    const Uint16 pathSize = Uint16(inPathSize);
    // Copied bytewise because the name's length can put this at an odd address. The size is in the
    // machine's own order, unlike the level count inside a path.
    std::memcpy(outData + 1 + inName[0], &pathSize, 2);
    if (inPathSize)
        std::memcpy(outData + 3 + inName[0], inPath, inPathSize);
    outSize = size;
    return true;
}

// Reverses BuildItemDropData. outPath points into inData and is not a copy, so the data must
// outlive its use. On failure the name is empty, the path null and its size 0.
bool ReadItemDropData(const void* inData, Uint32 inSize, Uint8* outName, const Uint8*& outPath, Uint32& outPathSize)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    outName[0] = 0;
    outPath = nullptr;
    outPathSize = 0;
    // Makes sure that the name and the two size bytes lie inside the data before they are read.
    if (!p || inSize < 3 || p[0] == 0 || Uint32(p[0]) + 3 > inSize)
        return false;
    Uint16 pathSize;
    std::memcpy(&pathSize, p + 1 + p[0], 2);
    // The parts must add up to exactly the given size: for the 12-byte example, 3 + 3 + 6. Both
    // missing and surplus bytes are refused.
    if (Uint32(p[0]) + 3 + pathSize != inSize)
        return false;
    if (pathSize && !IsWellFormedPath(p + 3 + p[0], pathSize))
        return false;
    std::memcpy(outName, p, p[0] + 1);
    outPath = pathSize ? p + 3 + p[0] : nullptr;
    outPathSize = pathSize;
    return true;
}

// --- the list

CMyFileListView::CMyFileListView(CViewHandler* inHandler, const SRect& inBounds, bool inListExpl)
    : CMyListStatusView(inHandler, inBounds), mListExpl(inListExpl)
{
}

// Frees the rows directly, not through DeleteAll, so no ItemsRemoved call is made while the view
// is going away.
CMyFileListView::~CMyFileListView()
{
    for (Uint32 i = 1; i <= mFileList.mCount; i++)
        FreeRow(mFileList.GetItem(i));
    mFileList.Clear();
    DisposeAll(mUploadList);
}

Uint32 CMyFileListView::GetItemCount()
{
    return mFileList.mCount;
}

bool CMyFileListView::AddListFromFields(TFieldDataObj* inFields)
{
    // The index the first new row would get. With 3 rows it is 4, and a count still at 3
    // afterwards means that nothing was added. Rows already present are kept, so a caller wanting
    // a fresh list calls DeleteAll first.
    const Uint32 first = mFileList.mCount + 1;
    // announced on every way out, so that rows already made are drawn and selectable
    auto announce = [&] {
        if (mFileList.mCount < first)
            return;
        mFileList.Sort(
            [](SMyFileItem* inA, SMyFileItem* inB, void*) { return CompareRowNames(inA, inB); }, nullptr);
        ItemsInserted(first, mFileList.mCount - first + 1);
        Refresh(mBounds);
    };
    try {
        ForEachEntry(inFields, [&](const SMyFileListEntry& inEntry) {
            SMyFileItem* row = NewRow(inEntry);
            try {
                mFileList.AddItem(row);
            } catch (...) {
                FreeRow(row);
                throw;
            }
        });
    } catch (...) {
        announce();
        throw;
    }
    announce();
    return mFileList.mCount >= first;
}

void CMyFileListView::DeleteAll()
{
    // Kept because the list is already empty when ItemsRemoved needs the number.
    const Uint32 count = mFileList.mCount;
    for (Uint32 i = 1; i <= count; i++)
        FreeRow(mFileList.GetItem(i));
    mFileList.Clear();
    if (count)
        ItemsRemoved(1, count);
}

// Takes the first row whose whole name matches, case aside. Without a match it returns 0 and
// leaves the selection alone.
Uint32 CMyFileListView::SelectNames(const Uint8* inName)
{
    for (Uint32 i = 1; i <= mFileList.mCount; i++) {
        if (!NamesEqualIgnoringCase(mFileList.GetItem(i)->name, inName))
            continue;
        DeselectAll();
        SetItemSelect(i, true);
        MakeItemVisible(i, 0x180);
        return i;
    }
    return 0;
}

// Finds a part of a name and returns the first row from the top, but selects nothing; that is left
// to the caller.
Uint32 CMyFileListView::SearchNames(const Uint8* inText)
{
    if (!inText[0])
        return 0;
    Uint8 text[256];
    LowerCopy(inText, text);
    for (Uint32 i = 1; i <= mFileList.mCount; i++)
        if (NameHolds(mFileList.GetItem(i)->name, text, inText[0]))
            return i;
    return 0;
}

bool CMyFileListView::GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse)
{
    const Uint32 index = GetFirstSelectedItem();
    const SMyFileItem* row = mFileList.GetItem(index);
    // With mouse data, the selected row only counts if the pointer is over its icon or name. A hit
    // on the empty part of the row is answered as if nothing were selected.
    if (row && inMouse) {
        SRect r;
        GetItemRect(index, r);
        if (!OnIconOrName(row, r.left, mIconIndent, mNameIndent, inMouse->loc.x))
            row = nullptr;
    }
    return RowAnswer(row, outName, outType);
}

bool CMyFileListView::HasPartialFile(const Uint8* inName, bool inIsFolder)
{
    for (Uint32 i = 1; i <= mFileList.mCount; i++) {
        const SMyFileItem* row = mFileList.GetItem(i);
        // For a folder, a folder row of exactly this name is enough. For a file, only a row marked
        // as partial counts; a finished file of the same name does not.
        if (inIsFolder ? IsDrawnFolder(row) && NamesEqual(row->name, inName) : IsPartialOf(row, inName))
            return true;
    }
    return false;
}

TFileSysRefObj* CMyFileListView::GetItemToUpload()
{
    return TakeFirst(mUploadList);
}

void CMyFileListView::ClearUploadList()
{
    DisposeAll(mUploadList);
}

void CMyFileListView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
    if (mDragAndDropHandler)
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
}

void CMyFileListView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    if (mDragAndDropHandler)
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
}

bool CMyFileListView::Drop(const SDragMsgData& inMsg)
{
    return DropOnView(this, this, inMsg, mUploadList);
}

void CMyFileListView::SetItemSelect(Uint32 inItem, bool inSelect)
{
    // The base class goes first because SetAccess reads the new selection back from the view.
    // Without a file window as handler there is nobody to tell.
    CMyListStatusView::SetItemSelect(inItem, inSelect);
    if (auto* win = dynamic_cast<CMyFileWin*>(mDragAndDropHandler))
        win->ItemsWin()->SetAccess();
}

Int32 CMyFileListView::CompareNames(void* inA, void* inB, void*)
{
    return CompareRowNames(static_cast<SMyFileItem*>(inA), static_cast<SMyFileItem*>(inB));
}

// Draws one row as both views do; the tree gives its own colours for the mark.
static void DrawFileRow(TImageObj* inImage, SMyFileItem* inRow, const SRect& inRect, Int32 inIconIndent,
                        Int32 inNameIndent, bool inActive, bool inMarked)
{
    const SRect& r = inRect;
    // Measured once, under the same font effect that draws the name below. Hit testing uses this
    // width too, so the two effects have to stay alike.
    if (inRow->nameSize == 0) {
        UGraphics::SetFontEffect(inImage, 1);
        inRow->nameSize = UGraphics::GetTextWidth(inImage, inRow->name + 1, inRow->name[0]);
        UGraphics::SetFontEffect(inImage, 0);
    }
    if (inMarked) {
        SColor back;
        UUserInterface::GetHighlightColor(&back, nullptr);
        UGraphics::SetInkColor(inImage, back);
        const Int32 left = r.left + inNameIndent;
        UGraphics::FillRect(inImage, SRect(left, r.top + 1, std::min<Int32>(left + Int32(inRow->nameSize), r.right),
                                           r.bottom - 1));
    }
    // The drop mark darkens icon and name like an active selection. It covers only the name, so
    // the size text keeps the normal ink unless the row itself is active.
    const bool darken = inActive || inMarked;
    if (inRow->icon)
        UIcon::Draw(inRow->icon, inImage,
                    SRect(r.left + inIconIndent, r.top + 2, r.left + inIconIndent + 16, r.top + 18), kIconAlign,
                    darken ? kDarkenTransform : 0);
    const bool alias = inRow->type == kAliasType;
    const SColor sizeInk = alias ? SColor(color_Gray7) : SysColor(inActive ? sysColor_SelectionText : sysColor_ButtonText);
    const SColor nameInk = alias && !inMarked ? SColor(color_Gray7)
                                              : SysColor(darken ? sysColor_SelectionText : sysColor_ButtonText);
    UGraphics::SetInkColor(inImage, nameInk);
    UGraphics::SetFontEffect(inImage, 1);
    const SRect text(r.left + inNameIndent, r.top + 1, r.right, r.bottom);
    UGraphics::DrawText(inImage, text, inRow->name + 1, inRow->name[0], 0, align_Left | align_CenterVert);
    UGraphics::SetFontEffect(inImage, 0);

    Uint8 size[40];
    Uint32 n;
    if (alias) {
        size[0] = '-';
        n = 1;
    } else if (IsDrawnFolder(inRow)) {
        // A folder's fileSize is shown as a plain number in brackets: 12 gives "(12)", with n
        // going from 3 to 4 for the closing one. At most 32 of the 40 bytes are used.
        size[0] = '(';
        n = 1 + UText::IntegerToText(size + 1, 30, Int32(inRow->fileSize));
        size[n++] = ')';
    } else {
        n = UText::SizeToText(inRow->fileSize, size, 30, 1);
    }
    UGraphics::SetInkColor(inImage, sizeInk);
    UGraphics::DrawText(inImage, SRect(text.left, text.top, text.right - 10, text.bottom), size, n, 0,
                        align_Right | align_CenterVert);
}

void CMyFileListView::ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect&, Uint32)
{
    SMyFileItem* row = mFileList.GetItem(inItem);
    if (!row)
        return;
    const SRect& r = inItemRect;
    const bool selected = IsItemSelected(inItem);
    // A selected row is filled only while the view is enabled and has the focus; otherwise it gets
    // just an outline and the normal text colours.
    const bool active = selected && mState == viewState_Focus && mIsEnabled;
    if (selected) {
        SColor back;
        UUserInterface::GetHighlightColor(&back, nullptr);
        UGraphics::SetInkColor(inImage, back);
        const SRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom);
        if (active)
            UGraphics::FillRect(inImage, inner);
        else
            UGraphics::FrameRect(inImage, inner);
    }
    UGraphics::SetInkColor(inImage, SysColor(sysColor_ButtonHilite));
    UGraphics::FrameRect(inImage, SRect(r.left, r.top, r.right, r.bottom + 1));
    DrawFileRow(inImage, row, r, mIconIndent, mNameIndent, active, false);
}

// --- the tree

CMyFileTreeView::CMyFileTreeView(CViewHandler* inHandler, const SRect& inBounds, TPtrObj** inPathData,
                                 Uint32* inPathSize, bool inTreeExpl)
    : CMyTreeStatusView<SMyFileItem>(inHandler, inBounds), mPathData(inPathData), mPathSize(inPathSize),
      mTreeExpl(inTreeExpl)
{
}

CMyFileTreeView::~CMyFileTreeView()
{
    for (Uint32 i = 1; i <= GetTreeCount(); i++)
        FreeRow(GetTreeItem(i));
    DisposeAll(mUploadList);
}

void CMyFileTreeView::FreeRowsBelow(Uint32 inIndex)
{
    CPtrList<SMyFileItem> removed;
    // The rows come back in the list and are freed only after the tree has let go of them. The
    // folder at inIndex stays.
    RemoveChildTree(inIndex, &removed);
    for (Uint32 i = 1; i <= removed.mCount; i++)
        FreeRow(removed.GetItem(i));
}

// True with index 0 means the root, so callers must test the result and not the index. The path is
// given from the server's top, while the tree starts at the window's own path.
bool CMyFileTreeView::GetFolderIndex(const void* inPath, Uint32 inPathSize, Uint32& outIndex)
{
    outIndex = 0;
    const Uint8* own = static_cast<const Uint8*>(*mPathData);
    const Uint32 ownSize = own ? *mPathSize : 0;
    if (!inPath || inPathSize == 0)
        return ownSize == 0;
    // The shortest path with one level has 6 bytes: the count, a level head and one character.
    if (inPathSize <= 5)
        return false;
    const Uint8* p = static_cast<const Uint8*>(inPath);
    Uint32 count = PathCount(p);
    Uint32 pos = 2;
    // The window's path must be a prefix of the one asked for. The counts differ, so comparing
    // starts after them. With own path "ab" (7 bytes) and "ab", "c" asked for (11 bytes), one
    // level is left and the walk starts at byte 7. The same path on both sides leaves no level and
    // gives the root.
    if (ownSize) {
        const Uint32 ownCount = PathCount(own);
        if (inPathSize < ownSize || count < ownCount || std::memcmp(p + 2, own + 2, ownSize - 2) != 0)
            return false;
        count -= ownCount;
        pos = ownSize;
    }
    Uint32 current = 0;
    for (Uint32 level = 0; level < count; level++) {
        if (pos + kPathLevelHead > inPathSize)
            return false;
        const Uint8* name = p + pos + 2;
        if (name[0] == 0 || pos + kPathLevelHead + name[0] > inPathSize)
            return false;
        pos += kPathLevelHead + name[0];
        // Needed before the next step: without children, current + 1 would be some other row, or
        // none.
        if (GetChildTreeCount(current) == 0)
            return false;
        // A folder's first child directly follows it in the index order; the loop then stays among
        // the siblings.
        Uint32 child = current + 1, found = 0;
        SMyFileItem* row = GetTreeItem(child);
        do {
            if (IsTreeFolder(row) && NamesEqual(row->name, name)) {
                found = child;
                break;
            }
        } while (GetNextTreeItem(row, child, true));
        if (!found)
            return false;
        current = found;
    }
    outIndex = current;
    return true;
}

bool CMyFileTreeView::AddListFromFields(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields)
{
    Uint32 folder;
    if (!GetFolderIndex(inPath, inPathSize, folder))
        return false;
    bool added = false;
    auto sort = [&] {
        if (added)
            Sort(folder, CompareNames, nullptr);
    };
    try {
        ForEachEntry(inFields, [&](const SMyFileListEntry& inEntry) {
            const bool isFolder = inEntry.type == kMyFolderType;
            // Without mTreeExpl the tree shows folders only, and files in the listing are dropped.
            if (!isFolder && !mTreeExpl)
                return;
            SMyFileItem* row = NewRow(inEntry);
            Uint32 index = 0;
            try {
                index = AddTreeItem(folder, row, isFolder);
            } catch (...) {
                FreeRow(row);
                throw;
            }
            // An index of 0 means that the tree did not take the row, so it is still ours to free.
            if (!index)
                FreeRow(row);
            else
                added = true;
        });
    } catch (...) {
        sort();
        throw;
    }
    sort();
    return added;
}

void CMyFileTreeView::DeletePath(const void* inPath, Uint32 inPathSize)
{
    Uint32 folder;
    if (!GetFolderIndex(inPath, inPathSize, folder))
        return;
    if (folder == 0)
        DeleteAll();
    else
        FreeRowsBelow(folder);
}

void CMyFileTreeView::DeleteAll()
{
    // The rows must be freed while the tree can still hand them out; ClearTree removes the
    // entries.
    for (Uint32 i = 1; i <= GetTreeCount(); i++)
        FreeRow(GetTreeItem(i));
    ClearTree();
    // These indexes point at rows that are now gone, and later rows will use the same numbers.
    mRefreshFolderIndex = mDropFolderIndex = mSavedFolderIndex = 0;
}

Uint32 CMyFileTreeView::SelectNames(const Uint8* inName)
{
    SMyFileItem* row;
    Uint32 i = 0;
    // Only visible rows are visited, so a name inside a closed folder is not found.
    while (GetNextVisibleTreeItem(row, i)) {
        if (!NamesEqualIgnoringCase(row->name, inName))
            continue;
        DeselectAllTreeItems();
        SelectTreeItem(i, true);
        MakeTreeItemVisibleInList(i, 0x180);
        return i;
    }
    return 0;
}

Uint32 CMyFileTreeView::SearchNames(const Uint8* inText)
{
    if (!inText[0])
        return 0;
    Uint8 text[256];
    LowerCopy(inText, text);
    SMyFileItem* row;
    Uint32 i = 0;
    while (GetNextVisibleTreeItem(row, i))
        if (NameHolds(row->name, text, inText[0]))
            return i;
    return 0;
}

Uint32 CMyFileTreeView::SelectChildNames(const Uint8* inName)
{
    const Uint32 folder = GetFirstSelectedTreeItem();
    if (!folder || !IsTreeFolder(GetTreeItem(folder)))
        return 0;
    // Opening a folder that has no rows yet makes DisclosureChanged ask for its listing. If no
    // rows are there straight afterwards, the result is 0.
    SetDisclosure(folder, disclosure_Disclosed);
    if (GetChildTreeCount(folder) == 0)
        return 0;
    Uint32 child = folder + 1;
    SMyFileItem* row = GetTreeItem(child);
    do {
        if (NamesEqual(row->name, inName)) {
            DeselectAllTreeItems();
            SelectTreeItem(child, true);
            MakeTreeItemVisibleInList(child, 0x180);
            return child;
        }
    } while (GetNextTreeItem(row, child, true));
    return 0;
}

// Builds the full path of a folder and returns a new block that the caller frees. ioIndex is
// changed to the folder really used: a file's index becomes that of its parent. For the root it
// returns a copy of the window's path, or null with size 0 if there is none.
TPtrObj* CMyFileTreeView::GetFolderPath(Uint32& ioIndex, Uint32& outSize)
{
    outSize = 0;
    const Uint8* own = static_cast<const Uint8*>(*mPathData);
    const Uint32 ownSize = own ? *mPathSize : 0;
    auto ownCopy = [&]() -> TPtrObj* {
        if (!ownSize)
            return nullptr;
        outSize = ownSize;
        return UMemory::New(own, ownSize);
    };
    if (ioIndex && !IsTreeFolder(GetTreeItem(ioIndex)))
        ioIndex = GetParentTreeIndex(ioIndex);
    if (ioIndex == 0 || !GetTreeItem(ioIndex))
        return ownCopy();
    // The window's path already includes the two count bytes; without it they are added here. For
    // "c" under the 7-byte path "ab", the total is 7 + 4 = 11.
    Uint32 total = ownSize ? ownSize : 2, levels = 0;
    for (Uint32 i = ioIndex; i; i = GetParentTreeIndex(i)) {
        total += kPathLevelHead + GetTreeItem(i)->name[0];
        levels++;
    }
    if (total <= 5)
        return nullptr;
    // Cleared memory supplies the two zero bytes in front of each length byte, and a count of 0
    // when there is no own path.
    auto* block = static_cast<Uint8*>(UMemory::NewClear(total));
    if (ownSize)
        std::memcpy(block, own, ownSize);
    // Parents are met from the inside out, so the names are written from the end backwards. In the
    // example end drops from 11 to 7, the length goes to byte 9 and "c" to byte 10.
    Uint32 end = total;
    for (Uint32 i = ioIndex; i; i = GetParentTreeIndex(i)) {
        const Uint8* name = GetTreeItem(i)->name;
        end -= kPathLevelHead + name[0];
        block[end + 2] = name[0];
        std::memcpy(block + end + 3, name + 1, name[0]);
    }
    // The count copied from the window's path grows by the levels added: 1 + 1 = 2 here.
    SetPathCount(block, Uint16(PathCount(block) + levels));
    outSize = total;
    return reinterpret_cast<TPtrObj*>(block);
}

TPtrObj* CMyFileTreeView::GetSelectedFolderPath(Uint32& outSize)
{
    Uint32 index = GetFirstSelectedTreeItem();
    return GetFolderPath(index, outSize);
}

TPtrObj* CMyFileTreeView::GetSelectedParentFolderPath(Uint32& outSize)
{
    Uint32 index = GetFirstSelectedTreeItem();
    // A selected folder is answered with the folder that holds it. For a file nothing is needed
    // here, since GetFolderPath moves up to the parent itself.
    if (index && IsTreeFolder(GetTreeItem(index)))
        index = GetParentTreeIndex(index);
    return GetFolderPath(index, outSize);
}

TPtrObj* CMyFileTreeView::RefreshSelectedFolderPath(Uint32& outSize)
{
    Uint32 index = GetFirstSelectedTreeItem();
    if (!index) {
        DeleteAll();
        return GetFolderPath(index, outSize);
    }
    // The path is built from the names in the rows, so this has to come before any of them are
    // freed. It also moves index from a file to its folder, and 0 then means that the whole tree
    // is refreshed.
    TPtrObj* path = GetFolderPath(index, outSize);
    if (index == 0) {
        DeleteAll();
        return path;
    }
    FreeRowsBelow(index);
    // The selection may have been a file that has just been removed, so it is put on the folder.
    SelectTreeItem(index, true);
    if (GetDisclosure(index) != disclosure_Disclosed) {
        // Set before opening, so that DisclosureChanged does not ask for the listing itself; the
        // caller gets the path for that.
        mRefreshFolderIndex = index;
        SetDisclosure(index, disclosure_Disclosed);
    }
    return path;
}

bool CMyFileTreeView::GetDropFolderPath(TPtrObj*& outPath, Uint32& outSize)
{
    Uint32 index = mSavedFolderIndex;
    // The saved index serves one call only. Asked again without a new drag, this returns the
    // window's own path.
    mSavedFolderIndex = 0;
    outPath = GetFolderPath(index, outSize);
    return true;
}

bool CMyFileTreeView::GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse)
{
    const Uint32 index = GetFirstSelectedTreeItem();
    const SMyFileItem* row = GetTreeItem(index);
    if (row && inMouse) {
        SRect r;
        if (!GetTreeItemRect(index, r) || !OnIconOrName(row, r.left, mIconIndent, mNameIndent, inMouse->loc.x))
            row = nullptr;
    }
    return RowAnswer(row, outName, outType);
}

bool CMyFileTreeView::HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder)
{
    Uint32 folder;
    if (!GetFolderIndex(inPath, inPathSize, folder) || GetChildTreeCount(folder) == 0)
        return false;
    Uint32 child = folder + 1;
    SMyFileItem* row = GetTreeItem(child);
    do {
        if (inIsFolder ? IsDrawnFolder(row) && NamesEqual(row->name, inName) : IsPartialOf(row, inName))
            return true;
    } while (GetNextTreeItem(row, child, true));
    return false;
}

TFileSysRefObj* CMyFileTreeView::GetItemToUpload()
{
    return TakeFirst(mUploadList);
}

void CMyFileTreeView::ClearUploadList()
{
    DisposeAll(mUploadList);
}

bool CMyFileTreeView::KeyDown(const SKeyMsgData& inMsg)
{
    // The time is noted before the base class handles the key, because that can change the
    // selection and SelectionChanged measures from it.
    if (!mTreeExpl && (inMsg.keyCode == key_Up || inMsg.keyCode == key_Down || inMsg.keyCode == key_Left ||
                       inMsg.keyCode == key_Right))
        mKeyDownTime = UDateTime::GetMilliseconds();
    return CTreeView<SMyFileItem>::KeyDown(inMsg);
}

void CMyFileTreeView::SetDropFolderIndex(const SDragMsgData& inMsg)
{
    Uint32 index = PointToTreeItem(inMsg.loc);
    if (index) {
        SRect r;
        const SMyFileItem* row = GetTreeItem(index);
        // The blank part of a row stands for the root. Over a file the target is the folder that
        // contains it.
        if (!GetTreeItemRect(index, r) || !OnIconOrName(row, r.left, mIconIndent, mNameIndent, inMsg.loc.x))
            index = 0;
        else if (!IsTreeFolder(row))
            index = GetParentTreeIndex(index);
    }
    if (index == mDropFolderIndex)
        return;
    const Uint32 old = mDropFolderIndex;
    // Changed before the two refreshes because ItemDraw compares each row with this field to
    // decide on the mark.
    mDropFolderIndex = index;
    RefreshTreeItem(old);
    RefreshTreeItem(index);
}

void CMyFileTreeView::DragEnter(const SDragMsgData& inMsg)
{
    CTreeView<SMyFileItem>::DragEnter(inMsg);
    if (mDragAndDropHandler) {
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
        SetDropFolderIndex(inMsg);
    }
}

void CMyFileTreeView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    if (mDragAndDropHandler) {
        mDragAndDropHandler->HandleSetDragAction(this, inMsg);
        SetDropFolderIndex(inMsg);
    }
}

void CMyFileTreeView::DragLeave(const SDragMsgData& inMsg)
{
    CTreeView<SMyFileItem>::DragLeave(inMsg);
    if (mDropFolderIndex) {
        // Leaving takes the mark off the row but keeps the folder for GetDropFolderPath.
        mSavedFolderIndex = mDropFolderIndex;
        const Uint32 old = mDropFolderIndex;
        mDropFolderIndex = 0;
        RefreshTreeItem(old);
    }
}

bool CMyFileTreeView::Drop(const SDragMsgData& inMsg)
{
    // the folder under the drop is kept now: the leave that follows may come after the hit is read
    if (mDropFolderIndex)
        mSavedFolderIndex = mDropFolderIndex;
    return DropOnView(this, this, inMsg, mUploadList);
}

void CMyFileTreeView::SelectionChanged(Uint32, SMyFileItem*, bool)
{
    auto* win = dynamic_cast<CMyFileWin*>(mDragAndDropHandler);
    if (!win)
        return;
    win->ItemsWin()->SetAccess();
    // The selection is followed only in the folders-only tree. The flag passed is true once more
    // than 500 ms have gone by since the last arrow key: after 200 ms it is false, after 600 ms
    // true.
    if (mTreeExpl)
        return;
    // keyboard browsing lists only the folder the user stops on
    win->FollowTreeSelection(UDateTime::GetMilliseconds() - mKeyDownTime > 500);
}

void CMyFileTreeView::DisclosureChanged(Uint32 inIndex, SMyFileItem* inRow, Uint8 inState)
{
    // Asks for a listing only when a folder opens with no rows below it. Rows already loaded are
    // shown again without a request, and a folder being refreshed is left to the caller that has
    // its path.
    if (inState == disclosure_Disclosed && GetChildTreeCount(inIndex) == 0 && inIndex != mRefreshFolderIndex &&
        IsTreeFolder(inRow)) {
        if (auto* win = dynamic_cast<CMyFileWin*>(mDragAndDropHandler)) {
            // Works on a copy because GetFolderPath may change the index it is given.
            Uint32 index = inIndex, size;
            TPtrObj* path = GetFolderPath(index, size);
            try {
                win->GetFileContent(path, size);
            } catch (...) {
                UMemory::Dispose(path);
                mRefreshFolderIndex = 0;
                throw;
            }
            UMemory::Dispose(path);
        }
    }
    // The refresh mark covers a single change; if it stayed, a later opening of that folder would
    // not load its rows. The failure path above clears it for the same reason.
    mRefreshFolderIndex = 0;
}

void CMyFileTreeView::ItemDraw(Uint32 inIndex, Uint32, SMyFileItem* inRow, SItem* inItem, TImageObj* inImage,
                               const SRect& inRect, const SRect&, Uint32)
{
    if (!inRow)
        return;
    SelectListFont(inImage);
    const bool active = inItem->bIsSelected && mState == viewState_Focus && mIsEnabled;
    // The mark goes to the folder that would receive the drop, not to the file the pointer is
    // over.
    DrawFileRow(inImage, inRow, inRect, mIconIndent, mNameIndent, active, inIndex == mDropFolderIndex);
}

Int32 CMyFileTreeView::CompareNames(void* inA, void* inB, void*)
{
    if (!inA || !inB)
        return 0;
    return CompareRowNames(static_cast<SMyFileItem*>(inA), static_cast<SMyFileItem*>(inB));
}
