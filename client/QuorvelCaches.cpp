// The list caches: the last listings of folders, news bundles and news categories, kept while connected.
#include "Quorvel.h"
#include "UMemory.h"

#include <memory>

// --- one entry

static bool EntryMatches(const SMyCacheListInfo& inEntry, const void* inPath, Uint32 inSize, Uint32 inSum)
{
    // Size and checksum are compared first, so the path bytes are read only when both agree. An
    // empty path may have a null pPathData, so size 0 matches without calling Equal.
    return inEntry.nPathCheckSum == inSum && inEntry.nPathSize == inSize &&
           (inSize == 0 || UMemory::Equal(inEntry.pPathData, inPath, inSize));
}

// The entry returned still belongs to the cache; null means that no entry has this path.
static SMyCacheListInfo* FindEntry(const CPtrList<SMyCacheListInfo>& inCache, const void* inPath, Uint32 inSize)
{
    // A null path counts as the empty path whatever size came with it, so null with size 12 and a
    // path of size 0 find the same entry.
    if (!inPath)
        inSize = 0;
    const Uint32 sum = inSize ? UMemory::Checksum(inPath, inSize) : 0;
    for (Uint32 i = 1; i <= inCache.mCount; i++) {
        SMyCacheListInfo* entry = inCache.GetItem(i);
        if (EntryMatches(*entry, inPath, inSize, sum))
            return entry;
    }
    return nullptr;
}

static void FreeEntry(SMyCacheListInfo* inEntry)
{
    // The path block is disposed by hand; deleting the entry does not do it.
    UMemory::Dispose(inEntry->pPathData);
    delete inEntry;
}

// The listing's data moves into the entry; the caller's list is left empty.
static void MoveListing(SMyCacheListInfo& ioEntry, TFieldDataObj* inList)
{
    UFieldData::SetDataHandle(ioEntry.pListData, UFieldData::DetachDataHandle(CheckObject(inList)), 0);
    // A new listing ends the changed mark, so SearchCacheList hands the entry out again.
    ioEntry.bChanged = false;
}

// --- the shared operations

bool CMyApplication::AddCacheList(CPtrList<SMyCacheListInfo>& ioCache, const void* inPath, Uint32 inSize,
                                  TFieldDataObj* inList)
{
    if (!inPath)
        inSize = 0;
    // A path is held once: a second listing for it replaces the data in the entry already there,
    // which keeps its place in the list.
    if (SMyCacheListInfo* entry = FindEntry(ioCache, inPath, inSize)) {
        MoveListing(*entry, inList);
        return true;
    }
    std::unique_ptr<SMyCacheListInfo> entry;
    // A full cache gives up its item 1 and reuses that object for the new path, so the count never
    // passes kMaxCacheEntries here.
    if (ioCache.mCount >= kMaxCacheEntries) {
        entry.reset(ioCache.RemoveItem(Uint32(1)));
        UMemory::Dispose(entry->pPathData);
        // An empty path assigns no new block below, and FreeEntry would then dispose the old one a
        // second time.
        entry->pPathData = nullptr;
    } else {
        entry.reset(new SMyCacheListInfo);
        entry->pPathData = nullptr;
    }
    entry->nPathSize = inSize;
    entry->nPathCheckSum = inSize ? UMemory::Checksum(inPath, inSize) : 0;
    if (inSize)
        entry->pPathData = UMemory::New(inPath, inSize);
    MoveListing(*entry, inList);
    // The unique_ptr lets go only after AddItem has returned; released earlier, the entry would
    // have no owner if AddItem threw.
    ioCache.AddItem(entry.get());
    entry.release();
    return true;
}

// A changed entry gives null just as a missing one does. The list returned stays the cache's own:
// a later AddCacheList can put other data in it, and EmptyCacheList frees its entry.
TFieldDataObj* CMyApplication::SearchCacheList(const CPtrList<SMyCacheListInfo>& inCache, const void* inPath,
                                               Uint32 inSize)
{
    SMyCacheListInfo* entry = FindEntry(inCache, inPath, inSize);
    return entry && !entry->bChanged ? entry->pListData.Get() : nullptr;
}

// The entry is marked, not removed: searches miss it until AddCacheList brings a new listing for
// the same path. False means that the path was not cached.
bool CMyApplication::ChangedCacheList(CPtrList<SMyCacheListInfo>& ioCache, const void* inPath, Uint32 inSize)
{
    SMyCacheListInfo* entry = FindEntry(ioCache, inPath, inSize);
    if (!entry)
        return false;
    entry->bChanged = true;
    return true;
}

void CMyApplication::EmptyCacheList(CPtrList<SMyCacheListInfo>& ioCache)
{
    while (SMyCacheListInfo* entry = ioCache.RemoveItem(Uint32(1)))
        FreeEntry(entry);
}

// Run as a step of KillTasksAndDisconnect, so the listings of one server are not found while
// connected to the next.
void CMyApplication::EmptyListCaches()
{
    EmptyCacheList(mCacheFileList);
    EmptyCacheList(mCacheBundleList);
    EmptyCacheList(mCacheArticleList);
}

// --- the three caches

bool CMyApplication::AddCacheFileList(const void* inPath, Uint32 inSize, TFieldDataObj* inList)
{
    return AddCacheList(mCacheFileList, inPath, inSize, inList);
}

bool CMyApplication::AddCacheBundleList(const void* inPath, Uint32 inSize, TFieldDataObj* inList)
{
    return AddCacheList(mCacheBundleList, inPath, inSize, inList);
}

bool CMyApplication::AddCacheArticleList(const void* inPath, Uint32 inSize, TFieldDataObj* inList)
{
    return AddCacheList(mCacheArticleList, inPath, inSize, inList);
}

TFieldDataObj* CMyApplication::SearchCacheFileList(const void* inPath, Uint32 inSize)
{
    return SearchCacheList(mCacheFileList, inPath, inSize);
}

TFieldDataObj* CMyApplication::SearchCacheBundleList(const void* inPath, Uint32 inSize)
{
    return SearchCacheList(mCacheBundleList, inPath, inSize);
}

TFieldDataObj* CMyApplication::SearchCacheArticleList(const void* inPath, Uint32 inSize)
{
    return SearchCacheList(mCacheArticleList, inPath, inSize);
}

bool CMyApplication::ChangedCacheFileList(const void* inPath, Uint32 inSize)
{
    return ChangedCacheList(mCacheFileList, inPath, inSize);
}

bool CMyApplication::ChangedCacheBundleList(const void* inPath, Uint32 inSize)
{
    return ChangedCacheList(mCacheBundleList, inPath, inSize);
}

bool CMyApplication::ChangedCacheArticleList(const void* inPath, Uint32 inSize)
{
    return ChangedCacheList(mCacheArticleList, inPath, inSize);
}
