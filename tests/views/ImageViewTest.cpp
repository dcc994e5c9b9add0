// The picture views fed by real decoders on real pictures, as the viewer window feeds them:
// sizing, drawing while decoding and after, the hand-over of the decoder, the link, and the
// animated GIF's composition, timing and controls.
#include "CImageView.h"
#include "CDecompressGif.h"
#include "PictureBuilders.h"
#include "PictureFiles.h"
#include "UApplication.h"
#include "UEditText.h"
#include "UKeyboard.h"
#include "UMouse.h"
#include "UTimer.h"
#include "ViewKit.h"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// A picture of the decoder tests, made on first use.
std::string Picture(const std::string& inName)
{
    // A failure is reported through the string. It becomes an exception because a gtest ASSERT
    // returns void and so cannot stand in a function that returns a value.
    std::string error;
    PictureFiles::List(error);
    if (!error.empty())
        throw std::runtime_error("the pictures cannot be made: " + error);
    return PictureFiles::Read(inName);
}

// The part of a frame inside the rectangle.
SFrame Crop(const SFrame& inFrame, const SRect& inRect)
{
    // Frames hold three bytes per pixel, row after row without padding. In a frame 11 pixels wide,
    // a rectangle at 7,5 starts at byte 3 * (5 * 11 + 7) = 186. The rectangle must lie inside the
    // frame, since substr shortens a row that runs past the end and throws when the start is
    // beyond it.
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
    // The view draws at its own bounds, not at 0,0, so the canvas must reach at least to the right
    // and bottom of mBounds for Crop to find the whole picture.
    TImageObj* canvas = UGraphics::NewCompatibleImage(inCanvasWidth, inCanvasHeight);
    const SRect& b = inView.mBounds;
    // The horizontal cut lies at a third of the height, so the parts are uneven and may be empty.
    // Bounds 2,3,6,5 give midH = 4 and midV = 3 + 2 / 3 = 3: the upper two rectangles have no
    // height and the lower two cover the picture.
    const Int32 midH = b.left + b.GetWidth() / 2, midV = b.top + b.GetHeight() / 3;
    // The rectangles meet at midH and midV without overlapping, and one call here makes four Draw
    // calls on the view. The tests that count draws rely on this four.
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
        // The call is counted and then passed on unchanged, so a test can tell whether the view
        // still draws through the decoder or from a picture of its own.
        mDraws++;
        CDecompressGif::Draw(inDest, inDestPt, inSourcePt, inWidth, inHeight, inOptions);
    }
    int mDraws = 0;
};

// RecordLaunch is a free function with no object to write to, so it leaves its results in these
// globals. A test has to zero gLaunches before it counts.
std::string gLaunched;
int gLaunches = 0;

bool RecordLaunch(const void* inText, Uint32 inSize, Uint32* ioStart, Uint32*)
{
    gLaunched.assign(static_cast<const char*>(inText), inSize);
    // The comparison adds 1 only when the start offset is 0, while the text above is replaced on
    // each call. The text is copied by its size, so it needs no terminator.
    gLaunches += *ioStart == 0;
    return true;
}

std::string Tooltip(const CView& inView)
{
    // The message is length-prefixed: the first byte holds the count and the characters follow it.
    // A null message becomes "(none)", which keeps it apart from an empty one.
    const Uint8* t = static_cast<const Uint8*>(inView.mTooltipMsg1);
    return t ? std::string(reinterpret_cast<const char*>(t + 1), t[0]) : "(none)";
}

// The tests make their views as locals, so a view is gone before the decoder and handler it points
// to. A test that resets mDecoder while its view lives must first have finished or detached that
// view.
class StillPicture : public testing::Test {
protected:
    void SetUp() override
    {
        mBytes = Picture("gif-rose.gif");
        ASSERT_FALSE(mBytes.empty());
        mReference = PictureFiles::Reference("gif-rose.gif").at(0);
        // The decoder is given the size of the whole file even in the tests that feed it less,
        // which is how a picture cut short stays incomplete.
        mDecoder = std::make_unique<CCountingGif>(Uint32(mBytes.size()), true);
    }

    // Feeds the first bytes as the window does; how often the view's bounds changed.
    int Feed(CImageView& ioView, Uint32 inUpTo, Uint32 inPiece = 97)
    {
        int resized = 0;
        // Each round hands over everything from the first byte, not just the new piece. With
        // inUpTo 250 and pieces of 97 the prefixes are 97, 194 and 250 bytes long. inPiece must
        // not be 0, or the loop would not advance.
        for (Uint32 n = inPiece; n < inUpTo + inPiece; n += inPiece) {
            // The copy lives for one round only, so the decoder meets the same bytes at a new
            // buffer each time and cannot rely on a pointer kept from an earlier call.
            const std::string copy = mBytes.substr(0, std::min(n, inUpTo));
            // One prefix may yield several steps, so Decompress is repeated until it returns
            // false, and the view is told after each step. SetImage's true adds 1 to the count.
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
    // Half the file is enough for the size to be known. The count of 1 shows that the bounds
    // change once, however many steps are reported after that.
    EXPECT_EQ(Feed(view, Uint32(mBytes.size()) / 2), 1);
    EXPECT_EQ(RectText(view.mBounds),
              RectText(SRect(7, 5, 7 + Int32(mReference.width), 5 + Int32(mReference.height))));
    EXPECT_FALSE(view.FinishImage()) << "the decoder is not complete";
    DrawQuarters(view, 7 + mReference.width, 5 + mReference.height);
    // Four draws for four rectangles: an unfinished picture is drawn through the decoder itself.
    EXPECT_EQ(mDecoder->mDraws, 4);

    // Feed starts again from the first 97 bytes, so the decoder is offered prefixes shorter than
    // what it has already seen before it gets the rest.
    Feed(view, Uint32(mBytes.size()));
    EXPECT_FALSE(view.SetImage(0, 0)) << "later calls only redraw";
    ASSERT_TRUE(view.FinishImage());
    EXPECT_TRUE(view.mIsComplete);
    mDecoder.reset();       // the owner may delete it now
    // With the decoder destroyed, these pixels can only come from the picture that FinishImage
    // took over.
    const SFrame drawn = DrawQuarters(view, 7 + mReference.width, 5 + mReference.height);
    EXPECT_TRUE(drawn.rgb == mReference.rgb) << "the picture drawn differs from the reference";
}

TEST_F(StillPicture, ExplicitSizesLeaveThePictureSizeAndNoDecoderNoSize)
{
    CImageView view(&mHandler, SRect(0, 0, 0, 0), nullptr);
    // A width of 0 asks for the decoder's size. There is no decoder here, so the given height of
    // 40 has no effect either.
    EXPECT_FALSE(view.SetImage(0, 40));
    EXPECT_TRUE(view.SetImage(30, 40));
    EXPECT_EQ(RectText(view.mBounds), "0,0,30,40");
    // The explicit size went into the bounds alone. Asking for the same size again changes
    // nothing, hence the false below.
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
    // The count is still the four of the first drawing, so the second one, made after the detach,
    // came from rows the view kept.
    EXPECT_EQ(mDecoder->mDraws, 4) << "the detached decoder was asked to draw";
    EXPECT_TRUE(after.rgb == before.rgb) << "the rows decoded so far are not kept";
    mDecoder.reset();
    // The decoder is gone by now, so these calls also show that the view no longer follows its old
    // pointer.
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
    // The stored text has no length byte, so its length is the size of the memory block. The lock
    // is held until the returned string has been built.
    StHdlLock lock(inText);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(inText));
}

TEST(ImageLink, SetURLKeepsEarlierTextsAndShowsTheCommentFirst)
{
    // The steps run on one view, so each builds on the one before. An empty address keeps the old
    // one, and two nulls keep the address but clear the tooltip. In the last step an empty comment
    // lets the address show, although "Roses" is still stored.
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
    // The hook is global and shared with other tests, so it is put back at the end. The checks in
    // between are EXPECTs, which do not return early and skip that.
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
    // Only the left button opens the link; the release after this one differs in nothing but the
    // button.
    view.MouseUp(Mouse(1, 1, mouseButton_Right));
    EXPECT_EQ(gLaunches, 0);
    view.MouseUp(Mouse(1, 1));
    EXPECT_EQ(gLaunches, 1);
    EXPECT_EQ(gLaunched, "http://a.test");
    view.MouseLeave(Mouse(20, 20));
    EXPECT_EQ(UMouse::GetImage(), Uint32(mouseImage_Standard));
    gLaunchURLProc = saved;
}

// --- the animated GIF

// A graphic control extension: flags, delay in hundredths of a second.
std::string Control(Uint8 inFlags, Uint16 inDelay)
{
    std::string out("\x21\xF9\x04", 3);
    out += char(inFlags);
    PutLittle16(out, inDelay);
    // The two zeros are the transparent index, unused here, and the block terminator. The length
    // is given because a plain literal would end at its first zero. The delay goes in low byte
    // first: 1000 becomes E8 03.
    return out + std::string("\0\0", 2);
}

std::string Image(Uint16 inLeft, Uint16 inTop, Uint16 inWidth, Uint16 inHeight, Uint8 inIndex)
{
    // Builds one rectangle of a single colour, placed by its left and top on the canvas. inIndex
    // must be 0 to 3, as kTable has four colours.
    std::string out(1, '\x2C');
    PutLittle16(out, inLeft);
    PutLittle16(out, inTop);
    PutLittle16(out, inWidth);
    PutLittle16(out, inHeight);
    out += '\0';
    return out + GifImageData(std::vector<Uint8>(Uint32(inWidth) * inHeight, inIndex), 2);
}

// Black (the background index), white, red, green.
const std::string kTable("\0\0\0\xFF\xFF\xFF\xFF\0\0\0\xFF\0", 12);

// The pixels as letters: K black, W white, R red, G green, ? other; rows split by '/'.
std::string Letters(const SFrame& inFrame)
{
    std::string out;
    for (Uint32 i = 0; i < inFrame.width * inFrame.height; i++) {
        // Testing i first keeps a slash from opening the text. A 4 by 2 red frame gives
        // "RRRR/RRRR".
        if (i && i % inFrame.width == 0)
            out += '/';
        // The cast to Uint8 matters where char is signed: a byte of 255 would otherwise read as -1
        // and match no colour.
        const Uint8 r = Uint8(inFrame.rgb[3 * i]), g = Uint8(inFrame.rgb[3 * i + 1]), b = Uint8(inFrame.rgb[3 * i + 2]);
        out += r == 0 && g == 0 && b == 0 ? 'K' : r == 255 && g == 255 && b == 255 ? 'W'
             : r == 255 && g == 0 && b == 0 ? 'R' : r == 0 && g == 255 && b == 0 ? 'G' : '?';
    }
    return out;
}

// mView is declared last and so destroyed first, before the decoder and the handler it was built
// with.
class AnimatedGif : public testing::Test {
protected:
    // Loads the whole file through a visible view, as the viewer window does, and finishes it.
    void Load(const std::string& inBytes)
    {
        mDecoder = std::make_unique<CDecompressGif>(Uint32(inBytes.size()), true);
        mView = std::make_unique<CAnimatedGifView>(&mHandler, SRect(2, 3, 2, 3), mDecoder.get());
        mView->SetVisible(true);
        while (mDecoder->Decompress(inBytes.data(), Uint32(inBytes.size())))
            mView->SetImage(0, 0);
        mView->SetImage(0, 0);      // the window's report when the last bytes arrive
        ASSERT_TRUE(mView->FinishImage());
        // From here on the frames must come from the view itself. A failed ASSERT above leaves
        // only Load, not the test that called it.
        mDecoder.reset();
    }

    std::string Shown()
    {
        const SRect& b = mView->mBounds;
        return Letters(DrawQuarters(*mView, Uint32(b.right), Uint32(b.bottom)));
    }

    void Tick()
    {
        // There is no timer for a picture of one frame, so this helper suits only files with
        // several.
        ASSERT_NE(mView->mImageTimer, nullptr);
        // Fires the frame timer by hand, and Process then delivers the tick, so the next frame can
        // be checked without waiting out its delay.
        UTimer::Simulate(mView->mImageTimer);
        UApplication::Process();
    }

    // Lets the real timer run until the frame is shown; false when it does not come within 2 s.
    bool WaitForFrame(Uint16 inFrame)
    {
        // The 2 s limit is far below the 10 s of kLong, so a frame that arrives in time was not
        // brought by its normal delay.
        const auto start = std::chrono::steady_clock::now();
        while (mView->mImageCount != inFrame && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            UApplication::ProcessAndSleep();
        return mView->mImageCount == inFrame;
    }

    CLogHandler mHandler;
    std::unique_ptr<CDecompressGif> mDecoder;
    std::unique_ptr<CAnimatedGifView> mView;
};

constexpr Uint16 kLong = 1000;      // 10 s: no real tick comes during a test

TEST_F(AnimatedGif, DisposalsComposeEachFrameAndTheLoopStartsAgain)
{
    // The disposal method sits in the flags from bit 2 up: 0x04 is 1 (leave), 0x08 is 2
    // (background), 0x0C is 3 (previous). It takes effect when the next frame comes, so frame 2's
    // 0x0C explains the third expected text and frame 3's 0x08 the fourth.
    Load(GifHeader(4, 2, kTable) + Control(0x04, kLong) + Image(0, 0, 4, 2, 2) + Control(0x0C, kLong)
         + Image(0, 0, 2, 1, 3) + Control(0x08, kLong) + Image(3, 1, 1, 1, 1) + Control(0x04, kLong)
         + Image(3, 0, 1, 1, 1) + ";");
    EXPECT_EQ(RectText(mView->mBounds), "2,3,6,5");
    EXPECT_TRUE(mView->mStartTimer);
    const char* expected[] = {
        "RRRR/RRRR",
        "GGRR/RRRR",
        "RRRR/RRRW",    // the frame before comes back (restore to previous)
        "KKKW/KKKK",    // the background colour (restore to background)
        "RRRR/RRRR",    // loops
        "GGRR/RRRR",
    };
    for (const char* e : expected) {
        // The frame is checked before the tick that replaces it, so the first text belongs to the
        // state right after Load.
        EXPECT_EQ(Shown(), e) << "frame " << mView->mImageCount;
        Tick();
    }
}

TEST_F(AnimatedGif, AFrameWaitingForInputStopsUntilALeftClickAndSpaceToggles)
{
    // 0x02 is the flag for waiting on user input, set on the second of three frames only.
    Load(GifHeader(2, 1, kTable) + Control(0, kLong) + Image(0, 0, 2, 1, 2) + Control(0x02, kLong)
         + Image(0, 0, 2, 1, 3) + Control(0, kLong) + Image(0, 0, 2, 1, 1) + ";");
    Tick();
    EXPECT_EQ(Shown(), "GG");
    EXPECT_FALSE(mView->mStartTimer) << "waits for input";
    mView->MouseUp(Mouse(3, 3, mouseButton_Right));
    EXPECT_FALSE(mView->mStartTimer);
    mView->MouseUp(Mouse(3, 3));
    EXPECT_TRUE(mView->mStartTimer);
    ASSERT_TRUE(WaitForFrame(3)) << "the 0 ms tick shows the next frame at once";
    EXPECT_EQ(Shown(), "WW");

    mView->KeyUp(Key(key_Space));
    EXPECT_FALSE(mView->mStartTimer);
    Tick();                         // a tick already queued is ignored
    EXPECT_EQ(Shown(), "WW");
    mView->KeyUp(Key(key_Space));
    EXPECT_TRUE(mView->mStartTimer);
    // Frame 3 has a delay of 10 s, so its successor within 2 s shows that resuming moves on at
    // once instead of starting the delay anew.
    ASSERT_TRUE(WaitForFrame(1));
    EXPECT_EQ(Shown(), "RR");
}

TEST_F(AnimatedGif, OneFrameEndsAsAStillPictureWithoutATimer)
{
    const std::string bytes = Picture("gif-rose.gif");
    const SFrame reference = PictureFiles::Reference("gif-rose.gif").at(0);
    Load(bytes);
    EXPECT_TRUE(mView->mAnimatedGif);
    // With a single frame the count stays 0 and there is no timer, so the space key has nothing to
    // start.
    EXPECT_EQ(mView->mImageCount, 0);
    EXPECT_EQ(mView->mImageTimer, nullptr);
    mView->KeyUp(Key(key_Space));
    EXPECT_FALSE(mView->mStartTimer);
    const SRect& b = mView->mBounds;
    const SFrame drawn = DrawQuarters(*mView, Uint32(b.right), Uint32(b.bottom));
    EXPECT_TRUE(drawn.rgb == reference.rgb) << "the single frame is not drawn";
}

TEST_F(AnimatedGif, DelaysOfZeroAndFiftyAlternateEightyAndFiveHundredMilliseconds)
{
    // A delay of 0 hundredths is shown for 80 ms rather than skipped at once; 50 hundredths are
    // the plain 500 ms.
    Load(GifHeader(1, 1, kTable) + Control(0, 0) + Image(0, 0, 1, 1, 2) + Control(0, 50) + Image(0, 0, 1, 1, 3)
         + ";");
    // the time each frame stays, over two rounds of the loop
    std::vector<std::pair<Uint16, Uint32>> stays;
    Uint16 shown = mView->mImageCount;
    auto since = std::chrono::steady_clock::now();
    const auto start = since;
    while (stays.size() < 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        UApplication::ProcessAndSleep();
        if (mView->mImageCount != shown) {
            const auto now = std::chrono::steady_clock::now();
            // The time is filed under the frame that has just ended, not the one that has replaced
            // it. Two rounds take about 2 * (80 + 500) = 1160 ms, well inside the 10 s limit.
            stays.emplace_back(shown, Uint32(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count()));
            shown = mView->mImageCount;
            since = now;
        }
    }
    ASSERT_EQ(stays.size(), 4u);
    for (const auto& [frame, ms] : stays) {
        // The limits leave room for a slow machine and a coarse clock, yet still tell 80 ms from
        // 500 ms.
        if (frame == 1)
            EXPECT_LT(ms, 450u) << "frame 1 stays 80 ms";
        else
            EXPECT_GE(ms, 480u) << "frame 2 stays 500 ms";
    }
}

} // namespace
