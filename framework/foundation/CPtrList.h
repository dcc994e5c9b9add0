// The framework's small containers: pointer lists, flag arrays, intrusive linked lists and bit strings.
#pragma once

#include "Types.h"

struct THdlObj;

// Indexes count from 1 throughout: 0 means not found or none, inserting at 0 puts an item
// first and an index beyond the end appends.

// --- pointer lists

// A growable array of non-null pointers. It never frees the objects they point to.
class CVoidPtrList {
public:
    typedef Int32 (*TCompareProc)(void* inItem1, void* inItem2, void* inRef);

    CVoidPtrList() = default;
    ~CVoidPtrList();
    CVoidPtrList(const CVoidPtrList&) = delete;
    CVoidPtrList& operator=(const CVoidPtrList&) = delete;

    Uint32 AddItem(void* inItem);                      // the new count; null fails (1,2)
    Uint32 InsertItem(Uint32 inIndex, void* inItem);   // the index used; null fails (1,2)
    Uint32 RemoveItem(void* inItem);                   // the first occurrence's former index, or 0
    void* RemoveItem(Uint32 inIndex);                  // null for 0 or beyond the count
    Uint32 GetItemIndex(const void* inItem) const;
    void Preallocate(Uint32 inCount);                  // room for that many more items
    void Truncate(Uint32 inCount);
    void Clear();
    // Ascending heap sort: equal items may change order. A null compare fails (1,2).
    void Sort(TCompareProc inCompare, void* inRef);

    void** mData = nullptr;     // a fixed block; null while the list has no room
    Uint32 mCount = 0;
    Uint32 mMaxCount = 0;

private:
    void SetRoom(Uint32 inRoom);
    void ShrinkWhenSparse();
};

template <class T>
class CPtrList : public CVoidPtrList {
public:
    typedef Int32 (*TCompareProc)(T* inItem1, T* inItem2, void* inRef);

    Uint32 AddItem(T* inItem) { return CVoidPtrList::AddItem(inItem); }
    Uint32 InsertItem(Uint32 inIndex, T* inItem) { return CVoidPtrList::InsertItem(inIndex, inItem); }
    Uint32 RemoveItem(T* inItem) { return CVoidPtrList::RemoveItem(static_cast<void*>(inItem)); }
    T* RemoveItem(Uint32 inIndex) { return static_cast<T*>(CVoidPtrList::RemoveItem(inIndex)); }
    Uint32 GetItemIndex(const T* inItem) const { return CVoidPtrList::GetItemIndex(inItem); }

    T* GetItem(Uint32 inIndex) const
    {
        return inIndex && inIndex <= mCount ? static_cast<T*>(mData[inIndex - 1]) : nullptr;
    }

    // Walks the list: start the cursor at 0; afterwards it is the index of the item given.
    bool GetNextItem(T*& outItem, Uint32& ioCursor) const
    {
        if (ioCursor >= mCount) return false;
        outItem = static_cast<T*>(mData[ioCursor++]);
        return true;
    }

    void Sort(TCompareProc inCompare, void* inRef)
    {
        SSortRef sortRef = {inCompare, inRef};
        CVoidPtrList::Sort(inCompare ? CompareTyped : nullptr, &sortRef);
    }

private:
    struct SSortRef {
        TCompareProc compare;
        void* ref;
    };
    static Int32 CompareTyped(void* inItem1, void* inItem2, void* inRef)
    {
        const SSortRef* sortRef = static_cast<const SSortRef*>(inRef);
        return sortRef->compare(static_cast<T*>(inItem1), static_cast<T*>(inItem2), sortRef->ref);
    }
};

// --- bit strings

// Bit n is bit (n mod 8) of byte n / 8, counted from the least significant (1 << (n mod 8)).
// Bit numbers are 0-based.
class UBitString {
public:
    static bool Get(const void* inBits, Uint32 inBit);
    static void Set(void* ioBits, Uint32 inBit, bool inValue);
    // Copies bits within the same string; the ranges may overlap.
    static void Copy(void* ioBits, Uint32 inDest, Uint32 inSource, Uint32 inCount);
    // The lowest or highest set bit below inCount; false when there is none.
    static bool GetFirstSet(const void* inBits, Uint32 inCount, Uint32& outBit);
    static bool GetLastSet(const void* inBits, Uint32 inCount, Uint32& outBit);
};

// --- flag arrays

// Packed flags (list views keep their selection in one). Flag i is bit i - 1 of mData.
class CBoolArray {
public:
    CBoolArray() = default;
    ~CBoolArray();
    CBoolArray(const CBoolArray&) = delete;
    CBoolArray& operator=(const CBoolArray&) = delete;

    // Returns the index used; a count of 0 inserts nothing.
    Uint32 InsertItems(Uint32 inIndex, Uint32 inCount, bool inValue);
    Uint32 InsertItem(Uint32 inIndex, bool inValue) { return InsertItems(inIndex, 1, inValue); }
    // An index of 0 counts as 1; the count is cut at the end.
    void RemoveItems(Uint32 inIndex, Uint32 inCount);
    void RemoveItem(Uint32 inIndex);                   // nothing for 0 or beyond the count
    void Clear();

    bool GetItem(Uint32 inIndex) const;                // false for 0 or beyond the count
    void SetItem(Uint32 inIndex, bool inValue);        // ignored for 0 or beyond the count
    Uint32 GetFirstSet() const;                        // 0 when none is set
    Uint32 GetLastSet() const;

    // Moves one flag, those between shifting by one. Moving several at once is not
    // supported: a count above 1 fails (1,4) when the move would do anything.
    void MoveItems(Uint32 inDest, Uint32 inSource, Uint32 inCount);
    // Exchanges two flags when the count is 1; an index out of range reads as false and is not written.
    void SwapItems(Uint32 inIndex1, Uint32 inIndex2, Uint32 inCount);

    THdlObj* mData = nullptr;   // (count / 8) + 1 bytes; null while empty
    Uint32 mDataSize = 0;
    Uint32 mCount = 0;

private:
    void SetDataSize(Uint32 inCount);
};

// --- intrusive linked lists

// Items derive from CLink. A link is in at most one list at a time, and only once.
class CLink {
public:
    CLink* mNext = nullptr;
};

// The list owns nothing. The adding operations ignore a null link.
class CLinkedList {
public:
    void AddFirst(CLink* inLink);
    void AddLast(CLink* inLink);
    CLink* RemoveFirst();                  // null when empty
    bool RemoveLink(CLink* inLink);        // false when the link is not in the list

    CLink* mHead = nullptr;
};
