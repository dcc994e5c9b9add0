// The news read history: the file's header, allocation bitmap, category table and read lists (twin: CMyNewsReadHistory.h).
#include "CMyNewsReadHistory.h"
#include "CMyNewsHistoryFormat.h"
#include "UError.h"
#include "UErrorCodes.h"
#include "UFileSys.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>

// Every value of a header is checked before it is used; these bound what a sound file holds.
constexpr Uint32 kMinBlockSize = 8;
constexpr Uint32 kMaxBlockSize = 65536;
constexpr Uint32 kMaxBitmapBytes = 1u << 20;
constexpr Uint32 kMaxCatCount = 100000;
// File offsets are 32-bit. Load and Allocate keep every block the bitmap covers below this end, so
// that a block's offset can be computed without wrapping.
constexpr Uint64 kMaxFileEnd = 0xFFFFFFFFull;

namespace {

// Opens the file for the time one operation runs.
class StHistFile {
public:
    // If Open fails here the destructor does not run, so a file that was not opened is not closed.
    StHistFile(TFileSysRefObj* inRef, Uint32 inPerm) : mRef(inRef) { UFileSys::Open(inRef, inPerm); }
    // A file opened already: closed when this goes.
    explicit StHistFile(TFileSysRefObj* inRef) : mRef(inRef) {}
    ~StHistFile() { UFileSys::Close(mRef); }
    StHistFile(const StHistFile&) = delete;
    StHistFile& operator=(const StHistFile&) = delete;

private:
    TFileSysRefObj* mRef;
};

constexpr Uint32 kPermReadWrite = fsPerm_ReadWrite | fsPerm_DenyWrite;

// A short read counts as an error. During Load that makes a truncated file take the same path as a
// damaged one.
void ReadExactly(TFileSysRefObj* inRef, Uint32 inOffset, void* outData, Uint32 inSize)
{
    if (UFileSys::Read(inRef, inOffset, outData, inSize) != inSize)
        __Fail(kErrBadSize);
}

void WriteExactly(TFileSysRefObj* inRef, Uint32 inOffset, const void* inData, Uint32 inSize)
{
    if (UFileSys::Write(inRef, inOffset, inData, inSize) != inSize)
        __Fail(kErrDiskFull);
}

// Bits run from the high end of each byte, and block n is bit n - 1. Bit 10 is in byte 1 under the
// mask 0x20 and stands for block 11.
bool GetBit(const std::vector<Uint8>& inMap, Uint32 inBit)
{
    return inMap[inBit >> 3] & (0x80 >> (inBit & 7));
}

void SetBit(std::vector<Uint8>& ioMap, Uint32 inBit, bool inSet)
{
    if (inSet)
        ioMap[inBit >> 3] |= Uint8(0x80 >> (inBit & 7));
    else
        ioMap[inBit >> 3] &= Uint8(~(0x80 >> (inBit & 7)));
}

// The category table is sorted by this order: Load verifies it and Search depends on it, so
// changing it would make existing files fail to load.
Int32 CompareGUID(const SGUID& inA, const SGUID& inB)
{
    return UMemory::Compare(&inA, &inB, sizeof(SGUID));
}

// Read list ids are stored in the machine's own order.
Uint32 ReadMachine32(const Uint8* inAt)
{
    Uint32 value;
    std::memcpy(&value, inAt, 4);
    return value;
}

// Rows that are not long-form categories carry an all-zero GUID; GetReadList and IsNewAddSN turn
// it away so that such rows do not share one entry.
bool IsZeroGUID(const SGUID& inGUID)
{
    static const SGUID kZero = {};
    return CompareGUID(inGUID, kZero) == 0;
}

} // namespace

// --- a read list

CNZReadList::CNZReadList(const Uint32* inIDs, Uint32 inSize)
    : mRefs(1), mTotalCount(0), mHasChanged(false)
{
    // inSize is in bytes; a remainder of less than 4 is ignored. A null pointer gives an empty
    // list.
    if (inIDs && inSize >= 4)
        mID.assign(inIDs, inIDs + inSize / 4);
    // a stored list is trusted for nothing: the searches below need it ascending and unique
    std::sort(mID.begin(), mID.end());
    mID.erase(std::unique(mID.begin(), mID.end()), mID.end());
    mCheckedList.assign(mID.size(), false);
}

bool CNZReadList::IsRead(Uint32 inID) const
{
    return std::binary_search(mID.begin(), mID.end(), inID);
}

// mID and mCheckedList run in parallel, so every insertion or removal is made in both at the same
// index. A call that changes nothing leaves mHasChanged alone, and PurgeToDisk then does not
// rewrite the list.
void CNZReadList::SetRead(Uint32 inID, bool inRead)
{
    auto at = std::lower_bound(mID.begin(), mID.end(), inID);
    // The index is taken before the insertion or erasure below, which invalidates the iterator.
    const size_t index = at - mID.begin();
    const bool present = at != mID.end() && *at == inID;
    if (present == inRead)
        return;
    if (inRead) {
        mID.insert(at, inID);
        // A newly read id starts as seen, so the next PurgeUnchecked keeps it even if no listing
        // has named it yet.
        mCheckedList.insert(mCheckedList.begin() + index, true);
    } else {
        mID.erase(at);
        mCheckedList.erase(mCheckedList.begin() + index);
    }
    mHasChanged = true;
}

// Besides answering, this marks a read id as seen in the current listing. An unread id leaves no
// trace.
bool CNZReadList::CheckRead(Uint32 inID)
{
    auto at = std::lower_bound(mID.begin(), mID.end(), inID);
    if (at == mID.end() || *at != inID)
        return false;
    mCheckedList[at - mID.begin()] = true;
    return true;
}

// Meant to follow a CheckRead for every article of a complete listing. With ids 3, 7 and 9 and
// only 7 unmarked, 3 and 9 move together and the order stays ascending. The marks are then cleared
// for the next listing.
void CNZReadList::PurgeUnchecked()
{
    size_t kept = 0;
    for (size_t i = 0; i < mID.size(); i++)
        if (mCheckedList[i])
            mID[kept++] = mID[i];
    if (kept != mID.size())
        mHasChanged = true;
    mID.resize(kept);
    mCheckedList.assign(kept, false);
}

// --- opening

CMyNewsReadHistory::CMyNewsReadHistory(TFileSysRefObj* inRef)
    : mFile{inRef, 0, 0, 0, 0, 0}, mNextSN(0), mCatMaxCount(0)
{
    // The object takes over inRef once this test is passed: both the failure path below and the
    // destructor dispose of it.
    if (!inRef)
        __Fail(kErrBadArgument);
    try {
        Open();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the entries loaded so far and
        // the file reference are released here.
        Forget();
        UFileSys::Dispose(mFile.ref);
        throw;
    }
}

// Nothing is written here: changes to read lists that PurgeToDisk has not stored are lost.
// Pointers from GetReadList end with the object.
CMyNewsReadHistory::~CMyNewsReadHistory()
{
    Forget();
    UFileSys::Dispose(mFile.ref);
}

// Items are numbered from 1 and taken from the end, so no remaining item has to move. Read lists
// belong to the history, both those in entries and those set aside in mOrphans.
void CMyNewsReadHistory::Forget()
{
    while (SMyNzHistCatGUIDItm* entry = mList.RemoveItem(mList.mCount)) {
        delete entry->lst;
        delete entry;
    }
    while (CNZReadList* list = mOrphans.RemoveItem(mOrphans.mCount))
        delete list;
}

void CMyNewsReadHistory::Open()
{
    if (!UFileSys::Exists(mFile.ref)) {
        CreateNew();
        Load();
        return;
    }
    // Load may fail with part of the table already in mList, so the handler empties it first;
    // otherwise the second Load would add to the leftovers.
    try {
        Load();
    } catch (const SError&) {
        // a damaged history is set aside, never mended: the user may want it back
        Forget();
        UFileSys::Close(mFile.ref);
        try {
            UFileSys::MoveToTrash(mFile.ref);
        } catch (const SError&) {
            // no recycle bin here: the damaged file cannot stay where the new one goes
            UFileSys::DeleteFile(mFile.ref);
        }
        CreateNew();
        Load();
    }
}

// The values fit together: 500 entries of 28 bytes are 14000 bytes, or 438 blocks of 32, so the
// table takes blocks 1 to 438 and the bitmap blocks 439 and 440. The table's blocks are not
// written, which is harmless while the count is 0.
void CMyNewsReadHistory::CreateNew()
{
    UFileSys::CreateFileAndOpen(mFile.ref, kNzHistFileType, kNzHistFileCreator, fsCreate_New, kPermReadWrite);
    StHistFile closer(mFile.ref);
    Uint8 header[kNzHistHeaderSize] = {};
    WriteBE32(header + kNzHistMagicAt, kNzHistMagic);
    WriteBE32(header + kNzHistVersionAt, kNzHistVersion);
    WriteBE32(header + kNzHistBlockSizeAt, kNzHistNewBlockSize);
    WriteBE32(header + kNzHistAllocTabAt, kNzHistNewAllocTab);
    WriteBE32(header + kNzHistAllocSizeAt, kNzHistNewAllocSize);
    WriteBE32(header + kNzHistFirstFreeAt, kNzHistNewFirstFree);
    WriteBE32(header + kNzHistCatTabAt, kNzHistNewCatTab);
    WriteBE32(header + kNzHistCatMaxAt, kNzHistNewCatMax);
    WriteBE32(header + kNzHistCatCountAt, 0);
    WriteBE32(header + kNzHistNextSNAt, kNzHistNewNextSN);
    WriteExactly(mFile.ref, 0, header, sizeof(header));
    Uint8 bitmap[kNzHistNewBitmapSize] = {};
    // 55 bytes of ones mark 440 blocks as used, the table and the bitmap itself. The first byte
    // with a free bit is therefore number 56, counted from 1.
    std::memset(bitmap, 0xFF, kNzHistNewBitmapUsed);
    WriteExactly(mFile.ref, kNzHistHeaderSize + (kNzHistNewAllocTab - 1) * kNzHistNewBlockSize, bitmap,
                 sizeof(bitmap));
}

// Reads the header into mFile and checks it before any value is used as an offset or size, then
// builds mList from the category table. Read lists stay on disk until LoadList fetches them. Any
// failure here makes Open replace the file.
void CMyNewsReadHistory::Load()
{
    StHistFile closer(mFile.ref, kPermReadWrite);
    Uint8 header[kNzHistHeaderUsed];
    ReadExactly(mFile.ref, 0, header, sizeof(header));
    if (ReadBE32(header + kNzHistMagicAt) != kNzHistMagic)
        __Fail(kErrBadFormat);
    if (ReadBE32(header + kNzHistVersionAt) != kNzHistVersion)
        __Fail(kErrBadVersion);
    mFile.blockSize = ReadBE32(header + kNzHistBlockSizeAt);
    mFile.allocTabOffset = ReadBE32(header + kNzHistAllocTabAt);
    mFile.allocTableSize = ReadBE32(header + kNzHistAllocSizeAt);
    mFile.allocTabFirstFree = ReadBE32(header + kNzHistFirstFreeAt);
    mFile.catOffset = ReadBE32(header + kNzHistCatTabAt);
    mCatMaxCount = ReadBE32(header + kNzHistCatMaxAt);
    const Uint32 count = ReadBE32(header + kNzHistCatCountAt);
    mNextSN = ReadBE32(header + kNzHistNextSNAt);

    // A block size of 0 would divide by zero, a maximum of 0 would evict for ever, a count
    // above the maximum would write the table over the bitmap: none is taken.
    const Uint32 bs = mFile.blockSize;
    if (bs < kMinBlockSize || bs > kMaxBlockSize || bs % 4)
        __Fail(kErrBadFormat);
    // The product is taken in 64 bits, since two large header values could wrap to a small one and
    // pass.
    if (mFile.allocTableSize == 0 || Uint64(mFile.allocTableSize) * bs > kMaxBitmapBytes)
        __Fail(kErrBadFormat);
    // One bit stands for one block, so this is the highest block number the file may use. A new
    // file's 64 bytes cover 512 blocks.
    const Uint64 covered = Uint64(TableBytes()) * 8;
    if (Uint64(kNzHistHeaderSize) + covered * bs > kMaxFileEnd)
        __Fail(kErrBadFormat);
    if (mFile.allocTabOffset == 0 || mFile.allocTabOffset + Uint64(mFile.allocTableSize) - 1 > covered)
        __Fail(kErrBadFormat);
    // The value is a byte number from 1; Allocate subtracts 1 from it, and 0 would wrap to a huge
    // start position.
    if (mFile.allocTabFirstFree == 0 || mFile.allocTabFirstFree > TableBytes())
        __Fail(kErrBadFormat);
    if (mCatMaxCount == 0 || mCatMaxCount > kMaxCatCount || count > mCatMaxCount)
        __Fail(kErrBadFormat);
    // Rounded up to whole blocks and reckoned for the maximum, not the present count, since the
    // table grows in place up to that size.
    const Uint64 catBlocks = (Uint64(mCatMaxCount) * kNzHistCatEntrySize + bs - 1) / bs;
    if (mFile.catOffset == 0 || mFile.catOffset + catBlocks - 1 > covered)
        __Fail(kErrBadFormat);
    // the bitmap must be there whole: every allocation reads it
    if (UFileSys::GetSize(mFile.ref) < BlockOffset(mFile.allocTabOffset) + TableBytes())
        __Fail(kErrBadSize);

    // With no entries the table may not exist on disk yet, as in a new file, so it must not be
    // read.
    if (count == 0)
        return;
    std::vector<Uint8> table(count * kNzHistCatEntrySize);
    ReadExactly(mFile.ref, BlockOffset(mFile.catOffset), table.data(), Uint32(table.size()));
    mList.Preallocate(count);
    for (Uint32 i = 0; i < count; i++) {
        const Uint8* at = table.data() + i * kNzHistCatEntrySize;
        SMyNzHistCatGUIDItm* entry = new SMyNzHistCatGUIDItm{};
        std::memcpy(&entry->guid, at + kNzHistCatGuidAt, sizeof(SGUID));
        entry->fileOffset = ReadBE32(at + kNzHistCatOffsetAt);
        entry->accessSN = ReadBE32(at + kNzHistCatAccessAt);
        entry->addSN = ReadBE32(at + kNzHistCatAddAt);
        // The entry joins the list before its order is checked, so that Forget frees it if the
        // check fails. Items count from 1: at i = 1 the new entry is item 2 and GetItem(1) is the
        // one before it.
        mList.AddItem(entry);
        // the searches need the table sorted and each GUID once
        if (i && CompareGUID(mList.GetItem(i)->guid, entry->guid) >= 0)
            __Fail(kErrBadFormat);
    }
}

// --- finding and lending lists

Uint32 CMyNewsReadHistory::Search(const SGUID& inGUID, bool& outFound) const
{
    // A binary search giving a 1-based index: the entry's own, or the place where it must be
    // inserted to keep the order. Among four entries, a GUID between the second and third gives 3;
    // in an empty list the answer is 1.
    Uint32 low = 0, high = mList.mCount;
    while (low < high) {
        const Uint32 mid = (low + high) / 2;
        const Int32 order = CompareGUID(mList.GetItem(mid + 1)->guid, inGUID);
        if (order == 0) {
            outFound = true;
            return mid + 1;
        }
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    outFound = false;
    return low + 1;
}

// Reads a list's length and accepts it only if the block is covered by the bitmap and the whole
// list lies inside the file. False means the list cannot be measured, and callers then neither
// read nor free its blocks. The file must be open.
bool CMyNewsReadHistory::ReadStoredCount(Uint32 inBlock, Uint32& outCount)
{
    const Uint64 covered = Uint64(TableBytes()) * 8;
    if (inBlock == 0 || inBlock > covered)
        return false;
    Uint8 bytes[4];
    if (UFileSys::Read(mFile.ref, BlockOffset(inBlock), bytes, 4) != 4)
        return false;
    outCount = ReadBE32(bytes);
    if (outCount > kNzHistMaxListCount)
        return false;
    return Uint64(BlockOffset(inBlock)) + 4 + Uint64(outCount) * 4 <= UFileSys::GetSize(mFile.ref);
}

// Needs the file open and an entry without a list in memory. An entry with block 0, one that has
// not been stored yet, also gets an empty list.
CNZReadList* CMyNewsReadHistory::LoadList(SMyNzHistCatGUIDItm* inEntry)
{
    Uint32 count = 0;
    std::vector<Uint32> ids;
    // a count past the file's end or beyond any real list reads as an empty list
    if (ReadStoredCount(inEntry->fileOffset, count) && count) {
        std::vector<Uint8> bytes(count * 4);
        ReadExactly(mFile.ref, BlockOffset(inEntry->fileOffset) + 4, bytes.data(), count * 4);
        ids.resize(count);
        for (Uint32 i = 0; i < count; i++)
            ids[i] = ReadMachine32(bytes.data() + i * 4);
    }
    inEntry->lst = new CNZReadList(ids.data(), Uint32(ids.size() * 4));
    // A higher serial means a later use, and PurgeOldest evicts the lowest. The new value stays in
    // memory until the category table is next written.
    inEntry->accessSN = mNextSN++;
    return inEntry->lst;
}

// Lends the list; the history keeps ownership. The pointer outlasts an eviction, because
// PurgeOldest moves the list to mOrphans, but not PurgeToDisk, which deletes both kinds. An
// unknown GUID gets a new entry with an empty list.
CNZReadList* CMyNewsReadHistory::GetReadList(const SGUID& inGUID)
{
    if (IsZeroGUID(inGUID))
        return nullptr;
    // A second pass is needed after an eviction because the entries have moved and the old
    // insertion index no longer holds. Since mCatMaxCount is at least 1, a full table has
    // something to evict, so room is made.
    for (;;) {
        {
            // The inner block closes this read-only opening before PurgeOldest opens the same file
            // for writing.
            StHistFile closer(mFile.ref, fsPerm_Read);
            bool found;
            const Uint32 index = Search(inGUID, found);
            if (found) {
                SMyNzHistCatGUIDItm* entry = mList.GetItem(index);
                // A list already in memory is handed out again as the same object, so all its
                // holders see each other's changes. Its access serial is not renewed.
                return entry->lst ? entry->lst : LoadList(entry);
            }
            if (mList.mCount < mCatMaxCount) {
                SMyNzHistCatGUIDItm* entry = new SMyNzHistCatGUIDItm{};
                entry->guid = inGUID;
                entry->accessSN = mNextSN++;
                entry->lst = new CNZReadList(nullptr, 0);
                // Inserting at the index Search gave keeps the table sorted. The entry's block is
                // still 0; PurgeToDisk allocates one when the list has changed.
                mList.InsertItem(index, entry);
                return entry->lst;
            }
        }
        PurgeOldest(kNzHistEvictCount);
    }
}

bool CMyNewsReadHistory::IsNewAddSN(const SGUID& inGUID, Uint32 inServerAddSN)
{
    if (IsZeroGUID(inGUID))
        return false;
    bool found;
    SMyNzHistCatGUIDItm* entry = mList.GetItem(Search(inGUID, found));
    if (!found)
        return true;
    // Kept so that PurgeToDisk can store it as the category's serial once all its articles are
    // read.
    entry->servAddSN = inServerAddSN;
    // With a list in memory its own numbers decide: 12 articles listed and 12 ids read means
    // nothing new, 11 read means unread.
    if (entry->lst)
        return entry->lst->mTotalCount != entry->lst->GetCount();
    // Otherwise the stored serial decides: 5 stored and 7 from the server is new. A stored 0 makes
    // any other serial count as new.
    return entry->addSN < inServerAddSN;
}

// --- writing back

void CMyNewsReadHistory::WriteCategoryTable()
{
    std::vector<Uint8> image(mList.mCount * kNzHistCatEntrySize);
    for (Uint32 i = 0; i < mList.mCount; i++) {
        const SMyNzHistCatGUIDItm* entry = mList.GetItem(i + 1);
        Uint8* at = image.data() + i * kNzHistCatEntrySize;
        std::memcpy(at + kNzHistCatGuidAt, &entry->guid, sizeof(SGUID));
        WriteBE32(at + kNzHistCatOffsetAt, entry->fileOffset);
        WriteBE32(at + kNzHistCatAccessAt, entry->accessSN);
        WriteBE32(at + kNzHistCatAddAt, entry->addSN);
    }
    if (!image.empty())
        WriteExactly(mFile.ref, BlockOffset(mFile.catOffset), image.data(), Uint32(image.size()));
}

// Stores the changed lists, frees every list and writes the category table and header fields. No
// pointer from GetReadList may be used afterwards; the next call loads the list from disk again.
void CMyNewsReadHistory::PurgeToDisk()
{
    // windows that held an evicted category's list are closed by now
    while (CNZReadList* list = mOrphans.RemoveItem(mOrphans.mCount))
        delete list;
    StHistFile closer(mFile.ref, kPermReadWrite);
    if (mList.mCount == 0)
        return;
    for (Uint32 i = 1; i <= mList.mCount; i++) {
        SMyNzHistCatGUIDItm* entry = mList.GetItem(i);
        Uint32 storedAddSN = entry->addSN;
        if (entry->lst && entry->lst->mHasChanged) {
            CNZReadList* list = entry->lst;
            const Uint32 n = list->GetCount();
            const Uint32 newBlocks = ListBlocks(n);
            Uint32 block = entry->fileOffset;
            Uint32 storedCount = 0;
            if (block && ReadStoredCount(block, storedCount)) {
                const Uint32 oldBlocks = ListBlocks(storedCount);
                // A shorter list stays where it is and gives back its tail: from 5 blocks to 3 at
                // block 450, blocks 453 and 454 are freed.
                if (newBlocks < oldBlocks)
                    Deallocate(block + newBlocks, oldBlocks - newBlocks);
                else if (newBlocks > oldBlocks) {
                    // The old blocks are freed first so that Allocate may use them again as part
                    // of the larger run. Their contents are not needed, as the whole list is in
                    // memory.
                    Deallocate(block, oldBlocks);
                    block = Allocate(newBlocks);
                }
            } else {
                // no list, or one that cannot be measured: its blocks are left alone
                block = Allocate(newBlocks);
            }
            std::vector<Uint8> bytes(size_t(n) * 4 + 4);
            // The ids are copied in machine order, as ReadMachine32 expects, while the count
            // before them is big-endian.
            for (Uint32 k = 0; k < n; k++)
                std::memcpy(bytes.data() + 4 + k * 4, &list->mID[k], 4);
            if (n)
                WriteExactly(mFile.ref, BlockOffset(block) + 4, bytes.data() + 4, n * 4);
            WriteBE32(bytes.data(), n);
            // The count is written after the ids, so a failure while writing the ids does not
            // leave a new count in front of them.
            WriteExactly(mFile.ref, BlockOffset(block), bytes.data(), 4);
            entry->fileOffset = block;
            // With unread articles left, say 9 read of 12, a serial of 0 is stored so that
            // IsNewAddSN still reports the category later. When all are read, the server's last
            // serial is stored and only a higher one counts as new.
            storedAddSN = n < list->mTotalCount ? 0 : entry->servAddSN;
        }
        if (entry->lst) {
            delete entry->lst;
            entry->lst = nullptr;
        }
        entry->addSN = storedAddSN;
    }
    // Written after the loop because the lists' blocks and serials are final only then.
    WriteCategoryTable();
    Uint8 tail[8];
    WriteBE32(tail, mList.mCount);
    WriteBE32(tail + 4, mNextSN);
    // The count and the next serial are neighbours in the header, at 32 and 36, so one write of 8
    // bytes covers both.
    WriteExactly(mFile.ref, kNzHistCatCountAt, tail, sizeof(tail));
}

// Evicts the categories loaded or created longest ago and frees their blocks. Opens the file
// itself, so the caller must have closed it.
void CMyNewsReadHistory::PurgeOldest(Uint32 inCount)
{
    Uint32 count = std::clamp<Uint32>(inCount, 1, kNzHistEvictMax);
    count = std::min(count, mList.mCount);
    if (count == 0)
        return;
    // the lowest serials; among equal ones the later entries stay chosen
    std::vector<Uint32> chosen;
    // Keeps the best candidates so far and replaces the highest of them when a lower serial turns
    // up. With serials 4, 9, 2, 7 and a count of 2, entries 4 and 3 are taken first, 9 is passed
    // over, and entry 1 then replaces entry 4.
    for (Uint32 i = mList.mCount; i >= 1; i--) {
        const Uint32 sn = mList.GetItem(i)->accessSN;
        if (chosen.size() < count) {
            chosen.push_back(i);
            continue;
        }
        auto highest = std::max_element(chosen.begin(), chosen.end(), [&](Uint32 a, Uint32 b) {
            return mList.GetItem(a)->accessSN < mList.GetItem(b)->accessSN;
        });
        if (sn < mList.GetItem(*highest)->accessSN)
            *highest = i;
    }
    std::sort(chosen.begin(), chosen.end());
    StHistFile closer(mFile.ref, kPermReadWrite);
    // Removal goes from the highest index down, so the smaller indices still to come stay valid.
    for (auto at = chosen.rbegin(); at != chosen.rend(); ++at) {
        SMyNzHistCatGUIDItm* entry = mList.RemoveItem(*at);
        DeallocateIDs(entry->fileOffset);
        // A window may still hold this list, so it is kept alive until PurgeToDisk or Forget. With
        // its entry gone, later changes to it are not stored.
        if (entry->lst)
            mOrphans.AddItem(entry->lst);
        delete entry;
    }
    WriteCategoryTable();
    Uint8 count32[4];
    WriteBE32(count32, mList.mCount);
    WriteExactly(mFile.ref, kNzHistCatCountAt, count32, sizeof(count32));
}

// --- blocks

void CMyNewsReadHistory::DeallocateIDs(Uint32 inFirstBlock)
{
    Uint32 count;
    // A list that cannot be measured keeps its blocks marked as used, since freeing a guessed
    // number could release blocks of another list.
    if (inFirstBlock && ReadStoredCount(inFirstBlock, count))
        Deallocate(inFirstBlock, ListBlocks(count));
}

// Clears the bits of a run of blocks, reading and writing just the bitmap bytes they touch. Block
// 0 or an empty run does nothing, and a run past the bitmap's end is cut there. The file must be
// open for writing.
void CMyNewsReadHistory::Deallocate(Uint32 inFirstBlock, Uint32 inBlockCount)
{
    const Uint64 covered = Uint64(TableBytes()) * 8;
    if (inFirstBlock == 0 || inBlockCount == 0 || inFirstBlock > covered)
        return;
    const Uint32 last = Uint32(std::min<Uint64>(covered, Uint64(inFirstBlock) + inBlockCount - 1));
    const Uint32 firstByte = (inFirstBlock - 1) / 8, lastByte = (last - 1) / 8;
    std::vector<Uint8> bytes(lastByte - firstByte + 1);
    const Uint32 tableAt = BlockOffset(mFile.allocTabOffset);
    ReadExactly(mFile.ref, tableAt + firstByte, bytes.data(), Uint32(bytes.size()));
    for (Uint32 block = inFirstBlock; block <= last; block++) {
        // The bit counts from the first byte read: for block 453 that byte is 56, the bit is 452 -
        // 448 = 4 and the mask 0x08.
        const Uint32 bit = block - 1 - firstByte * 8;
        bytes[bit >> 3] &= Uint8(~(0x80 >> (bit & 7)));
    }
    WriteExactly(mFile.ref, tableAt + firstByte, bytes.data(), Uint32(bytes.size()));
}

// The three bitmap fields stand together in the header from offset 12, in this order.
void CMyNewsReadHistory::WriteHeaderTable()
{
    Uint8 bytes[12];
    WriteBE32(bytes, mFile.allocTabOffset);
    WriteBE32(bytes + 4, mFile.allocTableSize);
    WriteBE32(bytes + 8, mFile.allocTabFirstFree);
    WriteExactly(mFile.ref, kNzHistAllocTabAt, bytes, sizeof(bytes));
}

// Finds the first run of free blocks that is long enough, marks it used on disk and returns its
// first block, numbered from 1. If no run fits, the bitmap is enlarged and the search repeated.
// The file must be open for reading and writing.
Uint32 CMyNewsReadHistory::Allocate(Uint32 inBlockCount)
{
    if (inBlockCount == 0)
        __Fail(kErrBadArgument);
    for (;;) {
        const Uint32 tableBytes = TableBytes();
        std::vector<Uint8> map(tableBytes);
        ReadExactly(mFile.ref, BlockOffset(mFile.allocTabOffset), map.data(), tableBytes);
        const Uint32 bits = tableBytes * 8;
        // The search starts at the first-free byte rounded down to a multiple of 4: in a new file,
        // byte number 56 gives index 52 and bit 416. Bits up to 439 are set, so the first block
        // handed out is 441.
        Uint32 bit = ((mFile.allocTabFirstFree - 1) & ~3u) * 8;
        Uint32 run = 0;
        for (; bit < bits; bit++) {
            run = GetBit(map, bit) ? 0 : run + 1;
            if (run == inBlockCount)
                break;
        }
        if (run == inBlockCount) {
            // bit is the last of the run: three blocks ending at bit 442 start at bit 440,
            // returned as block 441.
            const Uint32 start = bit + 1 - inBlockCount;
            for (Uint32 b = start; b <= bit; b++)
                SetBit(map, b, true);
            const Uint32 firstByte = start / 8, lastByte = bit / 8;
            WriteExactly(mFile.ref, BlockOffset(mFile.allocTabOffset) + firstByte, map.data() + firstByte,
                         lastByte - firstByte + 1);
            WriteHeaderTable();
            return start + 1;
        }

        // grow: the new table lies just beyond the blocks the old one covers
        const Uint32 bs = mFile.blockSize;
        const Uint32 newSize = mFile.allocTableSize + 1;
        // A new file's bitmap covers 512 blocks, so its successor starts at block 513 and takes
        // three blocks, 96 bytes covering 768.
        const Uint32 newOffset = bits + 1;
        const Uint64 newBytes = Uint64(newSize) * bs;
        if (newBytes > kMaxBitmapBytes || Uint64(kNzHistHeaderSize) + newBytes * 8 * bs > kMaxFileEnd)
            __Fail(kErrValueTooLarge);
        map.resize(size_t(newBytes), 0);
        // The old bitmap's blocks become free for lists, and the new one's are marked used so that
        // they are not handed out.
        for (Uint32 b = 0; b < mFile.allocTableSize; b++)
            SetBit(map, mFile.allocTabOffset - 1 + b, false);
        for (Uint32 b = 0; b < newSize; b++)
            SetBit(map, newOffset - 1 + b, true);
        // The 1-based number of the byte holding the old bitmap's last block: blocks 439 and 440
        // give 55. The first-free value drops to it, or the blocks just released would lie before
        // the recorded start.
        const Uint32 oldLastByte = (mFile.allocTabOffset + mFile.allocTableSize - 2) / 8 + 1;
        // The complete new bitmap is written before the header names it, so a failure here leaves
        // the old one in force.
        WriteExactly(mFile.ref, BlockOffset(newOffset), map.data(), Uint32(map.size()));
        mFile.allocTabOffset = newOffset;
        mFile.allocTableSize = newSize;
        if (oldLastByte < mFile.allocTabFirstFree)
            mFile.allocTabFirstFree = oldLastByte;
        WriteHeaderTable();
    }
}
