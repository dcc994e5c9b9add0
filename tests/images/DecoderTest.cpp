// The decoder base, the GIF and the BMP decoders on pictures built for one edge each: waiting
// for bytes, errors and how they are shown, sizes from the data that must not wrap or overrun.
#include "PictureBuilders.h"
#include "PictureFiles.h"
#include "CDecompressBitmap.h"
#include "CDecompressGif.h"
#include "ModalBoxRecorder.h"
#include "UGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds small GIF and BMP files in memory, feeds them to the decoders and compares the pixels,
// sizes or error texts that come out. Some tests drive a decoder directly, passing a growing
// prefix of one file from its first byte on each call, while others leave the feeding to
// DecodeInPieces and look at the frames it returns. Pixels are compared as strings of three bytes
// per pixel, top row first. Failures arrive as CErrorMessage exceptions, which Text and
// DecodeError turn into plain strings. The fixture starts the graphics layer once and clears the
// shared error recorder and display hook around the tests.
std::string Text(const CErrorMessage& inError)
{
    // The message is a length byte followed by its characters, so the length is taken from byte 0
    // and not from a terminator.
    return std::string(reinterpret_cast<const char*>(inError.mErrorMessage + 1), inError.mErrorMessage[0]);
}

// The decoding error's text; "" when the whole picture decodes.
std::string DecodeError(const std::string& inKind, const std::string& inBytes, Uint32 inPiece = 0)
{
    try {
        // The frames are dropped, as callers want just the refusal. An exception of another type
        // passes through and fails the test.
        DecodeInPieces(inKind, inBytes, inPiece);
    } catch (const CErrorMessage& e) {
        return Text(e);
    }
    return "";
}

// The recorder and the error display proc are shared by the whole process, so they are put back
// around each test to keep the tests independent of their order.
class Decoders : public testing::Test {
protected:
    static void SetUpTestSuite() { UGraphics::Init(); }
    void SetUp() override { ModalBoxRecorder::Reset(); }
    // A proc left installed would take the errors that ErrorsAreShownUnlessSilentAndAlwaysRaised
    // expects to find in the modal box.
    void TearDown() override { CDecompressImage::SetErrorDisplayProc(nullptr); }
};

// --- the base

TEST_F(Decoders, WaitsForTheHeaderAndGoesOnWhenMoreArrives)
{
    const std::string gif = GifFile(2, 2, {0, 1, 1, 0});
    CDecompressGif decoder(Uint32(gif.size()), true);
    Uint32 w, h;
    // Twelve bytes are one short of the 13 that a GIF's signature (6) and screen descriptor (7)
    // take, so no size can be known yet.
    EXPECT_FALSE(decoder.Decompress(gif.data(), 12));
    EXPECT_FALSE(decoder.GetSize(w, h));
    std::string moved = gif;     // the owner's buffer may move between calls
    // The second call passes the file from its start again, in another buffer. A decoder that kept
    // a pointer into the first buffer, and not an offset, would depend on memory the owner may
    // have given up.
    EXPECT_TRUE(decoder.Decompress(moved.data(), Uint32(moved.size())));
    ASSERT_TRUE(decoder.GetSize(w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
}

TEST_F(Decoders, DrawsWhiteBeforeAnyRowAndTheRowsOnceThere)
{
    // Index 0 is red and index 1 blue, so the indexes 1, 0 give a blue pixel, then a red one. The
    // length 6 is spelled out because the literal holds zero bytes that would otherwise end it.
    const std::string gif = GifFile(2, 1, {1, 0}, std::string("\xFF\0\0\0\0\xFF", 6));
    CDecompressGif decoder(Uint32(gif.size()), true);
    TImageObj* dest = UGraphics::NewCompatibleImage(4, 1);
    UGraphics::SetInkColor(dest, color_Black);
    // Black first, so that white found later can come from Draw and not from a fresh image.
    UGraphics::FillRect(dest, SRect(0, 0, 4, 1));
    decoder.Draw(dest, SPoint(0, 0), SPoint(0, 0), 2, 1);
    EXPECT_EQ(ReadImage(dest).rgb.substr(0, 6), std::string(6, '\xFF'));
    decoder.Decompress(gif.data(), Uint32(gif.size()));
    decoder.Draw(dest, SPoint(2, 0), SPoint(0, 0), 2, 1);
    EXPECT_EQ(ReadImage(dest).rgb.substr(6), std::string("\0\0\xFF\xFF\0\0", 6));
    UGraphics::DisposeImage(dest);
}

TEST_F(Decoders, ADetachedImageIsTheCallersAlone)
{
    const std::string gif = GifFile(2, 2, {0, 1, 1, 0});
    TImageObj* image;
    {
        // The decoder lives in an inner block so that it is destroyed before the detached image is
        // read. An image still owned by it would be gone by then.
        CDecompressGif decoder(Uint32(gif.size()), true);
        decoder.Decompress(gif.data(), Uint32(gif.size()));
        image = decoder.DetachImagePtr();
        ASSERT_NE(image, nullptr);
        // After detaching, the decoder must answer consistently and must not hand out the caller's
        // image again.
        EXPECT_EQ(decoder.GetImagePtr(), decoder.GetImagePtr());
        EXPECT_NE(decoder.GetImagePtr(), image);
    }
    EXPECT_EQ(ReadImage(image).rgb, std::string("\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0", 12));
    UGraphics::DisposeImage(image);
}

TEST_F(Decoders, ErrorsAreShownUnlessSilentAndAlwaysRaised)
{
    // One wrong letter in the signature, followed by enough bytes that the decoder refuses the
    // file and does not wait for more.
    const std::string junk = "GIT89a" + std::string(20, '\0');
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        ModalBoxRecorder::Reset();
        CDecompressGif decoder(Uint32(junk.size()), silent);
        try {
            decoder.Decompress(junk.data(), Uint32(junk.size()));
            ADD_FAILURE() << "no error";
        } catch (const CErrorMessage& e) {
            EXPECT_EQ(Text(e), "Not a GIF file");
            EXPECT_EQ(e.type, kErrBadFormat.type);
            EXPECT_EQ(e.id, kErrBadFormat.id);
            EXPECT_TRUE(e.silent);    // shown here or not at all, never again by the application
        }
        // The exception comes in both modes; silence changes just the number of boxes shown.
        EXPECT_EQ(ModalBoxRecorder::Last().count, silent ? 0 : 1);
        if (!silent) {
            EXPECT_EQ(ModalBoxRecorder::Last().title, "Image Error");
            EXPECT_EQ(ModalBoxRecorder::Last().text, "Not a GIF file");
        }
    }
}

// The display proc below captures nothing, so the text it receives is passed to the test through
// this variable.
std::string gShown;

TEST_F(Decoders, AHigherLayerShowsTheErrorItsOwnWay)
{
    CDecompressImage::SetErrorDisplayProc([](const Uint8* inText) {
        gShown.assign(reinterpret_cast<const char*>(inText + 1), inText[0]);
    });
    // The second letter of the "BM" signature is wrong, and the 62 bytes are more than the 54 of
    // the usual two headers.
    const std::string bmp = "BA" + std::string(60, '\0');
    CDecompressBitmap decoder(Uint32(bmp.size()), false);
    EXPECT_THROW(decoder.Decompress(bmp.data(), Uint32(bmp.size())), CErrorMessage);
    EXPECT_EQ(gShown, "Not a BITMAP file");
    // The decoder is not silent, yet no box appears: an installed proc replaces the modal box and
    // does not add to it.
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
}

TEST_F(Decoders, ErrorCodesGiveTheirTextsAndKinds)
{
    struct SRow { Uint8 code; const char* text; SErrorCode error; };
    for (const SRow& row : {SRow{1, "Insufficient memory", kErrOutOfMemory},
                            SRow{2, "Unsupported format", kErrNotSupported},
                            SRow{3, "Invalid file structure", kErrBadFormat}}) {
        CErrorMessage e(row.code);
        EXPECT_EQ(Text(e), row.text);
        EXPECT_EQ(SErrorCode(e.type, e.id), row.error);
        // A code outside the rows above must leave the text that is already there.
        e.SetErrorMessage(Uint8(9));
        EXPECT_EQ(Text(e), row.text);
    }
}

// A skip whose size comes from the file, so large that offset + size wraps: the picture
// ends before it, whatever total the owner announced.
TEST_F(Decoders, ASkipBeyondTheTotalNeverWraps)
{
    // The last argument is the size that the skip takes from the file. In 32 bits, offset 14 +
    // 0xFFFFFFFF gives 13, which would look like a place already passed.
    std::string bmp = BmpFile(1, 1, 24, "", std::string(4, '\0'), 0, 0, 0xFFFFFFFF);
    // With the total 0xFFFFFFFF no 32-bit sum can exceed the total, so a check of offset + size
    // against it would let the skip through. Both totals must end in the same error.
    for (Uint32 total : {Uint32(bmp.size()), 0xFFFFFFFFu}) {
        CDecompressBitmap decoder(total, true);
        try {
            decoder.Decompress(bmp.data(), Uint32(bmp.size()));
            ADD_FAILURE() << "no error with the total " << total;
        } catch (const CErrorMessage& e) {
            EXPECT_EQ(Text(e), "Unexpected end");
        }
    }
}

// --- GIF

TEST_F(Decoders, GifCodeSizesOutsideTwoToEightAreRefused)
{
    for (Uint8 size : {Uint8(1), Uint8(9), Uint8(0)}) {
        std::string gif = GifFile(2, 2, {0, 1, 1, 0});
        // The image descriptor takes 10 bytes from its 0x2C separator, so the byte after it is the
        // code size. This relies on no earlier byte of the file being 0x2C.
        gif[gif.find('\x2C') + 10] = char(size);
        EXPECT_EQ(DecodeError("gif", gif), "Bad symbol size") << int(size);
    }
}

TEST_F(Decoders, GifOfNoWidthOrHeightIsInvalid)
{
    for (auto [w, h] : {std::pair{0u, 3u}, std::pair{3u, 0u}}) {
        // The screen is a valid 3 by 3, so the refusal can come from the image's own size alone.
        std::string gif = GifHeader(3, 3, std::string("\0\0\0\xFF\xFF\xFF", 6)) + GifImage(w, h, {}) + ";";
        EXPECT_EQ(DecodeError("gif", gif), "Invalid file structure");
    }
}

TEST_F(Decoders, GifTooLargeFailsBeforeAnyAllocation)
{
    // 65535 is the largest side a GIF can state. The 4,294,836,225 pixels still fit 32 bits, but
    // their size at three or more bytes each does not.
    std::string gif = GifHeader(65535, 65535, std::string("\0\0\0\xFF\xFF\xFF", 6)) +
                      GifImage(65535, 65535, {0, 1});
    EXPECT_EQ(DecodeError("gif", gif), "Insufficient memory");
}

TEST_F(Decoders, GifExtensionsAreSkippedWithAllTheirSubBlocks)
{
    const std::string table("\0\0\0\xFF\xFF\xFF", 6);
    // Three sub-blocks of 3, 2 and 1 bytes, each after its length: 4 + 3 + 2 = 9 bytes. The
    // literals are split because a hex escape would swallow the letters a to f that follow it.
    const std::string blocks = std::string("\x03" "abc" "\x02" "de" "\x01" "f", 9);
    for (char label : {'\x01', '\xFE', '\xFF', '\x77'}) {
        SCOPED_TRACE(int(Uint8(label)));
        // Plain text (0x01) and application (0xFF) extensions open with a fixed block of 12 and 11
        // bytes; the comment and the unknown label 0x77 go straight to their sub-blocks.
        std::string first = label == '\x01' ? std::string("\x0C", 1) + std::string(12, 'p')
                          : label == '\xFF' ? std::string("\x0B" "QUORVEL1.00", 12) : "";
        std::string gif = GifHeader(2, 1, table) + '\x21' + label + first + blocks + '\0' +
                          GifImage(2, 1, {1, 0}) + ";";
        // Fed byte by byte, so the skipping is interrupted within lengths and blocks and has to
        // resume. A wrong count would make the image descriptor be missed.
        std::vector<SFrame> frames = DecodeInPieces("gif", gif, 1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].rgb, std::string("\xFF\xFF\xFF\0\0\0", 6));
    }
}

TEST_F(Decoders, GifWithoutAnyColourTableIsDrawnInGreys)
{
    std::string gif = GifHeader(4, 1) + GifImage(4, 1, {0, 1, 2, 3}) + ";";
    std::vector<SFrame> frames = DecodeInPieces("gif", gif, 7);
    ASSERT_EQ(frames.size(), 1u);
    // Four indexes spread evenly from black to white: the step is 255 / 3 = 0x55, so index 2 gives
    // 0xAA.
    EXPECT_EQ(frames[0].rgb, std::string("\0\0\0\x55\x55\x55\xAA\xAA\xAA\xFF\xFF\xFF", 12));
}

// A two-colour table and indexes up to 3: the entries beyond the table read as black.
TEST_F(Decoders, GifIndexesBeyondTheTableAreBlack)
{
    // Two is the smallest code size accepted, so data for a two-colour table can still hold the
    // indexes 2 and 3.
    std::string gif = GifFile(4, 1, {0, 1, 2, 3}, std::string("\xFF\0\0\0\xFF\0", 6));
    std::vector<SFrame> frames = DecodeInPieces("gif", gif, 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rgb, std::string("\xFF\0\0\0\xFF\0\0\0\0\0\0\0", 12));
}

TEST_F(Decoders, GifDataWithoutEndCodeEndsAtItsTerminatorOnceEveryRowIsOut)
{
    const std::string table("\0\0\0\xFF\xFF\xFF", 6);
    std::string image = GifImage(2, 2, {0, 1, 1, 0});
    // The first 10 bytes of the image are its descriptor; the data is then built anew, with false
    // leaving out the end code.
    std::string complete = GifHeader(2, 2, table) + image.substr(0, 10) +
                           GifImageData({0, 1, 1, 0}, 2, false) + ";";
    EXPECT_EQ(DecodeError("gif", complete), "");
    // Three of four pixels: the second row is never finished, so the terminator comes too early
    // and the missing end code is no longer forgiven.
    std::string shortData = GifHeader(2, 2, table) + image.substr(0, 10) + GifImageData({0, 1, 1}, 2, false) + ";";
    EXPECT_EQ(DecodeError("gif", shortData), "Invalid file structure");
}

// The code size 2 makes clear 4, end 5 and the first free code 6, read as 3 bits from the low end.
// In 0x3C the low bits 100 are the clear code 4 and the next 111 are code 7.
TEST_F(Decoders, GifCodeBeyondTheTableIsInvalid)
{
    // after a clear code, code 7 while the next free code is 6
    std::string gif = GifHeader(2, 1, std::string("\0\0\0\xFF\xFF\xFF", 6)) +
                      GifImage(2, 1, {0, 1}).substr(0, 10) + std::string("\x02\x02\x3C\x00\x00", 5) + ";";
    EXPECT_EQ(DecodeError("gif", gif), "Invalid file structure");
}

// Each row of the first pass stands in for the seven below it until their passes come.
TEST_F(Decoders, GifInterlacedShowsRowsZeroToSevenAfterItsFirstRow)
{
    std::vector<Uint8> indexes(16 * 2, 0);
    indexes[0] = indexes[1] = 1;     // first row of the data: row 0, black on white
    // one-byte sub-blocks, so that the rows arrive one by one
    std::string gif = GifHeader(2, 16, std::string("\xFF\xFF\xFF\0\0\0", 6)) +
                      GifImage(2, 16, {}, true).substr(0, 10) + GifImageData(indexes, 2, true, 1) + ";";
    CDecompressGif decoder(Uint32(gif.size()), true);
    // The 13 bytes of header, 6 of colour table and 10 of image descriptor; the loop then adds one
    // byte a call and stops at the first call that shows row 0 in black.
    const Uint32 before = 13 + 6 + 10;
    for (Uint32 n = before; n < gif.size(); n++) {
        decoder.Decompress(gif.data(), n);
        if (decoder.GetImagePtr() && ReadImage(decoder.GetImagePtr()).rgb[0] == '\0')
            break;
    }
    ASSERT_NE(decoder.GetImagePtr(), nullptr);
    SFrame frame = ReadImage(decoder.GetImagePtr());
    // A row is 2 pixels of 3 bytes, so row * 6 is its first byte. Row 8 is the next row of the
    // first pass, and black there would mean the fill had run too far.
    for (Uint32 row = 0; row < 8; row++)
        EXPECT_EQ(Uint8(frame.rgb[row * 6]), 0) << row;
    EXPECT_EQ(Uint8(frame.rgb[8 * 6]), 0xFF) << "rows below stay white until decoded";
}

TEST_F(Decoders, GifFramesComeOneACallWithTheirControlBlocks)
{
    const std::string table("\0\0\0\xFF\xFF\xFF", 6);
    // After the label 0xF9 and the length 4 come the flags, the delay with its low byte first, and
    // the transparent index. Here the flag 1 turns transparency on, the delay is 10 and the index
    // is 1.
    const std::string control = std::string("\x21\xF9\x04\x01\x0A\x00\x01\x00", 8);
    const std::string control2 = std::string("\x21\xF9\x04\x00\x14\x00\x00\x00", 8);
    std::string gif = GifHeader(2, 1, table) + control + GifImage(2, 1, {1, 0}) + GifImage(2, 1, {0, 1}) +
                      control2 + GifImage(2, 1, {1, 1}) + ";";
    CDecompressGif decoder(Uint32(gif.size()), true);
    Uint32 delays[3], flags[3];
    std::string masks[3];
    for (int frame = 0; frame < 3; frame++) {
        // The whole file is passed every time, yet a call stops after one frame, so the caller can
        // take the picture, mask and delay before the next frame replaces them.
        decoder.Decompress(gif.data(), Uint32(gif.size()));
        ASSERT_TRUE(decoder.mIsCompleteImage) << frame;
        delays[frame] = decoder.mCtrBlock.delay;
        flags[frame] = decoder.mCtrBlock.flags;
        TImageObj* mask = decoder.GetTransMask();
        // No mask is noted as "", which is what the third frame must give, its flags being 0.
        masks[frame] = mask ? ReadImage(mask).rgb : "";
        UGraphics::DisposeImage(mask);
        UGraphics::DisposeImage(decoder.DetachImagePtr());
    }
    // The third call stopped at the end of its frame; the trailer is read by one more call, and
    // the file counts as complete after that.
    EXPECT_FALSE(decoder.IsComplete());
    decoder.Decompress(gif.data(), Uint32(gif.size()));
    EXPECT_TRUE(decoder.IsComplete());
    EXPECT_EQ(delays[0], 10u);
    EXPECT_EQ(delays[1], 10u);      // no control block of its own: the first one's values stay
    EXPECT_EQ(delays[2], 20u);
    EXPECT_EQ(flags[2], 0u);
    // index 1 is transparent: white in the mask where it is
    EXPECT_EQ(masks[0], std::string("\xFF\xFF\xFF\0\0\0", 6));
    EXPECT_EQ(masks[1], std::string("\0\0\0\xFF\xFF\xFF", 6));
    EXPECT_EQ(masks[2], "");
}

// The last frame stays the decoder's picture when the next call only finds the trailer.
TEST_F(Decoders, GifKeepsItsPictureWhenTheFileEndsOnALaterCall)
{
    std::string gif = GifFile(2, 1, {1, 0});
    CDecompressGif decoder(Uint32(gif.size()), true);
    decoder.Decompress(gif.data(), Uint32(gif.size()));
    EXPECT_FALSE(decoder.IsComplete());
    decoder.Decompress(gif.data(), Uint32(gif.size()));
    ASSERT_TRUE(decoder.IsComplete());
    TImageObj* image = decoder.DetachImagePtr();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ReadImage(image).rgb, std::string("\xFF\xFF\xFF\0\0\0", 6));
    UGraphics::DisposeImage(image);
}

// --- BMP

std::string Gray2Table()
{
    // BMP table entries take four bytes, three colours and a filler, so these 8 bytes are black
    // and white.
    return std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
}

TEST_F(Decoders, BmpColourCountsAboveTheDepthsTableAreRefused)
{
    // 257 is one above what 8 bits can index. At four bytes an entry, 0x40000001 entries wrap to a
    // table of 4 bytes, which would look harmless if the size were checked after the
    // multiplication.
    for (Uint32 used : {257u, 0x40000001u, 0xFFFFFFFFu}) {
        std::string bmp = BmpFile(1, 1, 8, Gray2Table(), std::string(4, '\0'), used);
        EXPECT_EQ(DecodeError("bmp", bmp), "Invalid file structure") << used;
    }
}

TEST_F(Decoders, BmpSizesThatCannotBeHeldAreOutOfMemory)
{
    struct SRow { Int32 width, height; Uint16 bits; };
    // In 32 bits, 0x40000000 bytes a row times 4 rows wraps to 0. For 100000 x 100000 at 1 bit the
    // file's rows take 1.25 billion bytes, which fit, but the 10 billion pixels do not. INT32_MIN
    // has no positive counterpart, so negating it overflows.
    for (const SRow& row : {SRow{0x7FFFFFFF, 1, 32}, SRow{0x40000000, 4, 8}, SRow{100000, 100000, 1},
                            SRow{-5, 5, 24}, SRow{5, INT32_MIN, 24}}) {
        std::string bmp = BmpFile(row.width, row.height, row.bits, "", std::string(16, '\0'));
        EXPECT_EQ(DecodeError("bmp", bmp), "Insufficient memory") << row.width << " x " << row.height;
    }
}

TEST_F(Decoders, BmpCompressedOrOfOtherDepthsIsUnsupported)
{
    // Each of the three files has one value out of place: the compression 1, the depth 3, and the
    // size 12 in the argument that ASkipBeyondTheTotalNeverWraps fills with 0xFFFFFFFF.
    EXPECT_EQ(DecodeError("bmp", BmpFile(2, 2, 8, Gray2Table(), std::string(8, '\0'), 2, 1)), "Unsupported format");
    EXPECT_EQ(DecodeError("bmp", BmpFile(2, 2, 3, Gray2Table(), std::string(8, '\0'), 2)), "Unsupported format");
    EXPECT_EQ(DecodeError("bmp", BmpFile(2, 2, 8, Gray2Table(), std::string(8, '\0'), 2, 0, 12)),
              "Unsupported format");
}

TEST_F(Decoders, BmpOneBitWithoutColourCountTakesTwoColours)
{
    // rows bottom first: bottom row black-white, top row white-black
    std::string rows = std::string("\x40\0\0\0\x80\0\0\0", 8);
    // With no colour count given, the depth decides: 1 bit means two entries. Reading more would
    // eat the rows as colours. 0x40 is the bits 0, 1, black then white, and 0x80 the reverse; the
    // other three bytes pad a row to four.
    std::vector<SFrame> frames = DecodeInPieces("bmp", BmpFile(2, 2, 1, Gray2Table(), rows), 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rgb, std::string("\xFF\xFF\xFF\0\0\0\0\0\0\xFF\xFF\xFF", 12));
}

TEST_F(Decoders, BmpArrivingInPiecesShowsItsBottomRowsFirst)
{
    std::string rows;
    for (int r = 0; r < 4; r++)
        rows += std::string(3, char(0x40 * r)) + std::string(1, '\0');
    std::string bmp = BmpFile(1, 4, 24, "", rows);
    CDecompressBitmap decoder(Uint32(bmp.size()), true);
    // A row is 3 bytes and 1 of padding, so 8 bytes short means that two of the four rows are
    // there: values 0x00 and 0x40.
    EXPECT_TRUE(decoder.Decompress(bmp.data(), Uint32(bmp.size() - 8)));
    SFrame frame = ReadImage(decoder.GetImagePtr());
    // The first row of the data is the bottom one, so 0x40 stands above 0x00 in the lower half,
    // while the upper half is still white.
    EXPECT_EQ(frame.rgb.substr(6), std::string("\x40\x40\x40\0\0\0", 6));
    EXPECT_EQ(frame.rgb.substr(0, 6), std::string(6, '\xFF'));
    // Two more bytes complete no row, so the call reports nothing new to show.
    EXPECT_FALSE(decoder.Decompress(bmp.data(), Uint32(bmp.size() - 6)));
    EXPECT_TRUE(decoder.Decompress(bmp.data(), Uint32(bmp.size())));
    EXPECT_TRUE(decoder.IsComplete());
}

// Rows go after the table when the data offset points into the headers or the table, and
// after the gap when it points beyond.
TEST_F(Decoders, BmpDataOffsetIsHonouredOnlyPastTheTable)
{
    const std::string rows("\x40\0\0\0\x80\0\0\0", 8);
    const std::string want("\xFF\xFF\xFF\0\0\0\0\0\0\xFF\xFF\xFF", 12);
    const std::string gap = "gap!";
    struct SRow { Uint32 offset; std::string between; };
    // The headers and the two-entry table end at 14 + 40 + 8 = 62. The offsets 0, 14, 20 and 58
    // lie before that and the rows follow at 62; 66 skips the four bytes of the gap.
    for (const SRow& row : {SRow{0, ""}, SRow{14, ""}, SRow{20, ""}, SRow{58, ""}, SRow{66, gap}}) {
        std::string bmp = BmpFile(2, 2, 1, Gray2Table(), row.between + rows);
        // The offset is stored at bytes 10 to 13 of the file, low byte first: 66 becomes 42 00 00
        // 00 in hex.
        for (int i = 0; i < 4; i++)
            bmp[10 + i] = char(row.offset >> (8 * i));
        std::vector<SFrame> frames;
        // Fed in two ways, as the gap must also be skipped when its bytes arrive one at a time.
        for (Uint32 piece : {0u, 1u}) {
            try {
                frames = DecodeInPieces("bmp", bmp, piece);
            } catch (const CErrorMessage& e) {
                ADD_FAILURE() << "offset " << row.offset << ": " << Text(e);
                continue;
            }
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].rgb, want) << "offset " << row.offset << " in pieces of " << piece;
        }
    }
}

} // namespace
