// Pointer lists, flag arrays, linked lists and bit strings of CPtrList.h.
#include "CPtrList.h"

#include "UError.h"
#include "UMemory.h"

#include <cassert>

// --- pointer lists

namespace {

// Beyond this the slot array's byte size no longer fits 32 bits.
const Uint32 kMaxRoom = 0x3FFFFFFF;

}  // namespace

CVoidPtrList::~CVoidPtrList()
{
    UMemory::Dispose(static_cast<TPtrObj*>(mData));
}

// Room is counted in slots. The new room must not lie below mCount, or items at the end would lose
// their slots, so callers round up from the count. mMaxCount changes only after Reallocate has
// returned: a failure that leaves by exception keeps the old room on record.
void CVoidPtrList::SetRoom(Uint32 inRoom)
{
    if (inRoom > kMaxRoom) __Fail(kErrOutOfMemory);
    mData = static_cast<void**>(UMemory::Reallocate(mData, inRoom * Uint32(sizeof(void*))));
    mMaxCount = inRoom;
}

// After a removal: give back the room when more than 32 slots stand free, all of it when
// the list is empty.
void CVoidPtrList::ShrinkWhenSparse()
{
    // Rounds up to a multiple of 4: 10 items in 43 slots leave 33 free, so the room becomes 12.
    // For an empty list it becomes 0.
    if (mCount == 0 || mMaxCount - mCount > 32) SetRoom((mCount + 3) & ~3u);
}

Uint32 CVoidPtrList::AddItem(void* inItem)
{
    return InsertItem(mCount + 1, inItem);
}

Uint32 CVoidPtrList::InsertItem(Uint32 inIndex, void* inItem)
{
    CheckObject(inItem);
    if (inIndex == 0) inIndex = 1;
    if (inIndex > mCount) inIndex = mCount + 1;
    // A full list grows to a multiple of 8 with at least 8 more slots: 0 becomes 8, 8 becomes 16,
    // and 12, as left by a shrink, becomes 24.
    if (mCount == mMaxCount) SetRoom((mMaxCount + 15) & ~7u);

    // Moves the tail up one slot; inserting at 2 among 4 items moves 3. Source and destination
    // overlap here and, in the other direction, in RemoveItem, so both rely on UMemory::Copy
    // handling overlap.
    UMemory::Copy(mData + inIndex, mData + inIndex - 1, (mCount - inIndex + 1) * Uint32(sizeof(void*)));
    mData[inIndex - 1] = inItem;
    mCount++;
    return inIndex;
}

Uint32 CVoidPtrList::RemoveItem(void* inItem)
{
    // Null is never stored, so it needs no search.
    Uint32 index = inItem ? GetItemIndex(inItem) : 0;
    if (index) RemoveItem(index);
    return index;
}

void* CVoidPtrList::RemoveItem(Uint32 inIndex)
{
    if (inIndex == 0 || inIndex > mCount) return nullptr;
    // Read first: the shift below overwrites this slot.
    void* item = mData[inIndex - 1];
    UMemory::Copy(mData + inIndex - 1, mData + inIndex, (mCount - inIndex) * Uint32(sizeof(void*)));
    mCount--;
    ShrinkWhenSparse();
    return item;
}

Uint32 CVoidPtrList::GetItemIndex(const void* inItem) const
{
    for (Uint32 i = 0; i < mCount; i++)
        if (mData[i] == inItem) return i + 1;
    return 0;
}

void CVoidPtrList::Preallocate(Uint32 inCount)
{
    // Compares the free slots instead of adding to the count, so a huge inCount cannot wrap round
    // and pass. The next line guards the sum in the same way.
    if (mMaxCount - mCount >= inCount) return;
    if (inCount > kMaxRoom - mCount) __Fail(kErrOutOfMemory);
    // Rounded up to a multiple of 8: 3 items and 10 more need 13 slots and get 16.
    SetRoom((mCount + inCount + 7) & ~7u);
}

void CVoidPtrList::Truncate(Uint32 inCount)
{
    if (inCount >= mCount) return;
    mCount = inCount;
    ShrinkWhenSparse();
}

void CVoidPtrList::Clear()
{
    UMemory::Dispose(static_cast<TPtrObj*>(mData));
    mData = nullptr;
    mCount = mMaxCount = 0;
}

namespace {

// Lets the larger item sink into place below the root of the heap a[0 .. inSize).
void SiftDown(void** a, Uint32 inRoot, Uint32 inSize, CVoidPtrList::TCompareProc inCompare, void* inRef)
{
    for (;;) {
        // The children of slot r are 2r + 1 and 2r + 2. The larger one is compared with the root,
        // so that after a swap it stands above its sibling as well.
        Uint32 child = 2 * inRoot + 1;
        if (child >= inSize) return;
        if (child + 1 < inSize && inCompare(a[child], a[child + 1], inRef) < 0) child++;
        if (inCompare(a[inRoot], a[child], inRef) >= 0) return;
        void* swap = a[inRoot];
        a[inRoot] = a[child];
        a[child] = swap;
        inRoot = child;
    }
}

}  // namespace

// Sorts in place without allocating. The compare procedure must not change the list, as the slots
// and the count are in use throughout.
void CVoidPtrList::Sort(TCompareProc inCompare, void* inRef)
{
    CheckObject(inCompare);
    if (mCount < 2) return;
    // Builds the heap from the last parent back to the root; slots without children are heaps
    // already. With 5 items it starts at slot 1, whose children are 3 and 4.
    for (Uint32 i = mCount / 2; i-- > 0; )
        SiftDown(mData, i, mCount, inCompare, inRef);
    // The largest item moves behind the shrinking heap: slots from end upwards are final, and
    // those below it are made a heap again.
    for (Uint32 end = mCount - 1; end > 0; end--) {
        void* largest = mData[0];
        mData[0] = mData[end];
        mData[end] = largest;
        SiftDown(mData, 0, end, inCompare, inRef);
    }
}

// --- bit strings

bool UBitString::Get(const void* inBits, Uint32 inBit)
{
    // Bit 10 is in byte 1 (10 >> 3) at position 2 (10 & 7).
    return (static_cast<const Uint8*>(inBits)[inBit >> 3] >> (inBit & 7)) & 1;
}

void UBitString::Set(void* ioBits, Uint32 inBit, bool inValue)
{
    Uint8& byte = static_cast<Uint8*>(ioBits)[inBit >> 3];
    const Uint8 mask = Uint8(1 << (inBit & 7));
    byte = inValue ? (byte | mask) : (byte & ~mask);
}

void UBitString::Copy(void* ioBits, Uint32 inDest, Uint32 inSource, Uint32 inCount)
{
    // The direction keeps source bits from being overwritten before they are read. Copying bits 0
    // to 2 onto 1 to 3 writes 3, then 2, then 1; a downward copy runs the other way.
    if (inDest > inSource) {
        while (inCount-- > 0) Set(ioBits, inDest + inCount, Get(ioBits, inSource + inCount));
    } else if (inDest < inSource) {
        for (Uint32 i = 0; i < inCount; i++) Set(ioBits, inDest + i, Get(ioBits, inSource + i));
    }
}

bool UBitString::GetFirstSet(const void* inBits, Uint32 inCount, Uint32& outBit)
{
    const Uint8* bytes = static_cast<const Uint8*>(inBits);
    for (Uint32 bit = 0; bit < inCount; bit++) {
        if ((bit & 7) == 0 && bytes[bit >> 3] == 0) {
            // The loop's own step completes the jump: from bit 8 to 15 here, then on to 16.
            bit += 7;       // a whole empty byte
            continue;
        }
        if (Get(inBits, bit)) {
            outBit = bit;
            return true;
        }
    }
    return false;
}

bool UBitString::GetLastSet(const void* inBits, Uint32 inCount, Uint32& outBit)
{
    const Uint8* bytes = static_cast<const Uint8*>(inBits);
    for (Uint32 bit = inCount; bit-- > 0; ) {
        // Only a byte entered at its top bit can be skipped. A partly counted last byte is tested
        // bit by bit, so bits at or beyond inCount have no effect.
        if ((bit & 7) == 7 && bytes[bit >> 3] == 0) {
            bit -= 7;       // a whole empty byte
            continue;
        }
        if (Get(inBits, bit)) {
            outBit = bit;
            return true;
        }
    }
    return false;
}

// --- flag arrays

CBoolArray::~CBoolArray()
{
    UMemory::Dispose(mData);
}

void CBoolArray::Clear()
{
    UMemory::Dispose(mData);
    mData = nullptr;
    mDataSize = 0;
    mCount = 0;
}

// Sizes the block for that many flags; bytes added are zero.
void CBoolArray::SetDataSize(Uint32 inCount)
{
    // At least one byte, and one more than needed when the count is a multiple of 8: 7 flags take
    // 1 byte, 8 take 2.
    const Uint32 size = inCount / 8 + 1;
    if (!mData) {
        mData = UMemory::NewHandleClear(size);
    } else if (size != mDataSize) {
        UMemory::SetSize(mData, size);
        if (size > mDataSize) {
            StHdlLock bits(mData);
            UMemory::Clear(bits.Data() + mDataSize, size - mDataSize);
        }
    }
    mDataSize = size;
}

Uint32 CBoolArray::InsertItems(Uint32 inIndex, Uint32 inCount, bool inValue)
{
    const Uint32 oldCount = mCount;
    if (inIndex == 0) inIndex = 1;
    if (inIndex > oldCount) inIndex = oldCount + 1;
    if (inCount == 0) return inIndex;
    // Tested by subtraction, so that the sum below cannot wrap round.
    if (inCount > 0xFFFFFFF0 - oldCount) __Fail(kErrOutOfMemory);

    const Uint32 newCount = oldCount + inCount;
    if (!mData || newCount / 8 + 1 > mDataSize) SetDataSize(newCount);

    StHdlLock bits(mData);
    const Uint32 first = inIndex - 1;
    // Opens the gap by moving the tail up. The old bits left in the gap do not matter, because the
    // loop below writes each inserted flag.
    UBitString::Copy(bits.Data(), first + inCount, first, oldCount - first);
    for (Uint32 i = 0; i < inCount; i++) UBitString::Set(bits.Data(), first + i, inValue);
    mCount = newCount;
    return inIndex;
}

void CBoolArray::RemoveItems(Uint32 inIndex, Uint32 inCount)
{
    if (inIndex == 0) inIndex = 1;
    if (inIndex > mCount || inCount == 0) return;

    const Uint32 first = inIndex - 1;
    // A range that reaches the end leaves no tail to move, and comparing with what remains avoids
    // an overflow of first + inCount.
    if (inCount >= mCount - first) {
        inCount = mCount - first;
    } else {
        // The lock ends with this block, before SetDataSize may resize the handle.
        StHdlLock bits(mData);
        UBitString::Copy(bits.Data(), first, first + inCount, mCount - first - inCount);
    }

    if (mCount == inCount) {
        Clear();
    } else {
        SetDataSize(mCount - inCount);
        mCount -= inCount;
    }
}

void CBoolArray::RemoveItem(Uint32 inIndex)
{
    // RemoveItems takes 0 as 1, so without this test index 0 would remove the first flag.
    if (inIndex != 0) RemoveItems(inIndex, 1);
}

bool CBoolArray::GetItem(Uint32 inIndex) const
{
    if (inIndex == 0 || inIndex > mCount) return false;
    StHdlLock bits(mData);
    return UBitString::Get(bits.Data(), inIndex - 1);
}

void CBoolArray::SetItem(Uint32 inIndex, bool inValue)
{
    if (inIndex == 0 || inIndex > mCount) return;
    StHdlLock bits(mData);
    UBitString::Set(bits.Data(), inIndex - 1, inValue);
}

Uint32 CBoolArray::GetFirstSet() const
{
    // An empty array may have no block to lock.
    if (mCount == 0) return 0;
    StHdlLock bits(mData);
    Uint32 bit;
    return UBitString::GetFirstSet(bits.Data(), mCount, bit) ? bit + 1 : 0;
}

Uint32 CBoolArray::GetLastSet() const
{
    if (mCount == 0) return 0;
    StHdlLock bits(mData);
    Uint32 bit;
    return UBitString::GetLastSet(bits.Data(), mCount, bit) ? bit + 1 : 0;
}

void CBoolArray::MoveItems(Uint32 inDest, Uint32 inSource, Uint32 inCount)
{
    if (inCount == 0 || inSource == 0 || inDest == 0 || inSource > mCount || inDest > mCount
        || inSource == inDest)
        return;
    if (inCount > 1) __Fail(kErrNotSupported);

    StHdlLock bits(mData);
    const bool moved = UBitString::Get(bits.Data(), inSource - 1);
    // Moving flag 5 to 2 shifts flags 2 to 4 up to 3 to 5; moving 2 to 5 shifts flags 3 to 5 down
    // to 2 to 4. The moved flag was read beforehand, as the shift overwrites its place.
    if (inDest < inSource)
        UBitString::Copy(bits.Data(), inDest, inDest - 1, inSource - inDest);
    else
        UBitString::Copy(bits.Data(), inSource - 1, inSource, inDest - inSource);
    UBitString::Set(bits.Data(), inDest - 1, moved);
}

void CBoolArray::SwapItems(Uint32 inIndex1, Uint32 inIndex2, Uint32 inCount)
{
    if (inCount != 1) return;
    // Both are read before either is written. With 4 flags, swapping 2 and 9 sets flag 2 to false
    // and leaves the rest alone.
    const bool first = GetItem(inIndex1);
    const bool second = GetItem(inIndex2);
    SetItem(inIndex1, second);
    SetItem(inIndex2, first);
}

// --- intrusive linked lists

void CLinkedList::AddFirst(CLink* inLink)
{
    if (!inLink) return;
    // Walks the list only for the assertion: a link added twice would make the chain run in a
    // circle.
    for (CLink* link = mHead; link; link = link->mNext)
        assert(link != inLink && "link added to its list twice");
    inLink->mNext = mHead;
    mHead = inLink;
}

void CLinkedList::AddLast(CLink* inLink)
{
    if (!inLink) return;
    // Points at the pointer to be filled, either mHead or the last link's mNext, so an empty list
    // needs no case of its own.
    CLink** tail = &mHead;
    while (*tail) {
        assert(*tail != inLink && "link added to its list twice");
        tail = &(*tail)->mNext;
    }
    inLink->mNext = nullptr;
    *tail = inLink;
}

CLink* CLinkedList::RemoveFirst()
{
    CLink* link = mHead;
    if (link) {
        mHead = link->mNext;
        // A removed link must not keep pointing into the list it left.
        link->mNext = nullptr;
    }
    return link;
}

bool CLinkedList::RemoveLink(CLink* inLink)
{
    // Walks the pointers rather than the links, so the head is unlinked like any other link.
    for (CLink** p = &mHead; *p; p = &(*p)->mNext) {
        if (*p == inLink) {
            *p = inLink->mNext;
            inLink->mNext = nullptr;
            return true;
        }
    }
    return false;
}
