// The server browser's outside data: server records, the search rule, the tracker block and address texts.
#include "CMyTrackerData.h"
#include "FakeTracker.h"
#include "UError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds hand-built bytes to the functions of UMyTrackerData and checks both what they return and
// what they leave in the caller's buffers. Texts travel as a length byte followed by the
// characters: P builds one, PS gives it the pointer type the functions take, and Str turns a
// result back into a string. A pointer from PS(P(...)) points into a temporary, so it may be used
// only within the same full expression. Three of the block tests start from the same two-tracker
// sample, which they compare, read back, or cut and alter.
std::string P(const std::string& inText)
{
    return std::string(1, char(inText.size())) + inText;
}

const Uint8* PS(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

std::string Str(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// The names of the records read from a message's data, in order.
std::vector<std::string> ReadNames(const std::string& inData)
{
    std::vector<std::string> names;
    // The position is carried from call to call: a successful read moves it past the record, and
    // the first record that is not whole returns false and ends the loop.
    Uint32 at = 0;
    SMyServerRecord rec;
    while (UMyTrackerData::ReadServerRecord(inData.data(), Uint32(inData.size()), at, rec))
        names.push_back(Str(rec.name));
    return names;
}

std::string Record(const std::string& inName, const std::string& inDesc)
{
    return std::string("\x0A\x00\x00\x01\x15\x7C\x00\x07\x00\x00", 10) + P(inName) + P(inDesc);
}

TEST(TrackerRecords, AreReadWhileWholeAndEndQuietlyAtACutOne)
{
    // A total of 12 bytes is necessary but not enough. Record("a", "") cut to 12 ends right after
    // the name, so the description's length byte is missing; Record("a", "bc") is 15 bytes and at
    // 14 lacks its last character. A cut record raises nothing and leaves the names before it in
    // the result.
    struct SRow {
        const char* what;
        std::string data;
        std::vector<std::string> names;
    } rows[] = {
        {"12 bytes, both texts empty", Record("", ""), {""}},
        {"12 bytes whose name has one character", Record("a", "").substr(0, 12), {}},
        {"the description ends at the end", Record("a", "bc"), {"a"}},
        {"the description runs past the end", Record("a", "bc").substr(0, 14), {}},
        {"fewer than 12 bytes", Record("", "").substr(0, 11), {}},
        {"two whole, a third cut", Record("x", "1") + Record("y", "2") + Record("z", "3").substr(0, 13), {"x", "y"}},
        {"nothing", "", {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ReadNames(row.data), row.names);
    }
}

TEST(TrackerRecords, CarryAddressPortAndUsersAsSent)
{
    // 513 is 0x0201, so a reader that swapped the two bytes would give 258 and fail here.
    SFakeTrackedServer s = {{192, 168, 4, 250}, 6001, 513, "Name", "Desc"};
    const std::string data = FakeServerRecord(s);
    Uint32 at = 0;
    SMyServerRecord rec;
    ASSERT_TRUE(UMyTrackerData::ReadServerRecord(data.data(), Uint32(data.size()), at, rec));
    EXPECT_EQ(std::memcmp(rec.address, s.address, 4), 0);
    EXPECT_EQ(rec.port, 6001);
    EXPECT_EQ(rec.users, 513);
    EXPECT_EQ(Str(rec.desc), "Desc");
    // The position must land exactly behind the record, since the next read starts there.
    EXPECT_EQ(at, data.size());
}

TEST(TrackerSearch, FollowsTheTermRules)
{
    // A plain term must occur in the name or the description, in either letter case, and different
    // terms may be met by different fields. A term after "-" must occur in neither; a bare "-"
    // excludes nothing. The empty first term made by a leading space matches no server at all,
    // unlike an empty search, which passes them.
    struct SRow {
        const char* text;
        const char* name;
        const char* desc;
        bool passes;
    } rows[] = {
        {"", "anything", "", true},
        {"-", "anything", "", true},
        {"abc -", "xxabcxx", "", true},
        {"abc -", "xxabxx", "", false},
        {" abc", "abc", "abc", false},          // a leading space makes an empty first term
        {" ", " ", " ", false},                 // a lone space too
        {"a", "cat", "", true},
        {"a", "dog", "", false},
        {"Chat -irc", "chat here", "friendly", true},
        {"Chat -irc", "chat here", "irc too", false},
        {"Chat -irc", "news", "chat", true},
        {"CHAT", "chat", "", true},
        {"chat  news", "chat", "news", true},   // spaces after a term are skipped
        {"chat ", "chat", "", true},            // a trailing space makes no term
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\" on " + row.name + " / " + row.desc);
        EXPECT_EQ(UMyTrackerData::FilterPasses(PS(P(row.text)), PS(P(row.name)), PS(P(row.desc))), row.passes);
    }
}

// Twenty-five "a " terms use up the limit, so a "zzz" behind them is the 26th and cannot reject
// the server. Put in front it is the first term, counts, and fails; the term pushed out is then a
// harmless "a".
TEST(TrackerSearch, TermsAfterTheTwentyFifthAreIgnored)
{
    std::string text;
    for (int i = 0; i < 25; i++)
        text += "a ";
    EXPECT_TRUE(UMyTrackerData::FilterPasses(PS(P(text + "zzz")), PS(P("a")), PS(P(""))));
    EXPECT_FALSE(UMyTrackerData::FilterPasses(PS(P("zzz " + text)), PS(P("a")), PS(P(""))));
}

// --- the tracker block

SMyTrackerText Text(const std::string& inLogin, const std::string& inPass, const std::string& inAddress,
                    const std::string& inName, Uint16 inAccount)
{
    // Zeroing first leaves the fields not set below as empty texts or zeros; the copies take size
    // + 1 bytes to include the length byte.
    SMyTrackerText t = {};
    std::memcpy(t.login, P(inLogin).data(), inLogin.size() + 1);
    std::memcpy(t.pass, P(inPass).data(), inPass.size() + 1);
    std::memcpy(t.address, P(inAddress).data(), inAddress.size() + 1);
    std::memcpy(t.name, P(inName).data(), inName.size() + 1);
    t.hasAccount = inAccount;
    return t;
}

// The calls must come in this order: the head, the records, then FinishBlock, after which the size
// and count in the head agree with the records. The negative left edge shows that the bounds are
// signed.
std::string TwoTrackerBlock()
{
    SMyTrackerBlockHead head = {-20, 30, 310, 364, true, 0};
    std::string block;
    UMyTrackerData::StartBlock(head, block);
    UMyTrackerData::AddBlockRecord(Text("", "", "t1.example", "One", 0), block);
    UMyTrackerData::AddBlockRecord(Text("me", "pw", "t2.example:6000", "Two", 1), block);
    UMyTrackerData::FinishBlock(block);
    return block;
}

TEST(TrackerBlock, IsWrittenByteForByte)
{
    const std::string block = TwoTrackerBlock();
    // Numbers are stored high byte first, so -20 becomes FF EC and 364 becomes 01 6C. The head
    // takes 12 + 8 + 2 + 8 = 30 bytes. The records take 22 and 31 bytes, which gives a size value
    // of 48 + 53 = 101 = 0x65, while the block itself is 83 bytes long. Explicit lengths keep the
    // zero bytes in the literals.
    const std::string expected = std::string("\0\0\0\3" "\0\0\0\0" "\0\0\0\0", 12) +
                                 std::string("\xFF\xEC\x00\x1E\x01\x36\x01\x6C", 8) + std::string("\0\1", 2) +
                                 std::string("\0\0\0\x65" "\0\0\0\2", 8) +
                                 // login, pass, address, name, comments, account, two zeros
                                 P("") + P("") + P("t1.example") + P("One") + P("") + std::string("\0\0\0\0", 4) +
                                 P("me") + P("pw") + P("t2.example:6000") + P("Two") + P("") +
                                 std::string("\0\1\0\0", 4);
    EXPECT_EQ(block, expected);
    // the size value is 48 plus the records, not the block's length
    EXPECT_EQ(block.size() - 30 + 48, 0x65u);
}

TEST(TrackerBlock, ReadsBackWhatWasWritten)
{
    const std::string block = TwoTrackerBlock();
    SMyTrackerBlockHead head;
    bool complete;
    std::vector<SMyTrackerText> read;
    // Records are handed to the callback one at a time while the block is read, so the test copies
    // them to look at them afterwards.
    const Uint32 size = UMyTrackerData::ReadBlock(block.data(), Uint32(block.size()), head, complete,
                                                  [&](const SMyTrackerText& t) { read.push_back(t); });
    EXPECT_TRUE(complete);
    EXPECT_EQ(size, 0x65u);
    EXPECT_EQ(head.left, -20);
    EXPECT_EQ(head.bottom, 364);
    EXPECT_TRUE(head.visible);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Str(read[1].login), "me");
    EXPECT_EQ(Str(read[1].pass), "pw");
    EXPECT_EQ(Str(read[1].address), "t2.example:6000");
    EXPECT_EQ(read[1].hasAccount, 1);
}

TEST(TrackerBlock, CutOrDamagedKeepsWhatWasWholeAndAnotherVersionFails)
{
    // The second record starts at byte 52 and its address text ends at 74, so the cut to 71 falls
    // inside the address. The cut to 80 leaves one of the two bytes of the account flag. In the
    // last row 0xF0 claims 240 characters where three follow; its literal is split because "abc"
    // would otherwise be read as more hex digits.
    const std::string block = TwoTrackerBlock();
    struct SRow {
        const char* what;
        std::string data;
        size_t records;
    } rows[] = {
        {"the second record cut in its address", block.substr(0, block.size() - 12), 1},
        {"the second record's account flag missing", block.substr(0, block.size() - 4 + 1), 1},
        {"only the head", block.substr(0, 30), 0},
        {"shorter than the head", block.substr(0, 29), 0},
        {"a text's length beyond the end", block.substr(0, 30) + "\xF0" "abc", 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SMyTrackerBlockHead head;
        // Starting from true proves that the reader clears the flag itself.
        bool complete = true;
        size_t records = 0;
        const Uint32 size = UMyTrackerData::ReadBlock(row.data.data(), Uint32(row.data.size()), head, complete,
                                                      [&](const SMyTrackerText&) { records++; });
        // A record that was whole has already reached the callback by the time the cut is found.
        // The caller keeps it although the returned size is 0.
        EXPECT_EQ(records, row.records);
        if (row.data.size() == 30) {
            EXPECT_FALSE(complete) << "the head announces two";
        } else {
            EXPECT_FALSE(complete);
            EXPECT_EQ(size, 0u);
        }
    }
    std::string other = block;
    // Byte 3 is the low byte of the version, which turns 3 into 2. This is raised as an error,
    // while damage is reported through the flag and the size.
    other[3] = 2;
    SMyTrackerBlockHead head;
    bool complete;
    try {
        UMyTrackerData::ReadBlock(other.data(), Uint32(other.size()), head, complete, [](const SMyTrackerText&) {});
        ADD_FAILURE() << "version 2 was read";
    } catch (const SError& err) {
        EXPECT_EQ(err.type, 1);
        EXPECT_EQ(err.id, 1);
    }
}

TEST(TrackerBlock, LongTextsAreCutTo254WhenRead)
{
    SMyTrackerBlockHead head = {};
    std::string block;
    UMyTrackerData::StartBlock(head, block);
    UMyTrackerData::AddBlockRecord(Text("", "", std::string(255, 'a'), "n", 0), block);
    UMyTrackerData::FinishBlock(block);
    bool complete;
    std::string address;
    const Uint32 size = UMyTrackerData::ReadBlock(block.data(), Uint32(block.size()), head, complete,
                                                  [&](const SMyTrackerText& t) { address = Str(t.address); });
    EXPECT_TRUE(complete);
    EXPECT_EQ(address, std::string(254, 'a'));
    // The size counts the address at its cut length: 255 bytes with its length byte, plus 9 for
    // login, pass, name, comments, account and zeros, which makes 48 + 264 = 312.
    EXPECT_EQ(size, 48u + 254 + 1 + 9);
}

TEST(TrackerAddress, ATypedPortIsUsedAndTheTunnelTakesOneLess)
{
    // A port is split off only if it is a number from 1 that fits 16 bits. With ":0", ":99999" or
    // ":abc" the whole text stays the host and the default 5498 applies. The tunnel's subtraction
    // comes last, so it affects typed and default ports alike: 6000 becomes 5999.
    struct SRow {
        const char* text;
        bool tunnel;
        const char* host;
        Uint16 port;
    } rows[] = {
        {"tracker.example", false, "tracker.example", 5498},
        {"tracker.example", true, "tracker.example", 5497},
        {"tracker.example:6000", false, "tracker.example", 6000},
        {"tracker.example:6000", true, "tracker.example", 5999},
        {"10.0.0.1:0", false, "10.0.0.1:0", 5498},
        {"host:99999", false, "host:99999", 5498},
        {"host:abc", false, "host:abc", 5498},
        {"", false, "", 5498},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.text);
        // Room for the length byte and the longest possible text, 255 characters.
        Uint8 host[256];
        EXPECT_EQ(UMyTrackerData::TrackerHostAndPort(PS(P(row.text)), row.tunnel, host), row.port);
        EXPECT_EQ(Str(host), row.host);
    }
}

} // namespace
