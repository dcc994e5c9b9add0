// The formatter, size, duration and number texts, comparison, case and classes of UText.h.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "UText.h"

namespace {

// Fills a buffer before a call so that stray writes show. A stray '#' would go unseen, so no
// expected text contains one.
const char kUnwritten = '#';

// Runs a formatting call into a buffer of the given size, checks that nothing is written
// beyond what it reports, and returns what it wrote.
std::string Written(const std::function<Uint32(char*, Uint32)>& inCall, Uint32 inSize)
{
    // Larger than any size the tests pass, so a write past the given size still lands in this
    // array and is found rather than damaging the stack.
    char buffer[300];
    std::memset(buffer, kUnwritten, sizeof(buffer));
    Uint32 count = inCall(buffer, inSize);
    EXPECT_LE(count, inSize);
    for (Uint32 i = count; i < sizeof(buffer); i++)
        if (buffer[i] != kUnwritten) {
            // Reports the first stray byte and stops, so that one long overrun does not give
            // hundreds of failures.
            ADD_FAILURE() << "byte " << i << " written beyond the reported count " << count;
            break;
        }
    // Built from the count, not up to a zero, since the calls need not end their text with one.
    return std::string(buffer, count);
}

// The arguments of a row are bound inside the call, so rows with different argument types fit in
// one table.
struct FormatRow {
    std::string format;
    std::function<Uint32(char*, Uint32)> call;
    std::string expected;
};

// Arguments are taken by value, so arrays arrive as pointers, and the closure copies them for
// later runs. The pointers themselves must stay valid: rows pass literals and constants that last
// for the whole program.
template <class... Args>
FormatRow Row(const char* inFormat, std::string inExpected, Args... inArgs)
{
    return {inFormat, [=](char* b, Uint32 n) { return UText::Format(b, n, inFormat, inArgs...); }, inExpected};
}

// The length byte says 3, so the 'x' after "abc" must never appear in the output.
const Uint8 kPascalAbc[] = {3, 'a', 'b', 'c', 'x'};
// Has no terminating zero: "%.5s" must stop at its precision and not look for an end beyond the
// array.
const char kUnterminated[5] = {'a', 'b', 'c', 'd', 'e'};

// Found by the test library through the namespace of FormatRow; failures then show the format
// instead of raw bytes.
void PrintTo(const FormatRow& inRow, std::ostream* os) { *os << '"' << inRow.format << '"'; }

class FormatTable : public testing::TestWithParam<FormatRow> {};

TEST_P(FormatTable, WritesExpectedText)
{
    EXPECT_EQ(Written(GetParam().call, 256), GetParam().expected);
}

// A small buffer keeps exactly the leading characters, for every conversion.
TEST_P(FormatTable, CutsAtEveryBufferSize)
{
    const std::string& full = GetParam().expected;
    // The last size equals the length of the text, so all of it must fit without room for a
    // terminating zero.
    for (Uint32 size = 0; size <= full.size(); size++)
        EXPECT_EQ(Written(GetParam().call, size), full.substr(0, size)) << "size " << size;
}

// Less obvious rows: %c takes the low byte, so 0x142 prints 'B'. A negative * width aligns left,
// while a negative * precision counts as none given, so 0 prints "0", where "%.0d" prints nothing.
// %h cuts to 16 bits: 0x18000 becomes 0x8000, or -32768. %#s reads a length-prefixed string, and a
// null string prints as empty. A conversion that is not known or not well formed ends the output:
// "ab%fcd" gives "ab", and "%d%q%d" gives just "1".
INSTANTIATE_TEST_SUITE_P(Conversions, FormatTable, testing::Values(
    Row("plain text", "plain text"),
    Row("100%%", "100%"),
    Row("[%-5%]", "[%]"),
    Row("%c%c", "AB", 'A', 0x142),
    Row("[%3c][%-3c]", "[  x][x  ]", 'x', 'x'),
    Row("%d %i", "0 12", 0, 12),
    Row("%d", "-2147483648", INT_MIN),
    Row("[%.0d]", "[]", 0),
    Row("%05d", "-0042", -42),
    Row("% 05d", " 0042", 42),
    Row("%+d % d %+ d", "+7  7 +7", 7, 7, 7),
    Row("%-4d|", "7   |", 7),
    Row("%-05d|", "3    |", 3),
    Row("%.5d", "-00042", -42),
    Row("%8.3d|", "     005|", 5),
    Row("[%*d][%*d]", "[   42][42   ]", 5, 42, -5, 42),
    Row("%.*d", "0", -1, 0),
    Row("%hd %hi %hi", "-1 -32768 -5", 65535, 0x18000, -5),
    Row("%hu %hx", "0 2345", 65536, 0x12345),
    Row("%lu %ld %Ld", "4294967295 -3 9", 0xFFFFFFFFu, -3, 9),
    Row("%u %+u", "4294967295 5", -1, 5),
    Row("%o %#o %#o %#.3o", "10 010 0 010", 8, 8, 0, 8),
    Row("%x %X %#x %#X", "ff ABCDEF 0xff 0XFF", 255, 0xABCDEF, 255, 255),
    Row("%#06x %08X", "0x00ff 0000BEEF", 255, 0xBEEF),
    Row("%p|%10p|%#p", "00001234|  00001234|0X00001234",
        (void*)0x1234, (void*)0x1234, (void*)0x1234),
    Row("%s", "abcdefgh", "abcdefgh"),
    Row("[%.2s][%5s][%-5s][%05s]", "[ab][  abc][abc  ][   ab]", "abc", "abc", "abc", "ab"),
    Row("[%s][%3s]", "[][   ]", (const char*)nullptr, (const char*)nullptr),
    Row("%.5s", "abcde", kUnterminated),
    Row("%#s %#.2s [%#5s]", "abc ab [  abc]", kPascalAbc, kPascalAbc, kPascalAbc),
    Row("x%.2#sy", "x", kPascalAbc),
    Row("ab%fcd", "ab", 1),
    Row("abc%", "abc"),
    Row("%d%q%d", "1", 1, 2)
));

TEST(Format, StoresTheCountWrittenSoFar)
{
    char buffer[16];
    Int32 count32 = -1;
    // The second element is a guard: a 32-bit store through the first would overwrite it.
    Int16 count16[2] = {-1, 0x5555};
    // "ab" makes 2 at %n, "cd" makes 4 at %hn, and the final "e" brings the returned count to 5.
    EXPECT_EQ(UText::Format(buffer, sizeof(buffer), "ab%ncd%hne", &count32, &count16[0]), 5u);
    EXPECT_EQ(count32, 2);
    EXPECT_EQ(count16[0], 4);
    EXPECT_EQ(count16[1], 0x5555) << "%hn must store 16 bits only";

    // Formatting that has already filled the buffer stores nothing more.
    count32 = -1;
    // The two letters fill the buffer, so the end of the format is not reached and the -1 stays.
    EXPECT_EQ(UText::Format(buffer, 2, "ab%n", &count32), 2u);
    EXPECT_EQ(count32, -1);
}

TEST(Format, SizeZeroWritesNothing)
{
    char c = kUnwritten;
    EXPECT_EQ(UText::Format(&c, 0, "abc"), 0u);
    EXPECT_EQ(c, kUnwritten);
}

// --- sizes, durations and numbers

struct SizeRow { Uint32 bytes; Uint32 options; const char* expected; };

void PrintTo(const SizeRow& inRow, std::ostream* os) { *os << inRow.bytes << " options " << inRow.options; }

class SizeToTextTable : public testing::TestWithParam<SizeRow> {};

TEST_P(SizeToTextTable, Text)
{
    const SizeRow& r = GetParam();
    // Eight bytes are enough for the longest text in the table, "4095.9M".
    EXPECT_EQ(Written([&](char* b, Uint32 n) { return UText::SizeToText(r.bytes, b, n, r.options); }, 8),
              r.expected);
}

// Option 1 shows sizes from 1 to 1023 as "<1K", otherwise they print as bare numbers; 0 is "0K"
// either way. Option 2 adds tenths to K, while M has them without it. Tenths are cut, not rounded:
// 1536 is 512 over 1K and 512 / 103 = 4.97, hence "1.4K". A tenth of 0 is left out, and so are
// tenths from 10K on: 10751 is 511 bytes over but stays "10K".
INSTANTIATE_TEST_SUITE_P(Sizes, SizeToTextTable, testing::Values(
    SizeRow{0, 0, "0K"}, SizeRow{0, 1, "0K"},
    SizeRow{500, 1, "<1K"}, SizeRow{500, 0, "500"}, SizeRow{1023, 0, "1023"},
    SizeRow{1024, 0, "1K"}, SizeRow{1536, 0, "1K"}, SizeRow{1536, 2, "1.4K"},
    SizeRow{1126, 2, "1K"},             // 102 / 103 rounds down to no tenths
    SizeRow{10240, 2, "10K"}, SizeRow{10751, 2, "10K"}, SizeRow{1048575, 0, "1023K"},
    SizeRow{1048576, 0, "1M"}, SizeRow{1572864, 0, "1.4M"}, SizeRow{2097151, 0, "1.9M"},
    SizeRow{0xFFFFFFFF, 0, "4095.9M"}
));

TEST(SizeToText, NeverWritesBeyondTheGivenSize)
{
    auto call = [](char* b, Uint32 n) { return UText::SizeToText(1572864, b, n, 0); };
    // The full text is "1.4M"; the cut keeps its leading characters, even if it ends on the point.
    EXPECT_EQ(Written(call, 2), "1.");
    EXPECT_EQ(Written(call, 0), "");
    EXPECT_EQ(Written([](char* b, Uint32 n) { return UText::SizeToText(500, b, n, 1); }, 1), "<");
}

TEST(SecondsToText, PicksTheFieldsByMagnitude)
{
    // Minutes and seconds are always there, hours from 3600 and days from 86400. The first field
    // is not padded, the later ones have two digits: 90061 = 86400 + 3600 + 60 + 1 gives
    // "1:01:01:01".
    const struct { Uint32 seconds; const char* expected; } rows[] = {
        {0, "0:00"}, {59, "0:59"}, {60, "1:00"}, {3599, "59:59"}, {3600, "1:00:00"},
        {86399, "23:59:59"}, {86400, "1:00:00:00"}, {90061, "1:01:01:01"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Written([&](char* b, Uint32 n) { return UText::SecondsToText(r.seconds, b, n); }, 32),
                  r.expected) << r.seconds;
    EXPECT_EQ(Written([](char* b, Uint32 n) { return UText::SecondsToText(90061, b, n); }, 4), "1:01");
}

TEST(IntegerToText, DigitsSignAndThousands)
{
    // INT_MIN is here because its positive value does not fit in an Int32, so a plain negation
    // would overflow. The sign is not counted as a digit: -100000 gets one comma and none after
    // the minus. When the size is too small the leading characters stay, so -5 in one byte is just
    // "-".
    const struct { Int32 value; Uint32 thousands; Uint32 size; const char* expected; } rows[] = {
        {-1234567, 1, 32, "-1,234,567"}, {100, 1, 32, "100"}, {-100000, 1, 32, "-100,000"},
        {1000, 1, 32, "1,000"}, {INT_MIN, 1, 32, "-2,147,483,648"}, {INT_MIN, 0, 32, "-2147483648"},
        {0, 1, 32, "0"}, {123456, 0, 3, "123"}, {-5, 0, 1, "-"}, {7, 0, 0, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Written([&](char* b, Uint32 n) { return UText::IntegerToText(b, n, r.value, r.thousands); },
                          r.size), r.expected) << r.value;
}

TEST(TextToInteger, SignsBasesAndClamping)
{
    // With one more character the digit is the 63rd and still read; with two more it is the 64th
    // and the result is 0.
    const std::string spaces62(62, ' ');
    // Base 0 goes by the prefix: 0x is hexadecimal and a leading 0 octal, so "017" is 8 + 7 = 15,
    // and "08" stops at the 8 and gives 0. Base 16 accepts the 0x prefix, but base 10 stops at the
    // x. "zz" in base 36 is 35 * 36 + 35 = 1295. Values out of range stop at the nearest limit
    // instead of wrapping, and text without digits gives 0.
    const struct { std::string text; Uint32 base; Int32 expected; } rows[] = {
        {" \t\r\n42", 0, 42}, {"-17", 0, -17}, {"+5", 0, 5}, {"0x1F", 0, 31}, {"0X1f", 0, 31},
        {"017", 0, 15}, {"08", 0, 0}, {"12ab", 0, 12}, {"", 0, 0}, {"abc", 0, 0}, {"- 1", 0, 0},
        {"2147483647", 0, INT_MAX}, {"2147483648", 0, INT_MAX}, {"99999999999999", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN}, {"-99999999999999", 0, INT_MIN},
        {"0x10", 16, 16}, {"ff", 16, 255}, {"0x10", 10, 0}, {"zz", 36, 1295},
        {spaces62 + "7", 0, 7}, {spaces62 + " 7", 0, 0},     // only 63 characters are read
    };
    for (const auto& r : rows)
        EXPECT_EQ(UText::TextToInteger(r.text.data(), Uint32(r.text.size()), 0, r.base), r.expected)
            << "'" << r.text << "' base " << r.base;
    EXPECT_EQ(UText::TextToInteger("123", 2), 12) << "the length bounds the text";
}

TEST(TextToUInteger, ClampsToTheUnsignedRange)
{
    EXPECT_EQ(UText::TextToUInteger("4294967295", 10), 0xFFFFFFFFu);
    // One above the limit would wrap to 0; it has to stay at the maximum.
    EXPECT_EQ(UText::TextToUInteger("4294967296", 10), 0xFFFFFFFFu);
    EXPECT_EQ(UText::TextToUInteger("0xFFFFFFFF", 10), 0xFFFFFFFFu);
    // A negative number becomes 0 and does not wrap to a large unsigned value.
    EXPECT_EQ(UText::TextToUInteger("-5", 2), 0u);
    EXPECT_EQ(UText::TextToUInteger("-0", 2), 0u);
    EXPECT_EQ(UText::TextToUInteger("12", 2), 12u);
}

// --- comparison and search

TEST(Compare, LengthFirstThenUnsignedBytes)
{
    // The shorter text comes first whatever its letters are, so this is not dictionary order.
    EXPECT_EQ(UText::Compare("b", 1, "aa", 2), -1);
    EXPECT_EQ(UText::Compare("aa", 2, "b", 1), 1);
    EXPECT_EQ(UText::Compare("abc", 3, "abd", 3), -1);
    // As a signed char 0x80 would be negative and sort before 'a'; as an unsigned byte it is 128
    // against 97.
    EXPECT_EQ(UText::Compare("\x80", 1, "a", 1), 1);
    EXPECT_EQ(UText::Compare("abc", 3, "abc", 3), 0);
    EXPECT_EQ(UText::Compare("", 0, "", 0), 0);

    EXPECT_EQ(UText::CompareInsensitive("ABC", 3, "abd", 3), -1);
    EXPECT_EQ(UText::CompareInsensitive("abc", 3, "ABC", 3), 0);
    EXPECT_EQ(UText::CompareInsensitive("Z", 1, "aa", 2), -1);
    EXPECT_EQ(UText::CompareInsensitive("Abc", "aBD", 3), -1);
    EXPECT_EQ(UText::CompareInsensitive("aBD", "Abc", 3), 1);
    // The two bytes differ by 32, just as the cases of an ASCII letter do, so folding without a
    // range check would make them equal.
    EXPECT_EQ(UText::CompareInsensitive("\xC9", "\xE9", 1), -1) << "no folding above ASCII";

    // The last argument decides: 1 compares the case as well, 0 ignores it.
    EXPECT_TRUE(UText::Equal("abc", 3, "abc", 3, 0, 1));
    EXPECT_FALSE(UText::Equal("abc", 3, "ABC", 3, 0, 1));
    EXPECT_TRUE(UText::Equal("abc", 3, "ABC", 3, 0, 0));
    // Texts of different length are never equal, even when one begins with the other.
    EXPECT_FALSE(UText::Equal("abc", 3, "abcd", 4, 0, 0));
}

TEST(SearchInsensitive, FindsTheFirstFoldedOccurrence)
{
    const char text[] = "Hello World, hello world";
    EXPECT_EQ(UText::SearchInsensitive("LO W", 4, text, 24), (const Uint8*)text + 3);
    // The word is also at 19; the first occurrence has to be returned.
    EXPECT_EQ(UText::SearchInsensitive("world", 5, text, 24), (const Uint8*)text + 6);
    // A match at 19 would need a 25th character, beyond the given length.
    EXPECT_EQ(UText::SearchInsensitive("worlds", 6, text, 24), nullptr);
    // An empty pattern counts as not found; it does not match at the start.
    EXPECT_EQ(UText::SearchInsensitive("", 0, text, 24), nullptr);
    // The 12 characters from 11 on end just before the final 'd' at 23, the sole match in that
    // part.
    EXPECT_EQ(UText::SearchInsensitive("D", 1, text + 11, 12), nullptr) << "the length bounds the text";
}

// --- case and classes

TEST(Case, ConvertsAsciiLettersOnly)
{
    // Both arrays hold every byte value once, so bytes that must stay as they are get checked
    // along with the letters.
    Uint8 lower[256], upper[256];
    for (int i = 0; i < 256; i++) lower[i] = upper[i] = Uint8(i);
    UText::MakeLowercase(lower, 256);
    UText::MakeUppercase(upper, 256);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(lower[i], (i >= 'A' && i <= 'Z') ? i + 32 : i) << i;
        EXPECT_EQ(upper[i], (i >= 'a' && i <= 'z') ? i - 32 : i) << i;
    }
}

TEST(Classes, AsciiOnlyAndLowByteOfTheCharacter)
{
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(UText::IsPrinting(Uint16(i)), i >= 32 && i <= 126) << i;
        // Differs from IsPrinting in the space alone, which prints but leaves no mark.
        EXPECT_EQ(UText::IsGraph(Uint16(i)), i >= 33 && i <= 126) << i;
        EXPECT_EQ(UText::IsSpace(Uint16(i)), (i >= 9 && i <= 13) || i == 32) << i;
        // The limit of 128 keeps the expected value independent of what the C library says about
        // upper bytes.
        EXPECT_EQ(UText::IsAlphaNumeric(Uint16(i)), std::isalnum(i) && i < 128) << i;
        if (i >= 128) {
            EXPECT_EQ(___ctype_map[i], 0) << i;
        }
    }
    // The low byte is 0x41, 'A'; the high byte must be ignored.
    EXPECT_TRUE(UText::IsAlphaNumeric(0x4141));
    EXPECT_EQ(___ctype_map['b'], ctype_Lower | ctype_HexDigit);
    // 'G' is the first letter after the hexadecimal digits, so it must not carry that class.
    EXPECT_EQ(___ctype_map['G'], ctype_Upper);
}

// Accented letters (bytes 128 to 255) stay: only controls are replaced.
TEST(ReplaceNonPrinting, ReplacesControlsAndKeepsLineEndsUnlessAsked)
{
    char text[] = "a\tb\r\x01\xE9 ~\x7F\x80\xFF\n";
    // The replacement 0x13F is cut to its low byte, '?'. With the last argument 0, tab, return and
    // line feed stay, so just 0x01 and 0x7F change.
    UText::ReplaceNonPrinting(text, 12, 0, 0x13F, 0);
    EXPECT_STREQ(text, "a\tb\r?\xE9 ~?\x80\xFF\n");
    // Works on the result of the first call: the '?' put in there are printing characters and
    // stay, while tab, return and line feed now become '_'.
    UText::ReplaceNonPrinting(text, 12, 0, '_', 1);
    EXPECT_STREQ(text, "a_b_?\xE9 ~?\x80\xFF_");
}

TEST(GetVisibleLength, DropsTrailingWhiteSpace)
{
    EXPECT_EQ(UText::GetVisibleLength("ab \t\r\n\v\f", 8), 2u);
    EXPECT_EQ(UText::GetVisibleLength("a b", 3), 3u);
    // Nothing but white space leaves a length of 0; the count must not run below the start.
    EXPECT_EQ(UText::GetVisibleLength("   ", 3), 0u);
    EXPECT_EQ(UText::GetVisibleLength("ab\xCA", 3), 3u) << "bytes above ASCII are not white space";
}

TEST(FindWord, RunOfTheSameKindAroundTheOffset)
{
    const char text[] = "hi, you  there";
    // There are two kinds, white space and everything else, so the comma belongs to "hi," and the
    // run has length 3. Offset 8 is the second of two spaces, and its run starts back at 7. At or
    // past the end nothing is found, and the start is held at the text length: 99 gives 14.
    const struct { Uint32 offset; bool found; Uint32 start; Uint32 length; } rows[] = {
        {0, true, 0, 3}, {2, true, 0, 3}, {3, true, 3, 1}, {4, true, 4, 3}, {7, true, 7, 2},
        {8, true, 7, 2}, {13, true, 9, 5}, {14, false, 14, 0}, {99, false, 14, 0},
    };
    for (const auto& r : rows) {
        // Set to 77, a value no row expects, to show that both results are written even when
        // nothing is found.
        Uint32 start = 77, length = 77;
        EXPECT_EQ(UText::FindWord(text, 14, 0, r.offset, start, length), r.found) << r.offset;
        EXPECT_EQ(start, r.start) << r.offset;
        EXPECT_EQ(length, r.length) << r.offset;
    }
    Uint32 start = 77, length = 77;
    EXPECT_FALSE(UText::FindWord("", 0, 0, 0, start, length));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 0u);
}

// --- length-prefixed strings

TEST(PascalStrings, CopyCutAppendCompare)
{
    Str255 a, b;
    _pstrcpy(a, "\x05hello");
    EXPECT_EQ(std::memcmp(a, "\x05hello", 6), 0);
    // The cut has to store the new length 3 as well, not just copy fewer characters.
    _pstrncpy(b, a, 3);
    EXPECT_EQ(std::memcmp(b, "\x03hel", 4), 0);
    // The limit is above what a length byte can hold; the copy must go by the 5 in the source.
    _pstrncpy(b, a, 300);
    EXPECT_EQ(std::memcmp(b, "\x05hello", 6), 0);

    // The literals are split because a hex escape takes in every hex digit that follows, and a, b
    // and c are such digits.
    EXPECT_EQ(_pstrcmp("\x02" "ab", "\x03" "abc"), -1);
    EXPECT_EQ(_pstrcmp("\x03" "abd", "\x03" "abc"), 1);
    // The result is the difference of the unsigned bytes, 0xFF - 0x01, not just a sign.
    EXPECT_EQ(_pstrcmp("\x03" "ab\xFF", "\x03" "ab\x01"), 0xFE);
    EXPECT_EQ(_pstrcmp(a, b), 0);

    Str255 c;
    // Nothing ends this string but its length byte, so appending must go by that count and not
    // look for a zero.
    c[0] = 200;
    std::memset(c + 1, 'x', 200);
    // Appending null must leave the string as it is.
    _pstrcat(a, nullptr);
    EXPECT_EQ(a[0], 5);
    _pstrcat(a, c);
    EXPECT_EQ(a[0], 205);
    EXPECT_EQ(a[206 - 1], 'x');
    // 205 + 200 = 405 does not fit in a length byte. The copy has to stop at 255, the last byte of
    // the array, or it would write past the end and store a wrapped length.
    _pstrcat(a, c);
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[255], 'x');
    EXPECT_EQ(std::memcmp(a + 1, "hello", 5), 0);
}

}  // namespace
