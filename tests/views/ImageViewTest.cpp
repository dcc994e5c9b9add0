// The picture views fed by real decoders on real pictures, as the viewer window feeds them:
// sizing, drawing while decoding and after, the hand-over of the decoder, the link.
#include "CImageView.h"
#include "CDecompressGif.h"
#include "PictureFiles.h"
#include "UEditText.h"
#include "UMouse.h"
#include "ViewKit.h"

#include <memory>
#include <stdexcept>

namespace {

// A picture of the decoder tests, made on first use.
std::string Picture(const std::string& inName)
{
    std::string error;
    PictureFiles::List(error);
    if (!error.empty())
        throw std::runtime_error("the pictures cannot be made: " + error);
    return PictureFiles::Read(inName);
}

// The part of a frame inside the rectangle.
SFrame Crop(const SFrame& inFrame, const SRect& inRect)
{
    SFrame f;
    f.width = Uint32(inRect.GetWidth());
    f.height = Uint32(inRect.GetHeight());
    for (Int32 y = inRect.top; y < inRect.bottom; y++)
        f.rgb += inFrame.rgb.substr(3 * (Uint32(y) * inFrame.width + Uint32(inRect.left)), 3 * f.width);
    return f;
}

// The view drawn in four quarters, each with its own update rectangle, as a window does.
SFrame DrawQuarters(CView& inView, Uint32 inCanvasWidth, Uint32 inCanvasHeight)
{
    TImageObj* canvas = UGraphics::NewCompatibleImage(inCanvasWidth, inCanvasHeight);
    const SRect& b = inView.mBounds;
    const Int32 midH = b.left + b.GetWidth() / 2, midV = b.top + b.GetHeight() / 3;
    for (const SRect& r : {SRect(b.left, b.top, midH, midV), SRect(midH, b.top, b.right, midV),
                           SRect(b.left, midV, midH, b.bottom), SRect(midH, midV, b.right, b.bottom)})
        inView.Draw(canvas, r, 32);
    const SFrame f = Crop(ReadImage(canvas), b);
    UGraphics::DisposeImage(canvas);
    return f;
}

// A GIF decoder that counts how often it is asked to draw.
class CCountingGif : public CDecompressGif {
public:
    using CDecompressGif::CDecompressGif;
    void Draw(TImageObj* inDest, const SPoint& inDestPt, const SPoint& inSourcePt, Uint32 inWidth,
              Uint32 inHeight, Uint32 inOptions) override
    {
        mDraws++;
        CDecompressGif::Draw(inDest, inDestPt, inSourcePt, inWidth, inHeight, inOptions);
    }
    int mDraws = 0;
};

std::string gLaunched;
int gLaunches = 0;

bool RecordLaunch(const void* inText, Uint32 inSize, Uint32* ioStart, Uint32*)
{
    gLaunched.assign(static_cast<const char*>(inText), inSize);
    gLaunches += *ioStart == 0;
    return true;
}

std::string Tooltip(const CView& inView)
{
    const Uint8* t = static_cast<const Uint8*>(inView.mTooltipMsg1);
    return t ? std::string(reinterpret_cast<const char*>(t + 1), t[0]) : "(none)";
}

class StillPicture : public testing::Test {
protected:
    void SetUp() override
    {
        mBytes = Picture("gif-rose.gif");
        ASSERT_FALSE(mBytes.empty());
        mReference = PictureFiles::Reference("gif-rose.gif").at(0);
        mDecoder = std::make_unique<CCountingGif>(Uint32(mBytes.size()), true);
    }

    // Feeds the first bytes as the window does; how often the view's bounds changed.
    int Feed(CImageView& ioView, Uint32 inUpTo, Uint32 inPiece = 97)
    {
        int resized = 0;
        for (Uint32 n = inPiece; n < inUpTo + inPiece; n += inPiece) {
            const std::string copy = mBytes.substr(0, std::min(n, inUpTo));
            while (mDecoder->Decompress(copy.data(), Uint32(copy.size())))
                resized += ioView.SetImage(0, 0);
        }
        return resized;
    }

    std::string mBytes;
    SFrame mReference;
    std::unique_ptr<CCountingGif> mDecoder;
    CLogHandler mHandler;
};

TEST_F(StillPicture, GrowsOnceDrawsWhileDecodingThenFromTheHandedOverPicture)
{
    CImageView view(&mHandler, SRect(7, 5, 7, 5), mDecoder.get());
    EXPECT_FALSE(view.SetImage(0, 0)) << "no size known yet";
    EXPECT_EQ(Feed(view, Uint32(mBytes.size()) / 2), 1);
    EXPECT_EQ(RectText(view.mBounds),
              RectText(SRect(7, 5, 7 + Int32(mReference.width), 5 + Int32(mReference.height))));
    EXPECT_FALSE(view.FinishImage()) << "the decoder is not complete";
    DrawQuarters(view, 7 + mReference.width, 5 + mReference.height);
    EXPECT_EQ(mDecoder->mDraws, 4);

    Feed(view, Uint32(mBytes.size()));
    EXPECT_FALSE(view.SetImage(0, 0)) << "later calls only redraw";
    ASSERT_TRUE(view.FinishImage());
    EXPECT_TRUE(view.mIsComplete);
    mDecoder.reset();       // the owner may delete it now
    const SFrame drawn = DrawQuarters(view, 7 + mReference.width, 5 + mReference.height);
    EXPECT_TRUE(drawn.rgb == mReference.rgb) << "the picture drawn differs from the reference";
}

TEST_F(StillPicture, ExplicitSizesLeaveThePictureSizeAndNoDecoderNoSize)
{
    CImageView view(&mHandler, SRect(0, 0, 0, 0), nullptr);
    EXPECT_FALSE(view.SetImage(0, 40));
    EXPECT_TRUE(view.SetImage(30, 40));
    EXPECT_EQ(RectText(view.mBounds), "0,0,30,40");
    EXPECT_EQ(view.mWidth, 0u);
    EXPECT_FALSE(view.SetImage(30, 40));
}

TEST_F(StillPicture, ADetachedDecoderIsNeverTouchedAgainAndTheRowsSoFarStay)
{
    CImageView view(&mHandler, SRect(0, 0, 0, 0), mDecoder.get());
    Feed(view, Uint32(mBytes.size()) - 40);     // cut short: never completes
    ASSERT_FALSE(mDecoder->IsComplete());
    const SFrame before = DrawQuarters(view, mReference.width, mReference.height);
    view.DetachDecoder();
    const SFrame after = DrawQuarters(view, mReference.width, mReference.height);
    EXPECT_EQ(mDecoder->mDraws, 4) << "the detached decoder was asked to draw";
    EXPECT_TRUE(after.rgb == before.rgb) << "the rows decoded so far are not kept";
    mDecoder.reset();
    EXPECT_FALSE(view.FinishImage());
    EXPECT_FALSE(view.SetImage(0, 0));
    EXPECT_FALSE(view.mIsComplete);
}

// --- the link

struct SURLCase {
    const char* url;        // length-prefixed as given; nullptr for none
    const char* comment;
    const char* storedURL;  // after the call; "(none)" for none
    const char* tooltip;
};

const Uint8* P(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

std::string Stored(THdlObj* inText)
{
    if (!inText)
        return "(none)";
    StHdlLock lock(inText);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(inText));
}

TEST(ImageLink, SetURLKeepsEarlierTextsAndShowsTheCommentFirst)
{
    const SURLCase steps[] = {
        {"\x0Dhttp://a.test", nullptr, "http://a.test", "http://a.test"},
        {"\x00", "\x05Roses", "http://a.test", "Roses"},
        {nullptr, nullptr, "http://a.test", "(none)"},
        {"\x0Dhttp://b.test", "\x00", "http://b.test", "http://b.test"},
    };
    CLogHandler handler;
    CImageView view(&handler, SRect(0, 0, 10, 10), nullptr);
    for (const SURLCase& s : steps) {
        view.SetURL(s.url ? P(s.url) : nullptr, s.comment ? P(s.comment) : nullptr);
        EXPECT_EQ(Stored(view.mURL), s.storedURL);
        EXPECT_EQ(Tooltip(view), s.tooltip);
    }
    EXPECT_EQ(Stored(view.mComment), "Roses");
}

TEST(ImageLink, LeftReleaseOpensTheAddressAndTheCursorShowsTheLink)
{
    TLaunchURLProc saved = gLaunchURLProc;
    gLaunchURLProc = RecordLaunch;
    gLaunches = 0;
    CLogHandler handler;
    CImageView view(&handler, SRect(0, 0, 10, 10), nullptr);
    view.SetVisible(true);

    view.MouseEnter(Mouse(1, 1));
    view.MouseUp(Mouse(1, 1));
    EXPECT_EQ(gLaunches, 0) << "no address, nothing to open";
    EXPECT_EQ(UMouse::GetImage(), Uint32(mouseImage_Standard));

    view.SetURL(P("\x0Dhttp://a.test"), nullptr);
    view.MouseEnter(Mouse(1, 1));
    EXPECT_EQ(UMouse::GetImage(), Uint32(mouseImage_Link));
    view.MouseUp(Mouse(1, 1, mouseButton_Right));
    EXPECT_EQ(gLaunches, 0);
    view.MouseUp(Mouse(1, 1));
    EXPECT_EQ(gLaunches, 1);
    EXPECT_EQ(gLaunched, "http://a.test");
    view.MouseLeave(Mouse(20, 20));
    EXPECT_EQ(UMouse::GetImage(), Uint32(mouseImage_Standard));
    gLaunchURLProc = saved;
}

} // namespace
