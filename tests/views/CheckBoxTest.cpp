// Check boxes and radio rings: marking by mouse and Space, the ring's single mark, the looks
// they draw; the colour well and its chooser.
#include "ControlKit.h"

#include "CCheckBoxView.h"
#include "CColorView.h"
#include "ModalBoxRecorder.h"
#include "UControls.h"
#include "UError.h"
#include "UFontDesc.h"
#include "UKeyboard.h"
#include "UUserInterface.h"

namespace {

// Drives check boxes, radio buttons and a colour well inside one root container, then checks their
// marks, hits, refresh rectangles and drawn pixels. Mouse messages go straight to the view under
// test, while some keys go through the root to whichever child has the focus. Hits and refreshes
// end up in the logging handler, whose lists the tests read and, before counting refreshes, clear.
// The colour well tests add a recorder that stands in for the chooser; its answer has to be set
// before the click that opens it.
class CheckBoxes : public testing::Test {
protected:
    void SetUp() override { Activate(mRoot); }

    CCheckBoxView* Make(const SRect& inBounds, Uint16 inStyle = checkBoxStyle_Check)
    {
        auto* box = new CCheckBoxView(&mRoot, inBounds);
        box->SetStyle(inStyle);
        box->SetVisible(true);
        return box;
    }

    // Three radio buttons linked first to second, second to third, third to first.
    std::vector<CCheckBoxView*> Ring()
    {
        std::vector<CCheckBoxView*> ring;
        // Rows of 20 pixels: the third button runs from 40 to 60, within the root's height of 100.
        for (Int32 i = 0; i < 3; i++)
            ring.push_back(Make(SRect(0, 20 * i, 100, 20 * i + 20), checkBoxStyle_Radio));
        // A second loop, because the first button can be linked only once the next one exists. The
        // remainder closes the ring: for i = 2, (2 + 1) % 3 is 0.
        for (size_t i = 0; i < 3; i++)
            ring[i]->mNext = ring[(i + 1) % 3];
        return ring;
    }

    static void Click(CCheckBoxView* inBox)
    {
        const SPoint at(inBox->mBounds.left + 5, inBox->mBounds.top + 5);
        // A press comes after an enter, the order in which a container delivers them.
        inBox->MouseEnter(Mouse(at.x, at.y, 0));
        inBox->MouseDown(Mouse(at.x, at.y));
        inBox->MouseUp(Mouse(at.x, at.y));
        // A point far outside the root ends the visit, so the next click starts with a fresh
        // enter.
        inBox->MouseLeave(Mouse(500, 500, 0));
    }

    static std::vector<int> Marks(const std::vector<CCheckBoxView*>& inBoxes)
    {
        std::vector<int> marks;
        for (CCheckBoxView* b : inBoxes)
            marks.push_back(b->mMark);
        return marks;
    }

    // Declared before mRoot, so it is built first and destroyed last; the root keeps a pointer to
    // it.
    CLogHandler mHandler;
    CContainerView mRoot{&mHandler, SRect(0, 0, 200, 100)};
};

TEST_F(CheckBoxes, ClickAndSpaceToggleACheckBoxWithOneChangeHitEach)
{
    CCheckBoxView* box = Make(SRect(0, 0, 100, 20));
    box->mID = 9;
    EXPECT_TRUE(box->mCanFocus);
    Click(box);
    EXPECT_EQ(box->mMark, 1);
    EXPECT_TRUE(box->mHasChanged);
    // The key below is sent to the root, which hands it to its focus view, so the box needs the
    // focus first.
    mRoot.SetFocusView(box);
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Space, ' ')));
    EXPECT_EQ(box->mMark, 0);
    // The click took the mark from 0 to 1 and Space took it back to 0, with one hit for each.
    ASSERT_EQ(mHandler.mHits.size(), 2u);
    for (const SHitMsgData& hit : mHandler.mHits) {
        EXPECT_EQ(hit.id, 9u);
        EXPECT_EQ(hit.type, Uint32(hitType_Change));
        EXPECT_EQ(hit.part, 1u);
        EXPECT_EQ(hit.param, 0u);
    }
    // Return and Escape are the container's
    EXPECT_FALSE(box->KeyDown(Key(key_Return)));
    EXPECT_FALSE(box->KeyDown(Key(key_Escape)));

    // without the auto mark, nothing changes by itself
    box->mIsAutoMark = 0;
    Click(box);
    // Without the auto mark the key is still taken, but the mark stays 0 and no third hit is sent.
    EXPECT_TRUE(box->KeyDown(Key(key_Space, ' ')));
    EXPECT_EQ(box->mMark, 0);
    EXPECT_EQ(mHandler.mHits.size(), 2u);
}

TEST_F(CheckBoxes, ReleaseOutsideChangesNothingAndComingBackPressesAgain)
{
    CCheckBoxView* box = Make(SRect(0, 0, 100, 20));
    box->MouseEnter(Mouse(5, 5, 0));
    box->MouseDown(Mouse(5, 5));
    EXPECT_TRUE(box->mIsHilited);
    // Leaving with the button down drops the pressed look, and the release that follows then
    // leaves the mark alone.
    box->MouseLeave(Mouse(150, 5, 0));
    EXPECT_FALSE(box->mIsHilited);
    box->MouseUp(Mouse(150, 5));
    EXPECT_EQ(box->mMark, 0);

    box->MouseEnter(Mouse(5, 5, 0));
    box->MouseDown(Mouse(5, 5));
    box->MouseLeave(Mouse(150, 5, 0));
    // Coming back while the button is still held restores the pressed look without a second press,
    // so this release does count.
    box->MouseEnter(Mouse(5, 5, 0));
    EXPECT_TRUE(box->mIsHilited);
    box->MouseUp(Mouse(5, 5));
    EXPECT_EQ(box->mMark, 1);
    // The one hit comes from the second gesture; the release outside sent none.
    EXPECT_EQ(mHandler.mHits.size(), 1u);
}

TEST_F(CheckBoxes, ARingKeepsOneMarkAndAMarkedMemberSendsNothing)
{
    std::vector<CCheckBoxView*> ring = Ring();
    // Setting a mark from code sends no hit, which is why the click below accounts for the only
    // one.
    ring[0]->SetMark(1);
    Click(ring[2]);
    // The walk starts at the clicked button and follows mNext to the first, where it clears the
    // old mark.
    EXPECT_EQ(Marks(ring), std::vector<int>({0, 0, 1}));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].view, ring[2]);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Change));

    // A radio button that is already marked cannot be unmarked by a click or by Space, and since
    // nothing changes no hit goes out.
    Click(ring[2]);
    mRoot.SetFocusView(ring[2]);
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Space, ' '))) << "taken though nothing changes";
    EXPECT_EQ(Marks(ring), std::vector<int>({0, 0, 1}));
    EXPECT_EQ(mHandler.mHits.size(), 1u);

    // a broken link ends the walk: members beyond it keep their marks
    ring[0]->SetMark(1);
    ring[2]->mNext = nullptr;
    // The walk goes from the second button to the third and stops at its null link. The first is
    // not reached, so two marks remain: 1, 1, 0.
    Click(ring[1]);
    EXPECT_EQ(Marks(ring), std::vector<int>({1, 1, 0}));
}

TEST_F(CheckBoxes, SetMarkSetsTheChangedFlagOnlyForANewValueAndRedrawsTheBox)
{
    CCheckBoxView* box = Make(SRect(10, 20, 110, 41));
    // Creating and showing the box may already have caused refreshes; only those from SetMark and
    // SetStyle are to be counted.
    mHandler.mRefreshes.clear();
    box->SetMark(0);
    EXPECT_FALSE(box->mHasChanged);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    box->SetMark(1);
    EXPECT_TRUE(box->mHasChanged);
    // height 21: the box from top + 10 - 6, 12 pixels each way from left + 2
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    // Half of 21 is 10, so the top is 20 + 10 - 6 = 24 and the bottom 36. The left is 10 + 2 = 12
    // and the right 24. The title is not redrawn.
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(12, 24, 24, 36));
    // Only the low byte of the style is kept, so 0x101 becomes 1. The new style causes the second
    // refresh.
    box->SetStyle(0x101);
    EXPECT_EQ(box->mStyle, 1);
    EXPECT_EQ(mHandler.mRefreshes.size(), 2u);
}

TEST_F(CheckBoxes, NotLiveTakesNoPressAndNoKey)
{
    CCheckBoxView* box = Make(SRect(0, 0, 100, 20));
    // Row 0 disables the box itself, row 1 blocks the container above it. Both must have the same
    // effect.
    for (int row = 0; row < 2; row++) {
        if (row)
            mRoot.ChangeState(viewState_Blocked);
        else
            box->SetEnable(false);
        EXPECT_TRUE(box->mIsDrawDisabled);
        // The press goes straight to the box, so it is the box that refuses it and not the routing
        // in the root.
        Click(box);
        EXPECT_FALSE(box->KeyDown(Key(key_Space, ' ')));
        // Undoes row 0, so that in row 1 the blocked root is the sole reason for the refusal.
        box->SetEnable(true);
    }
    EXPECT_EQ(box->mMark, 0);
    EXPECT_TRUE(mHandler.mHits.empty());
}

TEST_F(CheckBoxes, SettingTheFontItHoldsKeepsIt)
{
    CCheckBoxView* box = Make(SRect(0, 0, 100, 20));
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    box->SetFont(font);
    mHandler.mRefreshes.clear();
    // Handing in the font the box already holds must neither replace it nor cause a redraw.
    box->SetFont(font);
    EXPECT_EQ(box->mFont, font);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
}

TEST_F(CheckBoxes, DrawsTheLookOfItsState)
{
    // The four drawing functions share one signature, so a table row can name the one it expects.
    typedef void (*TDraw)(TImageObj*, const SRect&, const SCheckBoxInfo&);
    const struct {
        const char* name;
        // A std::function and not a plain pointer, since the "focused" row captures the fixture to
        // reach mRoot.
        std::function<void(CCheckBoxView&)> set;
        TDraw expected;
    } rows[] = {
        {"normal", [](CCheckBoxView&) {}, UCheckBox::Draw},
        {"focused", [&](CCheckBoxView& b) { mRoot.SetFocusView(&b); }, UCheckBox::DrawFocused},
        {"pressed", [](CCheckBoxView& b) { b.MouseDown(Mouse(5, 5)); }, UCheckBox::DrawHilited},
        {"disabled", [](CCheckBoxView& b) { b.SetEnable(false); }, UCheckBox::DrawDisabled},
    };
    for (Uint16 style : {checkBoxStyle_Check, checkBoxStyle_Radio})
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            CCheckBoxView box(&mRoot, SRect(5, 5, 105, 25));
            box.SetStyle(style);
            box.SetMark(1);
            box.SetTitle("Sound", 5);
            box.SetVisible(true);
            // Applied last, on a box that is already marked, titled and visible, so the row's
            // state is what gets drawn.
            row.set(box);
            StImage drawn(110, 30), expected(110, 30);
            box.Draw(drawn, box.mBounds, 8);
            // The box was given no font, so the expected image is drawn with the null font as
            // well.
            UGraphics::SetFont(expected, nullptr);
            row.expected(expected, box.mBounds, SCheckBoxInfo{style, 1, "Sound", 5, 0, 0});
            EXPECT_EQ(drawn.Differences(expected), 0) << "style " << style;
            // The box is destroyed at the end of this pass. Taking the focus away first starts the
            // next row without a focus view.
            mRoot.SetFocusView(nullptr);
        }
}

class ColorWell : public CheckBoxes {
protected:
    void SetUp() override
    {
        CheckBoxes::SetUp();
        // The recorder's state is static and outlives a test. Resetting it puts the dialog count
        // back to 0 and drops any earlier answer.
        ModalBoxRecorder::Reset();
        mWell = new CColorView(&mRoot, SRect(10, 10, 40, 30));
        mWell->SetVisible(true);
        mWell->mID = 5;
    }
    void TearDown() override { ModalBoxRecorder::Reset(); }

    void Click()
    {
        mWell->MouseEnter(Mouse(20, 20, 0));
        mWell->MouseDown(Mouse(20, 20));
        mWell->MouseUp(Mouse(20, 20));
    }

    // Stores an OK answer with the raw bytes of the colour as the reply. It stays in place, so
    // several clicks can be answered by one call.
    static void Choose(const SColor& inColor)
    {
        SRecordedDialog& dialog = ModalBoxRecorder::LastDialog();
        dialog.answer = modalAnswer_OK;
        dialog.reply.assign(reinterpret_cast<const Uint8*>(&inColor),
                            reinterpret_cast<const Uint8*>(&inColor) + sizeof(inColor));
    }

    CColorView* mWell = nullptr;
};

TEST_F(ColorWell, CancelKeepsTheColourAndAChoiceSendsAHitEvenWhenTheSame)
{
    EXPECT_EQ(mWell->mColor, color_White);
    EXPECT_FALSE(mWell->mCanFocus);
    // No answer has been set since the reset, so this dialog counts as cancelled: it opens, but
    // the colour stays white and no hit is sent.
    Click();
    EXPECT_EQ(ModalBoxRecorder::LastDialog().count, 1);
    EXPECT_EQ(ModalBoxRecorder::LastDialog().kind, Uint32(modalDialog_Color));
    EXPECT_EQ(mWell->mColor, color_White);
    EXPECT_TRUE(mHandler.mHits.empty());

    Choose(color_Red);
    Click();
    EXPECT_EQ(mWell->mColor, color_Red);
    // The same red is chosen again. Unlike a marked radio button, the well reports the choice even
    // though its value stays the same.
    Click();
    EXPECT_EQ(mWell->mColor, color_Red);
    ASSERT_EQ(mHandler.mHits.size(), 2u);
    EXPECT_EQ(mHandler.mHits[1].id, 5u);
    EXPECT_EQ(mHandler.mHits[1].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHandler.mHits[1].part, 1u);
}

TEST_F(ColorWell, BlockedOrDisabledIgnoresPressesAndAReleaseOutsideOpensNothing)
{
    // An answer is ready in advance, so a dialog opened by mistake would turn the well red and
    // send a hit.
    Choose(color_Red);
    mRoot.ChangeState(viewState_Blocked);
    Click();
    // Lifts the block, leaving the disabled well as the only reason for the next click to fail.
    mRoot.ChangeState(viewState_Focus);
    mWell->SetEnable(false);
    Click();
    mWell->SetEnable(true);
    mWell->MouseDown(Mouse(20, 20));
    EXPECT_TRUE(mWell->mIsHilited);
    mWell->MouseLeave(Mouse(100, 100, 0));
    mWell->MouseUp(Mouse(100, 100));
    EXPECT_EQ(ModalBoxRecorder::LastDialog().count, 0);
    EXPECT_EQ(mWell->mColor, color_White);
    EXPECT_TRUE(mHandler.mHits.empty());

    // a change of state takes the pressed look away
    mWell->MouseEnter(Mouse(20, 20, 0));
    mWell->MouseDown(Mouse(20, 20));
    mRoot.ChangeState(viewState_Blocked);
    EXPECT_FALSE(mWell->mIsHilited);
}

TEST_F(ColorWell, DrawsAWhiteRingAroundThePatchAndABlackOneWhilePressed)
{
    mWell->SetColor(color_Red);
    const SRect b = mWell->mBounds;
    for (bool pressed : {false, true}) {
        if (pressed)
            mWell->MouseDown(Mouse(20, 20));
        // Both images start out green, so a pixel left unpainted by one drawing but not the other
        // shows up as a difference.
        StImage drawn(50, 40, color_Green), box(50, 40, color_Green);
        mWell->Draw(drawn, b, 8);
        UUserInterface::DrawStandardBox(box, b, nullptr, false, false, false);
        // the standard box at the edge, the ring from 2 to 4 in, the patch inside
        for (Int32 x = b.left; x < b.right; x++) {
            EXPECT_EQ(drawn.Pixel(x, b.top), box.Pixel(x, b.top)) << x;
            EXPECT_EQ(drawn.Pixel(x, b.top + 1), box.Pixel(x, b.top + 1)) << x;
        }
        // Only the outer line of the two pixel ring turns black while pressed: the pixel at left +
        // 2 changes and the one at left + 3 stays white.
        const COLORREF ring = pressed ? RGB(0, 0, 0) : RGB(255, 255, 255);
        EXPECT_EQ(drawn.Pixel(b.left + 2, b.top + 10), ring);
        EXPECT_EQ(drawn.Pixel(b.left + 3, b.top + 10), RGB(255, 255, 255));
        // Right and bottom are exclusive, so right - 3 mirrors left + 2: with edges 10 and 40
        // these are pixels 37 and 12.
        EXPECT_EQ(drawn.Pixel(b.right - 3, b.top + 10), ring);
        EXPECT_EQ(drawn.Pixel(b.left + 10, b.bottom - 3), ring);
        for (Int32 y = b.top + 4; y < b.bottom - 4; y++)
            for (Int32 x = b.left + 4; x < b.right - 4; x++)
                ASSERT_EQ(drawn.Pixel(x, y), RGB(255, 0, 0)) << x << "," << y;
    }
    mHandler.mRefreshes.clear();
    // Setting the colour it already has asks for no redraw.
    mWell->SetColor(color_Red);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
}

} // namespace
