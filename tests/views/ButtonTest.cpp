// Push buttons: pressing and releasing with the mouse, keyboard activation through the flash,
// the looks they draw, and the standard dialog buttons they build.
#include "ControlKit.h"

#include "CButtonView.h"
#include "RunLoop.h"
#include "UApplication.h"
#include "UControls.h"
#include "UDateTime.h"
#include "UFontDesc.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UPixmap.h"
#include "UTimer.h"

namespace {

// A dialog's root: a text field that takes no Return, an OK button (default) and a Cancel button.
class Buttons : public testing::Test {
protected:
    // Leaves the focus on a field that turns keys down, so a key sent to the root can go on to the
    // default or cancel button. BuildButtons stores the two buttons in mOK and mCancel through the
    // addresses in the pair.
    void SetUp() override
    {
        Activate(mRoot);
        mField = new CLogView(&mRoot, SRect(0, 0, 100, 20), "field", mLog);
        mField->mTakesKeys = false;
        mField->SetCanFocus(true);
        // The first byte of a title is its length. "\x06" stands apart from "Cancel" because "C"
        // is a hex digit and would otherwise be read as part of the escape.
        const SButtons pair[2] = {{1, reinterpret_cast<const Uint8*>("\x02OK"), btnOpt_Default, &mOK},
                                  {2, reinterpret_cast<const Uint8*>("\x06" "Cancel"), btnOpt_Cancel, &mCancel}};
        ASSERT_TRUE(CButtonView::BuildButtons(&mRoot, SRect(10, 30, 200, 60), pair));
        mField->SetVisible(true);
        mRoot.SetFocusView(mField);
    }

    // Lets the flash under way end through the queue, as its timer would.
    void EndFlash(CButtonView* inButton)
    {
        // A flash must be under way. When this fails, only the helper returns and the test goes
        // on.
        ASSERT_NE(inButton->mFlashTimer, nullptr);
        UTimer::Simulate(inButton->mFlashTimer);
        UApplication::Process();
    }

    // Keeps the order of arrival, so one comparison checks how many hits came, from which buttons
    // and in what order.
    std::vector<Uint32> HitIDs() const
    {
        std::vector<Uint32> ids;
        for (const SHitMsgData& h : mHandler.mHits)
            ids.push_back(h.id);
        return ids;
    }

    TLog mLog;
    CLogHandler mHandler;
    // Holds the handler's address, so the handler is declared above it and is destroyed after it.
    CContainerView mRoot{&mHandler, SRect(0, 0, 300, 100)};
    CLogView* mField = nullptr;
    CButtonView* mOK = nullptr;
    CButtonView* mCancel = nullptr;
};

TEST_F(Buttons, ReturnFlashesTheDefaultButtonThenSendsItsHit)
{
    // The same steps without and with Alt, which must differ in nothing but the type of the hit.
    for (Uint16 mods : {Uint16(0), Uint16(mod_Alt)}) {
        mHandler.mHits.clear();
        EXPECT_TRUE(mRoot.KeyDown(Key(key_Return, '\r', mods)));
        EXPECT_TRUE(mOK->mIsFlashHilited);
        EXPECT_TRUE(mHandler.mHits.empty()) << "nothing before the flash ends";
        // a second Return during the flash is taken and sends nothing more
        EXPECT_TRUE(mRoot.KeyDown(Key(key_Return, '\r', mods)));
        EndFlash(mOK);
        // Two Returns went in, but the second found the flash running, so one hit comes out.
        ASSERT_EQ(mHandler.mHits.size(), 1u);
        const SHitMsgData& hit = mHandler.mHits[0];
        EXPECT_EQ(hit.view, mOK);
        EXPECT_EQ(hit.id, 1u);
        EXPECT_EQ(hit.type, Uint32(mods ? hitType_AltActivate : hitType_Activate));
        EXPECT_EQ(hit.part, 1u);
        // Alt shows in the type and not here: the parameter stays 0 in both passes.
        EXPECT_EQ(hit.param, 0u);
        EXPECT_FALSE(mOK->mIsFlashHilited);
        EXPECT_EQ(mOK->mFlashTimer, nullptr) << "the one-shot timer is disposed";
    }
}

TEST_F(Buttons, FlashLastsItsTimeOnTheRealTimer)
{
    mRoot.KeyDown(Key(key_Enter));
    const Uint32 start = UDateTime::GetMilliseconds();
    // The limit of 2000 ms makes a hit that never comes a failed test and not an endless wait.
    ASSERT_TRUE(RunLoopUntil([&] { return !mHandler.mHits.empty(); }, 2000));
    // The clock is read after the flash has begun, and clock and timer can move in steps, so the
    // measured time may come out a little short; 20 ms are allowed for that.
    EXPECT_GE(UDateTime::GetMilliseconds() - start, kButtonFlashMillisecs - 20);
}

// A focused OK or Delete button must not fire on Escape: Escape belongs to the cancel view.
TEST_F(Buttons, EscapeOnAFocusedButtonGoesToTheCancelView)
{
    // The default button gets the focus, which makes it the first candidate for the key and shows
    // that it turns Escape down.
    ASSERT_TRUE(mRoot.SetFocusView(mOK));
    EXPECT_TRUE(mOK->mIsFocused);
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Escape)));
    EXPECT_FALSE(mOK->mIsFlashHilited);
    EndFlash(mCancel);
    // ID 2 is the Cancel button; a 1 here would mean that the focused OK button had fired.
    EXPECT_EQ(HitIDs(), std::vector<Uint32>({2}));

    // the focused cancel button itself still takes it, and a focused button takes Return
    mHandler.mHits.clear();
    ASSERT_TRUE(mRoot.SetFocusView(mCancel));
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Escape)));
    EndFlash(mCancel);
    // Return would go to the default button from the field, but a focused button comes first, so
    // Cancel sends its own ID again.
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Return)));
    EndFlash(mCancel);
    EXPECT_EQ(HitIDs(), std::vector<Uint32>({2, 2}));
}

TEST_F(Buttons, OtherKeysAndButtonsThatAreNotLiveTakeNothing)
{
    // A false result tells the caller that the key is still free for other uses, such as moving
    // the focus with Tab.
    EXPECT_FALSE(mOK->KeyDown(Key(key_Space, ' ')));
    EXPECT_FALSE(mOK->KeyDown(Key(key_Tab, '\t')));
    for (int row = 0; row < 2; row++) {
        SCOPED_TRACE(row ? "behind a modal window" : "disabled");
        if (row) {
            // Enabled again first, so that the blocked state of the root is the one reason left
            // for the button not to react.
            mOK->SetEnable(true);
            mRoot.ChangeState(viewState_Blocked);
        } else {
            mOK->SetEnable(false);
        }
        EXPECT_TRUE(mOK->mIsDrawDisabled);
        EXPECT_FALSE(mOK->KeyDown(Key(key_Return)));
        // A whole enter, press, release and leave, so no half-finished press is carried into the
        // next row.
        mOK->MouseEnter(Mouse(20, 40, 0));
        mOK->MouseDown(Mouse(20, 40));
        EXPECT_FALSE(mOK->mIsHilited);
        mOK->MouseUp(Mouse(20, 40));
        mOK->MouseLeave(Mouse(0, 0, 0));
        // Neither the Return nor the click may have started a flash, whose hit would come only
        // later and escape the check at the end.
        EXPECT_EQ(mOK->mFlashTimer, nullptr);
    }
    EXPECT_TRUE(mHandler.mHits.empty());
}

TEST_F(Buttons, PressDragOffAndBackThenReleaseSendsOneHit)
{
    mOK->MouseEnter(Mouse(20, 40, 0));
    mOK->MouseDown(Mouse(20, 40));
    EXPECT_TRUE(mOK->mIsHilited);
    // The mouse button is still down. Leaving takes back the pressed look but not the press
    // itself, which is why coming back shows it again.
    mOK->MouseLeave(Mouse(200, 40, 0));
    EXPECT_FALSE(mOK->mIsHilited) << "springs up off the button";
    mOK->MouseEnter(Mouse(20, 40, 0));
    EXPECT_TRUE(mOK->mIsHilited) << "pressed again with the button held";
    // Alt is held at the release and wasn't at the press, so the modifiers of the release decide
    // the type.
    mOK->MouseUp(Mouse(20, 40, mouseButton_Left, mod_Alt));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_AltActivate));
    EXPECT_EQ(mHandler.mHits[0].part, 1u);

    // released off the button: nothing
    mOK->MouseDown(Mouse(20, 40));
    mOK->MouseLeave(Mouse(200, 40, 0));
    // The button gets the release although the mouse is elsewhere, and has to know from MouseLeave
    // that it must send nothing.
    mOK->MouseUp(Mouse(200, 40));
    EXPECT_EQ(mHandler.mHits.size(), 1u);
}

TEST_F(Buttons, PressOrDisabledLookCancelsAFlashWithoutItsHit)
{
    // Row 0 cancels the flash with a press, row 1 by disabling. The press ends off the button, so
    // it sends no hit of its own that would blur the result.
    for (int row = 0; row < 2; row++) {
        mOK->Flash();
        TTimerObj* timer = mOK->mFlashTimer;
        ASSERT_NE(timer, nullptr);
        if (row == 0) {
            mOK->MouseDown(Mouse(20, 40));
            mOK->MouseLeave(Mouse(200, 40, 0));
            mOK->MouseUp(Mouse(200, 40));
        } else {
            mOK->SetEnable(false);
        }
        EXPECT_FALSE(mOK->mIsFlashHilited);
        // Cancelling clears the look and the pending hit but leaves the timer alone. Its tick,
        // sent next, disposes of it and sends nothing.
        EXPECT_EQ(mOK->mFlashTimer, timer) << "the timer runs out all the same";
        EndFlash(mOK);
        EXPECT_EQ(mOK->mFlashTimer, nullptr);
        // Changes nothing after row 0; after row 1 it leaves the button enabled again.
        mOK->SetEnable(true);
    }
    EXPECT_TRUE(mHandler.mHits.empty());
}

// A flash started while a cancelled one's timer still runs reuses that timer.
TEST_F(Buttons, FlashOverACancelledFlashRestartsItsTimer)
{
    mOK->Flash();
    TTimerObj* timer = mOK->mFlashTimer;
    // Disabling cancels the flash, and enabling doesn't bring it back; the timer object lives on
    // through both.
    mOK->SetEnable(false);
    mOK->SetEnable(true);
    // the earlier period's tick already waits in the queue
    UTimer::Simulate(timer);
    // Must come after the simulated tick and before the queue is processed, so that a tick of the
    // old period meets the new flash.
    mOK->Flash();
    EXPECT_EQ(mOK->mFlashTimer, timer);
    UApplication::Process();
    EXPECT_TRUE(mOK->mIsFlashHilited) << "an old tick does not end the new flash";
    EXPECT_TRUE(mHandler.mHits.empty());
    // A tick made after the restart does end the flash, and the one hit below shows that the
    // cancelled flash added none.
    EndFlash(mOK);
    EXPECT_EQ(HitIDs(), std::vector<Uint32>({1}));
}

TEST_F(Buttons, SettingTheFontItHoldsKeepsIt)
{
    TFontDescObj* font = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    UFontDesc::SetColor(font, color_Red);
    mOK->SetFont(font);
    // Drops the refreshes of the first SetFont, so whatever is found below comes from the second.
    mHandler.mRefreshes.clear();
    // The button already holds this font. Releasing the old one before taking the new one would
    // free the object it is about to keep.
    mOK->SetFont(font);
    EXPECT_EQ(mOK->mFont, font);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    // a freed descriptor would be the first block handed out again
    TFontDescObj* other = UFontDesc::New(fontName_Default, nullptr, 12, 0);
    EXPECT_NE(other, font);
    UFontDesc::Dispose(other);
    StImage image(300, 100);
    // Draws with the kept font, so a descriptor freed by mistake would be used here.
    mOK->Draw(image, mOK->mBounds, 8);
}

// Each look is exactly one drawing of the control unit.
TEST_F(Buttons, DrawsTheLookOfItsState)
{
    // The control unit's drawing functions share this signature, so a row can name the one it
    // expects.
    typedef void (*TDraw)(TImageObj*, const SRect&, const SButtonInfo&);
    // Each row changes the button's state and names the drawing that must result. Pressed wins
    // over focused, a flash looks like a press, and a blocked window looks like a disabled button.
    const struct {
        const char* name;
        std::function<void(CButtonView&)> set;
        TDraw expected;
    } rows[] = {
        {"normal", [](CButtonView&) {}, UButton::Draw},
        {"focused", [&](CButtonView& b) { mRoot.SetFocusView(&b); }, UButton::DrawFocused},
        {"pressed", [](CButtonView& b) { b.MouseDown(Mouse(20, 40)); }, UButton::DrawHilited},
        {"flashing", [](CButtonView& b) { b.Flash(); }, UButton::DrawHilited},
        {"pressed and focused", [&](CButtonView& b) { mRoot.SetFocusView(&b); b.MouseDown(Mouse(20, 40)); },
         UButton::DrawHilited},
        {"disabled", [](CButtonView& b) { b.SetEnable(false); }, UButton::DrawDisabled},
        {"blocked", [&](CButtonView&) { mRoot.ChangeState(viewState_Blocked); }, UButton::DrawDisabled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new button for each row, so that no press, flash or disabled state carries over.
        CButtonView button(&mRoot, SRect(10, 30, 90, 54));
        button.SetTitle("Go", 2);
        button.SetDefault(true);
        button.SetVisible(true);
        row.set(button);
        StImage drawn(120, 70), expected(120, 70);
        button.Draw(drawn, button.mBounds, 8);
        // The button was given no font, so the expected picture starts from the same null font
        // before it is drawn.
        UGraphics::SetFont(expected, nullptr);
        row.expected(expected, button.mBounds, SButtonInfo{"Go", 2, 0, buttonFlag_Default});
        // Counts differing pixels; 0 means that the button added nothing of its own to the control
        // unit's drawing.
        EXPECT_EQ(drawn.Differences(expected), 0);
        // The root outlives the button, so its state and focus are put back while the button still
        // exists, ready for the next row.
        mRoot.ChangeState(viewState_Focus);
        mRoot.SetFocusView(mField);
    }
}

TEST(StandardButtons, BuildButtonCentresAnEightyByTwentyFourButton)
{
    // The second rect is 101 by 45, which leaves 21 over in both directions. Half of that, rounded
    // down, is 10, so the button starts at 20, 30 and ends at 100, 54.
    const struct {
        SRect rect;
        SRect expected;
    } rows[] = {
        {SRect(0, 0, 80, 24), SRect(0, 0, 80, 24)},
        {SRect(10, 20, 111, 65), SRect(20, 30, 100, 54)},
        {SRect(10, 20, 50, 30), SRect(10, 20, 90, 44)},    // narrower and lower: at the rect's corner
    };
    for (const auto& row : rows) {
        CLogHandler handler;
        CContainerView root(&handler, SRect(0, 0, 300, 300));
        CButtonView* built = nullptr;
        // btnOpt_CommandID sends the 7 to mCommandID and leaves mID at 0; without the flag it
        // would be the ID.
        const SButtons desc = {7, reinterpret_cast<const Uint8*>("\x04Open"), btnOpt_Normal | btnOpt_CommandID,
                               &built};
        ASSERT_TRUE(CButtonView::BuildButton(&root, row.rect, &desc));
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->mBounds, row.expected) << RectText(row.rect);
        EXPECT_EQ(built->mCommandID, 7u);
        EXPECT_EQ(built->mID, 0u);
        EXPECT_TRUE(built->mIsVisible);
        // The stored title is the four letters of "Open" without the length byte.
        EXPECT_EQ(UMemory::GetSize(built->mTitle), 4u);
        EXPECT_EQ(root.mDefaultView, nullptr);
    }
}

TEST(StandardButtons, BuildButtonRefusesBadDescriptionsAndDefaultWinsOverCancel)
{
    CLogHandler handler;
    CContainerView root(&handler, SRect(0, 0, 300, 300));
    const Uint8* title = reinterpret_cast<const Uint8*>("\x01X");
    // The flag for a command ID alone doesn't say whether the button is normal, default or cancel,
    // so the description is refused.
    const SButtons none = {1, title, btnOpt_CommandID, nullptr};
    EXPECT_FALSE(CButtonView::BuildButton(&root, SRect(0, 0, 80, 24), &none));
    EXPECT_FALSE(CButtonView::BuildButton(&root, SRect(0, 0, 80, 24), nullptr));
    EXPECT_FALSE(CButtonView::BuildButton(nullptr, SRect(0, 0, 80, 24), &none));
    // The refused calls must not leave a half-built button in the root.
    EXPECT_EQ(root.mViewList.mCount, 0u);

    CButtonView* built = nullptr;
    // With both options set, the button becomes the default view and the root gets no cancel view.
    const SButtons both = {1, title, btnOpt_Default | btnOpt_Cancel, &built};
    ASSERT_TRUE(CButtonView::BuildButton(&root, SRect(0, 0, 80, 24), &both));
    EXPECT_EQ(root.mDefaultView, built);
    EXPECT_EQ(root.mCancelView, nullptr);
    EXPECT_TRUE(built->mIsDefault);
    EXPECT_EQ(built->mID, 1u);
}

TEST(StandardButtons, BuildButtonsPutsTheDefaultLeftAndFirstInEitherOrder)
{
    const Uint8* ok = reinterpret_cast<const Uint8*>("\x06" "Create");
    const Uint8* cancel = reinterpret_cast<const Uint8*>("\x06" "Cancel");
    CLogHandler handler;
    CContainerView root(&handler, SRect(0, 0, 300, 300));
    CButtonView *def = nullptr, *can = nullptr;
    // Cancel is listed first on purpose: places and Tab order must follow the options and not the
    // order in the array.
    const SButtons pair[2] = {{2, cancel, btnOpt_Cancel, &can}, {1, ok, btnOpt_Default, &def}};
    ASSERT_TRUE(CButtonView::BuildButtons(&root, SRect(20, 100, 220, 140), pair));
    // Both are 80 by 24. The default starts at the rect's left edge and Cancel ends at its right
    // edge, 220 - 80 = 140. The height of 40 leaves 16 over, so both sit 8 below the top, at 108.
    EXPECT_EQ(def->mBounds, SRect(20, 108, 100, 132));
    EXPECT_EQ(can->mBounds, SRect(140, 108, 220, 132));
    // The list counts from 1.
    EXPECT_EQ(root.mViewList.GetItem(1), def) << "first in Tab order";
    EXPECT_EQ(root.mViewList.GetItem(2), can);
    EXPECT_EQ(root.mDefaultView, def);
    EXPECT_EQ(root.mCancelView, can);
    EXPECT_TRUE(def->mIsDefault);
    EXPECT_FALSE(can->mIsDefault);
    EXPECT_EQ(def->mID, 1u);
    EXPECT_EQ(can->mID, 2u);

    CContainerView other(&handler, SRect(0, 0, 300, 300));
    // A pair needs one default and one cancel button. Two defaults are refused before the first is
    // built, so the root stays empty.
    const SButtons twoDefaults[2] = {{1, ok, btnOpt_Default, nullptr}, {2, cancel, btnOpt_Default, nullptr}};
    EXPECT_FALSE(CButtonView::BuildButtons(&other, SRect(20, 100, 220, 140), twoDefaults));
    EXPECT_FALSE(CButtonView::BuildButtons(&other, SRect(20, 100, 220, 140), nullptr));
    EXPECT_EQ(other.mViewList.mCount, 0u);
}

class IconButtons : public testing::Test {
protected:
    // Runs once before the suite's first test; the icons that these tests name by number come from
    // the resources it sets up.
    static void SetUpTestSuite() { UseClientResources(); }
    void SetUp() override { Activate(mRoot); }

    CLogHandler mHandler;
    CContainerView mRoot{&mHandler, SRect(0, 0, 300, 100)};
};

TEST_F(IconButtons, IconButtonReportsTheMouseButtonAndModifiers)
{
    // The third argument is the command, which comes back in the hit's cmd; 205 is the icon, and
    // the check on mRez shows that it was found.
    auto* button = new CIconButtonView(&mRoot, SRect(0, 0, 40, 40), 1005, nullptr, 205, 2, nullptr);
    button->SetVisible(true);
    EXPECT_NE(button->mRez.Get(), nullptr);
    EXPECT_FALSE(button->mCanFocus);
    button->MouseEnter(Mouse(5, 5, 0));
    // Unlike a push button, this one reports which mouse button was used in the part and the
    // modifiers of the release in the parameter, while the type stays the plain one.
    button->MouseDown(Mouse(5, 5, mouseButton_Right));
    button->MouseUp(Mouse(5, 5, mouseButton_Right, mod_Shift | mod_Control));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].cmd, 1005u);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHandler.mHits[0].part, Uint32(mouseButton_Right));
    EXPECT_EQ(mHandler.mHits[0].param, Uint32(mod_Shift | mod_Control));

    // as the default view it flashes on Return; its flash goes on when it is disabled
    mRoot.mDefaultView = button;
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Return)));
    button->SetEnable(false);
    EXPECT_TRUE(button->mIsFlashHilited);
    UTimer::Simulate(button->mFlashTimer);
    UApplication::Process();
    // The hit still arrives from the disabled button, where a push button would have dropped it.
    ASSERT_EQ(mHandler.mHits.size(), 2u);
    EXPECT_EQ(mHandler.mHits[1].part, 1u);
}

TEST_F(IconButtons, IconButtonDrawsTheIconButtonLooks)
{
    auto* button = new CIconButtonView(&mRoot, SRect(4, 4, 44, 44), 0, reinterpret_cast<const Uint8*>("\x02Go"),
                                       205, iconButton_IconLeft, nullptr);
    button->SetVisible(true);
    typedef void (*TDraw)(TImageObj*, const SRect&, const SIconButtonInfo&);
    // The steps add up on one button: the last row disables it while it is still pressed, and the
    // disabled look has to win.
    const std::pair<std::function<void()>, TDraw> rows[] = {
        {[] {}, UIconButton::Draw},
        {[&] { button->MouseDown(Mouse(10, 10)); }, UIconButton::DrawHilited},
        {[&] { button->SetEnable(false); }, UIconButton::DrawDisabled},
    };
    for (const auto& row : rows) {
        row.first();
        StImage drawn(50, 50), expected(50, 50);
        button->Draw(drawn, button->mBounds, 8);
        UGraphics::SetFont(expected, nullptr);
        // The picture is built from the button's own icon but from a title and layout written out
        // here, so a wrong title or layout in the button shows as a difference.
        row.second(expected, button->mBounds,
                   SIconButtonInfo{button->mRez.Get(), 0, "Go", 2, 0, iconButton_IconLeft});
        EXPECT_EQ(drawn.Differences(expected), 0);
    }
}

TEST_F(IconButtons, SimpleIconButtonFallsBackToTheNormalIconTransformed)
{
    auto* button = new CSimpleIconButtonView(&mRoot, SRect(0, 0, 32, 32));
    button->SetVisible(true);
    // The button asks for three icons, of which 205 alone is found. The other two stay null, which
    // is what makes it fall back.
    button->SetIconIDs(205, 31999, 31998);
    ASSERT_NE(button->mEnabledIcon, nullptr);
    EXPECT_EQ(button->mDisabledIcon, nullptr);
    EXPECT_EQ(button->mHilitedIcon, nullptr);
    EXPECT_FALSE(button->KeyDown(Key(key_Space, ' ')));
    // It takes no Return even when asked directly, unlike the other buttons.
    EXPECT_FALSE(button->KeyDown(Key(key_Return)));

    // As the pressed and disabled icons are missing, the normal icon is darkened for the press and
    // lightened when disabled. The rows add up here too, so the disabled button is still pressed.
    const std::pair<std::function<void()>, Uint32> rows[] = {
        {[] {}, pixmapTransform_None},
        {[&] { button->MouseDown(Mouse(5, 5)); }, pixmapTransform_Darken},
        {[&] { button->SetEnable(false); }, pixmapTransform_Lighten},
    };
    for (const auto& row : rows) {
        row.first();
        StImage drawn(32, 32), expected(32, 32);
        button->Draw(drawn, button->mBounds, 8);
        UIcon::Draw(button->mEnabledIcon, expected, button->mBounds, align_CenterHoriz | align_CenterVert,
                    row.second);
        EXPECT_EQ(drawn.Differences(expected), 0) << "transform " << row.second;
    }
    // a release after the disabled look sends nothing; an enabled click sends type 1, part 1
    button->MouseUp(Mouse(5, 5));
    EXPECT_TRUE(mHandler.mHits.empty());
    button->SetEnable(true);
    // A full click after enabling shows that the cancelled press left nothing behind that blocks
    // the next one.
    button->MouseEnter(Mouse(5, 5, 0));
    button->MouseDown(Mouse(5, 5));
    button->MouseUp(Mouse(5, 5));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHandler.mHits[0].part, 1u);
}

} // namespace
