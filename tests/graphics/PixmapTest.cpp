// Multi-layer pixmaps: the nearest layer, layer sizes, alignment, transforms, transparency,
// and pictures that cannot be drawn.
#include "GraphicsFixture.h"
#include "PixmapBlock.h"
#include "UPixmap.h"

// Checks how UPixmap picks, measures, validates and draws the layers of a pixmap block. Tests
// build TestLayers, let StPixmapHdl pack them into a handle, draw into the fixture's mImage and
// read the result back with InkBox and Pixel. Solid colours tell which layer was drawn: red, green
// and blue stand for 16, 32 and 48 pixels. Reports of damaged pictures arrive through one shared
// callback, which TellRecorder holds for its lifetime, so it must exist before the draw it
// watches.
static COLORREF EntryRGB(Uint32 e) { return RGB(e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF); }

static const Uint32 kRed = Entry(200, 0, 0), kGreen = Entry(0, 160, 0), kBlue = Entry(0, 0, 220);

// Layers 16 x 16 red, 32 x 32 green and 48 x 48 blue.
static std::vector<TestLayer> ThreeSizes()
{
    return {TestLayer::Solid8(16, 16, kRed), TestLayer::Solid8(32, 32, kGreen), TestLayer::Solid8(48, 48, kBlue)};
}

// Records what the owner of a picture is told.
struct TellRecorder {
    int count = 0;
    SError error = SError(0, 0);

    // The lambda captures nothing, so it converts to a plain function pointer, and the recorder
    // reaches it through inRef. The address of this object is registered, so it must stay in place
    // until the destructor runs.
    TellRecorder()
    {
        UGraphics::SetPictureErrorProc([](const SError& inError, const void*, void* inRef) {
            TellRecorder* t = static_cast<TellRecorder*>(inRef);
            t->count++;
            t->error = inError;
        }, this);
    }
    // Without this, a later report would write through the pointer of a recorder that is gone.
    ~TellRecorder() { UGraphics::SetPictureErrorProc(nullptr, nullptr); }
};

class PixmapTest : public ImageTest {
protected:
    // The mark takes the system's button text colour, so the expected value is asked for at run
    // time. The mask leaves the three colour bytes that Pixel is compared on.
    COLORREF Mark() const { return ::GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF; }
};

struct NearestRow {
    Int32 width, height;
    Uint32 layer;
};

// A layer's distance is its width difference plus its height difference, and a later layer must be
// strictly nearer to replace an earlier one. An empty rectangle is no special case: at 0 x 0 the
// distances are 32, 64 and 96, so layer 1 wins.
TEST_F(PixmapTest, NearestLayerIsTheFirstOfTheSmallestDistance)
{
    StPixmapHdl pixmap(ThreeSizes());
    const NearestRow rows[] = {
        {40, 40, 2},    // 16 from 32 x 32 and from 48 x 48: the first wins
        {48, 48, 3},
        {16, 16, 1},
        {4, 4, 1},
        {100, 20, 2},   // 68 + 12 and 52 + 28 tie ahead of 84 + 4
        {0, 0, 1},
    };
    for (const NearestRow& row : rows)
        EXPECT_EQ(UPixmap::GetNearestLayer(pixmap, mImage, SRect(0, 0, row.width, row.height)), row.layer)
            << row.width << " x " << row.height;

    // No distance is too great: 184 + 184 still yields the sole layer. Layers count from 1, which
    // leaves 0 to say that the block has none, while a null handle raises.
    StPixmapHdl single({TestLayer::Solid8(16, 16, kRed)});
    EXPECT_EQ(UPixmap::GetNearestLayer(single, mImage, SRect(0, 0, 200, 200)), 1u);
    StPixmapHdl none(std::vector<TestLayer>{});
    EXPECT_EQ(UPixmap::GetNearestLayer(none, mImage, SRect(0, 0, 16, 16)), 0u);
    EXPECT_EQ(RaisedBy([&] { UPixmap::GetNearestLayer(nullptr, mImage, SRect(0, 0, 16, 16)); }), kErrBadArgument);
}

TEST_F(PixmapTest, LayerSizeAndItsErrors)
{
    StPixmapHdl pixmap(ThreeSizes());
    Uint32 w = 0, h = 0;
    UPixmap::GetLayerSize(pixmap, 2, w, h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);
    EXPECT_EQ(RaisedBy([&] { UPixmap::GetLayerSize(nullptr, 1, w, h); }), kErrBadArgument);
    // Layer 0 is refused here, although Draw accepts it as a request for the nearest layer.
    EXPECT_EQ(RaisedBy([&] { UPixmap::GetLayerSize(pixmap, 0, w, h); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UPixmap::GetLayerSize(pixmap, 4, w, h); }), kErrOutOfBounds);

    // a count of three over a block that ends inside the second record
    std::vector<Uint8> bytes = PixmapBytes(ThreeSizes());
    // The block keeps 20 bytes of the second record. Its width and height are among them, yet
    // layer 2 is refused because the whole 48-byte record must be present; layer 1 stays readable.
    bytes.resize(16 + 48 + 20);
    StPixmapHdl cut(bytes);
    UPixmap::GetLayerSize(cut, 1, w, h);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(RaisedBy([&] { UPixmap::GetLayerSize(cut, 2, w, h); }), kErrBadFormat);
}

TEST_F(PixmapTest, DrawsTheNearestLayerAlignedInTheRectangle)
{
    StPixmapHdl pixmap(ThreeSizes());
    // Layer 0 asks for the nearest: the rectangle is 40 x 40, so the tie goes to the 32 x 32
    // layer. Centring leaves (40 - 32) / 2 = 4 pixels on each side, hence 14, 6.
    UPixmap::Draw(pixmap, 0, mImage, SRect(10, 2, 50, 42), align_CenterHoriz | align_CenterVert, 0);
    EXPECT_EQ(InkBox(), SRect(14, 6, 46, 38));
    EXPECT_EQ(Pixel(14, 6), EntryRGB(kGreen));

    Clear(color_White);
    // An explicit number overrides the nearest choice. The 16 x 16 layer ends at 50, 42 and so
    // starts at 34, 26.
    UPixmap::Draw(pixmap, 1, mImage, SRect(10, 2, 50, 42), align_Right | align_Bottom, 0);
    EXPECT_EQ(InkBox(), SRect(34, 26, 50, 42));
    EXPECT_EQ(Pixel(49, 41), EntryRGB(kRed));

    Clear(color_White);
    UPixmap::Draw(pixmap, 3, mImage, SRect(60, 0, 70, 10), 0, 0);
    EXPECT_EQ(InkBox(), SRect(60, 0, 108, 48)) << "no alignment: at the top-left corner, its own size";
}

struct TransformRow {
    Uint32 transform;
    Uint8 fromWhite, fromBlack;
};

TEST_F(PixmapTest, TransformsLightenAndDarkenIndexedLayersOnly)
{
    TestLayer indexed = TestLayer::Solid8(8, 4, Entry(255, 255, 255));
    // Index 0 is white and index 1 black, so the left half shows what a transform does to 255 and
    // the right half what it does to 0.
    indexed.colors.push_back(Entry(0, 0, 0));
    for (Uint32 y = 0; y < 4; y++)
        for (Uint32 x = 4; x < 8; x++)
            indexed.Put8(x, y, 1);
    StPixmapHdl pixmap({indexed});
    StPixmapHdl direct({TestLayer::Solid32(8, 4, Entry(0, 0, 0))});

    // Lighten halves a component and adds 128, so 255 becomes 127 + 128 = 255 and 0 becomes 128.
    // Darken just halves, so 255 becomes 127.
    const TransformRow rows[] = {
        {pixmapTransform_None, 255, 0},
        {pixmapTransform_Lighten, 255, 128},
        {pixmapTransform_Darken, 127, 0},
    };
    for (const TransformRow& row : rows) {
        Clear(color_Gray);
        UPixmap::Draw(pixmap, 1, mImage, SRect(0, 0, 8, 4), 0, row.transform);
        EXPECT_EQ(Pixel(1, 1), RGB(row.fromWhite, row.fromWhite, row.fromWhite)) << row.transform;
        EXPECT_EQ(Pixel(6, 1), RGB(row.fromBlack, row.fromBlack, row.fromBlack)) << row.transform;

        // The lighten row is the telling one: black would turn into 128 if the transform were
        // applied.
        UPixmap::Draw(direct, 1, mImage, SRect(20, 0, 28, 4), 0, row.transform);
        EXPECT_EQ(Pixel(21, 1), RGB(0, 0, 0)) << "a 32-bit layer ignores transform " << row.transform;
    }
}

TEST_F(PixmapTest, TransparentColourLeavesTheBackgroundAlsoWhenTransformed)
{
    const Uint32 hole = Entry(255, 0, 255);
    TestLayer layer = TestLayer::Solid8(8, 8, kBlue);
    layer.colors.push_back(hole);
    layer.hasTrans = true;
    layer.transColor = hole;
    // The odd squares of a checkerboard get the transparent index, 32 of the 64 pixels.
    for (Uint32 y = 0; y < 8; y++)
        for (Uint32 x = 0; x < 8; x++)
            if ((x + y) % 2)
                layer.Put8(x, y, 1);
    StPixmapHdl pixmap({layer});

    for (Uint32 transform : {0u, 1u, 0x4000u}) {
        Clear(color_White);
        UPixmap::Draw(pixmap, 0, mImage, SRect(0, 0, 8, 8), 0, transform);
        EXPECT_EQ(Pixel(1, 0), RGB(255, 255, 255)) << transform;
        // Blue 220 lightens to 110 + 128 = 238 and darkens to 110. The hole must be matched by its
        // stored colour, since a lightened 255, 0, 255 would no longer equal transColor.
        EXPECT_EQ(Pixel(0, 0), transform == 0 ? EntryRGB(kBlue) : transform == 1 ? RGB(128, 128, 238) : RGB(0, 0, 110))
            << transform;
        EXPECT_EQ(CountPixels(RGB(255, 255, 255)), Uint32(kWidth * kHeight - 32)) << transform;
    }
}

// A missing pixmap or layer is the mark and nothing else: no report, and nothing raised when
// no one listens for reports.
TEST_F(PixmapTest, MissingPixmapOrLayerDrawsTheMarkWithoutAReport)
{
    StPixmapHdl three(ThreeSizes());
    StPixmapHdl none(std::vector<TestLayer>{});
    const struct {
        const char* what;
        THdlObj* pixmap;
        Uint32 layer;
    } rows[] = {{"null pixmap", nullptr, 0}, {"layer above the count", three, 4}, {"no layers", none, 0}};
    for (const auto& row : rows) {
        UGraphics::SetPictureErrorProc(nullptr, nullptr);
        // The second pass shows that a repaint gives the same mark as the first.
        for (int repaint = 0; repaint < 2; repaint++) {
            Clear(color_White);
            EXPECT_NO_THROW(UPixmap::Draw(row.pixmap, row.layer, mImage, SRect(4, 4, 24, 16), 0, 0)) << row.what;
            EXPECT_EQ(InkBox(), SRect(4, 4, 24, 16)) << row.what;
            EXPECT_EQ(Pixel(4, 4), Mark()) << row.what;
            EXPECT_EQ(Pixel(14, 9), Mark()) << row.what << ": crossed";
        }
        TellRecorder told;
        UPixmap::Draw(row.pixmap, row.layer, mImage, SRect(4, 4, 24, 16), 0, 0);
        EXPECT_EQ(told.count, 0) << row.what;
    }
}

// A damaged picture is drawn as missing on every repaint, and its owner hears of it once.
struct BadPixmapRow {
    const char* what;
    Uint32 layer;
    Int16 id;
    std::vector<Uint8> bytes;
};

static std::vector<Uint8> Damaged(void (*inDamage)(std::vector<Uint8>&))
{
    std::vector<Uint8> bytes = PixmapBytes(ThreeSizes());
    inDamage(bytes);
    return bytes;
}

TEST_F(PixmapTest, BadPicturesAreDrawnMissingAndToldOnce)
{
    // Each row asks for the layer it damages. The table offset counts from the end of the records
    // at 160, so a 32-bit sum with 0xFFFFFFF0 would wrap to 144, inside the block. The 257 entries
    // need 1028 bytes, which the block does hold, so it is the limit of 256 that refuses them.
    const BadPixmapRow rows[] = {
        {"records cut off", 2, 8, Damaged([](std::vector<Uint8>& b) { b.resize(16 + 48 + 10); })},
        {"pixels beyond the block", 3, 8, Damaged([](std::vector<Uint8>& b) { b.resize(b.size() - 1); })},
        {"colour table beyond the block", 1, 8, Damaged([](std::vector<Uint8>& b) { WriteBE32(&b[16 + 16], 0xFFFFFFF0); })},
        {"more than 256 colours", 1, 8, Damaged([](std::vector<Uint8>& b) { WriteBE16(&b[16 + 34], 257); })},
        {"unknown depth", 1, 8, Damaged([](std::vector<Uint8>& b) { b[16 + 40] = 3; })},
        {"row bytes too few", 1, 8, Damaged([](std::vector<Uint8>& b) { WriteBE32(&b[16 + 8], 15); })},
    };
    for (const BadPixmapRow& row : rows) {
        // A fresh recorder for each row starts the count at 0, so the three repaints below must
        // add exactly one report.
        TellRecorder told;
        StPixmapHdl pixmap(row.bytes);
        for (int repaint = 0; repaint < 3; repaint++) {
            Clear(color_White);
            EXPECT_NO_THROW(UPixmap::Draw(pixmap, row.layer, mImage, SRect(4, 4, 24, 16), 0, 0)) << row.what;
            EXPECT_EQ(InkBox(), SRect(4, 4, 24, 16)) << row.what;
            EXPECT_EQ(Pixel(14, 9), Mark()) << row.what;
        }
        EXPECT_EQ(told.count, 1) << row.what;
        EXPECT_EQ(told.error.type, 1) << row.what;
        EXPECT_EQ(told.error.id, row.id) << row.what;
    }
}

struct ValidRow {
    Uint32 width, depth, rowBytes, colorCount;
    bool valid;
};

// A row needs width x depth bits rounded up to whole bytes, without padding to 4: 10 pixels take 2
// bytes at depth 1, 10 at depth 8 and 30 at depth 24. Depth 8 also needs at least one colour,
// while depth 24 is valid with none.
TEST_F(PixmapTest, ValidityOfDepthRowBytesAndColourCount)
{
    Uint32 table[2] = {0, 0};
    Uint8 pixels[64] = {};
    const ValidRow rows[] = {
        {10, 1, 2, 2, true},
        {10, 1, 1, 2, false},
        {10, 8, 10, 0, false},
        {10, 8, 10, 1, true},
        {10, 24, 29, 0, false},
        {10, 24, 30, 0, true},
        {10, 3, 10, 2, false},
    };
    for (const ValidRow& row : rows) {
        SPixmap pm = {row.width, 1, row.depth, row.rowBytes, row.colorCount, 0, pixels, table};
        EXPECT_EQ(UPixmap::IsValid(pm), row.valid) << row.width << " at depth " << row.depth << ", row bytes "
                                                    << row.rowBytes << ", colours " << row.colorCount;
    }
}
