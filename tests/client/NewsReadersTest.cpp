// The news readers: bundle listings in both forms, article lists with their threads, read marks, sizes and damaged data.
#include "FakeNews.h"

#include "CMyNewsArticleTree.h"
#include "CMyNewsListing.h"
#include "CMyNewsReadHistory.h"
#include "QuorvelProtocol.h"
#include "StFieldData.h"
#include "UFieldData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Names are length-prefixed. Taking the length from the first byte, not from a closing zero, keeps
// every byte of the name, zeros included.
std::string Name(const SNewsCatItm& inRow)
{
    return std::string(reinterpret_cast<const char*>(inRow.name + 1), inRow.name[0]);
}

std::string Title(const SMyNewsArticle& inArt)
{
    return std::string(reinterpret_cast<const char*>(inArt.title + 1), inArt.title[0]);
}

// A field list of these fields, by the client's own encoder.
void Fill(TFieldDataObj* ioList, const SFakeFields& inFields)
{
    // Keeps the order and repeated ids. Both matter: the first field decides which form a listing
    // is read in, and each item is a field with the same id.
    for (const SFakeField& field : inFields)
        UFieldData::AddField(ioList, field.id, field.data.data(), Uint32(field.data.size()));
}

// The rows are returned even when the reader reports failure, so a test can check what was kept.
// The result is stored only if the caller asks for it.
std::vector<SNewsCatItm> ReadListing(const SFakeFields& inFields, bool* outResult = nullptr)
{
    StFieldData list;
    Fill(list, inFields);
    std::vector<SNewsCatItm> rows;
    const bool result = ReadNewsCatListing(list, nullptr, rows);
    if (outResult)
        *outResult = result;
    return rows;
}

// By default an article has a single flavour of one byte, enough for tests that look only at ids,
// parents and titles.
SFakeArticle Art(Uint32 inID, Uint32 inParent, const std::string& inTitle,
                 std::vector<std::pair<std::string, std::string>> inFlavors = {{"text/plain", "x"}})
{
    SFakeArticle art;
    art.id = inID;
    art.parent = inParent;
    art.title = inTitle;
    art.flavors = std::move(inFlavors);
    return art;
}

} // namespace

// --- listings

TEST(NewsListings, LongRecordsOfFiveTo300BytesAreRead)
{
    const std::string category = FakeCategoryRecord("G", 4, 9, 2, "Cat");
    // The first field is of the long form, so the whole listing is read that way. Of the nine
    // fields four become rows. A bundle record has five bytes before its name, so 255 letters and
    // 40 more bytes reach exactly the limit of 300.
    SFakeFields fields = {
        {kFieldNewsCatInfoItem, FakeBundleRecord(3, "Bun")},
        {kFieldNewsCatInfoItem, std::string("\0\2\0\0", 4)},                 // 4 bytes: skipped
        {kFieldNewsCatInfoItem, std::string("\0\2\0\0\0", 5)},               // 5 bytes: an empty bundle name
        {kFieldNewsCatInfoItem, category},
        {kFieldNewsCatInfoItem, category.substr(0, 28)},                      // a category needs 29
        {kFieldNewsCatInfoItem, FakeBundleRecord(1, std::string(255, 'n')) + std::string(40, 'x')},  // 300 bytes
        {kFieldNewsCatInfoItem, FakeBundleRecord(1, std::string(255, 'n')) + std::string(41, 'x')},  // 301: skipped
        {kFieldNewsCatInfoItem, std::string("\0\7\0\1xx", 6)},               // another type: skipped
        {kFieldNewsCatNameItem, "\1Short"},                                   // not the long form: ignored
    };
    const std::vector<SNewsCatItm> rows = ReadListing(fields);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Name(rows[0]), "Bun");
    EXPECT_EQ(rows[0].type, newsType_Bundle);
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(Name(rows[1]), "");
    EXPECT_EQ(Name(rows[2]), "Cat");
    EXPECT_EQ(rows[2].type, newsType_Category);
    EXPECT_EQ(rows[2].addSN, 9u);
    EXPECT_EQ(rows[2].delSN, 2u);
    EXPECT_EQ(std::memcmp(&rows[2].guid, "G", 1), 0);
    EXPECT_EQ(Name(rows[3]).size(), 255u) << "a length byte claiming more than the field is bound by the field";
}

TEST(NewsListings, ANameRunningPastTheFieldIsCut)
{
    std::string record = FakeBundleRecord(1, "abc");
    // Byte 4 is the name's length, after two bytes each for type and count. It now claims 200
    // where three letters follow.
    record[4] = char(200);
    const std::vector<SNewsCatItm> rows = ReadListing({{kFieldNewsCatInfoItem, record}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Name(rows[0]), "abc");
}

TEST(NewsListings, AListingNotStartingWith323IsReadInTheShortForm)
{
    bool result = false;
    // The first field sets the short form: a type byte, then the name up to the field's end. The
    // long record among the six fields is ignored, which leaves five rows. The literal before
    // "Cat" is split because C and a are hex digits and would join the escape.
    const std::vector<SNewsCatItm> rows = ReadListing(
        {{kFieldNewsCatNameItem, "\1Bundle"},
         {kFieldNewsCatInfoItem, FakeBundleRecord(1, "Long")},
         {kFieldNewsCatNameItem, "\x0A" "Cat"},
         {kFieldNewsCatNameItem, std::string("\xFF") + "Other"},
         {kFieldNewsCatNameItem, "\x07" "Odd"},
         {kFieldNewsCatNameItem, std::string(1, '\x0A') + std::string(300, 'c')}},
        &result);
    EXPECT_TRUE(result);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].type, newsType_ShortBundle);
    EXPECT_EQ(Name(rows[1]), "Cat");
    EXPECT_EQ(rows[2].type, newsType_ShortOther);
    // A type byte the reader has no special case for is passed on unchanged.
    EXPECT_EQ(rows[3].type, 7);
    EXPECT_EQ(NewsCatIconID(7), 422);
    EXPECT_EQ(Name(rows[4]).size(), 255u) << "only the first 256 bytes are read";
}

TEST(NewsListings, AShortFieldUnderTwoBytesEndsTheReading)
{
    // Starts as true so that the false below can only come from the reader.
    bool result = true;
    const std::vector<SNewsCatItm> rows =
        ReadListing({{kFieldNewsCatNameItem, "\1A"}, {kFieldNewsCatNameItem, "\1"}, {kFieldNewsCatNameItem, "\1B"}},
                    &result);
    EXPECT_FALSE(result);
    // The second field has a type but no name. Reading stops there, so the sound third field is
    // never reached.
    ASSERT_EQ(rows.size(), 1u) << "the rows before it stay";
}

// --- article lists

TEST(NewsArticleLists, RepliesHangUnderTheirParentsAndLaterParentsStartThreads)
{
    const std::vector<SFakeArticle> arts = {Art(1, 0, "root"), Art(2, 1, "reply"), Art(3, 2, "deeper"),
                                            Art(4, 9, "parent later"), Art(9, 0, "nine"), Art(5, 4, "under four")};
    const std::string data = FakeArticleListData(arts, Uint32(arts.size()));
    std::vector<SMyNewsArticleRow> rows;
    ASSERT_EQ(ReadNewsArticleList(data.data(), Uint32(data.size()), nullptr, rows), articleList_Read);
    ASSERT_EQ(rows.size(), 6u);
    // Parents are row numbers counted from one, not article ids, and 0 starts a thread. Article 4
    // names 9, which comes only after it, so it becomes a root. Article 5 names article 4, which
    // is row 4.
    const Uint32 parents[] = {0, 1, 2, 0, 0, 4};
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(rows[i].parent, parents[i]) << i;
}

struct SArticleCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> flavors;
    Uint16 codes;
    Uint32 size;
    std::string sizeText;
};

class ArticleFlavors : public testing::TestWithParam<SArticleCase> {};

TEST_P(ArticleFlavors, GiveCodesAndSizes)
{
    const SArticleCase& row = GetParam();
    const std::string data = FakeArticleListData({Art(1, 0, "t", row.flavors)}, 1);
    std::vector<SMyNewsArticleRow> rows;
    ASSERT_EQ(ReadNewsArticleList(data.data(), Uint32(data.size()), nullptr, rows), articleList_Read);
    EXPECT_EQ(rows[0].art.flavors, row.codes);
    EXPECT_EQ(rows[0].art.size, row.size);
    EXPECT_EQ(rows[0].art.flavCount, row.flavors.size());
}

// The size is the sum over all flavours: 10 + 20 = 30. "Text/Plain" gets code 0 because case
// counts in type names, yet its byte still adds to the size. An article without flavours is valid
// and gives zeros.
const SArticleCase kFlavors[] = {
    {"text_and_jpeg", {{"text/plain", std::string(10, 'a')}, {"image/jpeg", std::string(20, 'b')}}, 11, 30, ""},
    {"gif_alone", {{"image/gif", "g"}}, 11, 1, ""},
    {"case_counts", {{"Text/Plain", "x"}}, 0, 1, ""},
    {"none", {}, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, ArticleFlavors, testing::ValuesIn(kFlavors),
                         [](const testing::TestParamInfo<SArticleCase>& inInfo) { return inInfo.param.name; });

TEST(NewsArticleLists, SizesAreKibibytesRoundedUp)
{
    // The largest value guards the rounding: adding 1,023 to it in 32 bits would wrap and give 0K.
    const std::pair<Uint32, const char*> rows[] = {{0, "0K"}, {1, "1K"}, {1024, "1K"}, {1025, "2K"},
                                                   {0xFFFFFFFF, "4194304K"}};
    for (const auto& row : rows) {
        char text[16];
        const Uint32 n = NewsSizeText(row.first, text, sizeof(text));
        // The string is built from the returned length, so the check does not rely on a closing
        // zero.
        EXPECT_EQ(std::string(text, n), row.second) << row.first;
    }
}

TEST(NewsArticleLists, TitlesKeep31Characters)
{
    const std::string data = FakeArticleListData({Art(1, 0, std::string(40, 't'))}, 1);
    std::vector<SMyNewsArticleRow> rows;
    ReadNewsArticleList(data.data(), Uint32(data.size()), nullptr, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Title(rows[0].art), std::string(31, 't'));
}

TEST(NewsArticleLists, HeaderFaultsReadNothing)
{
    std::vector<SMyNewsArticleRow> rows;
    EXPECT_EQ(ReadNewsArticleList("1234567", 7, nullptr, rows), articleList_BadHeader);
    // The first eight bytes are complete and announce one article. The text after them claims five
    // bytes but only two follow, so the reader must stop in the header.
    const std::string runsPast = std::string(4, '\0') + std::string("\0\0\0\1", 4) + "\x05" "ab";
    EXPECT_EQ(ReadNewsArticleList(runsPast.data(), Uint32(runsPast.size()), nullptr, rows), articleList_BadHeader);
}

TEST(NewsArticleLists, ACutListKeepsTheRowsReadAndDoesNotPurge)
{
    const std::vector<SFakeArticle> arts = {Art(1, 0, "one"), Art(2, 0, "two"), Art(3, 0, "three")};
    std::string data = FakeArticleListData(arts, 3);
    // Three bytes less cuts into the third article; the two before it are whole.
    data.resize(data.size() - 3);
    const Uint32 ids[] = {2, 77};
    CNZReadList list(ids, sizeof(ids));
    std::vector<SMyNewsArticleRow> rows;
    EXPECT_EQ(ReadNewsArticleList(data.data(), Uint32(data.size()), &list, rows), articleList_Cut);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[1].art.read);
    // The total comes from the count in the header, not from the two rows that could be read.
    EXPECT_EQ(list.mTotalCount, 3u);
    EXPECT_TRUE(list.IsRead(77)) << "a cut list purges nothing";
}

TEST(NewsArticleLists, AWholeListPurgesIdsNotSeenAndCapsAt10000)
{
    std::vector<SFakeArticle> arts;
    for (Uint32 id = 1; id <= 10001; id++)
        arts.push_back(Art(id, 0, "a"));
    // The header claims 12,000, but 10,001 articles follow. Both the rows and the total are capped
    // at 10,000, and the result still counts as a whole list, not a cut one.
    const std::string data = FakeArticleListData(arts, 12000);
    CNZReadList list(nullptr, 0);
    // Marking ids read also marks them as seen. The purge two lines down uses that up, so
    // afterwards only ids met in the list survive: 5 is there, 20,000 is not. Without that purge
    // 20,000 would stay.
    list.SetRead(5, true);
    list.SetRead(20000, true);
    list.PurgeUnchecked();          // ids just marked read count as seen once
    std::vector<SMyNewsArticleRow> rows;
    EXPECT_EQ(ReadNewsArticleList(data.data(), Uint32(data.size()), &list, rows), articleList_Read);
    EXPECT_EQ(rows.size(), 10000u);
    EXPECT_EQ(list.mTotalCount, 10000u);
    EXPECT_TRUE(list.IsRead(5));
    EXPECT_FALSE(list.IsRead(20000));
}

TEST(NewsArticleLists, FlavourFieldsMatchWithOrWithoutAFinalZero)
{
    EXPECT_TRUE(IsFlavorText("text/plain", 10, "text/plain"));
    // The length of 11 includes the written zero. One extra byte is accepted only if it is zero,
    // as the next check shows.
    EXPECT_TRUE(IsFlavorText("text/plain\0", 11, "text/plain"));
    EXPECT_FALSE(IsFlavorText("text/plainx", 11, "text/plain"));
    EXPECT_FALSE(IsFlavorText("text/plai", 9, "text/plain"));
    EXPECT_FALSE(IsFlavorText("", 0, "text/plain"));
}
