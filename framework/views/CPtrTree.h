// A tree of pointers kept in one array in depth-first order, each entry with its depth; it never owns the records.
#pragma once

#include "CPtrList.h"
#include "Types.h"
#include "UError.h"
#include "UMemory.h"

#include <algorithm>

// Tree indexes count from 1 in depth-first order. Index 0 stands for the invisible root in
// AddItem, GetChildTreeCount and Sort, for "before the first entry" in GetNext; GetPrev takes
// GetTreeCount() + 1 for "after the last entry". Bad indexes never fail: they answer 0, null
// or false. Every walk is a loop over the array, so a tree of any depth costs no stack.
template <class T>
class CPtrTree {
public:
    // Answers greater than 0 when the record inA must come after inB.
    typedef Int32 (*TCompareProc)(void* inA, void* inB, void* inRef);

    struct STreeItem {
        Uint16 nItemLevel;       // 1 at the top, the parent's level + 1 below
        Uint32 nChildCount;      // direct children
        T* pItem;                // never null
    };

    CPtrTree() = default;
    ~CPtrTree() { UMemory::Dispose(mPtrTree); }
    CPtrTree(const CPtrTree&) = delete;
    CPtrTree& operator=(const CPtrTree&) = delete;

    // The record becomes the parent's last child; answers its index, or 0 when the parent
    // does not exist, the record is null or the parent lies at the deepest level there is.
    Uint32 AddItem(Uint32 inParent, T* inItem)
    {
        if (inParent > mTreeCount || !inItem)
            return 0;
        const Uint32 level = inParent ? mPtrTree[inParent - 1].nItemLevel + 1u : 1u;
        if (level > 0xFFFF)
            return 0;
        if (mTreeCount >= mMaxCount)
            SetRoom(RoomFor(mTreeCount));
        // children added one after the other to one parent: its end is known from the last one
        const Uint32 at = !inParent ? mTreeCount + 1
                        : inParent == mAppendParent ? mAppendEnd
                                                    : SubtreeEnd(inParent);
        STreeItem* entry = mPtrTree + at - 1;
        UMemory::Copy(entry + 1, entry, (mTreeCount + 1 - at) * Uint32(sizeof(STreeItem)));
        *entry = {Uint16(level), 0, inItem};
        mTreeCount++;
        if (inParent)
            mPtrTree[inParent - 1].nChildCount++;
        else
            mRootCount++;
        // an entry added anywhere before the parent's end moves it; a top-level one comes after
        mAppendParent = inParent;
        mAppendEnd = at + 1;
        return at;
    }

    // Removes the entry with its subtree and answers its record; null for a bad index. When a
    // list is given, every removed record is added to it, the entry's first and then its
    // descendants' in depth-first order, so that the caller can free them all.
    T* RemoveItem(Uint32 inIndex, CPtrList<T>* outRemoved = nullptr)
    {
        if (inIndex == 0 || inIndex > mTreeCount)
            return nullptr;
        mAppendParent = 0;
        T* item = mPtrTree[inIndex - 1].pItem;
        const Uint32 end = SubtreeEnd(inIndex);
        HandOver(inIndex, end, outRemoved);
        if (const Uint32 parent = GetParentIndex(inIndex))
            mPtrTree[parent - 1].nChildCount--;
        else
            mRootCount--;
        Cut(inIndex, end);
        return item;
    }

    // Removes every descendant of the entry, which stays; false for a bad index. A list given
    // receives the removed records in depth-first order.
    bool RemoveChildTree(Uint32 inIndex, CPtrList<T>* outRemoved = nullptr)
    {
        if (inIndex == 0 || inIndex > mTreeCount)
            return false;
        mAppendParent = 0;
        const Uint32 end = SubtreeEnd(inIndex);
        if (end == inIndex + 1)
            return true;
        HandOver(inIndex + 1, end, outRemoved);
        mPtrTree[inIndex - 1].nChildCount = 0;
        Cut(inIndex + 1, end);
        return true;
    }

    void Clear()
    {
        UMemory::Dispose(mPtrTree);
        mPtrTree = nullptr;
        mTreeCount = mRootCount = mMaxCount = 0;
        mAppendParent = 0;
    }

    T* GetItem(Uint32 inIndex) const
    {
        return inIndex && inIndex <= mTreeCount ? mPtrTree[inIndex - 1].pItem : nullptr;
    }

    Uint32 GetItemLevel(Uint32 inIndex) const
    {
        return inIndex && inIndex <= mTreeCount ? mPtrTree[inIndex - 1].nItemLevel : 0;
    }

    Uint32 GetTreeCount() const { return mTreeCount; }
    Uint32 GetRootCount() const { return mRootCount; }

    Uint32 GetChildTreeCount(Uint32 inIndex) const
    {
        if (inIndex == 0)
            return mRootCount;
        return inIndex <= mTreeCount ? mPtrTree[inIndex - 1].nChildCount : 0;
    }

    // Null for a bad index or a top-level entry, which store nothing.
    T* GetParentItem(Uint32 inIndex, Uint32* outParent = nullptr) const
    {
        const Uint32 parent = GetParentIndex(inIndex);
        if (!parent)
            return nullptr;
        if (outParent)
            *outParent = parent;
        return mPtrTree[parent - 1].pItem;
    }

    Uint32 GetParentIndex(Uint32 inIndex) const
    {
        if (inIndex == 0 || inIndex > mTreeCount)
            return 0;
        const Uint32 level = mPtrTree[inIndex - 1].nItemLevel;
        if (level == 1)
            return 0;
        Uint32 i = inIndex - 1;
        while (mPtrTree[i - 1].nItemLevel != level - 1)
            i--;
        return i;
    }

    // The next entry in depth-first order, or with inSiblingsOnly the entry's next sibling;
    // nothing changes when there is none.
    bool GetNext(T*& outItem, Uint32& ioIndex, bool inSiblingsOnly) const
    {
        const Uint32 i = ioIndex;
        if (i >= mTreeCount)
            return false;
        Uint32 next = i + 1;
        if (inSiblingsOnly && i != 0) {
            next = SubtreeEnd(i);
            if (next > mTreeCount || mPtrTree[next - 1].nItemLevel != mPtrTree[i - 1].nItemLevel)
                return false;
        }
        ioIndex = next;
        outItem = mPtrTree[next - 1].pItem;
        return true;
    }

    // The previous entry in depth-first order, or with inSiblingsOnly the entry's previous
    // sibling; nothing changes when there is none.
    bool GetPrev(T*& outItem, Uint32& ioIndex, bool inSiblingsOnly) const
    {
        const Uint32 i = ioIndex;
        if (i <= 1 || i > mTreeCount + 1)
            return false;
        Uint32 prev = i - 1;
        if (inSiblingsOnly && i != mTreeCount + 1) {
            const Uint16 level = mPtrTree[i - 1].nItemLevel;
            while (mPtrTree[prev - 1].nItemLevel > level)
                prev--;
            if (mPtrTree[prev - 1].nItemLevel != level)
                return false;
        }
        ioIndex = prev;
        outItem = mPtrTree[prev - 1].pItem;
        return true;
    }

    // Orders the entry's direct children (index 0: the top-level entries), each moving with
    // its subtree. Passes swap neighbours the procedure puts the other way round until one
    // swaps nothing, so children equal for the procedure keep their order. A null procedure
    // fails (1,2).
    void Sort(Uint32 inIndex, TCompareProc inCompare, void* inRef)
    {
        if (!inCompare)
            __Fail(kErrBadArgument);
        mAppendParent = 0;
        if (mRootCount == 0 || inIndex > mTreeCount || GetChildTreeCount(inIndex) == 0)
            return;
        const Uint32 first = inIndex + 1;
        const Uint32 end = inIndex ? SubtreeEnd(inIndex) : mTreeCount + 1;
        // n passes sort n children; the bound ends the sort under a procedure that never agrees.
        const Uint32 passes = GetChildTreeCount(inIndex);
        bool swapped = true;
        for (Uint32 pass = 0; swapped && pass < passes; pass++) {
            swapped = false;
            Uint32 child = first;
            for (;;) {
                const Uint32 sibling = SubtreeEnd(child);
                if (sibling >= end)
                    break;
                if (inCompare(mPtrTree[child - 1].pItem, mPtrTree[sibling - 1].pItem, inRef) > 0) {
                    const Uint32 siblingEnd = SubtreeEnd(sibling);
                    std::rotate(mPtrTree + child - 1, mPtrTree + sibling - 1, mPtrTree + siblingEnd - 1);
                    child += siblingEnd - sibling;
                    swapped = true;
                } else {
                    child = sibling;
                }
            }
        }
    }

private:
    // The index right after the entry's subtree (GetTreeCount() + 1 at the end).
    Uint32 SubtreeEnd(Uint32 inIndex) const
    {
        const Uint16 level = mPtrTree[inIndex - 1].nItemLevel;
        Uint32 end = inIndex + 1;
        while (end <= mTreeCount && mPtrTree[end - 1].nItemLevel > level)
            end++;
        return end;
    }

    // Capacity for a count: 8 more at most, in steps of 8.
    static Uint32 RoomFor(Uint32 inCount) { return (inCount + 15) & ~7u; }

    // On failure the array and its capacity stay as they were.
    void SetRoom(Uint32 inRoom)
    {
        const Uint64 bytes = Uint64(inRoom) * sizeof(STreeItem);
        if (bytes > 0x7FFFFFFF)
            __Fail(kErrOutOfMemory);
        mPtrTree = static_cast<STreeItem*>(mPtrTree ? UMemory::Reallocate(mPtrTree, Uint32(bytes))
                                                    : UMemory::New(Uint32(bytes)));
        mMaxCount = inRoom;
    }

    // Adds the records of entries inFirst up to inEnd (excluded) to the list; fails before
    // anything changes when the list cannot take them.
    void HandOver(Uint32 inFirst, Uint32 inEnd, CPtrList<T>* outRemoved) const
    {
        if (!outRemoved)
            return;
        outRemoved->Preallocate(inEnd - inFirst);
        for (Uint32 i = inFirst; i < inEnd; i++)
            outRemoved->AddItem(mPtrTree[i - 1].pItem);
    }

    // Drops entries inFirst up to inEnd (excluded), then gives back room when much is free.
    void Cut(Uint32 inFirst, Uint32 inEnd)
    {
        UMemory::Copy(mPtrTree + inFirst - 1, mPtrTree + inEnd - 1,
                      (mTreeCount + 1 - inEnd) * Uint32(sizeof(STreeItem)));
        mTreeCount -= inEnd - inFirst;
        if (mTreeCount == 0) {
            Clear();
        } else if (mMaxCount - mTreeCount > 32) {
            try {
                SetRoom(RoomFor(mTreeCount));
            } catch (const SError&) {
                // the entries are gone either way; the array just keeps its room
            }
        }
    }

protected:
    STreeItem* mPtrTree = nullptr;     // null while the tree holds nothing
    Uint32 mTreeCount = 0;
    Uint32 mRootCount = 0;
    Uint32 mMaxCount = 0;              // capacity of the array in entries
    Uint32 mAppendParent = 0;          // the parent of the last entry added (0: none known)...
    Uint32 mAppendEnd = 0;             // ...and the index right after its subtree since
};
