// Field lists over one relocatable block, with a lazily built index for lookups by id.
#include "UFieldData.h"
#include "UError.h"

#include <cstring>

namespace {

// Keeps a list of id-tagged fields as one big-endian byte block and answers lookups by id or by
// stored position. Writing appends straight to the end of the block and drops the index; the first
// read afterwards rebuilds it by walking the block once. A lookup then has two steps: a finder
// turns an id or a 1-based index into a stored position, and StField locks the block, checks that
// field again and copies from it. Whatever can change or replace the block must drop the index,
// because the offsets and the cached id describe the bytes as they were when it was built.
const Uint32 kMaxFieldSize = 65535;
const Uint16 kMaxFieldCount = 65535;
const Uint32 kCountSize = 2;
const Uint32 kFieldHeadSize = 4;   // id, size

struct SFieldIndexEntry {
    Uint16 id;
    Uint16 position;   // in stored order, 0-based
};

} // namespace

// Allocated zero-filled, so a new list has no index and no cached id. A non-null offsets array
// marks the index as built, even when it holds no fields.
struct TFieldDataObj {
    THdlObj* data;
    Uint32 baseOffset;
    Uint32* offsets;             // count + 1 positions relative to the base offset; null until built
    SFieldIndexEntry* sorted;    // count entries sorted by id; null when there are none
    Uint16 count;
    // Id 0 can stand for "none" because FindPosition turns it away before it looks at the cache.
    Uint16 cacheID;              // the last id found; 0 = none
    // An entry number in the sorted array, not a stored position; it has a meaning only while
    // cacheID is not 0.
    Uint32 cacheEntry;
};

namespace {

void DropIndex(TFieldDataObj* inList)
{
    UMemory::Dispose(static_cast<TPtrObj*>(inList->offsets));
    UMemory::Dispose(static_cast<TPtrObj*>(inList->sorted));
    inList->offsets = nullptr;
    inList->sorted = nullptr;
    inList->count = 0;
    inList->cacheID = 0;
    inList->cacheEntry = 0;
}

// Bytes of the block from the base offset to its end.
Uint32 AvailableSize(const TFieldDataObj* inList)
{
    Uint32 total = UMemory::GetSize(inList->data);
    // Compared before subtracting: a base offset beyond the end of the block would otherwise wrap
    // to a huge unsigned size.
    return total > inList->baseOffset ? total - inList->baseOffset : 0;
}

// Restores the max-heap below one root whose subtrees are already heaps. The children of entry i
// are 2i + 1 and 2i + 2, so entry 1 has 3 and 4.
void SiftDown(SFieldIndexEntry* ioEntries, Uint32 inRoot, Uint32 inCount)
{
    for (;;) {
        Uint32 child = 2 * inRoot + 1;
        if (child >= inCount)
            return;
        // The larger child must move up, or it would end below a smaller parent.
        if (child + 1 < inCount && ioEntries[child + 1].id > ioEntries[child].id)
            child++;
        if (ioEntries[inRoot].id >= ioEntries[child].id)
            return;
        SFieldIndexEntry t = ioEntries[inRoot];
        ioEntries[inRoot] = ioEntries[child];
        ioEntries[child] = t;
        inRoot = child;
    }
}

// Sorts in place by id alone, without extra memory. Both loops do nothing for a count of 0, so the
// null array of an empty list is never touched.
void HeapSort(SFieldIndexEntry* ioEntries, Uint32 inCount)
{
    for (Uint32 i = inCount / 2; i-- > 0;)
        SiftDown(ioEntries, i, inCount);
    // The largest remaining id sits at entry 0; it is swapped behind the shrinking heap, which
    // fills the array from its end in ascending order.
    for (Uint32 end = inCount; end-- > 1;) {
        SFieldIndexEntry t = ioEntries[0];
        ioEntries[0] = ioEntries[end];
        ioEntries[end] = t;
        SiftDown(ioEntries, 0, end);
    }
}

// Received data is untrusted: only fields wholly inside the block are indexed, and a
// count larger than the fields present shrinks to those that are.
void BuildIndex(TFieldDataObj* inList)
{
    // A list without a block stays unbuilt with count 0, so a block it gets later is still
    // indexed.
    if (inList->offsets || !inList->data)
        return;

    Uint32 avail = AvailableSize(inList);
    StHdlLock lock(inList->data);
    const Uint8* p = lock.Data() + inList->baseOffset;
    // A block with nothing behind its two count bytes can hold no field, so its count is not even
    // read.
    Uint32 stored = avail >= kCountSize + 1 ? ReadBE16(p) : 0;

    Uint32* offsets = static_cast<Uint32*>(UMemory::New((stored + 1) * sizeof(Uint32)));
    SFieldIndexEntry* sorted = nullptr;
    if (stored) {
        // The offsets are not yet owned by the list, so they must be freed here when the second
        // allocation fails.
        try {
            sorted = static_cast<SFieldIndexEntry*>(UMemory::New(stored * sizeof(SFieldIndexEntry)));
        } catch (...) {
            UMemory::Dispose(static_cast<TPtrObj*>(offsets));
            throw;
        }
    }

    Uint32 pos = kCountSize;
    Uint32 n = 0;
    // Testing n first matters: with fewer than two bytes available avail - pos would wrap, but
    // stored is then 0. Example: 10 bytes, count 2, first field of size 4. It starts at 2 and ends
    // at 10, no head fits after it, and the count becomes 1.
    while (n < stored && avail - pos >= kFieldHeadSize) {
        Uint32 size = ReadBE16(p + pos + 2);
        if (avail - pos - kFieldHeadSize < size)
            break;
        offsets[n] = pos;
        sorted[n].id = ReadBE16(p + pos);
        sorted[n].position = Uint16(n);
        pos += kFieldHeadSize + size;
        n++;
    }
    offsets[n] = pos;
    HeapSort(sorted, n);

    // The list takes the arrays only after both allocations succeeded, so a failure leaves it
    // unbuilt and the next read tries again.
    inList->offsets = offsets;
    inList->sorted = sorted;
    inList->count = Uint16(n);
    inList->cacheID = 0;
    inList->cacheEntry = 0;
}

// Stored positions end at 65,534, so this value cannot be mistaken for one.
const Uint32 kNotFound = 0xFFFFFFFF;

// The 0-based stored position of a field with this id, or kNotFound.
Uint32 FindPosition(TFieldDataObj* inList, Uint16 inID)
{
    if (!inList || inID == 0)
        return kNotFound;
    BuildIndex(inList);
    if (inList->count == 0)
        return kNotFound;

    // Asking for a field's size and then its data searches once. Misses are not cached and leave
    // the previous hit in place.
    if (inList->cacheID != inID) {
        const SFieldIndexEntry* e = inList->sorted;
        Uint32 lo = 0, hi = inList->count;   // search [lo, hi)
        while (lo < hi) {
            Uint32 mid = lo + (hi - lo) / 2;
            if (e[mid].id < inID)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Here lo is the first entry whose id is not below the wanted one. With ids 3, 7, 9 and a
        // search for 7, hi drops to 1, lo rises to 1, and entry 1 matches; a search for 8 stops at
        // 9 and fails.
        if (lo >= inList->count || e[lo].id != inID)
            return kNotFound;
        inList->cacheID = inID;
        inList->cacheEntry = lo;
    }
    return inList->sorted[inList->cacheEntry].position;
}

// The 0-based stored position of a 1-based index, or kNotFound.
Uint32 IndexPosition(TFieldDataObj* inList, Uint32 inIndex)
{
    if (!inList || inIndex == 0)
        return kNotFound;
    BuildIndex(inList);
    // The upper test is against the indexed count, which may be smaller than the count stored in
    // the block.
    return inIndex <= inList->count ? inIndex - 1 : kNotFound;
}

// One indexed field, with the block locked while it is in use. The block may have been
// changed through GetDataHandle since the index was built, so the field is checked again
// against the block as it is now.
class StField {
public:
    StField(TFieldDataObj* inList, Uint32 inPosition) : mHdl(nullptr)
    {
        // Both finders return kNotFound for a null list, so the list is not dereferenced before
        // this test.
        if (inPosition == kNotFound)
            return;
        Uint32 avail = AvailableSize(inList);
        Uint32 pos = inList->offsets[inPosition];
        if (pos > avail || avail - pos < kFieldHeadSize)
            return;
        mHdl = inList->data;
        // Locked by hand because the lock has to outlast the constructor; the destructor releases
        // it.
        const Uint8* head = static_cast<const Uint8*>(UMemory::Lock(mHdl)) + inList->baseOffset + pos;
        mID = ReadBE16(head);
        mSize = ReadBE16(head + 2);
        mData = head + kFieldHeadSize;
        // The size comes from the block as it is now and may reach past its end. Clearing the
        // handle makes the field count as missing, which also hides the id and size already read.
        if (avail - pos - kFieldHeadSize < mSize) {
            UMemory::Unlock(mHdl);
            mHdl = nullptr;
        }
    }
    ~StField() { UMemory::Unlock(mHdl); }
    // A copy would unlock the same block a second time.
    StField(const StField&) = delete;
    StField& operator=(const StField&) = delete;

    bool Found() const { return mHdl != nullptr; }
    Uint16 ID() const { return Found() ? mID : 0; }
    Uint32 Size() const { return Found() ? mSize : 0; }
    // Meaningful only when the field was found, and only while this object lives, since the block
    // may move once it is unlocked.
    const Uint8* Data() const { return mData; }

    // Copies from the offset within the field; 0 when missing or past its end.
    Uint32 Read(Uint32 inOffset, void* outData, Uint32 inMaxSize) const
    {
        // The offset is tested before the subtraction below, which would wrap for an offset past
        // the end.
        if (!Found() || inOffset >= mSize || !outData)
            return 0;
        Uint32 n = mSize - inOffset;
        if (n > inMaxSize)
            n = inMaxSize;
        std::memcpy(outData, mData + inOffset, n);
        return n;
    }

private:
    THdlObj* mHdl;
    Uint16 mID = 0;
    Uint32 mSize = 0;
    const Uint8* mData = nullptr;
};

Int32 IntegerOf(const StField& inField)
{
    const Uint8* p = inField.Data();
    switch (inField.Size()) {
    case 0:
    case 3:
        return 0;
    case 1:
        return p[0];
    case 2:
        return ReadBE16(p);
    // Longer fields give their first four bytes. The top bit becomes the sign, so FF FF FF FF
    // reads as -1, matching what AddInteger writes for -1.
    default:
        return Int32(ReadBE32(p));
    }
}

void PStringOf(const StField& inField, Uint8* outText, Uint32 inMaxSize)
{
    if (!outText || inMaxSize == 0)
        return;
    // The length byte can count no more than 255 characters, so a larger buffer is treated as a
    // Str255.
    if (inMaxSize > sizeof(Str255))
        inMaxSize = sizeof(Str255);
    outText[0] = Uint8(inField.Read(0, outText + 1, inMaxSize - 1));
}

void CStringOf(const StField& inField, char* outText, Uint32 inMaxSize)
{
    if (!outText || inMaxSize == 0)
        return;
    // The number of bytes copied is also the place of the terminator: a 10-byte field in a 5-byte
    // buffer copies 4 and puts the zero at index 4. A missing field gives an empty string.
    outText[inField.Read(0, outText, inMaxSize - 1)] = 0;
}

} // namespace

// --- creation and ownership

TFieldDataObj* UFieldData::New(THdlObj* inData, Uint32 inBaseOffset)
{
    TFieldDataObj* list = static_cast<TFieldDataObj*>(UMemory::NewClear(sizeof(TFieldDataObj)));
    list->data = inData;
    list->baseOffset = inBaseOffset;
    return list;
}

// Frees the block as well; a caller that wants to keep it must detach it first.
void UFieldData::Dispose(TFieldDataObj* inList)
{
    if (!inList)
        return;
    DropIndex(inList);
    UMemory::Dispose(inList->data);
    UMemory::Dispose(static_cast<TPtrObj*>(inList));
}

void UFieldData::DeleteAllFields(TFieldDataObj* inList)
{
    CheckObject(inList);
    DropIndex(inList);
    UMemory::Dispose(inList->data);
    inList->data = nullptr;
}

// The index is dropped at the time of this call only. A caller that keeps the handle, reads
// through the list and then changes the block must call this again, or lookups use the old
// offsets.
THdlObj* UFieldData::GetDataHandle(TFieldDataObj* inList)
{
    CheckObject(inList);
    if (!inList->data)
        inList->data = UMemory::NewHandleClear(inList->baseOffset + kCountSize);
    DropIndex(inList);   // the caller may fill or resize the block through it
    return inList->data;
}

THdlObj* UFieldData::DetachDataHandle(TFieldDataObj* inList)
{
    CheckObject(inList);
    // The caller gets a valid empty list to own even when there was no block; the object itself
    // still has none afterwards.
    if (!inList->data)
        return UMemory::NewHandleClear(inList->baseOffset + kCountSize);
    THdlObj* data = inList->data;
    DropIndex(inList);
    inList->data = nullptr;
    return data;
}

void UFieldData::SetDataHandle(TFieldDataObj* inList, THdlObj* inData, Uint32 inBaseOffset)
{
    CheckObject(inList);
    CheckObject(inData);
    DropIndex(inList);
    if (inList->data != inData)   // adopting the block it already owns must not free it
        UMemory::Dispose(inList->data);
    inList->data = inData;
    inList->baseOffset = inBaseOffset;
}

// --- writing

void UFieldData::AddField(TFieldDataObj* inList, Uint16 inID, const void* inData, Uint32 inSize)
{
    CheckObject(inList);
    // Tested before the size, so id 0 fails even for a field that would add nothing.
    if (inID == 0)
        __Fail(kErrBadArgument);
    if (inSize == 0)
        return;
    if (inSize > kMaxFieldSize) {
        DebugBreak("UFieldData::AddField() - maximum field size is 65535 bytes");
        __Fail(kErrValueTooLarge);
    }

    const Uint32 base = inList->baseOffset;
    // Keeps the base offset plus the count, one head and the largest field within 0x7FFFFFFF, so
    // the sums for a first block cannot wrap.
    if (base > 0x7FFFFFFF - kCountSize - kFieldHeadSize - kMaxFieldSize)
        __Fail(kErrOutOfMemory);

    Uint32 end;        // where the new field goes
    Uint16 count;
    if (!inList->data) {
        // This memory is not cleared, so the bytes before the base offset are zeroed here, while
        // the count and the field are written below. With base 0 and 3 bytes of data the block is
        // 9 bytes and the field starts at 2.
        inList->data = UMemory::NewHandle(base + kCountSize + kFieldHeadSize + inSize);
        StHdlLock lock(inList->data);
        std::memset(lock.Data(), 0, base);
        end = base + kCountSize;
        count = 0;
    } else {
        Uint32 total = UMemory::GetSize(inList->data);
        // A block too short to hold its count (a caller's odd block) starts a list of its own.
        bool hasCount = total >= base + kCountSize;
        {
            // The lock ends with this scope, before SetSize, which may move the block.
            StHdlLock lock(inList->data);
            count = hasCount ? ReadBE16(lock.Data() + base) : 0;
        }
        if (count == kMaxFieldCount)   // the count is 16 bits; one more would wrap it to 0
            __Fail(kErrValueTooLarge);
        // The field goes to the end of the block, not behind the last indexed field, so the stored
        // fields have to fill the block exactly for it to be found.
        end = hasCount ? total : base + kCountSize;
        UMemory::SetSize(inList->data, end + kFieldHeadSize + inSize);
        // Clears the gap up to the new field. With base 4 and a 1-byte block, end is 6 and bytes 1
        // to 5 become zero.
        if (!hasCount) {
            StHdlLock lock(inList->data);
            std::memset(lock.Data() + total, 0, end - total);
        }
    }

    {
        StHdlLock lock(inList->data);
        Uint8* p = lock.Data();
        WriteBE16(p + base, Uint16(count + 1));
        WriteBE16(p + end, inID);
        WriteBE16(p + end + 2, Uint16(inSize));
        // The source must not lie inside this list's own block, which may have moved when it was
        // resized.
        if (inData)
            std::memcpy(p + end + kFieldHeadSize, inData, inSize);
    }
    DropIndex(inList);
}

void UFieldData::AddInteger(TFieldDataObj* inList, Uint16 inID, Int32 inValue)
{
    Uint8 bytes[4];
    // As unsigned, a negative value is above 0xFFFF and takes four bytes. 65,535 is stored as FF
    // FF, 65,536 as 00 01 00 00.
    Uint32 value = Uint32(inValue);
    if (value <= 0xFFFF) {
        WriteBE16(bytes, Uint16(value));
        AddField(inList, inID, bytes, 2);
    } else {
        WriteBE32(bytes, value);
        AddField(inList, inID, bytes, 4);
    }
}

void UFieldData::AddPString(TFieldDataObj* inList, Uint16 inID, const Uint8* inText)
{
    CheckObject(inList);
    // Null and empty text both add no field, so a reader cannot tell them from a missing one.
    if (inText)
        AddField(inList, inID, inText + 1, inText[0]);
}

void UFieldData::AddCString(TFieldDataObj* inList, Uint16 inID, const char* inText)
{
    CheckObject(inList);
    if (inText)
        AddField(inList, inID, inText, Uint32(std::strlen(inText)));
}

// --- reading by id

Uint32 UFieldData::GetFieldSize(TFieldDataObj* inList, Uint16 inID)
{
    // The temporary StField lives to the end of the statement, so the block stays locked until the
    // result has been taken; the other readers rely on the same.
    return StField(inList, FindPosition(inList, inID)).Size();
}

Uint32 UFieldData::GetField(TFieldDataObj* inList, Uint16 inID, void* outData, Uint32 inMaxSize)
{
    return StField(inList, FindPosition(inList, inID)).Read(0, outData, inMaxSize);
}

Uint32 UFieldData::ReadField(TFieldDataObj* inList, Uint16 inID, Uint32 inOffset, void* outData, Uint32 inMaxSize)
{
    return StField(inList, FindPosition(inList, inID)).Read(inOffset, outData, inMaxSize);
}

Int32 UFieldData::GetInteger(TFieldDataObj* inList, Uint16 inID)
{
    return IntegerOf(StField(inList, FindPosition(inList, inID)));
}

void UFieldData::GetPString(TFieldDataObj* inList, Uint16 inID, Uint8* outText, Uint32 inMaxSize)
{
    PStringOf(StField(inList, FindPosition(inList, inID)), outText, inMaxSize);
}

void UFieldData::GetCString(TFieldDataObj* inList, Uint16 inID, char* outText, Uint32 inMaxSize)
{
    CStringOf(StField(inList, FindPosition(inList, inID)), outText, inMaxSize);
}

// --- reading by position

Uint16 UFieldData::GetFieldCount(TFieldDataObj* inList)
{
    if (!inList)
        return 0;
    BuildIndex(inList);
    return inList->count;
}

Uint16 UFieldData::GetFieldID(TFieldDataObj* inList, Uint32 inIndex)
{
    return StField(inList, IndexPosition(inList, inIndex)).ID();
}

Uint32 UFieldData::GetFieldSizeByIndex(TFieldDataObj* inList, Uint32 inIndex)
{
    return StField(inList, IndexPosition(inList, inIndex)).Size();
}

Uint32 UFieldData::GetFieldByIndex(TFieldDataObj* inList, Uint32 inIndex, void* outData, Uint32 inMaxSize)
{
    return StField(inList, IndexPosition(inList, inIndex)).Read(0, outData, inMaxSize);
}

Uint32 UFieldData::ReadFieldByIndex(TFieldDataObj* inList, Uint32 inIndex, Uint32 inOffset,
                                    void* outData, Uint32 inMaxSize)
{
    return StField(inList, IndexPosition(inList, inIndex)).Read(inOffset, outData, inMaxSize);
}
