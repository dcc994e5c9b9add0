// The list and tree views of a server folder's listing: rows of files and folders with their
// icons, type-to-search, partial-file checks and drops (twin: CMyFileViews.cpp).
#pragma once

#include "CMyStatusViews.h"
#include "CPtrList.h"
#include "UFieldData.h"

struct TIconObj;
struct TFileSysRefObj;

// One row, one block of 21 + name length bytes, owned by the view that holds it.
struct SMyFileItem {
    TIconObj* icon;
    Uint32 type;        // the four characters' big-endian value, as in the listing
    Uint32 creator;
    Uint32 fileSize;    // a folder's item count
    Uint32 nameSize;    // the drawn width of the name, 0 until first drawn
    Uint8 name[1];      // length byte and at most 255 bytes
};

// The drag flavours of a server item: name (no length byte), folder flag, type code, folder path.
constexpr Uint32 kFileNameFlavor = 'QVFN';
constexpr Uint32 kFileIsFolderFlavor = 'ISDR';
constexpr Uint32 kFileTypeFlavor = 'TYCO';
constexpr Uint32 kFilePathFlavor = 'QVFP';
// A drop of local files: the hit's parameter.
constexpr Uint32 kLocalFilesDropParam = 'hfs ';
constexpr Uint32 kAliasType = 'alis';

// The icon of a file's type code; folders take QuorvelFolderIcon.
Int16 QuorvelFileTypeToIcon(Uint32 inType);
// 421 for a folder whose name holds "upload" or "drop box" in any case, else 401.
Int16 QuorvelFolderIcon(const Uint8* inName);
// A row's icon: the folder rule for type 'fldr', the type table otherwise.
Int16 QuorvelItemIcon(Uint32 inType, const Uint8* inName);
// True for a name of at least 4 bytes that ends in ".qpf" exactly (case included).
bool IsPartialFileName(const Uint8* inName);

// The hit data of a server item dropped on a view: the name's length byte and name, the
// path's size (16 bits, machine order), the path. False when it would not fit a hit.
bool BuildItemDropData(const Uint8* inName, const void* inPath, Uint32 inPathSize, Uint8* outData,
                       Uint32& outSize);
// Reads what BuildItemDropData wrote; false for data whose lengths or path do not hold.
bool ReadItemDropData(const void* inData, Uint32 inSize, Uint8* outName, const Uint8*& outPath,
                      Uint32& outPathSize);
// True when the bytes are well-formed folder path data: a count, then exactly that many
// levels of two zero bytes, a non-zero length and the name.
bool IsWellFormedPath(const void* inPath, Uint32 inSize);

// The rows of a listing as a flat list (the list window and the paned window's right pane).
class CMyFileListView : public CMyListStatusView {
public:
    CMyFileListView(CViewHandler* inHandler, const SRect& inBounds, bool inListExpl);
    ~CMyFileListView() override;

    // One row per readable entry (field 200), sorted by name; true when a row was added.
    // Rows added before an error are announced before it passes on.
    bool AddListFromFields(TFieldDataObj* inFields);
    void DeleteAll();
    Uint32 SelectNames(const Uint8* inName);
    Uint32 SearchNames(const Uint8* inText);
    // The first selected row's name (256-byte buffer) and type; true for a folder. With mouse
    // data, nothing unless the press lies on the row's icon or name.
    bool GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse);
    bool HasPartialFile(const Uint8* inName, bool inIsFolder);
    // The caller owns the reference; null when none is left.
    TFileSysRefObj* GetItemToUpload();
    void ClearUploadList();
    SMyFileItem* GetRow(Uint32 inRow) const { return mFileList.GetItem(inRow); }

    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    Uint32 GetItemCount() override;
    void ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect& inUpdate,
                  Uint32 inDepth) override;
    void SetItemSelect(Uint32 inItem, bool inSelect) override;

    static Int32 CompareNames(void* inA, void* inB, void* inRef);

    static const Int32 mIconIndent = 10;
    static const Int32 mNameIndent = 36;

    bool mListExpl;
    CPtrList<SMyFileItem> mFileList;
    CPtrList<TFileSysRefObj> mUploadList;
};

// The rows of a listing as a tree whose folders open in place (the tree window, and the paned
// window's folder tree, which holds folders only).
class CMyFileTreeView : public CMyTreeStatusView<SMyFileItem> {
public:
    // The path pointers are the window's own: a path the window changes is seen at once.
    CMyFileTreeView(CViewHandler* inHandler, const SRect& inBounds, TPtrObj** inPathData, Uint32* inPathSize,
                    bool inTreeExpl);
    ~CMyFileTreeView() override;

    bool AddListFromFields(const void* inPath, Uint32 inPathSize, TFieldDataObj* inFields);
    void DeletePath(const void* inPath, Uint32 inPathSize);
    void DeleteAll();
    Uint32 SelectNames(const Uint8* inName);
    Uint32 SearchNames(const Uint8* inText);
    Uint32 SelectChildNames(const Uint8* inName);
    // New path blocks the caller frees; null for the window's top folder.
    TPtrObj* GetFolderPath(Uint32& ioIndex, Uint32& outSize);
    TPtrObj* GetSelectedFolderPath(Uint32& outSize);
    TPtrObj* GetSelectedParentFolderPath(Uint32& outSize);
    TPtrObj* RefreshSelectedFolderPath(Uint32& outSize);
    bool GetDropFolderPath(TPtrObj*& outPath, Uint32& outSize);
    bool GetSelectedItemName(Uint8* outName, Uint32* outType, const SMouseMsgData* inMouse);
    bool HasPartialFile(const Uint8* inName, const void* inPath, Uint32 inPathSize, bool inIsFolder);
    TFileSysRefObj* GetItemToUpload();
    void ClearUploadList();
    // The tree index of the folder of a path; false when the tree does not hold it.
    bool GetFolderIndex(const void* inPath, Uint32 inPathSize, Uint32& outIndex);

    bool KeyDown(const SKeyMsgData& inMsg) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    void SelectionChanged(Uint32 inIndex, SMyFileItem* inRow, bool inSelected) override;
    void DisclosureChanged(Uint32 inIndex, SMyFileItem* inRow, Uint8 inState) override;

    static Int32 CompareNames(void* inA, void* inB, void* inRef);

    static const Int32 mIconIndent = 2;
    static const Int32 mNameIndent = 28;

    TPtrObj** mPathData;
    Uint32* mPathSize;
    bool mTreeExpl;
    Uint32 mKeyDownTime = 0;
    CPtrList<TFileSysRefObj> mUploadList;
    Uint32 mRefreshFolderIndex = 0;
    Uint32 mDropFolderIndex = 0;
    Uint32 mSavedFolderIndex = 0;

protected:
    void ItemDraw(Uint32 inIndex, Uint32 inLevel, SMyFileItem* inRow, SItem* inItem, TImageObj* inImage,
                  const SRect& inRect, const SRect& inUpdate, Uint32 inDepth) override;

private:
    void SetDropFolderIndex(const SDragMsgData& inMsg);
    void FreeRowsBelow(Uint32 inIndex);
};
