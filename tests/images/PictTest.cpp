// The PICT decoder on pictures built opcode by opcode: drawing skipped by its real sizes, every
// raster layout, sizes that must not wrap, and QuickTime JPEG bands.
#include "PictureBuilders.h"
#include "PictureFiles.h"
#include "CDecompressPict.h"
#include "ModalBoxRecorder.h"
#include "UGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds PICT files from big-endian fields and checks what the decoder makes of them. The field
// builders feed Op, which wraps one opcode, and Pict2, which puts opcodes between a version 2
// header and the end opcode. Decode and ErrorOf run the finished bytes through DecodeInPieces and
// give back pixels or the error text, which the tests compare with values worked out by hand. The
// PictJpeg tests wrap JPEG files from the picture folder as QuickTime data and compare against
// their reference pixels.
std::string BE16(Uint32 inValue)
{
    return {char(inValue >> 8), char(inValue)};
}

std::string BE32(Uint32 inValue)
{
    return BE16(inValue >> 16) + BE16(inValue & 0xFFFF);
}

// The order is top, left, bottom, right, so height comes before width: a picture 3 wide and 1 high
// is Rect(0, 0, 1, 3).
std::string Rect(Int16 inTop, Int16 inLeft, Int16 inBottom, Int16 inRight)
{
    return BE16(Uint16(inTop)) + BE16(Uint16(inLeft)) + BE16(Uint16(inBottom)) + BE16(Uint16(inRight));
}

// A version 2 opcode with its data, padded to keep the next opcode even.
std::string Op(Uint16 inOpcode, const std::string& inData = "")
{
    return BE16(inOpcode) + inData + (inData.size() % 2 ? std::string(1, '\0') : "");
}

// Opcodes must come from Op or otherwise have even length, or the end opcode 0x00FF would start at
// an odd offset. The data of the first opcode begins 554 bytes into the file: 512 + 2 + 8 + 4 + 26
// for the header, then the 2-byte opcode.
std::string Pict2(Int16 inWidth, Int16 inHeight, const std::string& inOpcodes)
{
    return std::string(512, '\0') + BE16(0) + Rect(0, 0, inHeight, inWidth) + BE16(0x0011) + BE16(0x02FF) +
           Op(0x0C00, std::string(24, '\0')) + inOpcodes + BE16(0x00FF);
}

// The row bytes are not part of this: callers write them just before, with the 0x8000 bit set.
// Pixels of more than 8 bits are marked direct (type 16) with 8-bit components; smaller ones are
// indexed, with a component as large as the pixel.
std::string PixMap(Int16 inWidth, Int16 inHeight, Uint16 inPackType, Uint16 inPixelSize, Uint16 inComponents)
{
    return Rect(0, 0, inHeight, inWidth) + BE16(0) + BE16(inPackType) + BE32(0) + BE32(0x480000) + BE32(0x480000) +
           BE16(inPixelSize > 8 ? 16 : 0) + BE16(inPixelSize) + BE16(inComponents) +
           BE16(inPixelSize > 8 ? 8 : inPixelSize) + BE32(0) + BE32(0) + BE32(0);
}

// Entries in order of their values; bytes red, green, blue, each widened to 16 bits.
std::string ColorTable(const std::vector<Uint32>& inRGB)
{
    // The table stores its entry count minus one, so three colours give 2. An empty list would
    // wrap to 0xFFFF, which means 65536 entries.
    std::string out = BE32(0) + BE16(0) + BE16(Uint16(inRGB.size() - 1));
    // Multiplying by 257 repeats the byte in both halves: 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080.
    for (size_t i = 0; i < inRGB.size(); i++)
        out += BE16(Uint16(i)) + BE16(((inRGB[i] >> 16) & 0xFF) * 257) + BE16(((inRGB[i] >> 8) & 0xFF) * 257) +
               BE16((inRGB[i] & 0xFF) * 257);
    return out;
}

// An 8-bit raster of the opcode with rows given as stored.
std::string IndexedRaster(Uint16 inOpcode, Int16 inWidth, Int16 inHeight, Uint16 inRowBytes, const std::string& inRows)
{
    // The 0x8000 bit marks a pixmap rather than a bitmap. The table has three entries, red, green
    // and blue, so rows may hold only the indexes 0, 1 and 2.
    return Op(inOpcode, BE16(0x8000 | inRowBytes) + PixMap(inWidth, inHeight, 0, 8, 1) +
                            ColorTable({0xFF0000, 0x00FF00, 0x0000FF}) + Rect(0, 0, inHeight, inWidth) +
                            Rect(0, 0, inHeight, inWidth) + BE16(0) + inRows);
}

std::string Text(const CErrorMessage& inError)
{
    // The message is a Pascal string: its first byte is the length and the characters follow.
    return std::string(reinterpret_cast<const char*>(inError.mErrorMessage + 1), inError.mErrorMessage[0]);
}

// The pixels of the whole picture fed at once, or the error text in outError.
SFrame Decode(const std::string& inPict, std::string* outError = nullptr, Uint32 inPiece = 0)
{
    try {
        // A piece size of 0 hands over everything at once.
        std::vector<SFrame> frames = DecodeInPieces("pict", inPict, inPiece);
        if (!frames.empty())
            return frames[0];
    } catch (const CErrorMessage& e) {
        // A caller that passes no outError expects success, so an error fails the test here; the
        // empty frame returned afterwards has no pixels.
        if (outError)
            *outError = Text(e);
        else
            ADD_FAILURE() << Text(e);
    }
    return SFrame();
}

std::string ErrorOf(const std::string& inPict)
{
    // Stays empty when the picture decodes, so comparing with a message also shows that the
    // picture was refused.
    std::string error;
    Decode(inPict, &error);
    return error;
}

// The explicit length of 3 keeps the zero bytes, which would otherwise end the string. The colours
// are in the order of IndexedRaster's table: 0, 1, 2.
const std::string kRed("\xFF\0\0", 3), kGreen("\0\xFF\0", 3), kBlue("\0\0\xFF", 3);

class Pict : public testing::Test {
protected:
    static void SetUpTestSuite() { UGraphics::Init(); }
};

// Lines, texts of every kind, a region, a polygon and a comment before the raster.
TEST_F(Pict, DrawingBeforeTheRasterIsSkippedByItsRealSizes)
{
    // Region, polygon and rectangle-bounded sizes count their own two bytes: 10 is the size word
    // and an 8-byte rectangle. The comment's 3 counts only its data, and 0x0B00 carries twice its
    // high byte, 2 * 11 = 22 bytes. A single wrong size would make the decoder look for the next
    // opcode in the wrong place and miss the raster.
    const std::string drawing = Op(0x0020, Rect(1, 2, 3, 4)) + Op(0x0028, BE16(5) + BE16(6) + "\x05hello") +
                                Op(0x0029, "\x03\x02hi") + Op(0x002A, "\x03\x03" "abc") +
                                Op(0x002B, "\x01\x02\x04" "text") + Op(0x0080, BE16(10) + Rect(0, 0, 4, 4)) +
                                Op(0x0084, BE16(12) + Rect(0, 0, 4, 4) + BE16(0)) +
                                Op(0x0070, BE16(10) + Rect(0, 0, 1, 1)) + Op(0x00A1, BE16(100) + BE16(3) + "xyz") +
                                Op(0x00A0, BE16(7)) + Op(0x8000) + Op(0x0B00, std::string(22, 'q'));
    // With fewer than 8 row bytes even 0x0098 stores its rows unpacked, so the three indexes stand
    // there without a count.
    const std::string pict = Pict2(3, 1, drawing + IndexedRaster(0x0098, 3, 1, 3, std::string("\0\1\2", 3)));
    // Pieces of 1 and 7 bytes end in the middle of opcodes, sizes and data, so the decoder must
    // also resume correctly there.
    for (Uint32 piece : {0u, 1u, 7u})
        EXPECT_EQ(Decode(pict, nullptr, piece).rgb, kRed + kGreen + kBlue) << piece;
}

TEST_F(Pict, ShapesOfSizeBelowTwoAreInvalid)
{
    // The size includes its own two bytes, so 0 and 1 are impossible. Were they taken as 2, the
    // eight zero bytes would pass as no-ops and the raster would decode, leaving the error text
    // empty.
    for (Uint16 op : {0x0001, 0x0070, 0x0081}) {
        for (Uint16 size : {0, 1}) {
            const std::string pict = Pict2(3, 1, Op(op, BE16(size) + std::string(8, '\0')) +
                                                     IndexedRaster(0x0098, 3, 1, 3, std::string(3, '\0')));
            EXPECT_EQ(ErrorOf(pict), "Invalid file structure") << op << " " << size;
        }
    }
}

// BitsRect rows are stored as they are, even when 8 bytes or longer.
TEST_F(Pict, BitsRectRowsAreNotPacked)
{
    // Nine bytes reach the length from which the packed opcodes compress rows. Read as packed
    // data, the leading 2 would be taken for a count instead of a blue pixel.
    std::string row("\2\1\0\0\1\2\2\1\0", 9);
    const std::string pict = Pict2(9, 2, IndexedRaster(0x0090, 9, 2, 9, row + row));
    const std::string want = kBlue + kGreen + kRed + kRed + kGreen + kBlue + kBlue + kGreen + kRed;
    EXPECT_EQ(Decode(pict).rgb, want + want);
}

// PackBits runs that claim more than the row or the packed bytes hold stop at either end.
TEST_F(Pict, PackedRowsStayInsideTheRow)
{
    // Each row starts with its packed length, 3. In the first, 0x81 repeats the next byte 257 -
    // 129 = 128 times, of which 8 fit. In the second, 0x05 announces 6 literal bytes but only two
    // are left.
    const std::string rows = "\x03" + std::string("\x81\x02\x7F", 3) +                    // a run of 128 blues
                             "\x03" + std::string("\x05\x01\x01", 3);                     // a copy of 6 from 2 bytes
    const std::string pict = Pict2(8, 2, IndexedRaster(0x0098, 8, 2, 8, rows));
    std::string error;
    SFrame frame = Decode(pict, &error);
    ASSERT_EQ(error, "");
    std::string blues, second = kGreen + kGreen;
    for (int i = 0; i < 8; i++)
        blues += kBlue;
    // The pixels that the short copy could not fill have index 0, which is red in the table.
    for (int i = 2; i < 8; i++)
        second += kRed;
    EXPECT_EQ(frame.rgb, blues + second);
}

TEST_F(Pict, SixteenBitPixelsWidenEachChannel)
{
    // The pixels are white, red, blue and green with 5 bits a channel. A full channel of 31
    // becomes 31 * 8 = 0xF8, not 0xFF, because the low three bits stay zero.
    const std::string rows = BE16(0x7FFF) + BE16(0x7C00) + BE16(0x001F) + BE16(0x03E0);
    const std::string pict = Pict2(4, 1, Op(0x009A, BE32(0xFF) + BE16(0x8008) + PixMap(4, 1, 1, 16, 3) +
                                                        Rect(0, 0, 1, 4) + Rect(0, 0, 1, 4) + BE16(0) + rows));
    EXPECT_EQ(Decode(pict).rgb, std::string("\xF8\xF8\xF8\xF8\0\0\0\0\xF8\0\xF8\0", 12));
}

// A narrow 32-bit row: its row bytes hold the pixmap flag, yet the count before it is one byte.
TEST_F(Pict, NarrowDirectRowsCountTheirBytesWithoutThePixmapFlag)
{
    // The row bytes are 4 * 30 = 120, stored as 0x8078. Only above 250 is the count before a row
    // two bytes long; with the flag left in, the decoder would join the count 6 and the run byte
    // 227 into 0x06E3, 1763 bytes.
    const Int16 width = 30;
    std::string packed;
    // The planes come one after another, red, green, blue. Each is a single run: 257 - 30 = 227
    // repeats the next byte 30 times.
    for (Uint8 plane : {0x10, 0x20, 0x30})
        packed += std::string(1, char(257 - width)) + char(plane);
    const std::string rows = std::string(1, char(packed.size())) + packed;
    const std::string pict = Pict2(width, 1, Op(0x009A, BE32(0xFF) + BE16(0x8000 | (4 * width)) +
                                                            PixMap(width, 1, 4, 32, 3) + Rect(0, 0, 1, width) +
                                                            Rect(0, 0, 1, width) + BE16(0) + rows));
    std::string want;
    for (int x = 0; x < width; x++)
        want += "\x10\x20\x30";
    EXPECT_EQ(Decode(pict).rgb, want);
}

TEST_F(Pict, OneBitBitmapIsBlackOnWhite)
{
    // version 1: one-byte opcodes
    const std::string pict = std::string(512, '\0') + BE16(0) + Rect(0, 0, 2, 3) + "\x11\x01" + "\x90" + BE16(2) +
                             Rect(0, 0, 2, 3) + Rect(0, 0, 2, 3) + Rect(0, 0, 2, 3) + BE16(0) +
                             std::string("\xA0\0\x40\0", 4) + "\xFF";
    // Row bytes of 2 without the 0x8000 bit mean a bitmap with no colour table. A set bit is
    // black: 0xA0 starts with 101, black, white, black, and 0x40 with 010, the reverse; the second
    // byte of each row is padding.
    const std::string black(3, '\0'), white(3, '\xFF');
    EXPECT_EQ(Decode(pict).rgb, black + white + black + white + black + white);
}

TEST_F(Pict, BadHeadersAndPicturesWithoutRasterAreRefused)
{
    struct SRow { std::string pict; const char* error; };
    const std::string head = std::string(512, '\0') + BE16(0) + Rect(0, 0, 2, 3);
    // The first three fail at the version: no version opcode, version 3, and 0x0200 in place of
    // 0x02FF. The next two are well formed up to their end opcode, one holding just a pen size and
    // one nothing, so they are refused only for having no raster.
    for (const SRow& row : {SRow{head + "\x12\x01", "Version number missing"},
                            SRow{head + "\x11\x03\xFF", "Illegal version number"},
                            SRow{head + std::string("\0\x11\x02\x00", 4), "Illegal version number"},
                            SRow{head + "\x11\x01\x07" + BE32(0x10001) + "\xFF", "PICT contained only vector data"},
                            SRow{Pict2(3, 1, ""), "PICT contained only vector data"},
                            SRow{Pict2(3, 1, Op(0x0012, BE16(7))), "Unknown pattern type"}})
        EXPECT_EQ(ErrorOf(row.pict), row.error) << row.error;
}

// A colour table of 65536 entries is not one of none; its entries must all be there.
TEST_F(Pict, LargestColourTableIsCountedInFull)
{
    // 0xFFFF stands for 65536 entries, a count that becomes 0 in 16 bits. The 64 bytes that follow
    // hold only 8 entries of 8 bytes, so the data must run out.
    const std::string table = BE32(0) + BE16(0x8000) + BE16(0xFFFF) + std::string(64, '\0');
    const std::string pict = Pict2(3, 1, Op(0x0098, BE16(0x8003) + PixMap(3, 1, 0, 8, 1) + table));
    EXPECT_EQ(ErrorOf(pict), "Unexpected end");
    // Two entries, with the values 0 and 2. The second is out of range, as a table of two allows
    // only 0 and 1.
    const std::string badIndex = BE32(0) + BE16(0) + BE16(1) + BE16(0) + std::string(6, '\0') + BE16(2) +
                                 std::string(6, '\0');
    EXPECT_EQ(ErrorOf(Pict2(3, 1, Op(0x0098, BE16(0x8003) + PixMap(3, 1, 0, 8, 1) + badIndex))),
              "Pixel value greater than colour table size");
}

// --- QuickTime JPEG bands

std::string QuickTime(const std::string& inData)
{
    // The 32-bit length counts the data alone, not the byte Op may add to make it even.
    return Pict2(40, 52, Op(0x8200, BE32(Uint32(inData.size())) + inData));
}

class PictJpeg : public Pict {
protected:
    void SetUp() override
    {
        std::string error;
        // List must run before Read and Reference, because it sets the folder they read from. If
        // it fails, the assertion keeps the test body from running.
        PictureFiles::List(error);
        ASSERT_EQ(error, "");
        mBand = PictureFiles::Read("jpeg-tiny.jpg");
        mBandPixels = PictureFiles::Reference("jpeg-tiny.jpg")[0];
    }

    std::string mBand;
    SFrame mBandPixels;
};

TEST_F(PictJpeg, StackedBandsOfOneWidthMakeOnePicture)
{
    const std::string other = PictureFiles::Read("jpeg-baseline.jpg");    // another width: dropped
    // The 40 leading bytes contain no 0xFF, so the first JPEG has to be searched for rather than
    // expected at the start of the data.
    const std::string pict = QuickTime(std::string(40, 'h') + mBand + other + mBand);
    for (Uint32 piece : {0u, 1u, 1024u}) {
        SFrame frame = Decode(pict, nullptr, piece);
        ASSERT_EQ(frame.width, mBandPixels.width) << piece;
        // The dropped band must leave no gap: the height is that of two bands, not three.
        ASSERT_EQ(frame.height, 2 * mBandPixels.height) << piece;
        EXPECT_TRUE(frame.rgb == mBandPixels.rgb + mBandPixels.rgb) << piece;
    }
}

TEST_F(PictJpeg, QuickTimeDataWithoutJpegIsRefused)
{
    EXPECT_EQ(ErrorOf(QuickTime(std::string(300, 'x'))), "PICT file contains unrecognized quicktime data");
}

// A silent picture's band is silent too: one error, shown by nobody.
TEST_F(PictJpeg, ACorruptBandFailsThePictureSilentlyWhenAsked)
{
    ModalBoxRecorder::Reset();
    // A JPEG start, an empty segment whose length 2 counts only itself, and then a scan with no
    // frame header to describe it.
    const std::string scanBeforeFrame = std::string("\xFF\xD8\xFF\xE0\0\x02\xFF\xDA", 8);
    EXPECT_EQ(ErrorOf(QuickTime(scanBeforeFrame)), "PICT contained a corrupt JPEG image");
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
}

// The picture's image has one owner, whenever the decoder goes.
TEST_F(PictJpeg, DeletedOrDetachedMidBandFreesEachImageOnce)
{
    const std::string pict = QuickTime(mBand + mBand);
    // The first cut falls about halfway through the second band, the second about 100 bytes before
    // the end of the first.
    const std::vector<Uint32> cuts = {Uint32(pict.size() - mBand.size() / 2), Uint32(pict.size() - mBand.size() - 100)};
    for (Uint32 cut : cuts) {
        for (bool detach : {false, true}) {
            TImageObj* image = nullptr;
            {
                // The decoder goes at the end of this inner block, so a detached image is read and
                // disposed of after its decoder is gone.
                CDecompressPict decoder(Uint32(pict.size()), true);
                // The QuickTime data starts at byte 558, so the first call already reaches into
                // the first band.
                for (Uint32 have = 600; have <= cut; have += 64)
                    decoder.Decompress(pict.data(), have);
                // Detaching passes the image to the test, which must dispose of it; GetImagePtr
                // leaves it with the decoder.
                if (detach)
                    image = decoder.DetachImagePtr();
                else
                    decoder.GetImagePtr();
            }
            if (image) {
                EXPECT_EQ(ReadImage(image).width, mBandPixels.width);
            }
            UGraphics::DisposeImage(image);
        }
    }
}

} // namespace
