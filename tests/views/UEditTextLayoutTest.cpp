// The text engine's line layout: the incremental re-wrap against a full layout, and the table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RaisedBy.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UMemory.h"

namespace {

// Compares the text engine's incremental line layout with a complete one. A line table holds the
// start offset of each line followed by the text's length, so a text of n lines has n + 1 live
// entries. The fixture keeps a text, its table and the line count, which Layout sets up and the
// edit calls then update together. Tests read the table through Starts and check it against
// written-out offsets or against FullLayout, which lays the same text out again in separate
// handles. Edits also report the first and last line they changed, and tests check that range too.
typedef std::vector<Uint32> TStarts;

// Selects which edit call a row of the test table below goes through.
enum EEditKind { kind_Insert, kind_Delete, kind_Replace };

// Handles of a text and its line table, laid out on the measuring image in a fixed font.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The image is shared and merely borrowed for measuring, so TearDown disposes of the two
        // handles but not of it.
        mImage = UGraphics::GetDummyImage();
        // a face whose characters are all equally wide
        UGraphics::SetFont(mImage, reinterpret_cast<const Uint8*>("\x10" "DejaVu Sans Mono"), nullptr, 12, 0);
        mText = UMemory::NewHandle(0);
        mLines = UMemory::NewHandle(0);
    }
    void TearDown() override
    {
        UMemory::Dispose(mText);
        UMemory::Dispose(mLines);
    }

    // The width of that many characters in the current font. In the fixture's fixed-width face it
    // holds for any letters, so tests can give line widths in characters.
    Uint32 Chars(Uint32 inCount) const
    {
        return UGraphics::GetTextWidth(mImage, std::string(inCount, 'x').data(), inCount);
    }

    // Starts a case afresh: replaces the text and has the table and mCount rebuilt, whatever
    // earlier edits left in them.
    void Layout(const std::string& inText, Uint32 inWidth)
    {
        UMemory::Set(mText, inText.data(), Uint32(inText.size()));
        UEditText::LowCalcLines(mImage, mText, mLines, inWidth, mCount);
    }

    TStarts Starts() const { return StartsOf(mLines, mCount); }

    static TStarts StartsOf(THdlObj* inLines, Uint32 inCount)
    {
        // One entry more than there are lines, for the end of the text; entries are 4 bytes wide.
        TStarts starts(inCount + 1);
        UMemory::Read(inLines, 0, starts.data(), (inCount + 1) * 4);
        return starts;
    }

    // A full layout of the handle's current text in fresh handles.
    TStarts FullLayout(Uint32 inWidth) const
    {
        // Works on a clone with its own table and count, so the incrementally updated state under
        // test is not disturbed.
        THdlObj* text = UMemory::Clone(mText);
        THdlObj* lines = UMemory::NewHandle(0);
        Uint32 count = 0;
        UEditText::LowCalcLines(mImage, text, lines, inWidth, count);
        TStarts starts = StartsOf(lines, count);
        UMemory::Dispose(text);
        UMemory::Dispose(lines);
        return starts;
    }

    std::string Text() const
    {
        std::string s(UMemory::GetSize(mText), '\0');
        UMemory::Read(mText, 0, s.data(), Uint32(s.size()));
        return s;
    }

    TImageObj* mImage = nullptr;
    THdlObj* mText = nullptr;
    THdlObj* mLines = nullptr;
    Uint32 mCount = 0;
};

}  // namespace

TEST_F(LayoutTest, FullLayoutOfSmallTexts)
{
    // Expected starts for lines ten characters wide. In "xxxx yyyy zzzz" the second space is the
    // tenth character and still fits, so the next line starts at 10. An empty text has one line,
    // from 0 to 0.
    struct { const char* text; TStarts starts; } rows[] = {
        {"", {0, 0}},
        {"abc\r", {0, 4, 4}},                       // the empty last line after a final CR
        {"ab\rcd", {0, 3, 5}},
        {"xxxx yyyy zzzz", {0, 10, 14}},            // wrapped after the space that fits
        {"xxxxxxxxxxxxxxx", {0, 10, 15}},           // no space: cut where the width ends
    };
    for (auto& row : rows) {
        Layout(row.text, Chars(10));
        EXPECT_EQ(Starts(), row.starts) << "\"" << row.text << "\"";
    }
    Layout("abc", 1);
    EXPECT_EQ(Starts(), TStarts({0, 1, 2, 3})) << "narrower than a byte: one byte a line";

    // A zero width and a missing text or table handle are refused with an error instead of being
    // laid out.
    EXPECT_EQ(RaisedBy([&] { UEditText::LowCalcLines(mImage, mText, mLines, 0, mCount); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UEditText::LowCalcLines(mImage, nullptr, mLines, 10, mCount); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UEditText::LowCalcLines(mImage, mText, nullptr, 10, mCount); }), kErrBadArgument);
}

TEST_F(LayoutTest, ADeleteThatJoinsLinesLeavesNoPhantomLine)
{
    const Uint32 width = Chars(10);
    Layout("xxxx yyyy zzzz wwww vvvvvvvvv", width);
    ASSERT_EQ(Starts(), TStarts({0, 10, 20, 29}));

    // Values no line here can have, so a call that failed to fill them in would be noticed.
    Uint32 first = 99, last = 99;
    // Takes out bytes 5 to 19, the three middle words. The remaining words need 5 + 9 = 14
    // characters, more than ten, so two of the three lines remain and the table must shrink by
    // one.
    EXPECT_TRUE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 5, 15, &first, &last));
    EXPECT_EQ(Text(), "xxxx vvvvvvvvv");
    EXPECT_EQ(Starts(), TStarts({0, 5, 14}));
    EXPECT_EQ(first, 0u);
    EXPECT_GE(last, 1u);
}

TEST_F(LayoutTest, FinalCarriageReturnComesAndGoes)
{
    const Uint32 width = Chars(10);
    Layout("abc", width);
    // The return at the end opens an empty line starting at 4, where the text also ends. Deleting
    // it takes that line away again. The range pointers may be null.
    EXPECT_TRUE(UEditText::LowInsert(mImage, mText, mLines, width, mCount, 3, "\r", 1, nullptr, nullptr));
    EXPECT_EQ(Starts(), TStarts({0, 4, 4}));
    EXPECT_TRUE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 3, 1, nullptr, nullptr));
    EXPECT_EQ(Starts(), TStarts({0, 3}));

    Uint32 first = 9, last = 9;
    EXPECT_TRUE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 0, 0xFFFFFFFF, &first, &last));
    EXPECT_EQ(Starts(), TStarts({0, 0}));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);

    // Edits that change nothing return false: inserting zero bytes, or deleting from an empty
    // text.
    EXPECT_FALSE(UEditText::LowInsert(mImage, mText, mLines, width, mCount, 0, "x", 0, nullptr, nullptr));
    EXPECT_FALSE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 0, 1, nullptr, nullptr)) << "empty";
}

TEST_F(LayoutTest, TypingInAParagraphRewrapsOnlyUpToTheFirstUnchangedStart)
{
    const Uint32 width = Chars(20);
    std::string text;
    // Words of six characters including the space: three take 18 of the 20 columns and a fourth
    // doesn't fit, so lines start at 0, 18, 36 and so on.
    for (int i = 0; i < 40; i++)
        text += "word" + std::to_string(i % 10) + " ";
    Layout(text, width);
    const Uint32 lines = mCount;

    Uint32 first = 0, last = 0;
    EXPECT_TRUE(UEditText::LowInsert(mImage, mText, mLines, width, mCount, 50, "x", 1, &first, &last));
    EXPECT_EQ(Starts(), FullLayout(width));
    EXPECT_EQ(mCount, lines);
    EXPECT_LT(last, lines - 1) << "stopped before the end";
    // The range may start before the edited line, because a change can affect how an earlier line
    // wraps.
    EXPECT_LE(first, 2u);
}

// A paragraph that gains or loses lines: the re-wrap stops at the next paragraph although its
// lines now have other numbers, and names exactly the lines it changed.
TEST_F(LayoutTest, LinesGainedOrLostStopAtTheNextParagraph)
{
    const Uint32 width = Chars(10);
    // one-line and two-line paragraphs by turns: "dddd eeee" at 0, 25, 50...; "aaaa bbbb " + "cccc"
    // at 10, 35, 60... (lines 0; 1-2; 3; 4-5; 6...)
    std::string text;
    for (int i = 0; i < 20; i++)
        text += i % 2 ? "aaaa bbbb cccc\r" : "dddd eeee\r";
    struct {
        const char* what;
        EEditKind kind;
        Uint32 offset, size;
        const char* data;
        Uint32 first, last;
        int gained;
    } rows[] = {
        {"a word makes a line", kind_Insert, 30, 0, "xx ", 3, 4, 1},
        {"three words make two lines", kind_Insert, 30, 0, "xxxx yyyy zzzz ", 3, 5, 2},
        {"a return splits the paragraph", kind_Insert, 30, 0, "\r", 3, 4, 1},
        {"a deleted word takes a line", kind_Delete, 44, 5, "", 4, 4, -1},
        {"a longer word makes a line", kind_Replace, 30, 4, "eeee ffff gggg", 3, 4, 1},
        {"a shorter word takes a line", kind_Replace, 40, 9, "b", 4, 4, -1},
    };
    for (auto& row : rows) {
        // Each row starts from the same text, so its offsets don't depend on the edits before it.
        Layout(text, width);
        const Uint32 lines = mCount;
        Uint32 first = 99, last = 99;
        const Uint32 dataSize = Uint32(std::strlen(row.data));
        switch (row.kind) {
            case kind_Insert:
                UEditText::LowInsert(mImage, mText, mLines, width, mCount, row.offset, row.data, dataSize, &first,
                                     &last);
                break;
            case kind_Delete:
                UEditText::LowDelete(mImage, mText, mLines, width, mCount, row.offset, row.size, &first, &last);
                break;
            case kind_Replace:
                UEditText::LowReplace(mImage, mText, mLines, width, mCount, row.offset, row.size, row.data,
                                      dataSize, &first, &last);
                break;
        }
        EXPECT_EQ(Starts(), FullLayout(width)) << row.what;
        // Converted to int first, as the counts are unsigned and a lost line must give -1.
        EXPECT_EQ(int(mCount) - int(lines), row.gained) << row.what;
        EXPECT_EQ(first, row.first) << row.what;
        EXPECT_EQ(last, row.last) << row.what;
    }
}

// Every incremental edit must give exactly what a full layout gives, and name the lines it changed.
TEST_F(LayoutTest, RandomEditsMatchAFullLayout)
{
    std::mt19937 random(1234);
    // Repeated letters and blanks weight the choice: short words with many breaks, and a return
    // about once in eleven characters.
    const char alphabet[] = "aaabbc    \r";
    auto randomText = [&](Uint32 inMax) {
        std::string s(random() % (inMax + 1), ' ');
        // The array's closing zero byte is left out of the choice.
        for (char& c : s)
            c = alphabet[random() % (sizeof(alphabet) - 1)];
        return s;
    };
    const Uint32 width = Chars(12);
    Layout(randomText(200), width);

    for (int step = 0; step < 3000; step++) {
        const TStarts before = Starts();
        const Uint32 size = UMemory::GetSize(mText);
        // The end of the text is a possible offset too. The length drawn next may reach past the
        // end, which covers cutting it short.
        const Uint32 offset = size ? random() % (size + 1) : 0;
        const Uint32 length = random() % 24;
        const std::string data = randomText(20);
        Uint32 first = 0, last = 0;
        bool changed = false;
        switch (random() % 3) {
            case 0:
                changed = UEditText::LowInsert(mImage, mText, mLines, width, mCount, offset, data.data(),
                                               Uint32(data.size()), &first, &last);
                break;
            case 1:
                changed = UEditText::LowDelete(mImage, mText, mLines, width, mCount, offset, length, &first, &last);
                break;
            default:
                changed = UEditText::LowReplace(mImage, mText, mLines, width, mCount, offset, length, data.data(),
                                                Uint32(data.size()), &first, &last);
                break;
        }
        const TStarts after = Starts();
        ASSERT_EQ(after, FullLayout(width)) << "step " << step << " on \"" << Text() << "\"";
        // The table may have spare room, but must hold at least the live entries.
        ASSERT_GE(UMemory::GetSize(mLines) / 4, mCount + 1) << "step " << step;
        // Without a change there is no reported range to check.
        if (!changed)
            continue;
        // the lines before the reported range are kept, those after it are the old last lines shifted
        // by the edit, however many lines it gained or lost
        const Uint32 delta = UMemory::GetSize(mText) - size;
        // Comparing a line's start and the next one checks both its place and its length.
        for (Uint32 i = 0; i < first; i++)
            ASSERT_TRUE(before[i] == after[i] && before[i + 1] == after[i + 1]) << "step " << step << ": line " << i;
        for (Uint32 i = last + 1; i < mCount; i++) {
            const size_t j = i + before.size() - after.size();
            ASSERT_TRUE(before[j] + delta == after[i] && before[j + 1] + delta == after[i + 1])
                << "step " << step << ": line " << i << " after " << first << ".." << last;
        }
        // Keeps the text short, so that edits keep hitting its ends and the full layouts stay
        // quick.
        if (UMemory::GetSize(mText) > 400)
            UEditText::LowDelete(mImage, mText, mLines, width, mCount, 0, 200, nullptr, nullptr);
    }
}

TEST_F(LayoutTest, TrimmingTheTableKeepsEveryLiveLine)
{
    const Uint32 width = Chars(10);
    std::string text;
    for (int i = 0; i < 100; i++)
        text += "abcdefgh\r";
    Layout(text, width);
    // A hundred lines of nine bytes, and the empty one after the final return.
    ASSERT_EQ(mCount, 101u);
    // a table with far more room than lines, as long edits leave behind
    UMemory::SetSize(mLines, (mCount + 400) * 4);

    // the re-wrap stops at once: the table is trimmed while the count stays
    EXPECT_TRUE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 20, 1, nullptr, nullptr));
    EXPECT_EQ(mCount, 101u);
    // What remains is the 102 live entries and 32 spare ones, down from 501.
    EXPECT_EQ(UMemory::GetSize(mLines) / 4, mCount + 33);
    EXPECT_EQ(Starts(), FullLayout(width));
}

TEST_F(LayoutTest, IncrementalCallsRefuseBadArguments)
{
    const Uint32 width = Chars(10);
    Layout("abc def", width);
    // The calls take the line count by reference, so the bad values need variables of their own.
    // The short text has one line, far fewer than 1000.
    Uint32 zero = 0, tooMany = 1000;
    struct { const char* what; std::function<void()> call; SErrorCode expected; } rows[] = {
        {"no lines", [&] { UEditText::LowInsert(mImage, mText, mLines, width, zero, 0, "x", 1, nullptr, nullptr); },
         kErrBadArgument},
        {"zero width", [&] { UEditText::LowDelete(mImage, mText, mLines, 0, mCount, 0, 1, nullptr, nullptr); },
         kErrBadArgument},
        {"null text", [&] { UEditText::LowReplace(mImage, nullptr, mLines, width, mCount, 0, 1, "x", 1, nullptr,
                                                  nullptr); }, kErrBadArgument},
        {"count beyond the table", [&] { UEditText::LowInsert(mImage, mText, mLines, width, tooMany, 0, "x", 1,
                                                              nullptr, nullptr); }, kErrBadArgument},
    };
    for (auto& row : rows)
        EXPECT_EQ(RaisedBy(row.call), row.expected) << row.what;
    // The refused calls must not have touched the text.
    EXPECT_EQ(Text(), "abc def");
}

// "i " ended its line because the "i" after it could not take the wide "M" along; with the Ms
// cut, "i i" fits one line, though the cut lies two lines below.
TEST_F(LayoutTest, CuttingATailRewrapsAnEarlierLineThatEndedAfterABlank)
{
    // Replaces the fixture's font with one of varying widths, which the case depends on. The first
    // byte is the name's length, 11. It stands in a literal of its own because the D after it is a
    // hex digit and would be read as part of the escape.
    UGraphics::SetFont(mImage, reinterpret_cast<const Uint8*>("\x0b" "DejaVu Sans"), nullptr, 12, 0);
    // Exactly as wide as the text that will remain, so "i i" just fits on one line.
    const Uint32 width = UGraphics::GetTextWidth(mImage, "i i", 3);
    ASSERT_GT(UGraphics::GetTextWidth(mImage, "iM", 2), width) << "the face's M must be wider than \" i\"";
    Layout("i iMMMM", width);
    const TStarts before = Starts();
    ASSERT_EQ(TStarts(before.begin(), before.begin() + 3), TStarts({0, 2, 3}));

    Uint32 first = 99, last = 99;
    EXPECT_TRUE(UEditText::LowDelete(mImage, mText, mLines, width, mCount, 3, 4, &first, &last));
    EXPECT_EQ(Starts(), TStarts({0, 3}));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
}
