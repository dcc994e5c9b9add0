// Fonts and text: measured first, then drawn; the ink must lie where the measures say.
#include "GraphicsFixture.h"
#include "Artifact.h"
#include "UFontDesc.h"
#include "UFontDesc(W).h"

#include <cstring>
#include <vector>

// Measures a string first, then compares the pixels it left on the image with the box those
// measures give. The image carries its font and ink from call to call, so tests that draw more
// than once clear it and set black ink again in between. The drawing goes through UGraphics, while
// some expected values come straight from GDI on the same device context. The descriptor tests at
// the end use no image and check results, raised errors and face names.
class TextTest : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        UGraphics::SetFont(mImage, fontName_Default, nullptr, 14, 0);
        UGraphics::SetInkColor(mImage, color_Black);
    }

    Uint32 Width(const char* inText) const { return UGraphics::GetTextWidth(mImage, inText, Uint32(std::strlen(inText))); }

    // Empty ink counts as a failure, so a call that draws nothing can't pass. Edges may touch.
    static bool Within(const SRect& inInk, const SRect& inBox)
    {
        return !inInk.IsEmpty() && inInk.left >= inBox.left && inInk.right <= inBox.right
            && inInk.top >= inBox.top && inInk.bottom <= inBox.bottom;
    }
};

TEST_F(TextTest, InkLiesInsideTheMeasuredBox)
{
    const char* text = "Quorvel";
    const SRect area(4, 2, 124, 46);
    Int32 w = Int32(Width(text)), h = Int32(UGraphics::GetFontHeight(mImage));
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Integer division drops half a pixel: with w = 51 the left edge is (4 + 124 - 51) / 2 = 38,
    // not 38.5. The centred boxes below allow one pixel more on each side.
    Int32 centreLeft = (area.left + area.right - w) / 2, centreTop = (area.top + area.bottom - h) / 2;

    // Zero means left and top. When right and centre are both set, right wins, as the fourth row
    // holds.
    struct { Uint32 align; SRect box; } rows[] = {
        {0, SRect(area.left, area.top, area.left + w, area.top + h)},
        {align_Right, SRect(area.right - w, area.top, area.right, area.top + h)},
        {align_CenterHoriz, SRect(centreLeft - 1, area.top, centreLeft + w + 1, area.top + h)},
        {align_Right | align_CenterHoriz, SRect(area.right - w, area.top, area.right, area.top + h)},
        {align_Bottom, SRect(area.left, area.bottom - h, area.left + w, area.bottom)},
        {align_CenterVert, SRect(area.left, centreTop - 1, area.left + w, centreTop + h + 1)},
    };
    for (auto& row : rows) {
        Clear(color_White);
        UGraphics::SetInkColor(mImage, color_Black);
        UGraphics::DrawText(mImage, area, text, 7, 0, row.align);
        SRect ink = InkBox();
        EXPECT_TRUE(Within(ink, row.box)) << "align " << row.align << ": ink (" << ink.left << "," << ink.top
                                          << "," << ink.right << "," << ink.bottom << ")";
    }
}

TEST_F(TextTest, LineBreakKeepsTheSpaceAndStopsAfterCR)
{
    // The expected value is the number of bytes the line takes, with the space or CR it ends in.
    // In the first row five bytes fit, but the break goes back behind the space, giving 4;
    // "abcdefgh" has no space and is cut where the width ends. In "abc def\rgh" the width runs out
    // before the CR, so the space decides.
    struct { const char* text; Uint32 width; Uint32 expected; } rows[] = {
        {"abc def", Width("abc d"), 4},
        {"abcdefgh", Width("abcd"), 4},
        {"ab\rcd", 1000, 3},
        {"abc def", 1000, 7},
        {"abc def\rgh", Width("abc d"), 4},
        {"abc def", 1, 1},                // not even one byte fits: one byte all the same
        {"", 1000, 0},
    };
    for (auto& row : rows)
        EXPECT_EQ(UGraphics::GetTextLineBreak(mImage, row.text, Uint32(std::strlen(row.text)), row.width),
                  row.expected) << "\"" << row.text << "\" in " << row.width;
}

TEST_F(TextTest, WidthToCharPassesAByteAtItsMiddle)
{
    const char* text = "WMW";
    Int32 c0 = Int32(UGraphics::GetCharWidth(mImage, 'W')), c1 = Int32(UGraphics::GetCharWidth(mImage, 'M'));
    ASSERT_GE(c0, 4);
    // Before a byte's middle the answer is that byte and true, from the middle on the next offset
    // and false. With widths 13 and 11, x = 5 gives 0, x = 6 gives 1, x = 17 still 1 and x = 18
    // gives 2. Points outside the text are held to 0 and 3.
    struct { Int32 x; Uint32 offset; bool left; } rows[] = {
        {-5, 0, true},
        {c0 / 2 - 1, 0, true},
        {c0 / 2, 1, false},
        {c0 + c1 / 2 - 1, 1, true},
        {c0 + c1 / 2, 2, false},
        {Int32(Width(text)) + 10, 3, false},
    };
    for (auto& row : rows) {
        // The flag starts as the opposite of the answer, so a call that leaves it unwritten fails.
        bool left = !row.left;
        EXPECT_EQ(UGraphics::WidthToChar(mImage, text, 3, row.x, &left), row.offset) << "x " << row.x;
        EXPECT_EQ(left, row.left) << "x " << row.x;
    }
    bool left = false;
    EXPECT_EQ(UGraphics::WidthToChar(mImage, "", 0, 10, &left), 0u);
    EXPECT_TRUE(left);
}

TEST_F(TextTest, MacRomanIsDrawnAndMeasuredAsTheWindowsLetters)
{
    // Both arrays spell x, two curly double quotes and e acute, the first in Mac Roman, the second
    // in Windows-1252. The x has the same code in both.
    const Uint8 mac[] = {'x', 0xD2, 0xD3, 0x8E};
    const char win[] = {'x', char(0x93), char(0x94), char(0xE9)};
    const SRect area(2, 2, 120, 40);

    UGraphics::DrawText(mImage, area, mac, 4, 0, 0);
    std::vector<COLORREF> converted = Snapshot();

    Clear(color_White);
    UGraphics::SetInkColor(mImage, color_Black);
    RECT r = {area.left, area.top, area.right, area.bottom};
    ::DrawTextA(DC(), win, 4, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    EXPECT_TRUE(Snapshot() == converted) << "drawn as the Windows bytes";

    // A control run: if the unconverted bytes gave the same pixels, the comparison above would
    // prove nothing about the conversion.
    Clear(color_White);
    UGraphics::SetInkColor(mImage, color_Black);
    ::DrawTextA(DC(), reinterpret_cast<const char*>(mac), 4, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    EXPECT_FALSE(Snapshot() == converted) << "the raw bytes look different";

    SIZE letters;
    ::GetTextExtentPoint32A(DC(), win, 4, &letters);
    EXPECT_EQ(UGraphics::GetTextWidth(mImage, mac, 4), Uint32(letters.cx));
    INT e = 0;
    ::GetCharWidth32A(DC(), 0xE9, 0xE9, &e);
    EXPECT_EQ(UGraphics::GetCharWidth(mImage, 0x8E), Uint32(e));
    // The point lies just past half the width of the Windows e acute, so the hit test must measure
    // the converted letter. With e = 8 it is 5 pixels into the last letter.
    Int32 beforeLast = Int32(UGraphics::GetTextWidth(mImage, mac, 3));
    EXPECT_EQ(UGraphics::WidthToChar(mImage, mac, 4, beforeLast + e / 2 + 1), 4u) << "past the middle of the e acute";
}

TEST_F(TextTest, PreparedLinesLandOnTheirRows)
{
    const char* text = "one\rtwo\rsix\r";
    // Three lines need four starts: line i runs from starts[i] up to starts[i + 1], CR included,
    // and the last entry is the text's length.
    const Uint32 starts[] = {0, 4, 8, 12};
    Int32 lh = 14;
    const SRect bounds(10, 0, 100, 48);

    UGraphics::DrawTextLines(mImage, bounds, text, 12, starts, 2, 2, lh, textAlign_Left);
    EXPECT_EQ(InkBox(), kZeroRect) << "first = end draws nothing";

    struct { Uint32 align; SRect box; } rows[] = {
        {textAlign_Left, SRect(bounds.left, lh, bounds.left + Int32(Width("two")) + 1, 3 * lh)},
        {textAlign_Right, SRect(bounds.right - Int32(Width("two")) - 1, lh, bounds.right, 3 * lh)},
        {textAlign_Center, SRect(55 - Int32(Width("two")), lh, 55 + Int32(Width("two")), 3 * lh)},
    };
    for (auto& row : rows) {
        Clear(color_White);
        UGraphics::SetInkColor(mImage, color_Black);
        UGraphics::DrawTextLines(mImage, bounds, text, 12, starts, 1, 3, Uint32(lh), row.align);
        SRect ink = InkBox();
        EXPECT_TRUE(Within(ink, row.box)) << "align " << row.align << ": ink (" << ink.left << "," << ink.top
                                          << "," << ink.right << "," << ink.bottom << ")";
    }
}

TEST_F(TextTest, BoxesWrapAndTruncatedLinesStayInside)
{
    const char* text = "alpha beta gamma delta";
    const SRect narrow(4, 2, 60, 46);
    Uint32 h = UGraphics::GetTextBoxHeight(mImage, narrow, text, 22, 0, textAlign_Left);
    EXPECT_GT(h, UGraphics::GetFontLineHeight(mImage)) << "wrapped onto more than one line";

    UGraphics::DrawTextBox(mImage, narrow, narrow, text, 22, 0, textAlign_Left);
    SRect ink = InkBox();
    EXPECT_TRUE(Within(ink, SRect(narrow.left, narrow.top, narrow.right, narrow.top + Int32(h)))) << ink.right;

    Clear(color_White);
    UGraphics::SetInkColor(mImage, color_Black);
    UGraphics::DrawTruncText(mImage, SRect(4, 2, 60, 20), text, 22, 0, 0);
    ink = InkBox();
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 20);
}

TEST_F(TextTest, FontsFromDescriptorsBringTheirColour)
{
    TFontDescObj* font = UFontDesc::New(fontName_SansSerif, nullptr, 16, fontEffect_Bold);
    // Setting a font from a descriptor also sets the image's ink, so the red pixels counted below
    // need no SetInkColor.
    UFontDesc::SetColor(font, color_Red);
    UGraphics::SetFont(mImage, font);
    SColor ink;
    UGraphics::GetInkColor(mImage, ink);
    EXPECT_EQ(ink, color_Red);
    TEXTMETRICA tm;
    ::GetTextMetricsA(DC(), &tm);
    EXPECT_EQ(tm.tmWeight, 700);

    UGraphics::DrawText(mImage, SRect(2, 2, 120, 40), "Hi", 2, 0, 0);
    EXPECT_GT(CountPixels(RGB(255, 0, 0)), 0u);

    UGraphics::SetFontEffect(mImage, 0);
    ::GetTextMetricsA(DC(), &tm);
    EXPECT_LT(tm.tmWeight, 700);

    UGraphics::SetFont(mImage, nullptr);
    UGraphics::GetInkColor(mImage, ink);
    EXPECT_EQ(ink, color_Black);
    UFontDesc::Dispose(font);
}

// Windows draws the default face, a raster face, at its smallest size for anything smaller;
// so it does here, through descriptors and bold changes too, while other faces scale.
TEST_F(TextTest, TheDefaultFaceBelowItsSmallestSizeTakesThatSize)
{
    auto height = [&](const Uint8* inFace, Uint32 inSize, Uint32 inEffect = 0) {
        UGraphics::SetFont(mImage, inFace, nullptr, inSize, inEffect);
        return UGraphics::GetFontHeight(mImage);
    };
    const Uint32 smallest = height(fontName_Default, 11);
    const Uint32 boldSmallest = height(fontName_Default, 11, fontEffect_Bold);
    for (Uint32 size : {8u, 9u, 10u})
        EXPECT_EQ(height(fontName_Default, size), smallest) << size;
    EXPECT_EQ(height(reinterpret_cast<const Uint8*>("\x0D" "MS Sans Serif"), 8), smallest);
    // These two show that heights do change, above 11 for the default face and below 11 for
    // another. If the size were ignored, the equalities above would hold as well.
    EXPECT_GT(height(fontName_Default, 14), smallest);
    EXPECT_LT(height(fontName_SansSerif, 8), height(fontName_SansSerif, 11));

    UGraphics::SetFont(mImage, static_cast<TFontDescObj*>(nullptr));
    EXPECT_EQ(UGraphics::GetFontHeight(mImage), smallest) << "the default record";
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    // Created at 12 and lowered afterwards, so the smallest size must also hold for a size changed
    // in an existing descriptor.
    UFontDesc::SetFontSize(font, 9);
    UGraphics::SetFont(mImage, font);
    EXPECT_EQ(UGraphics::GetFontHeight(mImage), smallest);
    UGraphics::SetFontEffect(mImage, fontEffect_Bold);
    EXPECT_EQ(UGraphics::GetFontHeight(mImage), boldSmallest);
    UFontDesc::Dispose(font);

    // for people: the sizes the windows use, plain and bold, as drawn here
    const Int32 width = 240, line = 18;
    TImageObj* shot = UGraphics::NewCompatibleImage(width, 4 * line + 4);
    UGraphics::SetInkColor(shot, color_GrayD);
    UGraphics::FillRect(shot, SRect(0, 0, width, 4 * line + 4));
    const char* text = "Connect to Quorvel: caf\x8E 123";
    Int32 top = 2;
    for (Uint32 size : {8u, 9u})
        for (Uint32 effect : {0u, Uint32(fontEffect_Bold)}) {
            UGraphics::SetFont(shot, fontName_Default, nullptr, size, effect);
            UGraphics::SetInkColor(shot, color_Black);
            UGraphics::DrawText(shot, SRect(4, top, width - 4, top + line), text, Uint32(std::strlen(text)), 0, 0);
            top += line;
        }
    HDC dc = _ImageToDC(shot);
    SaveArtifactBmp(dc, static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP)), width, 4 * line + 4,
                    "default-face-8-and-9.bmp");
    UGraphics::DisposeImage(shot);
}

TEST(FontDesc, LockedDescriptorsRefuseChanges)
{
    TFontDescObj* font = UFontDesc::New(fontName_Fixed, nullptr, 12, 0);
    EXPECT_EQ(UFontDesc::GetAlign(font), Uint32(textAlign_Left));
    // The result tells whether the size changed: 12 again gives false, 10 gives true.
    EXPECT_FALSE(UFontDesc::SetFontSize(font, 12));
    EXPECT_TRUE(UFontDesc::SetFontSize(font, 10));
    UFontDesc::SetAlign(font, textAlign_Center);
    EXPECT_EQ(UFontDesc::GetAlign(font), Uint32(textAlign_Center));

    UFontDesc::SetLock(font, true);
    // The size is 10 already and the call still fails, so the lock is checked before the
    // comparison that would answer false.
    EXPECT_EQ(RaisedBy([&] { UFontDesc::SetFontSize(font, 10); }), kErrLocked);
    EXPECT_EQ(RaisedBy([&] { UFontDesc::SetAlign(font, textAlign_Left); }), kErrLocked);
    EXPECT_EQ(RaisedBy([&] { UFontDesc::SetColor(font, color_Red); }), kErrLocked);
    UFontDesc::Dispose(font);                  // refused: still usable
    EXPECT_EQ(UFontDesc::GetAlign(font), Uint32(textAlign_Center));

    TFontDescObj* clone = UFontDesc::Clone(font);
    EXPECT_EQ(RaisedBy([&] { UFontDesc::SetAlign(clone, textAlign_Left); }), kErrLocked);
    // The clone took over the lock but has its own. Both are unlocked first, as Dispose leaves a
    // locked descriptor alive.
    UFontDesc::SetLock(clone, false);
    UFontDesc::SetLock(font, false);
    UFontDesc::Dispose(clone);
    UFontDesc::Dispose(font);

    EXPECT_EQ(UFontDesc::GetAlign(nullptr), Uint32(textAlign_Left));
    EXPECT_EQ(RaisedBy([&] { UFontDesc::Clone(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UFontDesc::SetFontSize(nullptr, 9); }), kErrBadArgument);
    UFontDesc::Dispose(nullptr);
}

// The last two faces are Pascal strings with their length in the first byte. 0x28 announces 40
// characters; the literal is split after it because the digits would otherwise join the hex
// escape.
TEST(FontDesc, FaceNamesOfTheSpecialValues)
{
    struct { const Uint8* face; const char* name; } rows[] = {
        {nullptr, "MS Sans Serif"}, {fontName_Default, "MS Sans Serif"}, {fontName_System, "MS Sans Serif"},
        {fontName_Fixed, "Courier New"}, {fontName_SansSerif, "Arial"}, {fontName_Serif, "Times New Roman"},
        {reinterpret_cast<const Uint8*>("\x07Tahomas"), "Tahomas"},
        {reinterpret_cast<const Uint8*>("\x28" "0123456789012345678901234567890123456789"),
         "0123456789012345678901234567890"},
    };
    for (auto& row : rows) {
        // Room for 31 characters and the ending zero, so the name of 40 comes back cut to 31.
        char name[32];
        _GetFontFaceName(row.face, name);
        EXPECT_STREQ(name, row.name);
    }
}
