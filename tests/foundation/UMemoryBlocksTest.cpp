// Block utilities and checksums: CRC-32, Adler-32, byte sum, searching, replacing, tokens and hexadecimal.
#include <gtest/gtest.h>

#include "UMemory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// CRC-32 of 0x04C11DB7 bit by bit, most significant bit first, no inversion: the reference
// the table-driven CRC must agree with.
Uint32 BitwiseCRC(const Uint8* inData, Uint32 inSize, Uint32 inCRC)
{
    // Bytes go in from the first to the last, with inCRC as the running register. Nothing is
    // inverted on entry or exit, so the result of one call can start the next.
    for (Uint32 i = 0; i < inSize; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            // The bit leaving the register is compared with the next data bit; the polynomial is
            // folded in after the shift when they differ. For the single byte 1 and a register of
            // 0, seven zero bits change nothing and the last bit leaves 0x04C11DB7.
            bool top = ((inCRC >> 31) ^ (inData[i] >> bit)) & 1;
            inCRC <<= 1;
            if (top)
                inCRC ^= 0x04C11DB7;
        }
    }
    return inCRC;
}

const Uint8 kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

} // namespace

TEST(Checksums, CRCKnownValues)
{
    // The start value is the caller's business, and so is the final inversion: the next line
    // inverts the same result itself.
    EXPECT_EQ(UMemory::CRC(kDigits, 9, 0xFFFFFFFF), 0x0376E6E7u);
    EXPECT_EQ(~UMemory::CRC(kDigits, 9, 0xFFFFFFFF), 0xFC891918u);
    // No bytes leave the start value as it is, which continuing a CRC in pieces relies on.
    EXPECT_EQ(UMemory::CRC(kDigits, 0, 0), 0u);
    EXPECT_EQ(UMemory::CRC(kDigits, 0, 0x12345678), 0x12345678u);
    const Uint8 one = 1, two = 2;
    EXPECT_EQ(UMemory::CRC(&one, 1, 0), 0x04C11DB7u);
    // The one bit of 2 comes a step earlier than that of 1, so the polynomial is shifted once
    // more: 0x04C11DB7 * 2 = 0x09823B6E.
    EXPECT_EQ(UMemory::CRC(&two, 1, 0), 0x09823B6Eu);
}

TEST(Checksums, CRCAgreesWithBitwiseReferenceAndContinues)
{
    std::vector<Uint8> data(3000);
    Uint32 seed = 7;
    // The fixed seed gives the same bytes on each run. The top byte is taken because the low bits
    // of such a generator repeat after few steps.
    for (Uint8& b : data)
        b = Uint8((seed = seed * 69069 + 1) >> 24);
    for (Uint32 start : {0u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        Uint32 whole = UMemory::CRC(data.data(), Uint32(data.size()), start);
        EXPECT_EQ(whole, BitwiseCRC(data.data(), Uint32(data.size()), start));
        // The CRC of the first 1,234 bytes serves as start value for the other 1,766 and must end
        // where the single pass did.
        Uint32 part = UMemory::CRC(data.data(), 1234, start);
        EXPECT_EQ(UMemory::CRC(data.data() + 1234, Uint32(data.size()) - 1234, part), whole);
    }
}

TEST(Checksums, AdlerKnownValuesAndLongRuns)
{
    // The low half is 1 plus the byte values, 1 + 477 = 478 = 0x1DE; the high half adds up the low
    // half after each byte, 2334 = 0x91E.
    EXPECT_EQ(UMemory::AdlerSum(kDigits, 9, 1), 0x091E01DEu);
    EXPECT_EQ(UMemory::AdlerSum(kDigits, 0, 1), 1u);
    const char* wiki = "Wikipedia";
    EXPECT_EQ(UMemory::AdlerSum(wiki, 9, 1), 0x11E60398u);

    // all 0xFF bytes overflow 32 bits unless reduced in time; continued pieces match the whole
    std::vector<Uint8> ones(100000, 0xFF);
    // The reference reduces both sums after each byte, so neither comes near 32 bits.
    Uint32 a = 1, b = 0;
    for (Uint8 c : ones) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Uint32 whole = UMemory::AdlerSum(ones.data(), Uint32(ones.size()), 1);
    EXPECT_EQ(whole, (b << 16) | a);
    // This piece is itself long enough to matter: for 0xFF bytes the second sum grows to about 255
    // * 7000 * 7001 / 2, some 6.2 billion, well past 32 bits.
    Uint32 part = UMemory::AdlerSum(ones.data(), 7000, 1);
    EXPECT_EQ(UMemory::AdlerSum(ones.data() + 7000, Uint32(ones.size()) - 7000, part), whole);
}

TEST(Checksums, ByteSum)
{
    const Uint8 bytes[] = {0xFF, 0x02};
    // The bytes add up as unsigned values into a wide sum: 255 + 2 = 257, not cut back to a byte.
    EXPECT_EQ(UMemory::Checksum(bytes, 2), 0x101u);
    EXPECT_EQ(UMemory::Checksum(bytes, 0), 0u);
}

TEST(Blocks, CompareIsUnsignedAndShorterIsLess)
{
    const Uint8 a[] = {0x01, 0x80}, b[] = {0x01, 0x7F};
    // As signed bytes 0x80 would be -128 and come before 0x7F, turning both results round.
    EXPECT_EQ(UMemory::Compare(a, b, 2), 1);
    EXPECT_EQ(UMemory::Compare(b, a, 2), -1);
    EXPECT_EQ(UMemory::Compare(a, a, 2), 0);
    EXPECT_EQ(UMemory::Compare(a, 0, b, 0), 0);
    // The sizes decide before the contents: one byte is less than two, although 'z' is greater
    // than 'a'. This is not dictionary order.
    EXPECT_EQ(UMemory::Compare("z", 1, "ab", 2), -1);
    EXPECT_EQ(UMemory::Compare("ab", 2, "z", 1), 1);
    // With a size of 0 even differing blocks are equal.
    EXPECT_TRUE(UMemory::Equal(a, b, 0));
    EXPECT_FALSE(UMemory::Equal(a, b, 2));
}

TEST(Blocks, FillClearAndOverlappingCopy)
{
    char buf[64];
    UMemory::Fill(buf, 40, 'x');
    UMemory::Clear(buf + 40, 24);
    EXPECT_EQ(std::string(buf, 40), std::string(40, 'x'));
    EXPECT_EQ(buf[63], 0);
    std::memcpy(buf, "abcdef", 6);
    // Source and target share two bytes. A plain forward copy would overwrite 'c' and 'd' before
    // reading them and leave "ababab". The result is the number of bytes copied.
    EXPECT_EQ(UMemory::Copy(buf + 2, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 6), "ababcd");
}

TEST(Blocks, Searches)
{
    const char* text = "abcabcd";
    // The 'b' at offset 1 is followed by "ca", so the search has to go on to the one at 4.
    EXPECT_EQ(UMemory::Search("bcd", 3, text, 7), text + 4);
    EXPECT_EQ(UMemory::Search("abc", 3, text, 7), text);
    EXPECT_EQ(UMemory::Search("cd", 2, text, 6), nullptr);   // would cross the end
    // An empty pattern is not found at all, unlike with strstr.
    EXPECT_EQ(UMemory::Search("", 0, text, 7), nullptr);
    EXPECT_EQ(UMemory::SearchByte('c', text, 7), text + 2);
    EXPECT_EQ(UMemory::SearchByte('d', text, 6), nullptr);
    EXPECT_EQ(UMemory::SearchByteBackwards('c', text, 7), text + 5);
    // The first byte of the block belongs to a backward search too.
    EXPECT_EQ(UMemory::SearchByteBackwards('a', text, 1), text);
    EXPECT_EQ(UMemory::SearchByteBackwards('d', text, 6), nullptr);
    const Uint32 longs[] = {5, 9, 9};
    // The size counts elements, not bytes, and the first of two equal elements is the one
    // returned.
    EXPECT_EQ(UMemory::SearchLongArray(9, longs, 3), longs + 1);
    EXPECT_EQ(UMemory::SearchLongArray(7, longs, 3), nullptr);
    EXPECT_EQ(UMemory::SearchLongArray(9, nullptr, 3), nullptr);
}

namespace {

// Runs one case on a fresh handle and returns the text afterwards, with the number of replacements
// in outCount. The text needs a handle because replacing may change its size.
std::string ReplaceAll(const std::string& inText, Uint32 inOffset, const std::string& inFrom,
                       const std::string& inTo, Uint32& outCount)
{
    THdlObj* h = UMemory::NewHandle(inText.data(), Uint32(inText.size()));
    outCount = UMemory::SearchAndReplaceAll(h, inOffset, inFrom.data(), Uint32(inFrom.size()),
                                            inTo.data(), Uint32(inTo.size()));
    // The size is asked for after replacing, so the string has the new length. It is copied while
    // the handle is locked, and the lock is given back before disposing.
    std::string s(static_cast<char*>(UMemory::Lock(h)), UMemory::GetSize(h));
    UMemory::Unlock(h);
    UMemory::Dispose(h);
    return s;
}

} // namespace

TEST(Blocks, SearchAndReplaceAll)
{
    // Offsets count in the text before any replacement, and a match may begin exactly there: from
    // offset 3 of "banana" the "an" at 3 is replaced and the one at 1 is left. Matches do not
    // overlap: removing "ana" at 1 uses up the 'a' at 3, so "na" stays and the result is "bna".
    const struct {
        const char* text; Uint32 offset; const char* from; const char* to; const char* after; Uint32 count;
    } cases[] = {
        {"a\rb\r", 0, "\r", "\r\n", "a\r\nb\r\n", 2},
        {"a\r\nb\r\n", 0, "\r\n", "\r", "a\rb\r", 2},
        {"a\rb\r", 2, "\r", "\r\n", "a\rb\r\n", 1},
        {"a\rb\r", 4, "\r", "\r\n", "a\rb\r", 0},
        {"xxx", 0, "x", "xx", "xxxxxx", 3},                // a replacement is never searched again
        {"aaaa", 0, "aa", "b", "bb", 2},
        {"banana", 0, "a", "o", "bonono", 3},
        {"banana", 0, "an", "AN", "bANANa", 2},
        {"banana", 3, "an", "AN", "banANa", 1},
        {"banana", 0, "ana", "", "bna", 1},
    };
    for (const auto& c : cases) {
        Uint32 count = 0;
        EXPECT_EQ(ReplaceAll(c.text, c.offset, c.from, c.to, count), c.after) << c.text << " " << c.from;
        EXPECT_EQ(count, c.count) << c.text << " " << c.from;
    }
}

TEST(Blocks, TokensSkipDelimiters)
{
    // Offset and length go in as the previous token and come out as the next one, so both start at
    // 0. After (0, 1) the search begins at 1, skips both commas and gives (3, 1); after that it
    // ends at offset 4, the size, with length 0.
    const char* text = "a,,b";
    Uint32 offset = 0, length = 0;
    EXPECT_TRUE(UMemory::Token(text, 4, ",", offset, length));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(length, 1u);
    EXPECT_TRUE(UMemory::Token(text, 4, ",", offset, length));
    EXPECT_EQ(offset, 3u);
    EXPECT_EQ(length, 1u);
    EXPECT_FALSE(UMemory::Token(text, 4, ",", offset, length));
    EXPECT_EQ(offset, 4u);
    EXPECT_EQ(length, 0u);

    offset = length = 0;
    // Each character of the delimiter string counts by itself, so the leading space and tab are
    // both skipped.
    EXPECT_TRUE(UMemory::Token(" \tword  two", 11, " \t", offset, length));
    EXPECT_EQ(offset, 2u);
    EXPECT_EQ(length, 4u);
}

TEST(Blocks, HexToData)
{
    // Two adjacent digits make a byte. Any other character ends the one begun, and a digit left
    // alone becomes the low half: "4 g7" gives 0x04 and 0x07, not 0x47.
    const struct { const char* text; std::vector<Uint8> bytes; } cases[] = {
        {"4a6B", {0x4A, 0x6B}},
        {"4", {0x04}},
        {"4 g7", {0x04, 0x07}},
        {"zz", {}},
        {"00fF", {0x00, 0xFF}},
        {"1-2", {0x01, 0x02}},
    };
    for (const auto& c : cases) {
        Uint8 out[8] = {};
        Uint32 n = UMemory::HexToData(c.text, Uint32(std::strlen(c.text)), out, sizeof(out));
        EXPECT_EQ(std::vector<Uint8>(out, out + n), c.bytes) << c.text;
    }
    Uint8 one[1];
    // The last argument is the room in the output. Writing stops there, and the result counts the
    // bytes written, not those the text would give.
    EXPECT_EQ(UMemory::HexToData("1122", 4, one, 1), 1u);
    EXPECT_EQ(one[0], 0x11);
}
