// The list caches: at most 20 listings in insertion order, moved in, replaced in place, skipped while changed.
#include "AppFixture.h"

#include "UFieldData.h"

#include <memory>

namespace {

// A folder path of one level with this name.
std::string PathOf(const std::string& inName)
{
    // The explicit 4 keeps the zero bytes of the literal. A length byte and the name follow, so a
    // path takes 5 bytes plus the name: PathOf("A") is 6 bytes long, the number passed by hand in
    // the tests below.
    return std::string("\x00\x01\x00\x00", 4) + char(inName.size()) + inName;
}

// A field list holding one text field, as a listing would.
TFieldDataObj* Listing(const std::string& inText)
{
    // The caller owns the new list and must dispose of it, even after a cache has taken its
    // content.
    TFieldDataObj* list = UFieldData::New();
    UFieldData::AddCString(list, kFieldFileName, inText.c_str());
    return list;
}

std::string TextOf(TFieldDataObj* inList)
{
    if (!inList)
        return "<none>";
    char text[256] = {};
    UFieldData::GetCString(inList, kFieldFileName, text, sizeof(text));
    return text;
}

class ListCache : public CMyAppTest {
protected:
    // Stores a listing of that text for the path; the caller's list must come back empty.
    void Add(const std::string& inPath, const std::string& inText)
    {
        // An empty path is passed as null with size 0, the form the cache gets for the top level.
        TFieldDataObj* list = Listing(inText);
        EXPECT_TRUE(mApp->AddCacheFileList(inPath.empty() ? nullptr : inPath.data(), Uint32(inPath.size()), list));
        EXPECT_EQ(UFieldData::GetFieldCount(list), 0) << "the listing is moved, not copied";
        // Only the fields were moved out; the emptied list object is still ours to free.
        UFieldData::Dispose(list);
    }
    std::string Find(const std::string& inPath)
    {
        return TextOf(mApp->SearchCacheFileList(inPath.empty() ? nullptr : inPath.data(), Uint32(inPath.size())));
    }
    std::string PathAt(Uint32 inIndex)
    {
        // Indexes start at 1, and 1 is the oldest entry.
        const SMyCacheListInfo* entry = mApp->mCacheFileList.GetItem(inIndex);
        return std::string(static_cast<const char*>(entry->pPathData), entry->nPathSize);
    }
};

// With room for 20, storing F21 drops F1. The rest move up by one, so F2 is now at 1 and F21 at
// 20.
TEST_F(ListCache, TheTwentyFirstFolderTakesTheOldestPlaceAtTheEnd)
{
    for (int i = 1; i <= 21; i++)
        Add(PathOf("F" + std::to_string(i)), "listing " + std::to_string(i));
    ASSERT_EQ(mApp->mCacheFileList.mCount, kMaxCacheEntries);
    EXPECT_EQ(Find(PathOf("F1")), "<none>");
    EXPECT_EQ(PathAt(1), PathOf("F2"));
    EXPECT_EQ(PathAt(20), PathOf("F21"));
    EXPECT_EQ(Find(PathOf("F21")), "listing 21");
}

// Storing A again does not make it the newest: it stays at place 1, before B, and the count stays
// 2.
TEST_F(ListCache, AFolderStoredAgainIsReplacedInItsPlace)
{
    Add(PathOf("A"), "old A");
    Add(PathOf("B"), "B");
    Add(PathOf("A"), "new A");
    ASSERT_EQ(mApp->mCacheFileList.mCount, 2u);
    EXPECT_EQ(PathAt(1), PathOf("A"));
    EXPECT_EQ(Find(PathOf("A")), "new A");
}

TEST_F(ListCache, AChangedFolderIsMissedUntilFilledAgain)
{
    Add(PathOf("A"), "A");
    // The result tells whether the path was cached: true for A, false for Z below, which was not
    // stored.
    EXPECT_TRUE(mApp->ChangedCacheFileList(PathOf("A").data(), 6));
    EXPECT_EQ(Find(PathOf("A")), "<none>");
    Add(PathOf("A"), "A again");
    EXPECT_EQ(Find(PathOf("A")), "A again");
    EXPECT_FALSE(mApp->ChangedCacheFileList(PathOf("Z").data(), 6));
}

TEST_F(ListCache, TheTopLevelIsCachedLikeAnyFolder)
{
    Add("", "top");
    EXPECT_EQ(Find(""), "top");
    // The top level keeps a null path, so code that walks the entries must not expect path bytes
    // in each one.
    EXPECT_EQ(mApp->mCacheFileList.GetItem(1)->pPathData, nullptr);
}

// Same checksum and size, other bytes: "AB" and "BA" sum alike.
TEST_F(ListCache, PathsThatOnlySumAlikeAreNotConfused)
{
    // The letters are 0x41 and 0x42, which add up to 0x83 in either order. The checksum can
    // therefore only rule entries out; a hit needs the bytes themselves compared.
    Add(PathOf("AB"), "AB");
    EXPECT_EQ(Find(PathOf("BA")), "<none>");
    EXPECT_EQ(Find(PathOf("AB")), "AB");
}

TEST_F(ListCache, TheThreeCachesAreApartAndATearDownEmptiesThem)
{
    const std::string path = PathOf("N");
    TFieldDataObj* bundle = Listing("bundle");
    TFieldDataObj* articles = Listing("articles");
    mApp->AddCacheBundleList(path.data(), 6, bundle);
    mApp->AddCacheArticleList(path.data(), 6, articles);
    UFieldData::Dispose(bundle);
    UFieldData::Dispose(articles);
    // The same path is now in two caches but was not put in the file cache, so a hit here would
    // mean that they share entries.
    EXPECT_EQ(Find(path), "<none>");
    EXPECT_EQ(TextOf(mApp->SearchCacheBundleList(path.data(), 6)), "bundle");
    EXPECT_EQ(TextOf(mApp->SearchCacheArticleList(path.data(), 6)), "articles");

    mApp->KillTasksAndDisconnect();
    // The counts are unsigned, so a sum of 0 means that both caches are empty.
    EXPECT_EQ(mApp->mCacheBundleList.mCount + mApp->mCacheArticleList.mCount, 0u);
}

}  // namespace
