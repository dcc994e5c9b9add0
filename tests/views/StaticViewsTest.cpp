// The label, box, icon and picture views: what they draw and when they ask to be redrawn.
#include "ControlKit.h"

#include "CStaticViews.h"
#include "UFontDesc.h"
#include "UIcon.h"
#include "UPixmap.h"
#include "UUserInterface.h"

namespace {

// Compares views with reference drawings: a test draws a view into one image, makes the drawing it
// expects in a second with the toolkit's own calls, and requires no differing pixels. Views sit
// under mRoot, whose requests for a redraw end in the log that mHandler keeps. Tests of redraws
// clear that log first and then count its entries, so the order of clearing, changing and checking
// matters. Icon and picture tests also read the resource use counts, to see that a view gives back
// what it held.
class StaticViews : public testing::Test {
protected:
    static void SetUpTestSuite() { UseClientResources(); }
    void SetUp() override { Activate(mRoot); }

    // Showing a view may itself log a redraw, so the log is cleared last and a test counts only
    // what it causes afterwards.
    template <class TView> TView* Make(const SRect& inBounds)
    {
        auto* view = new TView(&mRoot, inBounds);
        view->SetVisible(true);
        mHandler.mRefreshes.clear();
        return view;
    }

    // Declared before mRoot, which takes its address: members are destroyed in reverse order, so
    // the handler outlives the view that points to it.
    CLogHandler mHandler;
    CContainerView mRoot{&mHandler, SRect(0, 0, 200, 100)};
};

TEST_F(StaticViews, LabelWithoutTextDrawsNothingAndAnEmptyAppendKeepsItSo)
{
    auto* label = Make<CLabelView>(SRect(0, 0, 100, 40));
    // The length decides, not the pointer: with 0 the "x" is ignored, no text block is made and no
    // redraw is asked for.
    label->AppendText("x", 0);
    EXPECT_EQ(label->mText, nullptr);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    StImage drawn(100, 40), blank(100, 40);
    label->Draw(drawn, label->mBounds, 8);
    EXPECT_EQ(drawn.Differences(blank), 0);

    // Appends add up, 2 + 2 = 4 bytes with no terminator counted, and each one asks for its own
    // redraw.
    label->AppendText("ab", 2);
    label->AppendText("cd", 2);
    EXPECT_EQ(UMemory::GetSize(label->mText), 4u);
    EXPECT_EQ(mHandler.mRefreshes.size(), 2u);
    label->SetText(nullptr, 0);
    EXPECT_NE(label->mText, nullptr) << "an empty text, not none";
    EXPECT_EQ(UMemory::GetSize(label->mText), 0u);
}

TEST_F(StaticViews, LabelWrapsInItsFontsColourAndAlignmentWithinItsBounds)
{
    const char text[] = "several words that will not fit on one line of this label";
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    UFontDesc::SetColor(font, color_Red);
    UFontDesc::SetAlign(font, textAlign_Center);
    // The title starts with its length byte, 3. The literal is split because "abc" are hex digits
    // too and would otherwise be read as part of the \x03 escape. The SetText that follows must
    // replace this title, as the expected image holds only the long text.
    auto* label = new CLabelView(&mRoot, SRect(10, 10, 90, 40), reinterpret_cast<const Uint8*>("\x03" "abc"), font);
    label->SetText(text, sizeof(text) - 1);
    label->SetVisible(true);

    // drawn by its container, which clips each child to its bounds
    StImage drawn(100, 60), expected(100, 60);
    mRoot.Draw(drawn, SRect(0, 0, 100, 60), 8);
    // The reference is drawn without a container, so the clip that mRoot applies to its child has
    // to be set by hand.
    UGraphics::IntersectClip(expected, label->mBounds);
    UGraphics::SetFont(expected, font);
    UGraphics::DrawTextBox(expected, label->mBounds, label->mBounds, text, sizeof(text) - 1, 0, textAlign_Center);
    EXPECT_EQ(drawn.Differences(expected), 0);

    // Grows to enclose each pixel that is not white. Right and bottom edges are exclusive, so a
    // lone pixel at (12, 15) gives the rectangle (12, 15, 13, 16).
    SRect ink;
    for (Int32 y = 0; y < 60; y++)
        for (Int32 x = 0; x < 100; x++)
            if (drawn.Pixel(x, y) != RGB(255, 255, 255)) {
                ink |= SRect(x, y, x + 1, y + 1);
                EXPECT_EQ(drawn.Pixel(x, y), RGB(255, 0, 0));
            }
    // Line height is measured for the font set on an image, so the label's font is set on the
    // dummy image first.
    UGraphics::SetFont(UGraphics::GetDummyImage(), font);
    EXPECT_GT(ink.GetHeight(), Int32(UGraphics::GetFontLineHeight(UGraphics::GetDummyImage())))
        << "more than one line";
    // The union equals the bounds only if the ink lies wholly inside them; a pixel in row 40 would
    // push the bottom from 40 to 41.
    SRect all = ink;
    all |= label->mBounds;
    EXPECT_EQ(all, label->mBounds) << "cut off at the bounds";
}

// Given the descriptor it holds, a view keeps it rather than freeing it.
TEST_F(StaticViews, SettingTheFontItHoldsKeepsIt)
{
    auto* label = Make<CLabelView>(SRect(0, 0, 100, 20));
    auto* box = Make<CBoxView>(SRect(0, 20, 100, 60));
    TFontDescObj* labelFont = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    TFontDescObj* boxFont = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    label->SetFont(labelFont);
    box->SetFont(boxFont);
    // The first SetFont calls are real changes, so their redraws are dropped before the same
    // descriptors are set again.
    mHandler.mRefreshes.clear();
    label->SetFont(labelFont);
    box->SetFont(boxFont);
    EXPECT_EQ(label->mFont, labelFont);
    EXPECT_EQ(box->mFont, boxFont);
    EXPECT_TRUE(mHandler.mRefreshes.empty());

    label->SetFont(fontName_Default, nullptr, 20, fontEffect_Bold);
    EXPECT_NE(label->mFont, labelFont);
    EXPECT_EQ(mHandler.mRefreshes.size(), 1u);
}

TEST_F(StaticViews, BoxDrawsByStyleAndUnknownStylesAsAnEtchedFrame)
{
    typedef std::function<void(TImageObj*, const SRect&)> TDraw;
    // The helpers differ in their parameters; the lambdas give them one signature for the table.
    // The null title of length 0 matches a box made without one.
    const TDraw etched = [](TImageObj* i, const SRect& r) { UUserInterface::DrawEtchedBox(i, r, nullptr, 0); };
    const TDraw raised = [](TImageObj* i, const SRect& r) { UUserInterface::DrawRaisedBox(i, r, nullptr); };
    const struct {
        Uint16 style;
        TDraw expected;
    } rows[] = {
        {0, etched},
        {1, [](TImageObj* i, const SRect& r) { UUserInterface::DrawSunkenBox(i, r, nullptr); }},
        {2, raised},
        {3, [](TImageObj* i, const SRect& r) { UUserInterface::DrawBarBox(i, r); }},
        {4, raised},
        {7, etched},
    };
    for (const auto& row : rows) {
        // A fresh box for each row, destroyed at the end of the pass, so no style carries over to
        // the next.
        CBoxView box(&mRoot, SRect(5, 5, 95, 45), row.style, nullptr, nullptr);
        StImage drawn(100, 50), expected(100, 50);
        box.Draw(drawn, box.mBounds, 8);
        row.expected(expected, box.mBounds);
        EXPECT_EQ(drawn.Differences(expected), 0) << "style " << row.style;
    }
}

TEST_F(StaticViews, EtchedBoxSetsItsTitleInItsFont)
{
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    UFontDesc::SetColor(font, color_Blue);
    // No split is needed here, as "G" is not a hex digit and ends the escape. The reference call
    // takes the five letters without the length byte.
    CBoxView box(&mRoot, SRect(5, 5, 150, 45), 0, reinterpret_cast<const Uint8*>("\x05Group"), font);
    StImage drawn(160, 50), expected(160, 50);
    box.Draw(drawn, box.mBounds, 8);
    UGraphics::SetFont(expected, font);
    UUserInterface::DrawEtchedBox(expected, box.mBounds, "Group", 5);
    EXPECT_EQ(drawn.Differences(expected), 0);
}

TEST_F(StaticViews, BoxRedrawsOnlyForARealStyleChangeAndIgnoresPatterns)
{
    auto* box = Make<CBoxView>(SRect(0, 0, 100, 40));
    // A box made from bounds alone already has style 0, so setting it again is no change.
    box->SetStyle(0);
    box->SetPattern(3);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    EXPECT_EQ(box->mPattern, nullptr);
    box->SetStyle(2);
    EXPECT_EQ(box->mStyle, 2);
    EXPECT_EQ(mHandler.mRefreshes.size(), 1u);
    box->SetTitle("T", 1);
    EXPECT_EQ(mHandler.mRefreshes.size(), 2u);
}

TEST_F(StaticViews, IconViewReleasesItsIconWhenAnIdHasNone)
{
    auto* view = Make<CIconView>(SRect(0, 0, 32, 32));
    // Finds the resource file that holds the icon, so that its use count can be read while the
    // view has it and after.
    TRezObj* rez = URez::SearchChain('ICON', 128);
    view->SetIconID(128);
    ASSERT_NE(view->mIcon, nullptr);
    EXPECT_EQ(URez::GetUseCount(rez, 'ICON', 128), 1u);
    StImage drawn(32, 32), expected(32, 32), blank(32, 32);
    view->Draw(drawn, view->mBounds, 8);
    UIcon::Draw(view->mIcon, expected, view->mBounds, align_CenterHoriz | align_CenterVert, 0);
    EXPECT_EQ(drawn.Differences(expected), 0);
    // Guards the comparison above, which two blank images would pass as well.
    EXPECT_GT(drawn.Differences(blank), 0);

    // No icon has this id. The view must still let go of the old one, so the count falls from 1 to
    // 0 and nothing is drawn.
    view->SetIconID(31999);
    EXPECT_EQ(view->mIcon, nullptr);
    EXPECT_EQ(URez::GetUseCount(rez, 'ICON', 128), 0u);
    StImage empty(32, 32);
    view->Draw(empty, view->mBounds, 8);
    EXPECT_EQ(empty.Differences(blank), 0);
    mHandler.mRefreshes.clear();
    view->SetIcon(nullptr);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
}

TEST_F(StaticViews, PictureViewDrawsTheMissingBoxUntilAPictureIsLoaded)
{
    const SRect bounds(0, 0, 120, 90);
    StImage missing(120, 90), expectedMissing(120, 90);
    {
        CPictureView view(&mRoot, bounds);
        view.Draw(missing, bounds, 8);
        UGraphics::DrawMissingPicture(expectedMissing, bounds);
        EXPECT_EQ(missing.Differences(expectedMissing), 0);

        // Loaded straight into the view's resource holder; the next Draw picks the picture up from
        // there instead of drawing the missing box.
        view.mRez.Reload('PIXM', 130);
        StImage loaded(120, 90);
        view.Draw(loaded, bounds, 8);
        EXPECT_GT(loaded.Differences(missing), 0);
    }
    TRezObj* rez = URez::SearchChain('PIXM', 130);
    {
        // The inner block ends the view's life before the last check, which expects the count to
        // be back at 0.
        CPictureView view(&mRoot, bounds, 130);
        EXPECT_EQ(URez::GetUseCount(rez, 'PIXM', 130), 1u);
        StImage drawn(120, 90), expected(120, 90);
        view.Draw(drawn, bounds, 8);
        UPixmap::Draw(view.mRez.Get(), 0, expected, bounds, align_CenterHoriz | align_CenterVert, 0);
        EXPECT_EQ(drawn.Differences(expected), 0);
    }
    EXPECT_EQ(URez::GetUseCount(rez, 'PIXM', 130), 0u) << "released with the view";
}

} // namespace
