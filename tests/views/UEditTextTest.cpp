// The text engine through its record: texts, offsets and points, keys, edits, the mouse,
// the clipboard in the system's character set, and drawing into a real surface.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClipboardLock.h"
#include "RaisedBy.h"
#include "UEditText.h"
#include "UFontDesc.h"
#include "UGraphics.h"
#include "UGraphics(W).h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "UText.h"

namespace {

// Stands for the end of the text wherever an offset or length is taken: inserting at it appends,
// deleting up to it empties the text, and selecting up to it takes everything.
const Uint32 kEnd = 0xFFFFFFFF;

SKeyMsgData Key(Uint16 inCode, Uint16 inChar = 0, Uint16 inMods = 0)
{
    SKeyMsgData key = {};
    key.keyCode = inCode;
    key.keyChar = inChar;
    key.mods = inMods;
    return key;
}

// A small letter gets the key code of its capital, so 'a' (97) gives code 65 with character 97.
// Other characters use their own value as the code. The Uint8 casts keep bytes above 0x7F from
// turning into negative numbers before they widen.
SKeyMsgData Char(char inChar, Uint16 inMods = 0)
{
    Uint16 code = inChar >= 'a' && inChar <= 'z' ? Uint16(inChar - 32) : Uint16(Uint8(inChar));
    return Key(code, Uint8(inChar), inMods);
}

SMouseMsgData Mouse(const SPoint& inPt, Uint16 inMods = 0)
{
    SMouseMsgData m = {};
    m.loc = inPt;
    m.button = 1;
    m.mods = inMods;
    return m;
}

// A record over a 200 x 100 field at (10, 20) with a margin of 2, its redraw requests kept.
class EditTextTest : public testing::Test {
protected:
    // The draw handler captures nothing and finds the fixture through the record's ref, so SetRef
    // has to come before the handler can run. The final clear lets a test count requests from
    // zero.
    void SetUp() override
    {
        mText = UEditText::New(SRect(10, 20, 210, 120), 2);
        UEditText::SetFont(mText, fontName_SansSerif, nullptr, 13, 0);
        UEditText::SetRef(mText, this);
        UEditText::SetDrawHandler(mText, [](SEditText* inText, const SRect& inRect) {
            static_cast<EditTextTest*>(UEditText::GetRef(inText))->mRedraws.push_back(inRect);
        });
        mRedraws.clear();
    }
    void TearDown() override { UEditText::Dispose(mText); }

    std::string Text() const
    {
        std::string s(UEditText::GetTextSize(mText), '\0');
        UEditText::GetText(mText, s.data(), Uint32(s.size()));
        return s;
    }
    // Clears the requests last, so that what a test finds in mRedraws comes from the calls it
    // makes after this one.
    void Set(const std::string& inText, Uint32 inStart, Uint32 inEnd)
    {
        UEditText::SetText(mText, inText.data(), Uint32(inText.size()));
        UEditText::SetSelect(mText, inStart, inEnd);
        mRedraws.clear();
    }
    std::pair<Uint32, Uint32> Sel() const
    {
        Uint32 s, e;
        UEditText::GetSelect(mText, s, e);
        return {s, e};
    }
    // Measured from the caret's height at offset 0. This moves the selection to 0, although the
    // method is const, so a test that needs its selection must set it again afterwards.
    Uint32 LineHeight() const
    {
        SRect caret;
        UEditText::SetSelect(mText, 0, 0);
        UEditText::GetCaretRect(mText, caret);
        return Uint32(caret.GetHeight());
    }
    // Leaves the caret at inOffset as a side effect. Tests gather their points first and set the
    // selection they want afterwards.
    SPoint CaretAt(Uint32 inOffset)
    {
        UEditText::SetSelect(mText, inOffset, inOffset);
        SRect caret;
        EXPECT_TRUE(UEditText::GetCaretRect(mText, caret));
        return caret.GetTopLeft();
    }

    SEditText* mText = nullptr;
    std::vector<SRect> mRedraws;
};

}  // namespace

TEST_F(EditTextTest, AnEmptyTextIsOneLineAtTheTopLeft)
{
    const Uint32 h = LineHeight();
    EXPECT_GT(h, 8u);
    EXPECT_TRUE(UEditText::IsEmpty(mText));
    // The 4 is the margin of 2 above and below the single line. The caret's place below is the
    // field's corner (10, 20) moved in by the same margin.
    EXPECT_EQ(UEditText::GetFullHeight(mText), h + 4);
    EXPECT_EQ(CaretAt(0), SPoint(12, 22));

    mRedraws.clear();
    UEditText::SetText(mText, nullptr, 0);
    EXPECT_TRUE(mRedraws.empty()) << "emptying an empty text redraws nothing";

    // The CR ends the first line and opens a second, empty one, so four characters give two line
    // heights plus the margins.
    Set("abc\r", 0, 0);
    EXPECT_EQ(UEditText::GetFullHeight(mText), 2 * h + 4);
    EXPECT_EQ(CaretAt(4), SPoint(12, 22 + Int32(h))) << "after the final CR: the start of the empty line";
}

TEST_F(EditTextTest, TextAccessorsAndTheirFailures)
{
    Set("hello world", 3, 20);
    EXPECT_EQ(Sel(), std::make_pair(3u, 11u)) << "cut to the text";
    char buffer[8];
    EXPECT_EQ(UEditText::GetText(mText, buffer, 5), 5u);
    // Asks for 100 characters from offset 6 of 11 and gets the 5 that remain. Starting at 11, the
    // end of the text, is an error instead of an empty result.
    EXPECT_EQ(UEditText::GetText(mText, 6, 100, buffer, 8), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(RaisedBy([&] { UEditText::GetText(mText, 11, 1, buffer, 8); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UEditText::SetTextHandle(mText, nullptr); }), kErrBadArgument);

    // Detaching hands the 11 byte block to the caller and leaves the record usable, empty and with
    // its selection at 0. The same handle is then given back, which brings the text back with it.
    THdlObj* old = UEditText::DetachTextHandle(mText);
    EXPECT_EQ(UMemory::GetSize(old), 11u);
    EXPECT_TRUE(UEditText::IsEmpty(mText));
    EXPECT_EQ(Sel(), std::make_pair(0u, 0u));
    UEditText::SetTextHandle(mText, old);
    EXPECT_EQ(Text(), "hello world");

    // A null record is accepted by disposing, measuring, reading, the drag query and drawing,
    // which do nothing or answer zero or false. Selecting and typing raise an error instead.
    UEditText::Dispose(nullptr);
    EXPECT_EQ(UEditText::GetFullHeight(nullptr), 0u);
    EXPECT_EQ(UEditText::GetText(nullptr, buffer, 8), 0u);
    EXPECT_FALSE(UEditText::IsSelfDrag(nullptr, nullptr));
    UEditText::Draw(nullptr, nullptr, SRect(0, 0, 10, 10), 8);
    EXPECT_EQ(RaisedBy([] { UEditText::SetSelect(nullptr, 0, 0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UEditText::KeyChar(nullptr, Key(key_Left)); }), kErrBadArgument);
}

TEST_F(EditTextTest, PointsMapIntoTheNearestLine)
{
    // Fourteen characters in three lines, which start at offsets 0, 4 and 14; the last is empty
    // because the text ends in a CR.
    Set("one\rtwo three\r", 0, 0);
    const Int32 h = Int32(LineHeight());
    SPoint endOfOne = CaretAt(3);
    // A point outside the text goes to the nearest line first and then to the nearest place in it.
    // Right of "one" gives 3, in front of the CR and not behind it; far below gives 14, the empty
    // last line; above the text, the horizontal position still counts, so the place of offset 3
    // gives 3.
    struct { const char* what; SPoint at; Uint32 offset; } rows[] = {
        {"left of the text", SPoint(0, 22 + h), 4},
        {"right of a line ending in CR", SPoint(200, 23), 3},
        {"below the last line", SPoint(14, 22 + 10 * h), 14},
        {"above the text", SPoint(endOfOne.h, 0), 3},
    };
    for (auto& row : rows) {
        UEditText::MouseDown(mText, Mouse(row.at));
        UEditText::MouseUp(mText, Mouse(row.at));
        EXPECT_EQ(Sel(), std::make_pair(row.offset, row.offset)) << row.what;
        UEditText::SetSelect(mText, 1, 1);       // no double click on the next row
    }
}

TEST_F(EditTextTest, KeysMoveSelectAndEdit)
{
    // One key per row: the text and selection before, the key, whether KeyChar reports it as used,
    // then the text and selection after. A key can be used and change nothing, as Backspace at
    // offset 0 is; false means the field did not take it. Down from offset 1 gives 5 because the
    // second line starts at 4 and the column is kept.
    struct Row {
        const char* what;
        const char* text;
        Uint32 s, e;
        SKeyMsgData key;
        bool used;
        const char* after;
        Uint32 s2, e2;
    } rows[] = {
        {"Backspace at 0", "abc", 0, 0, Key(key_Backspace), true, "abc", 0, 0},
        {"Backspace", "abc", 2, 2, Key(key_Backspace), true, "ac", 1, 1},
        {"Backspace on a range", "abcdef", 1, 4, Key(key_Backspace), true, "aef", 1, 1},
        {"Delete at the end", "abc", 3, 3, Key(key_Delete), true, "abc", 3, 3},
        {"Delete", "abc", 0, 0, Key(key_Delete), true, "bc", 0, 0},
        {"Num Lock leaves a range alone", "abcdef", 1, 4, Key(key_NumLock), false, "abcdef", 1, 4},
        {"Shift+Left", "abcdefgh", 5, 5, Key(key_Left, 0, mod_Shift), true, "abcdefgh", 4, 5},
        {"Shift+Right", "abcdefgh", 4, 5, Key(key_Right, 0, mod_Shift), true, "abcdefgh", 4, 6},
        {"Left collapses", "abcdefgh", 4, 6, Key(key_Left), true, "abcdefgh", 4, 4},
        {"Right collapses", "abcdefgh", 4, 6, Key(key_Right), true, "abcdefgh", 6, 6},
        {"Up on the first line", "abc\rdef", 2, 2, Key(key_Up), true, "abc\rdef", 0, 0},
        {"Down on the last line", "abc\rdef", 5, 5, Key(key_Down), true, "abc\rdef", 7, 7},
        {"Down", "abc\rdef", 1, 1, Key(key_Down), true, "abc\rdef", 5, 5},
        {"Control+Left at the end", "abc\rdef", 7, 7, Key(key_Left, 0, mod_Control), true, "abc\rdef", 7, 7},
        {"Control+Left", "abc\rdef", 6, 6, Key(key_Left, 0, mod_Control), true, "abc\rdef", 4, 4},
        {"Control+Right", "abc\rdef", 1, 1, Key(key_Right, 0, mod_Control), true, "abc\rdef", 3, 3},
        {"Home", "abc", 2, 2, Key(key_Home), true, "abc", 0, 0},
        {"End", "abc", 1, 2, Key(key_End), true, "abc", 3, 3},
        {"typing replaces a range", "abcdef", 1, 4, Char('x'), true, "axef", 2, 2},
        {"Return types a CR", "ab", 1, 1, Key(key_Return, '\r'), true, "a\rb", 2, 2},
        {"an accented letter is not typed", "ab", 1, 1, Key(0, 0x8E), false, "ab", 1, 1},
        {"Tab is not typed", "ab", 1, 1, Key(key_Tab, '\t'), false, "ab", 1, 1},
        {"Control+Q", "ab", 1, 1, Char('q', mod_Control), false, "ab", 1, 1},
        {"Control+A", "abc", 1, 1, Char('a', mod_Control), true, "abc", 0, 3},
        {"the command key is Control", "abc", 1, 1, Char('a', 0x10), true, "abc", 0, 3},
    };
    for (const Row& row : rows) {
        // The rows share one record, so both text and selection are set anew and no row depends on
        // the one before.
        Set(row.text, row.s, row.e);
        EXPECT_EQ(UEditText::KeyChar(mText, row.key), row.used) << row.what;
        EXPECT_EQ(Text(), row.after) << row.what;
        EXPECT_EQ(Sel(), std::make_pair(row.s2, row.e2)) << row.what;
    }
}

TEST_F(EditTextTest, ReadOnlyTextSelectsAndCopiesButNeverChanges)
{
    // The clipboard is shared with other processes, so the lock is taken before any cut, copy or
    // paste key and held to the end of the test.
    StClipboardTestLock lock;
    UEditText::SetEditable(mText, false);
    EXPECT_FALSE(UEditText::IsEditable(mText));
    // Read-only holds back the keys, not the program: SetText still replaces the text here.
    Set("abc def", 0, 0);
    // Backspace counts as used although it deletes nothing, while typing, cutting and pasting are
    // turned down. Control+A still works, which is why the selection ends as 0 to 7 and the cut
    // that follows has a range it must leave alone.
    EXPECT_TRUE(UEditText::KeyChar(mText, Key(key_Backspace)));
    EXPECT_FALSE(UEditText::KeyChar(mText, Char('z')));
    EXPECT_TRUE(UEditText::KeyChar(mText, Char('a', mod_Control)));
    EXPECT_FALSE(UEditText::KeyChar(mText, Char('x', mod_Control)));
    EXPECT_FALSE(UEditText::KeyChar(mText, Char('v', mod_Control)));
    EXPECT_EQ(Text(), "abc def");
    EXPECT_EQ(Sel(), std::make_pair(0u, 7u));

    UEditText::SetEditable(mText, true);
    EXPECT_TRUE(UEditText::IsEditable(mText));
}

TEST_F(EditTextTest, EditsRedrawTheChangedLinesAndPlaceTheCaret)
{
    Set("first\rsecond\rthird", 2, 4);
    const Int32 h = Int32(LineHeight());
    // Set again because LineHeight moved the selection to 0. The clear after it drops any request
    // made by measuring and selecting.
    UEditText::SetSelect(mText, 2, 4);
    mRedraws.clear();

    // The last argument tells whether the selection follows the edit. With false it stays at 2 to
    // 4 although the text grew.
    UEditText::InsertText(mText, kEnd, "!", 1, false);
    EXPECT_EQ(Text(), "first\rsecond\rthird!");
    EXPECT_EQ(Sel(), std::make_pair(2u, 4u)) << "appending keeps the selection";
    ASSERT_FALSE(mRedraws.empty());
    // The third line starts two line heights below the first, which begins at 22.
    EXPECT_EQ(mRedraws.back().top, 22 + 2 * h) << "only the last line";

    mRedraws.clear();
    // Takes 6 characters from offset 6, the word "second", and puts 3 in their place. With true as
    // the last argument the caret lands behind the new text, at 6 + 3 = 9.
    UEditText::ReplaceTextA(mText, 6, 6, "2nd", 3, true);
    EXPECT_EQ(Text(), "first\r2nd\rthird!");
    EXPECT_EQ(Sel(), std::make_pair(9u, 9u));

    // The result is where the moved text now starts. Without its 6 characters the 16 character
    // text is 10 long, so moving them to the end puts them at 10.
    EXPECT_EQ(UEditText::MoveText(mText, 0, 6, kEnd, false), 10u);
    EXPECT_EQ(Text(), "2nd\rthird!first\r");
    // Offset 3 lies inside the moved range 0 to 6, so there is no place to move to: the result is
    // 0 and the text stays.
    EXPECT_EQ(UEditText::MoveText(mText, 0, 6, 3, false), 0u) << "into itself: nothing moves";
    EXPECT_EQ(Text(), "2nd\rthird!first\r");

    mRedraws.clear();
    UEditText::DeleteText(mText, 0, kEnd, true);
    EXPECT_TRUE(UEditText::IsEmpty(mText));
    EXPECT_EQ(Sel(), std::make_pair(0u, 0u));
    ASSERT_FALSE(mRedraws.empty());
    // The text had three lines, the last one empty after its CR. The request has to reach down to
    // the old bottom, or the letters of the removed lines would stay on the screen.
    EXPECT_EQ(mRedraws.front().bottom, 22 + 3 * h) << "the lines that went are repainted";
}

TEST_F(EditTextTest, ClicksSelectWordsAndLines)
{
    Set("alpha beta\rgamma", 0, 0);
    SPoint inBeta = CaretAt(8);
    // Two pixels down puts the point inside the line and not on its upper edge.
    inBeta.v += 2;
    UEditText::MouseDown(mText, Mouse(inBeta));
    UEditText::MouseUp(mText, Mouse(inBeta));
    EXPECT_EQ(Sel(), std::make_pair(8u, 8u));
    // The second press at the same point makes the double click; the selection is already the
    // word, 6 to 10, before the button is released. It stays down for the drag below.
    UEditText::MouseDown(mText, Mouse(inBeta));
    EXPECT_EQ(Sel(), std::make_pair(6u, 10u)) << "a double click takes the word";
    SPoint inGamma = CaretAt(13);
    // CaretAt has just moved the selection, so the word is selected again before the drag goes on.
    UEditText::SetSelect(mText, 6, 10);
    inGamma.v += 2;
    UEditText::MouseMove(mText, Mouse(inGamma));
    // The pointer is at offset 13, in the middle of "gamma", and the range runs on to that word's
    // end at 16.
    EXPECT_EQ(Sel(), std::make_pair(6u, 16u)) << "dragging extends by whole words";
    UEditText::MouseUp(mText, Mouse(inGamma));

    UEditText::MouseDown(mText, Mouse(inBeta));
    UEditText::MouseUp(mText, Mouse(inBeta));
    UEditText::MouseDown(mText, Mouse(inBeta));
    UEditText::MouseUp(mText, Mouse(inBeta));
    UEditText::MouseDown(mText, Mouse(inBeta));
    // The line "alpha beta" is 10 characters, and its CR at offset 10 makes the range end at 11.
    EXPECT_EQ(Sel(), std::make_pair(0u, 11u)) << "a triple click takes the line with its CR";
    UEditText::MouseUp(mText, Mouse(inBeta));

    Set("", 0, 0);
    UEditText::MouseDown(mText, Mouse(SPoint(20, 30)));
    UEditText::MouseUp(mText, Mouse(SPoint(20, 30)));
    EXPECT_EQ(Sel(), std::make_pair(0u, 0u)) << "an empty text ignores clicks";
}

TEST_F(EditTextTest, APressInsideTheSelectionWaitsToDrag)
{
    Set("alpha beta gamma", 0, 0);
    // All three points are measured before the selection is made, since each CaretAt call replaces
    // it.
    SPoint inAlpha = CaretAt(2), inBeta = CaretAt(8), inGamma = CaretAt(13);
    inAlpha.v += 2;
    inBeta.v += 2;
    inGamma.v += 2;

    UEditText::SetSelect(mText, 0, 10);
    // Offset 8 is inside the range 0 to 10, so the press may be the start of a drag. What it means
    // is left open until the pointer moves or the button is released.
    UEditText::MouseDown(mText, Mouse(inBeta));
    EXPECT_EQ(Sel(), std::make_pair(0u, 10u)) << "the press alone keeps the selection";
    UEditText::MouseUp(mText, Mouse(inBeta));
    EXPECT_EQ(Sel(), std::make_pair(8u, 8u)) << "a release without moving puts the caret there";

    // moving turns the press into a drag, which a field without a screen offset cannot start;
    // either way the press no longer selects
    UEditText::SetSelect(mText, 0, 10);
    UEditText::MouseDown(mText, Mouse(inAlpha));
    UEditText::MouseMove(mText, Mouse(inGamma));
    UEditText::MouseMove(mText, Mouse(inGamma));
    UEditText::MouseUp(mText, Mouse(inGamma));
    // Had the moves been taken as selecting, the range would run from 2 to 13.
    EXPECT_EQ(Sel(), std::make_pair(0u, 10u));
}

// Text from the system arrives in Windows-1252, is kept in Macintosh Roman, is drawn as the
// system's letters and leaves in Windows-1252 again.
TEST_F(EditTextTest, PastedAccentedTextIsStoredDrawnAndCopiedInTheRightSets)
{
    StClipboardTestLock lock;
    // The literal is cut in two before "ber" because a hex escape takes every hex digit that
    // follows, and b and e are such digits. The string below is cut for the same reason.
    const char windows[] = "Caf\xE9 \x93\xFC" "ber\x94 \x80";
    const std::string mac = "Caf\x8E \xD2\x9F" "ber\xD3 \xDB";
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // SetClipboardData wants a movable block, and sizeof counts the final zero that CF_TEXT data
    // must end with.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(windows));
    std::memcpy(::GlobalLock(block), windows, sizeof(windows));
    ::GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so the test does not free it.
    ASSERT_TRUE(::SetClipboardData(CF_TEXT, block));
    ::CloseClipboard();

    Set("", 0, 0);
    EXPECT_TRUE(UEditText::KeyChar(mText, Char('v', mod_Control)));
    EXPECT_EQ(Text(), mac);

    // drawn: the same pixels as the Windows letters drawn by the system itself
    TImageObj* image = UGraphics::NewCompatibleImage(220, 130);
    HDC dc = _ImageToDC(image);
    // Reads the whole image, which is larger than the field, so a stray pixel outside the field
    // would show up as a difference too.
    auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 130; y++)
            for (int x = 0; x < 220; x++)
                pixels.push_back(::GetPixel(dc, x, y));
        return pixels;
    };
    auto clear = [&] {
        UGraphics::SetInkColor(image, color_White);
        UGraphics::FillRect(image, SRect(0, 0, 220, 130));
    };
    // The system's drawing below has no caret, so the field is made inactive to keep its own caret
    // out of the comparison.
    UEditText::SetActive(mText, false);
    clear();
    UEditText::Draw(mText, image, SRect(0, 0, 220, 130), 8);
    std::vector<COLORREF> drawn = snapshot();
    clear();
    // The field's own font is put into the image so that both drawings use the same letters. They
    // start at (12, 22), the field's corner plus its margin.
    UGraphics::SetFont(image, UEditText::GetFont(mText));
    ::TextOutA(dc, 12, 22, windows, int(std::strlen(windows)));
    EXPECT_TRUE(snapshot() == drawn) << "drawn as the system's own letters";
    SIZE letters;
    ::GetTextExtentPoint32A(dc, windows, int(std::strlen(windows)), &letters);
    // Pasting left the caret behind the last letter, so its left edge must be 12 plus the width
    // the system measures for the Windows string.
    SRect caret;
    ASSERT_TRUE(UEditText::GetCaretRect(mText, caret));
    EXPECT_EQ(caret.left, 12 + letters.cx) << "the caret stands right after the drawn letters";
    UGraphics::DisposeImage(image);

    // Copying needs a range. The field is still inactive here and takes the key all the same.
    UEditText::SetSelect(mText, 0, kEnd);
    EXPECT_TRUE(UEditText::KeyChar(mText, Char('c', mod_Control)));
    ASSERT_TRUE(::OpenClipboard(nullptr));
    // The handle stays the clipboard's property: it is read while the clipboard is open and is not
    // freed. The string keeps its own copy, up to the first zero.
    HANDLE h = ::GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    std::string copied(static_cast<const char*>(::GlobalLock(h)));
    ::GlobalUnlock(h);
    ::CloseClipboard();
    EXPECT_EQ(copied, windows);
}

TEST_F(EditTextTest, EmptyClipboardPastesNothing)
{
    StClipboardTestLock lock;
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    Set("abc", 1, 2);
    // The key counts as used, but with nothing to paste the selected "b" must not be deleted.
    EXPECT_TRUE(UEditText::KeyChar(mText, Char('v', mod_Control)));
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Sel(), std::make_pair(1u, 2u));
}

// An update of the first line only, with a selection that runs on below it: the piece after
// the selection's end belongs to a line outside the update and is not drawn.
TEST_F(EditTextTest, DrawingPartOfASelectionStaysInsideTheText)
{
    std::string text;
    for (int i = 0; i < 6; i++)
        text += "line " + std::to_string(i) + "\r";
    // Each line is 7 characters, so the fifth starts at 28 and the selection from 2 to 30 ends two
    // characters into it, far below the first line.
    Set(text, 2, 30);
    const Int32 h = Int32(LineHeight());
    UEditText::SetSelect(mText, 2, 30);
    TImageObj* image = UGraphics::NewCompatibleImage(220, 130);
    HDC dc = _ImageToDC(image);
    // Only the pixel rows of the first line are compared, as the second drawing is asked for no
    // more than that.
    auto band = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 22; y < 22 + h; y++)
            for (int x = 0; x < 220; x++)
                pixels.push_back(::GetPixel(dc, x, y));
        return pixels;
    };
    auto clear = [&] {
        UGraphics::SetInkColor(image, color_White);
        UGraphics::FillRect(image, SRect(0, 0, 220, 130));
    };
    clear();
    UEditText::Draw(mText, image, SRect(0, 0, 220, 130), 8);
    std::vector<COLORREF> full = band();
    clear();
    UEditText::Draw(mText, image, SRect(0, 22, 220, 22 + h), 8);
    EXPECT_TRUE(band() == full) << "the first line as in a full drawing";
    UGraphics::DisposeImage(image);
}

TEST_F(EditTextTest, ActivationShowsAndHidesTheCaret)
{
    Set("abc", 1, 1);
    // The result tells whether the state changed, so activating an active record gives false.
    EXPECT_FALSE(UEditText::SetActive(mText, true)) << "new records are active";
    SRect caret;
    // Taken while the caret still shows, to compare with the area that is redrawn when it goes.
    ASSERT_TRUE(UEditText::GetCaretRect(mText, caret));
    mRedraws.clear();
    EXPECT_TRUE(UEditText::SetActive(mText, false));
    ASSERT_FALSE(mRedraws.empty());
    EXPECT_EQ(mRedraws.back(), caret) << "the caret is taken away";
    mRedraws.clear();
    UEditText::BlinkCaret(mText);
    EXPECT_TRUE(mRedraws.empty()) << "an inactive caret does not blink";
    UEditText::SetActive(mText, true);
    mRedraws.clear();
    UEditText::BlinkCaret(mText);
    EXPECT_EQ(mRedraws.size(), 1u);

    UEditText::SetEditable(mText, false);
    Set("abc def", 0, 0);
    SPoint at = CaretAt(2);
    // The selection goes back to 0 and the requests are cleared, so that what follows comes from
    // the press alone.
    UEditText::SetSelect(mText, 0, 0);
    mRedraws.clear();
    UEditText::MouseDown(mText, Mouse(SPoint(at.h, at.v + 2)));
    EXPECT_FALSE(mRedraws.empty()) << "a read-only text shows a caret while the button is held";
    mRedraws.clear();
    UEditText::MouseUp(mText, Mouse(SPoint(at.h, at.v + 2)));
    EXPECT_FALSE(mRedraws.empty()) << "and hides it on release";
}

TEST_F(EditTextTest, SettingTheFontItHoldsKeepsIt)
{
    Set("abc", 0, 0);
    TFontDescObj* font = UEditText::GetFont(mText);
    const Uint32 height = LineHeight();
    mRedraws.clear();
    UEditText::SetFont(mText, font);
    EXPECT_EQ(UEditText::GetFont(mText), font);
    EXPECT_TRUE(mRedraws.empty());
    // a freed descriptor would be the first block handed out again
    TFontDescObj* other = UFontDesc::New(fontName_Default, nullptr, 20, 0);
    // If SetFont had freed the font it was handed, this new one could get the same address.
    EXPECT_NE(other, font);
    UFontDesc::Dispose(other);
    // Measuring once more shows that the field can still use its font after the other one came and
    // went.
    EXPECT_EQ(LineHeight(), height);
}
