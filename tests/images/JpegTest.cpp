// The JPEG decoder's own edges: when the library starts, pictures it refuses, and scans
// shown as they complete.
#include "PictureFiles.h"
#include "CDecompressJpeg.h"
#include "ModalBoxRecorder.h"
#include "UGraphics.h"

#include <gtest/gtest.h>

namespace {

std::string Text(const CErrorMessage& inError)
{
    return std::string(reinterpret_cast<const char*>(inError.mErrorMessage + 1), inError.mErrorMessage[0]);
}

class Jpeg : public testing::Test {
protected:
    static void SetUpTestSuite() { UGraphics::Init(); }

    void SetUp() override
    {
        std::string error;
        PictureFiles::List(error);
        ASSERT_EQ(error, "");
    }

    // The error text of the whole file fed at once; "" when it decodes.
    static std::string Refusal(const std::string& inBytes)
    {
        try {
            CDecompressJpeg decoder(Uint32(inBytes.size()), true);
            decoder.Decompress(inBytes.data(), Uint32(inBytes.size()));
            return decoder.IsComplete() ? "" : "not complete";
        } catch (const CErrorMessage& e) {
            return Text(e);
        }
    }
};

// The library starts once 12 KiB have arrived, 7 KiB of a smaller file, or the whole of one
// smaller still.
TEST_F(Jpeg, StartsOnceEnoughHasArrived)
{
    struct SRow { const char* name; Uint32 start; };
    for (const SRow& row : {SRow{"jpeg-large.jpg", 12288}, SRow{"jpeg-cut.jpg", 7168}, SRow{"jpeg-tiny.jpg", 0}}) {
        SCOPED_TRACE(row.name);
        const std::string bytes = PictureFiles::Read(row.name);
        const Uint32 start = row.start ? row.start : Uint32(bytes.size());
        ASSERT_LT(start, bytes.size() + 1);
        CDecompressJpeg decoder(Uint32(bytes.size()), true);
        Uint32 w, h;
        decoder.Decompress(bytes.data(), start - 1);
        EXPECT_FALSE(decoder.GetSize(w, h));
        decoder.Decompress(bytes.data(), start);
        EXPECT_TRUE(decoder.GetSize(w, h));
    }
}

TEST_F(Jpeg, RefusesWhatItCannotShow)
{
    EXPECT_EQ(Refusal(PictureFiles::Read("jpeg-cmyk.jpg")), "Unsupported format");
    EXPECT_EQ(Refusal(PictureFiles::Read("jpeg-12-bit.jpg")), "Invalid file structure");
    EXPECT_EQ(Refusal(std::string("\xFF\xD8\xFF\xD9", 4)), "Invalid file structure");
    EXPECT_EQ(Refusal("GIF89a" + std::string(100, '\0')), "Invalid file structure");
}

TEST_F(Jpeg, ARefusalIsShownUnlessSilentAndTheDecoderStops)
{
    ModalBoxRecorder::Reset();
    const std::string bytes = PictureFiles::Read("jpeg-cmyk.jpg");
    CDecompressJpeg decoder(Uint32(bytes.size()), false);
    EXPECT_THROW(decoder.Decompress(bytes.data(), Uint32(bytes.size())), CErrorMessage);
    EXPECT_EQ(ModalBoxRecorder::Last().text, "Unsupported format");
    EXPECT_FALSE(decoder.Decompress(bytes.data(), Uint32(bytes.size())));
}

// Each scan of a progressive file is shown whole: the picture is refined pass by pass.
TEST_F(Jpeg, ProgressiveFileShowsEveryScanWhole)
{
    const std::string bytes = PictureFiles::Read("jpeg-large-progressive.jpg");
    const SFrame final = PictureFiles::Reference("jpeg-large-progressive.jpg")[0];
    CDecompressJpeg decoder(Uint32(bytes.size()), true);
    Uint32 passes = 0;
    std::string previous;
    for (Uint32 have = 1024; !decoder.IsComplete(); have += 1024) {
        if (!decoder.Decompress(bytes.data(), have < bytes.size() ? have : Uint32(bytes.size())))
            continue;
        SFrame shown = ReadImage(decoder.GetImagePtr());
        if (shown.rgb != previous && shown.rgb.find(std::string(3 * shown.width, '\xFF')) == std::string::npos)
            passes++;
        previous = shown.rgb;
    }
    EXPECT_GT(passes, 3u) << "whole pictures before the end";
    EXPECT_EQ(ReadImage(decoder.GetImagePtr()).rgb, final.rgb);
}

} // namespace
