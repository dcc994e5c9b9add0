// Offscreen images and pixel copies: pixmaps of every depth, clipping, masked and transparent
// copies, and the refusal of malformed pixmaps.
#include "GraphicsFixture.h"
#include "UPixmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Copies pixmaps and images into the fixture's image and compares the pixels with colours worked
// out on their own. TestPixmap builds a source of a given depth, MakeBad one that the copy must
// refuse, and GuardedBlock places rows so that reading past them faults. A malformed pixmap raises
// an error, or goes to the procedure set with SetPictureErrorProc, the first time only; later
// copies of the same one just draw a crossed box, so a test keeps its pixmap alive between copies.
// Colour values hold red in the lowest byte, then green and blue.
static Uint32 Entry(Uint8 r, Uint8 g, Uint8 b) { return r | (g << 8) | (b << 16); }
static COLORREF EntryRGB(Uint32 e) { return RGB(e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF); }

// A pixmap whose rows and colour table live in the record.
struct TestPixmap {
    SPixmap pm = {};
    std::vector<Uint8> data;
    std::vector<Uint32> table;

    // The extra byte keeps the buffer from being empty. The size is worked out as size_t so that
    // large row counts are not cut to 32 bits.
    TestPixmap(Uint32 inWidth, Uint32 inHeight, Uint32 inDepth, Uint32 inRowBytes)
        : data(size_t(inRowBytes) * inHeight + 1)
    {
        pm.width = inWidth;
        pm.height = inHeight;
        pm.depth = inDepth;
        pm.rowBytes = inRowBytes;
        // The record points into the vectors' own memory. Moving a TestPixmap keeps those
        // addresses, but a copy's record would still point at the original's buffers.
        pm.data = data.data();
    }

    void SetTable(std::vector<Uint32> inTable)
    {
        table = std::move(inTable);
        // The pointer is taken after the move, which may replace the table's buffer.
        pm.colorTab = table.data();
        pm.colorCount = Uint32(table.size());
    }

    // Indexes packed from the most significant bit; direct values in machine order.
    void Put(Uint32 x, Uint32 y, Uint32 value)
    {
        Uint8* row = data.data() + size_t(y) * pm.rowBytes;
        switch (pm.depth) {
            case 1: case 2: case 4: {
                // For depth 2 and x = 5 there are 4 pixels a byte, so the value goes into byte 1
                // at shift 8 - 2 * 2 = 4 under mask 0x30. A value must fit the depth, or it would
                // spill into the neighbouring pixels.
                Uint32 perByte = 8 / pm.depth, shift = 8 - pm.depth * (x % perByte + 1);
                Uint8 mask = Uint8(((1 << pm.depth) - 1) << shift);
                row[x / perByte] = Uint8((row[x / perByte] & ~mask) | (value << shift));
                break;
            }
            case 8:  row[x] = Uint8(value); break;
            case 16: std::memcpy(row + 2 * x, &value, 2); break;
            case 24: row[3 * x] = Uint8(value); row[3 * x + 1] = Uint8(value >> 8); row[3 * x + 2] = Uint8(value >> 16); break;
            case 32: std::memcpy(row + 4 * x, &value, 4); break;
        }
    }
};

class PixelCopyTest : public ImageTest {
protected:
    // What the system shows for a plain 5-5-5 value: the reference for 16-bit pixmaps.
    COLORREF Reference555(Uint16 inValue)
    {
        TImageObj* ref = UGraphics::NewCompatibleImage(1, 1);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 16;
        // A DIB row is padded to four bytes, so one 16-bit pixel takes a 32-bit word.
        Uint32 bits = inValue;
        HDC dc = _ImageToDC(ref);
        ::SetDIBitsToDevice(dc, 0, 0, 1, 1, 0, 0, 0, 1, &bits, &info, DIB_RGB_COLORS);
        COLORREF c = ::GetPixel(dc, 0, 0) & 0xFFFFFF;
        UGraphics::DisposeImage(ref);
        return c;
    }
};

// Colours of a 5 x 3 picture at every depth: indexes cycle through the table, direct
// depths carry the colour in their own layout.
TEST_F(PixelCopyTest, PixmapsOfEveryDepthShowTheirColours)
{
    const std::vector<Uint32> palette = {Entry(255, 0, 0), Entry(0, 255, 0), Entry(0, 0, 255), Entry(40, 80, 120),
                                         Entry(0, 0, 0), Entry(255, 255, 0), Entry(0, 255, 255), Entry(200, 100, 50)};
    // The row sizes cover tight rows, such as 5 bytes for 5 pixels of 8 bits, and rows with
    // padding, such as 12, so a wrong step from row to row shows.
    struct { Uint32 depth, rowBytes; } rows[] = {
        {1, 4}, {2, 4}, {4, 4}, {4, 8}, {8, 8}, {8, 5}, {8, 12}, {16, 10}, {24, 15}, {24, 16}, {32, 20},
    };
    for (auto& row : rows) {
        TestPixmap p(5, 3, row.depth, row.rowBytes);
        Uint32 slots = row.depth <= 8 ? std::min<Uint32>(1u << row.depth, 8) : 8;
        if (row.depth <= 8)
            p.SetTable(std::vector<Uint32>(palette.begin(), palette.begin() + slots));
        std::vector<COLORREF> expected;
        for (Uint32 y = 0; y < 3; y++)
            for (Uint32 x = 0; x < 5; x++) {
                // Each row starts two colours further on, so with 8 slots row 1 reads 2, 3, 4, 5,
                // 6 and a row taken from the wrong place is noticed.
                Uint32 i = (x + 2 * y) % slots, c = palette[i];
                if (row.depth <= 8)
                    p.Put(x, y, i);
                else if (row.depth == 16) {
                    // Each channel keeps its top five bits: (200, 100, 50) becomes 25, 12 and 6,
                    // packed as 0x6586 and stored rotated as 0x32C3.
                    Uint16 v555 = Uint16((((c & 0xFF) >> 3) << 10) | (((c >> 8 & 0xFF) >> 3) << 5) | ((c >> 16 & 0xFF) >> 3));
                    p.Put(x, y, Uint16((v555 >> 1) | (v555 << 15)));     // stored rotated right by one
                    expected.push_back(Reference555(v555));
                    continue;
                } else
                    p.Put(x, y, c | 0xAB000000);                          // alpha is not shown
                expected.push_back(EntryRGB(c));
            }

        Clear(color_White);
        UGraphics::CopyPixels(mImage, SPoint(10, 10), p.pm, SPoint(0, 0), 5, 3);
        for (Uint32 y = 0; y < 3; y++)
            for (Uint32 x = 0; x < 5; x++)
                EXPECT_EQ(Pixel(10 + x, 10 + y), expected[y * 5 + x])
                    << "depth " << row.depth << " rowBytes " << row.rowBytes << " at " << x << "," << y;
        EXPECT_EQ(InkBox(), SRect(10, 10, 15, 13)) << "depth " << row.depth << " rowBytes " << row.rowBytes;

        // the right three columns of the last two rows only
        Clear(color_White);
        UGraphics::CopyPixels(mImage, SPoint(40, 20), p.pm, SPoint(2, 1), 3, 2);
        for (Uint32 y = 0; y < 2; y++)
            for (Uint32 x = 0; x < 3; x++)
                EXPECT_EQ(Pixel(40 + x, 20 + y), expected[(y + 1) * 5 + x + 2])
                    << "block of depth " << row.depth << " rowBytes " << row.rowBytes << " at " << x << "," << y;
        EXPECT_EQ(InkBox(), SRect(40, 20, 43, 22)) << "depth " << row.depth << " rowBytes " << row.rowBytes;
    }
}

TEST_F(PixelCopyTest, SixteenBitPixelsAreRotated)
{
    TestPixmap p(2, 1, 16, 4);
    p.Put(0, 0, 0x8000);        // blue's lowest bit
    p.Put(1, 0, 0x4000);        // the ignored bit
    UGraphics::CopyPixels(mImage, SPoint(0, 0), p.pm, SPoint(0, 0), 2, 1);
    // Rotating 0x8000 left by one gives 0x0001, the lowest blue bit, and 0x4000 gives 0x8000, the
    // bit a 5-5-5 value does not use.
    EXPECT_EQ(Pixel(0, 0), Reference555(0x0001));
    EXPECT_NE(Pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(1, 0), RGB(0, 0, 0));
}

TEST_F(PixelCopyTest, CopiesAreClippedToBothBounds)
{
    TestPixmap p(4, 4, 32, 16);
    // Each pixel's colour tells its source position: (120, 60, 10) at the surface's corner must
    // have come from x = 2, y = 1.
    for (Uint32 y = 0; y < 4; y++)
        for (Uint32 x = 0; x < 4; x++)
            p.Put(x, y, Entry(Uint8(x * 60), Uint8(y * 60), 10));

    // left of and above the surface: both points move by the cut
    UGraphics::CopyPixels(mImage, SPoint(-2, -1), p.pm, SPoint(0, 0), 4, 4);
    EXPECT_EQ(Pixel(0, 0), RGB(120, 60, 10));
    EXPECT_EQ(InkBox(), SRect(0, 0, 2, 3));

    Clear(color_White);
    UGraphics::CopyPixels(mImage, SPoint(kWidth, 0), p.pm, SPoint(0, 0), 4, 4);
    UGraphics::CopyPixels(mImage, SPoint(0, 0), p.pm, SPoint(4, 0), 4, 4);
    UGraphics::CopyPixels(mImage, SPoint(0, 0), p.pm, SPoint(0, 0), 0, 4);
    EXPECT_EQ(InkBox(), kZeroRect) << "copies outside either bounds draw nothing";

    // surface to surface, through the origin of the source
    TImageObj* source = UGraphics::NewCompatibleImage(8, 8);
    UGraphics::SetInkColor(source, color_Red);
    UGraphics::FillRect(source, SRect(0, 0, 8, 8));
    // With the origin at (4, 4) the 8 x 8 source runs from -4 to 4 in its own drawing coordinates.
    // Copying from (-4, -4) therefore takes all of it, and the request for 100 x 100 is cut to 8 x
    // 8.
    UGraphics::SetOrigin(source, SPoint(4, 4));
    UGraphics::CopyPixels(mImage, SPoint(10, 10), source, SPoint(-4, -4), 100, 100);
    EXPECT_EQ(InkBox(), SRect(10, 10, 18, 18));
    UGraphics::DisposeImage(source);
}

TEST_F(PixelCopyTest, MaskedCopyKeepsTheDestinationUnderWhite)
{
    TImageObj* source = UGraphics::NewCompatibleImage(20, 10);
    TImageObj* mask = UGraphics::NewCompatibleImage(20, 10);
    UGraphics::SetInkColor(source, color_Red);
    UGraphics::FillRect(source, SRect(0, 0, 20, 10));
    UGraphics::SetInkColor(mask, color_White);
    UGraphics::FillRect(mask, SRect(0, 0, 10, 10));
    UGraphics::SetInkColor(mask, color_Black);
    UGraphics::FillRect(mask, SRect(10, 0, 20, 10));
    UGraphics::SetInkColor(mask, color_Gray);
    UGraphics::FillRect(mask, SRect(10, 5, 20, 10));       // not white: the source shows

    Clear(color_Green);
    UGraphics::CopyPixelsMasked(mImage, SPoint(5, 5), source, SPoint(0, 0), 20, 10, mask);
    // Source pixel (10, 0) lands on (15, 5), so columns 5 to 14 lie under white and stay green,
    // while 15 to 24 turn red, under black and grey alike.
    EXPECT_EQ(Pixel(8, 8), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(14, 6), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(15, 6), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(20, 12), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(25, 8), RGB(0, 255, 0));
    EXPECT_EQ(InkBox(RGB(0, 255, 0)), SRect(15, 5, 25, 15));

    // A mask of 10 x 10 for a source and copy of 20 x 10 draws nothing and raises nothing, whereas
    // a null mask is a bad argument.
    TImageObj* small = UGraphics::NewCompatibleImage(10, 10);
    Clear(color_Green);
    UGraphics::CopyPixelsMasked(mImage, SPoint(5, 5), source, SPoint(0, 0), 20, 10, small);
    EXPECT_EQ(InkBox(RGB(0, 255, 0)), kZeroRect) << "a mask of another size draws nothing";
    EXPECT_EQ(RaisedBy([&] { UGraphics::CopyPixelsMasked(mImage, SPoint(0, 0), source, SPoint(0, 0), 1, 1, nullptr); }),
              kErrBadArgument);

    UGraphics::DisposeImage(small);
    UGraphics::DisposeImage(mask);
    UGraphics::DisposeImage(source);
}

TEST_F(PixelCopyTest, TransparentColourIsLeftOut)
{
    TestPixmap p(4, 1, 8, 4);
    p.SetTable({Entry(255, 0, 0), Entry(0, 255, 0), Entry(0, 0, 255)});
    const Uint8 indexes[] = {0, 1, 2, 1};
    for (Uint32 x = 0; x < 4; x++)
        p.Put(x, 0, indexes[x]);

    UGraphics::CopyPixelsTrans(mImage, SPoint(2, 2), p.pm, SPoint(0, 0), 4, 1, Entry(0, 255, 0));
    EXPECT_EQ(Pixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(3, 2), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(4, 2), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(5, 2), RGB(255, 255, 255));

    UGraphics::CopyPixelsTrans(mImage, SPoint(2, 4), p.pm, SPoint(0, 0), 4, 1, Entry(9, 9, 9));
    EXPECT_EQ(Pixel(3, 4), RGB(0, 255, 0)) << "a colour missing from the table hides nothing";

    TestPixmap deep(4, 1, 32, 16);
    Clear(color_White);
    UGraphics::CopyPixelsTrans(mImage, SPoint(0, 0), deep.pm, SPoint(0, 0), 4, 1, 0);
    EXPECT_EQ(InkBox(), kZeroRect) << "only 8-bit pixmaps are drawn";
}

TEST(TransCopy, EightBitIndexesMapBetweenTables)
{
    const Uint32 source[] = {Entry(255, 0, 0), Entry(0, 250, 0), Entry(0, 0, 255)};
    // The table holds near matches in reverse order, so index 0, red 255, has to map to index 2,
    // red 250. The key 0x12345678 is not in the source table and so leaves nothing out.
    const Uint32 dest[] = {Entry(0, 0, 250), Entry(0, 255, 0), Entry(250, 0, 0)};
    const Uint8 pixels[4] = {0, 1, 2, 7};
    Uint8 out[4] = {9, 9, 9, 9};

    _GRTransCopy8To8(Entry(0, 250, 0), out, 4, pixels, 4, 4, 1, source, 3, source, 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 9) << "transparent";
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[3], 7) << "equal tables copy indexes as they are";

    _GRTransCopy8To8(0x12345678, out, 4, pixels, 4, 4, 1, source, 3, dest, 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0) << "an index beyond the table is black, nearest to entry 0";

    Uint8 deep[8];
    // The filler shows which bytes are written: the first pixel is index 2, the transparent blue,
    // and keeps it, while index 7 lies beyond the table and becomes black.
    std::memset(deep, 0xEE, sizeof(deep));
    _GRTransCopy8To32(Entry(0, 0, 255), deep, 8, pixels + 2, 2, 2, 1, source, 3);
    EXPECT_EQ(deep[0], 0xEE) << "transparent";
    EXPECT_EQ(deep[4], 0);
    EXPECT_EQ(deep[5], 0);
    EXPECT_EQ(deep[6], 0);
}

// --- malformed pixmaps

struct BadPixmapRow {
    const char* what;
    Uint32 width, height, depth, rowBytes, colorCount;
    bool nullData;
    SErrorCode error;
};

// Ten 1-bit pixels need 2 bytes and get 1; four 32-bit pixels need 16 and get 12. In the row
// beyond any memory, 0x1000 x 0x100000 is 2 to the power of 32, which is 0 in 32-bit arithmetic,
// so a size worked out that way would look harmless.
static const BadPixmapRow kBadPixmaps[] = {
    {"depth 3", 4, 4, 3, 4, 2, false, kErrBadArgument},
    {"row bytes short of the width", 10, 2, 1, 1, 2, false, kErrBadArgument},
    {"32-bit row bytes short", 4, 2, 32, 12, 0, false, kErrBadArgument},
    {"indexed without a colour table", 4, 2, 8, 4, 0, false, kErrBadArgument},
    {"no rows", 4, 2, 8, 4, 2, true, kErrBadArgument},
    {"rows beyond any memory", 0x100, 0x100000, 8, 0x1000, 2, false, kErrBadArgument},
    {"1-bit rows not 4-byte aligned", 10, 2, 1, 3, 2, false, kErrNotSupported},
    {"2-bit rows not 4-byte aligned", 4, 2, 2, 2, 2, false, kErrNotSupported},
};

static TestPixmap MakeBad(const BadPixmapRow& inRow)
{
    // The buffer holds one row of 64 bytes whatever the record claims, so the copy has to refuse
    // the pixmap before it reads any rows.
    TestPixmap p(1, 1, inRow.depth, 64);
    p.pm.width = inRow.width;
    p.pm.height = inRow.height;
    p.pm.rowBytes = inRow.rowBytes;
    if (inRow.colorCount)
        p.SetTable(std::vector<Uint32>(inRow.colorCount, Entry(255, 0, 0)));
    if (inRow.nullData)
        p.pm.data = nullptr;
    return p;
}

TEST_F(PixelCopyTest, MalformedPixmapsRaiseOnceThenDrawAsMissing)
{
    const COLORREF mark = ::GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF;
    for (auto& row : kBadPixmaps) {
        UGraphics::SetPictureErrorProc(nullptr, nullptr);
        TestPixmap p = MakeBad(row);
        Clear(color_White);
        EXPECT_EQ(RaisedBy([&] { UGraphics::CopyPixels(mImage, SPoint(4, 4), p.pm, SPoint(0, 0), 20, 12); }),
                  row.error);
        EXPECT_EQ(Pixel(4, 4), mark) << row.what;
        EXPECT_EQ(Pixel(14, 9), mark) << row.what << ": crossed";
        EXPECT_EQ(InkBox(), SRect(4, 4, 24, 16)) << row.what;

        // the owner has been told: later repaints only show the mark
        Clear(color_White);
        EXPECT_NO_THROW(UGraphics::CopyPixels(mImage, SPoint(4, 4), p.pm, SPoint(0, 0), 20, 12)) << row.what;
        EXPECT_EQ(InkBox(), SRect(4, 4, 24, 16)) << row.what;
    }
}

TEST_F(PixelCopyTest, OwnerIsToldOnceThroughItsProcedure)
{
    struct Told {
        int count = 0;
        SError error = SError(0, 0);
        const void* picture = nullptr;
    } told;
    UGraphics::SetPictureErrorProc([](const SError& inError, const void* inPicture, void* inRef) {
        Told* t = static_cast<Told*>(inRef);
        t->count++;
        t->error = inError;
        t->picture = inPicture;
    }, &told);

    TestPixmap p = MakeBad(kBadPixmaps[3]);
    // Six copies by two different functions make one report, so the record of pictures already
    // reported is shared between them.
    for (int repaint = 0; repaint < 3; repaint++) {
        EXPECT_NO_THROW(UGraphics::CopyPixels(mImage, SPoint(0, 0), p.pm, SPoint(0, 0), 8, 8));
        EXPECT_NO_THROW(UGraphics::CopyPixelsTrans(mImage, SPoint(0, 0), p.pm, SPoint(0, 0), 8, 8, 0));
    }
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.error.type, 1);
    EXPECT_EQ(told.error.id, 2);
    EXPECT_EQ(told.picture, p.pm.data);

    TestPixmap other = MakeBad(kBadPixmaps[0]);
    UGraphics::CopyPixels(mImage, SPoint(0, 0), other.pm, SPoint(0, 0), 8, 8);
    EXPECT_EQ(told.count, 2) << "another picture is another report";

    // A null surface is the caller's mistake and not a broken picture, so it raises even with a
    // procedure set.
    EXPECT_EQ(RaisedBy([&] { UGraphics::CopyPixels(nullptr, SPoint(0, 0), p.pm, SPoint(0, 0), 8, 8); }),
              kErrBadArgument);
}

// Memory whose end touches a page the process may not read: reading one byte past it faults.
class GuardedBlock {
public:
    // Two pages are allocated and the second one is closed. The block ends where the first does,
    // so 8 bytes start at offset 4088; inSize may be at most one page. Reads before the start are
    // not caught.
    explicit GuardedBlock(Uint32 inSize)
    {
        mBase = static_cast<Uint8*>(::VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        ::VirtualProtect(mBase + kPage, kPage, PAGE_NOACCESS, &old);
        mData = mBase + kPage - inSize;
    }
    ~GuardedBlock() { ::VirtualFree(mBase, 0, MEM_RELEASE); }
    Uint8* Get() const { return mData; }

private:
    static constexpr Uint32 kPage = 4096;
    Uint8* mBase;
    Uint8* mData;
};

TEST_F(PixelCopyTest, NothingIsReadPastTheRowsOrTheColourTable)
{
    // a short table: index 200 shows as the zeros the table is padded with
    GuardedBlock tableMemory(2 * sizeof(Uint32));
    Uint32* table = reinterpret_cast<Uint32*>(tableMemory.Get());
    table[0] = Entry(255, 0, 0);
    table[1] = Entry(0, 255, 0);

    // The rows are tight. With 7 bytes a row, reading the last one as two words of four bytes
    // would touch the closed page.
    struct { Uint32 depth, width, rowBytes; } rows[] = {
        {8, 8, 8}, {8, 7, 7}, {4, 8, 4}, {1, 32, 4}, {2, 16, 4}, {16, 3, 6}, {24, 3, 9}, {32, 3, 12},
    };
    for (auto& row : rows) {
        const Uint32 height = 3;
        GuardedBlock rowMemory(row.rowBytes * height);
        std::memset(rowMemory.Get(), 0, row.rowBytes * height);
        SPixmap pm = {row.width, height, row.depth, row.rowBytes, 2, 0, rowMemory.Get(), table};
        // Only the last pixel gets index 200; the rest are index 0, red. The lookup must not go
        // past the table's two entries, which also end at a closed page.
        if (row.depth == 8)
            rowMemory.Get()[row.rowBytes * height - 1] = 200;

        Clear(color_White);
        UGraphics::CopyPixels(mImage, SPoint(0, 0), pm, SPoint(0, 0), row.width, height);
        // Starting at (1, 1) with the full size asks for one column and one row too many, which
        // must be cut before reading.
        UGraphics::CopyPixels(mImage, SPoint(40, 0), pm, SPoint(1, 1), row.width, height);
        if (row.depth <= 8) {
            EXPECT_EQ(Pixel(0, 0), RGB(255, 0, 0)) << "depth " << row.depth;
            UGraphics::CopyPixelsTrans(mImage, SPoint(80, 0), pm, SPoint(0, 0), row.width, height, table[1]);
        }
        if (row.depth == 8) {
            EXPECT_EQ(Pixel(row.width - 1, height - 1), RGB(0, 0, 0)) << "index beyond a short table";
        }
    }
}
