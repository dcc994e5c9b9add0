// The news read history: which articles of which news categories were read, kept between runs in one file (twin: CMyNewsReadHistory.cpp; layout: CMyNewsHistoryFormat.h).
#pragma once

#include "CPtrList.h"
#include "Types.h"
#include "UGUID.h"

#include <vector>

struct TFileSysRefObj;

// The read article ids of one category, ascending; lent to the article views and windows,
// owned by the history.
class CNZReadList {
public:
    // Takes the ids (inSize / 4 of them, machine order) as they come; sorted and made unique here.
    CNZReadList(const Uint32* inIDs, Uint32 inSize);
    CNZReadList(const CNZReadList&) = delete;
    CNZReadList& operator=(const CNZReadList&) = delete;

    void SetRead(Uint32 inID, bool inRead);
    // True when the id is read; it is then marked seen in this listing.
    bool CheckRead(Uint32 inID);
    // Drops every id not seen since the last purge and clears the seen marks.
    void PurgeUnchecked();

    bool IsRead(Uint32 inID) const;
    Uint32 GetCount() const { return Uint32(mID.size()); }
    const Uint32* GetIDs() const { return mID.data(); }

    Uint32 mRefs;
    std::vector<Uint32> mID;
    std::vector<bool> mCheckedList;     // one per id: seen in the latest listing
    Uint32 mTotalCount;                 // articles in the category's latest listing
    bool mHasChanged;
};

struct SMyNzHistCatGUIDItm {
    SGUID guid;             // the 16 bytes as the server sends them
    Uint32 fileOffset;      // first block of the stored list, 0 none
    Uint32 accessSN;
    Uint32 addSN;           // as stored
    Uint32 servAddSN;       // the server's add serial seen in this run, 0 until then
    CNZReadList* lst;       // null while not loaded
};

class CMyNewsReadHistory {
public:
    // Opens or makes the file and loads its category table. A damaged file goes to the
    // recycle bin and a new one takes its place; failing to make that one raises. A null
    // reference fails (1,2). Takes the reference.
    explicit CMyNewsReadHistory(TFileSysRefObj* inRef);
    ~CMyNewsReadHistory();
    CMyNewsReadHistory(const CMyNewsReadHistory&) = delete;
    CMyNewsReadHistory& operator=(const CMyNewsReadHistory&) = delete;

    // Null for the all-zero GUID.
    CNZReadList* GetReadList(const SGUID& inGUID);
    bool IsNewAddSN(const SGUID& inGUID, Uint32 inServerAddSN);
    // Writes every changed list and the category table back and releases every list.
    void PurgeToDisk();

    Uint32 GetCategoryCount() const { return mList.mCount; }

    struct {
        TFileSysRefObj* ref;
        Uint32 blockSize;
        Uint32 allocTabOffset;
        Uint32 allocTableSize;
        Uint32 allocTabFirstFree;
        Uint32 catOffset;
    } mFile;
    Uint32 mNextSN;
    Uint32 mCatMaxCount;
    CPtrList<SMyNzHistCatGUIDItm> mList;

protected:
    void PurgeOldest(Uint32 inCount);
    Uint32 Allocate(Uint32 inBlockCount);
    void Deallocate(Uint32 inFirstBlock, Uint32 inBlockCount);
    void DeallocateIDs(Uint32 inFirstBlock);

private:
    void Open();
    void CreateNew();
    void Load();
    void Forget();
    // The entry's index (found) or where one must go.
    Uint32 Search(const SGUID& inGUID, bool& outFound) const;
    CNZReadList* LoadList(SMyNzHistCatGUIDItm* inEntry);
    // The stored count at a block when it names a list wholly inside the file, else false.
    bool ReadStoredCount(Uint32 inBlock, Uint32& outCount);
    Uint32 BlockOffset(Uint32 inBlock) const { return 512 + (inBlock - 1) * mFile.blockSize; }
    Uint32 ListBlocks(Uint32 inCount) const { return (4 * inCount + 4 + mFile.blockSize - 1) / mFile.blockSize; }
    Uint32 TableBytes() const { return mFile.allocTableSize * mFile.blockSize; }
    void WriteHeaderTable();
    void WriteCategoryTable();

    // Lists of evicted categories that a window may still hold: kept, never written, until
    // the next PurgeToDisk or the history's end.
    CPtrList<CNZReadList> mOrphans;
};
