// Resource files: the "LWRZ" index reader, item loading with use counts, and the search chain.
#include "URez.h"
#include "UError.h"
#include "UFileSys.h"
#include "URezFormat.h"

#include <cstring>

namespace {

// Keeps the index of a resource file in memory and reads item data only when an item is first
// loaded. ReadIndex checks the file's index and feeds it to AddRecord, which builds sorted arrays:
// types by code, and within each type its items by id. FindType and FindItem search these arrays,
// remembering the last hit. LoadItem and ReleaseItem count uses, and a block whose count falls to
// zero may be discarded and read again later. Files linked through gSearchChain are searched in
// the order they were added.
struct SRezItem {
    Uint32 id;
    Uint32 flags;
    Uint32 size;
    // Counted from the start of the file, not from the start of the data part.
    Uint32 offset;
    // Null until the first LoadItem; after the last release it may stay here as a discardable
    // block.
    THdlObj* hdl;
    // Loads not yet matched by a ReleaseItem.
    Uint32 uses;
};

// One type and its items, sorted by id (unsigned).
struct SRezType {
    Uint32 code;
    Uint32 cacheID;          // the last id found and its position
    Uint32 cachePos;
    Uint32 count;
    Uint32 capacity;
    SRezItem* items;
};

} // namespace

struct TRezObj {
    TRezObj* next;
    Uint32 typeCount;
    Uint32 cacheType;        // the last type found and its position
    Uint32 cachePos;
    Uint32 typeCapacity;
    SRezType* types;         // sorted by code (unsigned)
    Uint32 lastID;
    TRezReadProc read;
    TRezWriteProc write;
    TRezGetSizeProc getSize;
    TRezSetSizeProc setSize;
    TRezFileProc fileProc;
    void* ref;
    bool changed;
};

namespace {

TRezObj* gSearchChain = nullptr;

// Grows an array of fixed blocks to hold one more element.
template <class T>
void MakeRoom(T*& ioArray, Uint32 inCount, Uint32& ioCapacity)
{
    if (inCount < ioCapacity)
        return;
    // Capacities run 8, 16, 32 and so on; the 64-bit arithmetic keeps the byte size from wrapping
    // before it is checked.
    Uint64 capacity = ioCapacity ? Uint64(ioCapacity) * 2 : 8;
    if (capacity * sizeof(T) > 0xFFFFFFF0)
        __Fail(kErrOutOfMemory);
    ioArray = static_cast<T*>(UMemory::Reallocate(ioArray, Uint32(capacity * sizeof(T))));
    ioCapacity = Uint32(capacity);
}

// Binary search over entries sorted by a key (the first field): true with the position on
// a hit, else false with the insertion point.
template <class T>
bool FindSorted(const T* inArray, Uint32 inCount, Uint32 inKey, Uint32& outPos)
{
    // The range is half open. With keys 2, 5, 9 and key 6 sought, mid 1 (5) moves lo to 2, mid 2
    // (9) moves hi to 2, and the insertion point is 2.
    Uint32 lo = 0, hi = inCount;
    while (lo < hi) {
        Uint32 mid = lo + (hi - lo) / 2;
        Uint32 key = *reinterpret_cast<const Uint32*>(&inArray[mid]);
        if (key == inKey) {
            outPos = mid;
            return true;
        }
        if (key < inKey)
            lo = mid + 1;
        else
            hi = mid;
    }
    outPos = lo;
    return false;
}

SRezType* FindType(TRezObj* inRez, Uint32 inCode)
{
    // Zero marks an empty cache, so it can't serve as a type code; ReadIndex refuses it in files
    // too.
    if (inCode == 0)
        return nullptr;
    if (inRez->cacheType == inCode && inRez->cachePos < inRez->typeCount &&
        inRez->types[inRez->cachePos].code == inCode)
        return &inRez->types[inRez->cachePos];
    Uint32 pos;
    if (!FindSorted(inRez->types, inRez->typeCount, inCode, pos))
        return nullptr;
    inRez->cacheType = inCode;
    inRez->cachePos = pos;
    return &inRez->types[pos];
}

// The pointer leads into the item array, so it holds only until AddRecord next grows or shifts
// that array.
SRezItem* FindItem(TRezObj* inRez, Uint32 inCode, Int32 inID)
{
    SRezType* type = FindType(inRez, inCode);
    // Ids sort as unsigned numbers: -1 becomes 0xFFFFFFFF and comes after the positive ids.
    Uint32 id = Uint32(inID);
    if (!type || id == 0)
        return nullptr;
    if (type->cacheID == id && type->cachePos < type->count && type->items[type->cachePos].id == id)
        return &type->items[type->cachePos];
    Uint32 pos;
    if (!FindSorted(type->items, type->count, id, pos))
        return nullptr;
    type->cacheID = id;
    type->cachePos = pos;
    return &type->items[pos];
}

// Adds an item record at its sorted place; a record of the same (type, id) gives way to it.
void AddRecord(TRezObj* inRez, Uint32 inCode, Uint32 inID, Uint32 inFlags, Uint32 inSize, Uint32 inOffset)
{
    Uint32 typePos;
    if (!FindSorted(inRez->types, inRez->typeCount, inCode, typePos)) {
        // Growing may move the array, so it comes before addresses are taken; if it fails, the
        // count and entries are unchanged.
        MakeRoom(inRez->types, inRez->typeCount, inRez->typeCapacity);
        std::memmove(&inRez->types[typePos + 1], &inRez->types[typePos],
                     (inRez->typeCount - typePos) * sizeof(SRezType));
        inRez->types[typePos] = SRezType{inCode, 0, 0, 0, 0, nullptr};
        inRez->typeCount++;
        // The insertion may have shifted the remembered type to another position, so the cache is
        // emptied.
        inRez->cacheType = 0;
    }
    SRezType& type = inRez->types[typePos];

    Uint32 pos;
    if (FindSorted(type.items, type.count, inID, pos)) {
        SRezItem& item = type.items[pos];
        // The replaced record's block goes with it, and the use count starts again at zero.
        UMemory::Dispose(item.hdl);
        item = SRezItem{inID, inFlags, inSize, inOffset, nullptr, 0};
        return;
    }
    MakeRoom(type.items, type.count, type.capacity);
    std::memmove(&type.items[pos + 1], &type.items[pos], (type.count - pos) * sizeof(SRezItem));
    type.items[pos] = SRezItem{inID, inFlags, inSize, inOffset, nullptr, 0};
    type.count++;
    type.cacheID = 0;
}

// Frees a fixed block when it goes out of scope.
class StBlock {
public:
    explicit StBlock(TPtrObj* inPtr) : mPtr(inPtr) {}
    ~StBlock() { UMemory::Dispose(mPtr); }
    StBlock(const StBlock&) = delete;
    StBlock& operator=(const StBlock&) = delete;
    const Uint8* Data() const { return static_cast<const Uint8*>(mPtr); }

private:
    TPtrObj* mPtr;
};

// The sizes are checked by subtraction from what is known to be in range, so that no sum
// of values taken from the file can wrap around 32 bits.
void ReadIndex(TRezObj* inRez)
{
    // Without a read or size procedure the file counts as empty, which is accepted and leaves an
    // object with no types.
    Uint32 fileSize = (inRez->read && inRez->getSize) ? inRez->getSize(inRez->ref) : 0;
    if (fileSize == 0) {
        inRez->changed = true;
        return;
    }

    Uint8 header[kRezHeadSize];
    if (fileSize < kRezMinFileSize || inRez->read(inRez->ref, 0, header, kRezHeadSize) != kRezHeadSize)
        __Fail(kErrRezDamaged);
    if (ReadBE32(header + kRezHeadSig) != kRezSignature)
        __Fail(kErrBadFormat);
    if (ReadBE16(header + kRezHeadVersion) != kRezVersion)
        __Fail(kErrBadVersion);

    Uint32 indexSize = ReadBE32(header + kRezHeadIndexSize);
    Uint32 dataSize = ReadBE32(header + kRezHeadDataSize);
    // Once this holds, header plus data is no larger than fileSize, so the 32-bit sum for
    // indexOffset can't wrap.
    if (Uint64(kRezHeadSize) + dataSize + indexSize > fileSize || indexSize < kRezIndexHeadSize)
        __Fail(kErrRezDamaged);
    Uint32 indexOffset = kRezHeadSize + dataSize;

    StBlock block(UMemory::New(indexSize));
    const Uint8* index = block.Data();
    if (inRez->read(inRez->ref, indexOffset, const_cast<Uint8*>(index), indexSize) != indexSize)
        __Fail(kErrRezDamaged);
    Uint32 typeCount = ReadBE32(index + kRezIndexTypeCount);
    // The index repeats its own offset, which must agree with the header. Dividing the remaining
    // bytes by the type head size bounds the count without a multiplication that could overflow.
    if (ReadBE32(index + kRezIndexOffset) != indexOffset
        || typeCount > (indexSize - kRezIndexHeadSize) / kRezTypeHeadSize)
        __Fail(kErrRezDamaged);

    Uint32 pos = kRezIndexHeadSize;
    for (Uint32 t = 0; t < typeCount; t++) {
        // pos never passes indexSize, because each item count is checked against the bytes left
        // before its records are walked; the subtraction therefore can't go below zero.
        if (indexSize - pos < kRezTypeHeadSize)
            __Fail(kErrRezDamaged);
        Uint32 code = ReadBE32(index + pos + kRezTypeCode);
        Uint32 itemCount = ReadBE32(index + pos + kRezTypeItemCount);
        pos += kRezTypeHeadSize;
        if (code == 0 || itemCount > (indexSize - pos) / kRezItemSize)
            __Fail(kErrRezDamaged);
        for (Uint32 i = 0; i < itemCount; i++, pos += kRezItemSize) {
            const Uint8* rec = index + pos;
            Uint32 id = ReadBE32(rec + kRezItemID);
            Uint32 size = ReadBE32(rec + kRezItemDataSize);
            Uint32 offset = ReadBE32(rec + kRezItemOffset);
            // Data must end before the index begins. With indexOffset 100 and offset 90, size 10
            // passes and 11 fails; testing the offset first keeps the subtraction from wrapping.
            if (id == 0 || offset >= indexOffset || size > indexOffset - offset)
                __Fail(kErrRezDamaged);
            AddRecord(inRez, code, id, ReadBE32(rec + kRezItemFlags) & kRezFlagsKept, size, offset);
        }
    }
    inRez->changed = false;
}

// A program file reached through the file system; only reading is needed, as resource
// files are never saved.
Uint32 ReadProgramFile(void* inRef, Uint32 inOffset, void* outData, Uint32 inSize)
{
    return UFileSys::Read(static_cast<TFileSysRefObj*>(inRef), inOffset, outData, inSize);
}

Uint32 GetProgramFileSize(void* inRef)
{
    return UFileSys::GetSize(static_cast<TFileSysRefObj*>(inRef));
}

void RemoveFromChain(TRezObj* inRez)
{
    // Walking the links rather than the objects lets the head and a middle entry be unhooked in
    // the same way; an object not in the chain is left alone.
    for (TRezObj** link = &gSearchChain; *link; link = &(*link)->next) {
        if (*link == inRez) {
            *link = inRez->next;
            inRez->next = nullptr;
            return;
        }
    }
}

} // namespace

TRezObj* URez::New(TRezReadProc inRead, TRezWriteProc inWrite, TRezGetSizeProc inGetSize,
                   TRezSetSizeProc inSetSize, TRezFileProc inFileProc, void* inRef, bool inIsNew)
{
    TRezObj* rez = static_cast<TRezObj*>(UMemory::NewClear(sizeof(TRezObj)));
    rez->read = inRead;
    rez->write = inWrite;
    rez->getSize = inGetSize;
    rez->setSize = inSetSize;
    rez->fileProc = inFileProc;
    rez->ref = inRef;
    rez->changed = true;
    if (!inIsNew) {
        try {
            ReadIndex(rez);
        } catch (...) {
            // The object began as zeros and its counts grow only once an entry is complete, so
            // Dispose can free a half-read index.
            Dispose(rez);
            throw;
        }
    }
    return rez;
}

void URez::Dispose(TRezObj* inRez)
{
    if (!inRez)
        return;
    // Unhooked first, so that the chain never leads to freed memory.
    RemoveFromChain(inRez);
    for (Uint32 t = 0; t < inRez->typeCount; t++) {
        SRezType& type = inRez->types[t];
        // Blocks still in use are freed as well, so handles got from LoadItem end with the object.
        // The ref is not closed here.
        for (Uint32 i = 0; i < type.count; i++)
            UMemory::Dispose(type.items[i].hdl);
        UMemory::Dispose(static_cast<TPtrObj*>(type.items));
    }
    UMemory::Dispose(static_cast<TPtrObj*>(inRez->types));
    UMemory::Dispose(static_cast<TPtrObj*>(inRez));
}

void URez::AddSearchChainEnd(TRezObj* inRez, Uint32 /*inUnused*/)
{
    CheckObject(inRez);
    // An object already in the chain moves to the end; linking it twice would make the chain loop.
    RemoveFromChain(inRez);
    TRezObj** link = &gSearchChain;
    while (*link)
        link = &(*link)->next;
    *link = inRez;
}

void URez::AddProgramFileToSearchChain(const Uint8* inName)
{
    // the name is one name to the file system, so "Data//quorvel.dat" reaches into "Data"
    StFileSysRef ref(UFileSys::New(fsParent_ProgramFolder, nullptr, inName,
                                   fsOption_ResolveAliases | fsOption_FailIfNotFile | fsOption_FailIfNotExists));
    // Denying writes to others keeps the offsets from the index valid for the reads that LoadItem
    // makes later.
    UFileSys::Open(ref, fsPerm_Read | fsPerm_DenyWrite);
    TRezObj* rez = New(ReadProgramFile, nullptr, GetProgramFileSize, nullptr, nullptr, ref, false);
    AddSearchChainEnd(rez);
    ref.Release();   // both stay until the program ends
}

TRezObj* URez::SearchChain(Uint32 inType, Int32 inID, Uint32 /*inScript*/)
{
    // The first file holding the item wins, so one added earlier hides the same type and id in
    // later files.
    for (TRezObj* rez = gSearchChain; rez; rez = rez->next)
        if (FindItem(rez, inType, inID))
            return rez;
    return nullptr;
}

THdlObj* URez::LoadItem(TRezObj* inRez, Uint32 inType, Int32 inID, bool inQuiet)
{
    if (!inRez) {
        if (inQuiet)
            return nullptr;
        __Fail(kErrBadArgument);
    }
    SRezItem* item = FindItem(inRez, inType, inID);
    if (!item) {
        if (inQuiet)
            return nullptr;
        __Fail(kErrRezNotFound);
    }

    // a block the memory manager emptied meanwhile is read again
    if (item->hdl && UMemory::ClearDiscardable(item->hdl)) {
        UMemory::Dispose(item->hdl);
        item->hdl = nullptr;
    }
    if (!item->hdl) {
        item->uses = 0;
        // An item with size or offset zero gets an empty handle without touching the file.
        if (item->size && item->offset) {
            if (!inRez->read)
                __Fail(kErrRezFile);
            THdlObj* hdl = UMemory::NewHandle(item->size);
            Uint32 got;
            try {
                // The lock ends with this block, so the handle is unlocked before either Dispose
                // below can run.
                StHdlLock lock(hdl);
                got = inRez->read(inRez->ref, item->offset, lock.Data(), item->size);
            } catch (...) {
                UMemory::Dispose(hdl);
                throw;
            }
            if (got != item->size) {
                UMemory::Dispose(hdl);
                __Fail(kErrRezDamaged);     // the file was cut short since its index was read
            }
            // Stored only after a full read, so a failed load leaves the item unloaded and a later
            // call can try again.
            item->hdl = hdl;
        } else
            item->hdl = UMemory::NewHandle(0);
    }
    item->uses++;
    return item->hdl;
}

void URez::ReleaseItem(TRezObj* inRez, Uint32 inType, Int32 inID)
{
    if (!inRez)
        return;
    SRezItem* item = FindItem(inRez, inType, inID);
    // A surplus release is ignored; otherwise the unsigned count would wrap from 0 to 0xFFFFFFFF.
    if (!item || item->uses == 0)
        return;
    // The handle stays in the record, so the next LoadItem can take the block back without reading
    // if it has not been emptied. Items flagged kRezFlag_NeverPurge keep their block.
    if (--item->uses == 0 && item->hdl && !(item->flags & kRezFlag_NeverPurge))
        UMemory::SetDiscardable(item->hdl);
}

THdlObj* URez::Reload(SRezStub& ioStub, Uint32 inType, Int32 inID)
{
    // load first: reloading the item already held must not let its block go meanwhile
    TRezObj* rez = SearchChain(inType, inID);
    // Quiet covers only a missing item. A failed read still throws, and the stub then keeps its
    // old item and use.
    THdlObj* hdl = LoadItem(rez, inType, inID, true);
    ReleaseItem(ioStub.rez, ioStub.type, ioStub.id);
    if (!hdl)
        rez = nullptr;
    // When nothing was found the stub becomes all zeros, and releasing it on the next Reload does
    // nothing.
    ioStub = SRezStub{rez, hdl, hdl ? inType : 0, hdl ? inID : 0};
    return hdl;
}

Uint32 URez::GetUseCount(TRezObj* inRez, Uint32 inType, Int32 inID)
{
    SRezItem* item = inRez ? FindItem(inRez, inType, inID) : nullptr;
    // Zero means either that the item is missing or that nobody holds it.
    return item ? item->uses : 0;
}
