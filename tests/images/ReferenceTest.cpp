// Every test picture, fed whole, byte by byte and in 7-byte and 1 KiB pieces, gives the pixels
// that an independent decoder reads from the same file.
#include "PictureFiles.h"
#include "CDecompressImage.h"
#include "UGraphics.h"

#include <gtest/gtest.h>

namespace {

// Compares the decoders with reference pixels, once for each pairing of picture kind and piece
// size. The test takes its SFeed, lists the pictures of that kind, decodes each in such pieces and
// checks the number of frames, then their sizes, then their pixels. FirstDifference turns a
// mismatch into text, and an empty text means the frames agree.
struct SFeed {
    const char* kind;
    Uint32 piece;       // 0: the whole picture at once
};

// Only the channels' high bits that the picture holds are compared.
std::string FirstDifference(const SFrame& inGot, const SFrame& inWant, Uint32 inBits)
{
    // With 5 bits the mask is 0xF8, so differences in the low three bits do not count.
    const Uint8 mask = Uint8(0xFF << (8 - inBits));
    for (size_t i = 0; i < inWant.rgb.size() && i < inGot.rgb.size(); i++)
        if ((inGot.rgb[i] ^ inWant.rgb[i]) & mask) {
            // At width 10, byte 38 belongs to pixel 12, which is column 2 of row 1, and is its
            // channel 2, blue.
            size_t pixel = i / 3;
            char text[128];
            std::snprintf(text, sizeof(text), "first at (%u, %u) channel %u: %u, want %u",
                          unsigned(pixel % inWant.width), unsigned(pixel / inWant.width), unsigned(i % 3),
                          unsigned(Uint8(inGot.rgb[i])), unsigned(Uint8(inWant.rgb[i])));
            return text;
        }
    return "";
}

class DecodesLikeReference : public testing::TestWithParam<SFeed> {
protected:
    static void SetUpTestSuite() { UGraphics::Init(); }
};

TEST_P(DecodesLikeReference, EveryPicture)
{
    std::string error;
    // Called first for its error text, which ListKind does not pass on.
    PictureFiles::List(error);
    ASSERT_EQ(error, "");
    const std::vector<SPicture> pictures = PictureFiles::ListKind(GetParam().kind);
    ASSERT_FALSE(pictures.empty());
    for (const SPicture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::vector<SFrame> frames;
        try {
            frames = DecodeInPieces(picture.kind, PictureFiles::Read(picture.name), GetParam().piece);
        } catch (const CErrorMessage& e) {
            // A picture that fails to decode is recorded and the rest are still tried.
            ADD_FAILURE() << "decoding failed: " << std::string(reinterpret_cast<const char*>(e.mErrorMessage + 1),
                                                                  e.mErrorMessage[0]);
            continue;
        }
        const std::vector<SFrame> want = PictureFiles::Reference(picture.name);
        // The counts must agree before the loop, which indexes both lists by the same number.
        ASSERT_EQ(frames.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i));
            ASSERT_EQ(frames[i].width, want[i].width);
            ASSERT_EQ(frames[i].height, want[i].height);
            EXPECT_EQ(FirstDifference(frames[i], want[i], picture.bits), "");
        }
    }
}

std::string FeedName(const testing::TestParamInfo<SFeed>& inInfo)
{
    // GoogleTest allows only letters, digits and underscores here, giving names such as
    // gif_pieces_of_7 and jpeg_whole.
    return std::string(inInfo.param.kind) + "_" +
           (inInfo.param.piece ? "pieces_of_" + std::to_string(inInfo.param.piece) : std::string("whole"));
}

INSTANTIATE_TEST_SUITE_P(Feeds, DecodesLikeReference,
                         testing::Values(SFeed{"jpeg", 0}, SFeed{"jpeg", 1}, SFeed{"jpeg", 7}, SFeed{"jpeg", 1024},
                                         SFeed{"gif", 0}, SFeed{"gif", 1}, SFeed{"gif", 7}, SFeed{"gif", 1024},
                                         SFeed{"bmp", 0}, SFeed{"bmp", 1}, SFeed{"bmp", 7}, SFeed{"bmp", 1024},
                                         SFeed{"pict", 0}, SFeed{"pict", 1}, SFeed{"pict", 7}, SFeed{"pict", 1024}),
                         FeedName);

} // namespace
