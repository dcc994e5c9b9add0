// The text field in a view tree: key actions, hits, focus and the caret timer, the text box.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "CScrollerView.h"
#include "CTextView.h"
#include "ClipboardLock.h"
#include "UClipboard.h"
#include "UMemory.h"
#include "ViewKit.h"

namespace {

// Sends keys, mouse events, focus changes and a paste to a text field, then reads back its text,
// selection, recorded hits and caret timer. The base fixture builds a fresh visible field and
// deletes it after the test. The Control-click fixture adds a known text containing an address,
// and its tests may point the global launcher at a recorder; the launch record is reset before
// such a test and the pointer cleared after it. The last test uses a scrolled text box of its own
// and watches it grow as lines are typed.
class TextViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler is a member of the fixture, so it is still alive when TearDown deletes the
        // view that points at it.
        mView = new CTextView(&mHandler, SRect(0, 0, 200, 60), 2);
        mView->SetVisible(true);
        mView->SetCanFocus(true);
    }
    void TearDown() override { delete mView; }

    std::string Text() const
    {
        // The size has to be asked for first: GetText fills a buffer of exactly that many bytes,
        // and the size counts no terminator.
        std::string s(UEditText::GetTextSize(mView->mText), '\0');
        UEditText::GetText(mView->mText, s.data(), Uint32(s.size()));
        return s;
    }

    CLogHandler mHandler;
    CTextView* mView = nullptr;
};

}  // namespace

TEST_F(TextViewTest, ReturnAndEnterFollowTheirActions)
{
    // Keys go straight to the view here, with no container above it to pass the focus down, so the
    // state is set by hand.
    mView->ChangeState(viewState_Focus);
    EXPECT_TRUE(mView->KeyDown(Key(key_Return, '\r')));
    EXPECT_EQ(Text(), "\r") << "Return types a line break by default";
    EXPECT_FALSE(mView->KeyDown(Key(key_Enter, '\r'))) << "keypad Enter goes to the default view";
    EXPECT_TRUE(mHandler.mHits.empty()) << "neither sends the change hit";

    // The first argument governs Return: from here on a Return sends a hit and types nothing.
    mView->SetEnterKeyAction(keyAction_Hit, keyAction_None);
    // Replaces the line break left by the first half, so the final "ab" shows that neither Return
    // below typed one.
    mView->SetText("ab", 2);
    EXPECT_TRUE(mView->KeyDown(Key(key_Return, '\r', mod_Alt)));
    EXPECT_TRUE(mView->KeyDown(Key(key_Return, '\r')));
    ASSERT_EQ(mHandler.mHits.size(), 2u);
    // Alt turns the same key action into its alternate hit type. Hits are kept in the order of the
    // presses.
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_AltActivate));
    EXPECT_EQ(mHandler.mHits[1].type, Uint32(hitType_Activate));
    EXPECT_EQ(mHandler.mHits[1].part, 1u);
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TextViewTest, TheFirstKeyOfAnEditableFieldSendsOneChangeHit)
{
    mView->ChangeState(viewState_Focus);
    // An arrow key alters no text and still sends the change hit, so the hit belongs to the first
    // key and not to an edit. The second arrow finds mHasChanged set and adds nothing.
    EXPECT_TRUE(mView->KeyDown(Key(key_Left)));
    EXPECT_TRUE(mView->KeyDown(Key(key_Right)));
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].type, Uint32(hitType_Change));
    EXPECT_TRUE(mView->mHasChanged);

    // With the flag still set, the next key would send nothing for that reason alone. Clearing it
    // leaves the read-only state as the one cause of the unchanged count.
    mView->SetHasChanged(false);
    UEditText::SetEditable(mView->mText, false);
    mView->KeyDown(Key(key_Left));
    EXPECT_EQ(mHandler.mHits.size(), 1u) << "a read-only field sends none";
}

TEST_F(TextViewTest, FocusRunsTheCaretTimerAndTabbingInSelectsAll)
{
    mView->SetText("hello", 5);
    mView->ChangeState(viewState_Inactive);
    EXPECT_EQ(mView->mCaretTimer, nullptr);
    // Tabbing in gives the focus, which starts the timer, and selects from 0 to 5, the end lying
    // one past the last character of "hello".
    EXPECT_TRUE(mView->TabFocusNext());
    EXPECT_NE(mView->mCaretTimer, nullptr);
    Uint32 s, e;
    UEditText::GetSelect(mView->mText, s, e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 5u);

    EXPECT_TRUE(mView->SetEnable(false));
    EXPECT_EQ(mView->mCaretTimer, nullptr) << "a disabled field is inactive";
    // The timer returns without a ChangeState call from the test: enabling the field is enough to
    // bring it back to the focused state.
    EXPECT_TRUE(mView->SetEnable(true));
    EXPECT_NE(mView->mCaretTimer, nullptr);
    EXPECT_TRUE(mView->ChangeState(viewState_Inactive));
    EXPECT_EQ(mView->mCaretTimer, nullptr);
    // Changing to the state it already has reports false.
    EXPECT_FALSE(mView->ChangeState(viewState_Inactive));

    UEditText::SetEditable(mView->mText, false);
    mView->ChangeState(viewState_Focus);
    EXPECT_EQ(mView->mCaretTimer, nullptr) << "a read-only field blinks no caret";
}

TEST_F(TextViewTest, PastedTextIsStoredInMacintoshRoman)
{
    // The clipboard is shared by the whole system, so the lock is held until the test ends, across
    // both the write and the paste.
    StClipboardTestLock lock;
    UClipboard::SetData("text/plain", "Z\x8E" "ro", 4);         // the system holds "Zéro" in Windows-1252
    mView->ChangeState(viewState_Focus);
    // é is 0x8E in Macintosh Roman and 0xE9 in Windows-1252. A paste that skipped the conversion
    // would leave 0xE9 in the field and fail the comparison.
    EXPECT_TRUE(mView->KeyDown(Key('V', 'v', mod_Control)));
    EXPECT_EQ(Text(), "Z\x8E" "ro");
}

namespace {

// What a Control-click handed to the launcher, and what the launcher answers.
struct SLaunch {
    int calls = 0;
    std::string text;
    // The range as the launcher received it, copied before any answer overwrites it.
    Uint32 start = 0, end = 0;
    bool opens = true;
    // The range reported back as opened; it is used when opens is true.
    Uint32 openStart = 0, openEnd = 0;
};
// The launcher is a plain function with no context argument, so the recorder and the tests can
// share data only through a global.
SLaunch gLaunch;

// Both range pointers carry values in as well as out, outEnd included, so they are read before the
// answer is written. On a refusal they keep what the caller put there.
bool RecordLaunch(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd)
{
    gLaunch.calls++;
    gLaunch.text.assign(static_cast<const char*>(inText), inTextSize);
    gLaunch.start = *ioStart;
    gLaunch.end = *outEnd;
    if (gLaunch.opens) {
        *ioStart = gLaunch.openStart;
        *outEnd = gLaunch.openEnd;
    }
    return gLaunch.opens;
}

// "at http://h.test/p ok": the address runs from 3 to 18.
class ControlClick : public TextViewTest {
protected:
    void SetUp() override
    {
        TextViewTest::SetUp();
        gLaunch = SLaunch();
        // "at " takes 3 characters and the address 15, so it ends at 18, one past its last
        // character.
        gLaunch.openStart = 3;
        gLaunch.openEnd = 18;
        // sizeof counts the closing null, 22 in all, so 21 characters are set.
        mView->SetText(kText, sizeof(kText) - 1);
    }
    void TearDown() override
    {
        // The pointer is global and would otherwise stay set for the next test, where
        // WithoutALauncherIsAPlainClick relies on it being null.
        gLaunchURLProc = nullptr;
        TextViewTest::TearDown();
    }

    // A point inside the character at the offset, and the offset the engine reads there.
    SPoint At(Uint32 inOffset, Uint32& outOffset)
    {
        const SPoint p = UEditText::IntOffsetToPoint(mView->mText, inOffset);
        const SPoint at(p.h + 1, p.v + 3);
        // The offset is read back from the engine because the point, not inOffset, decides what a
        // click hits. Tests compare against this value.
        outOffset = UEditText::IntPointToOffset(mView->mText, at);
        return at;
    }
    void Click(const SPoint& inAt, Uint16 inMods)
    {
        // The modifiers go with the press alone; the move and the release carry none.
        mView->MouseDown(Mouse(inAt.h, inAt.v, mouseButton_Left, inMods));
        mView->MouseMove(Mouse(kMoveTo.h, kMoveTo.v));   // would extend a selection being tracked
        mView->MouseUp(Mouse(kMoveTo.h, kMoveTo.v));
    }
    std::pair<Uint32, Uint32> Selection()
    {
        Uint32 s, e;
        UEditText::GetSelect(mView->mText, s, e);
        return {s, e};
    }

    static constexpr char kText[] = "at http://h.test/p ok";
    // Near the start of the line, left of the clicked characters, so a tracked selection would
    // visibly run backwards to it.
    const SPoint kMoveTo = SPoint(1, 3);
};

}  // namespace

TEST_F(ControlClick, HandsTheTextAndTheClickedOffsetOnAndSelectsTheOpenedAddress)
{
    gLaunchURLProc = RecordLaunch;
    Uint32 o;
    const SPoint at = At(10, o);
    // Guards the setup: the click has to land strictly inside the address from 3 to 18.
    ASSERT_GT(o, 3u);
    ASSERT_LT(o, 18u);
    Click(at, mod_Control);
    ASSERT_EQ(gLaunch.calls, 1);
    EXPECT_EQ(gLaunch.text, kText);
    // With nothing selected around the click, the launcher gets an empty range, start and end both
    // at the clicked offset.
    EXPECT_EQ(gLaunch.start, o);
    EXPECT_EQ(gLaunch.end, o);
    EXPECT_EQ(Selection(), std::make_pair(3u, 18u)) << "no tracking follows the click";
}

TEST_F(ControlClick, InsideTheSelectionHandsTheSelectionOn)
{
    gLaunchURLProc = RecordLaunch;
    // The click near offset 9 falls within 5 to 14, so the whole selection is handed on instead of
    // an empty range at the click.
    UEditText::SetSelect(mView->mText, 5, 14);
    Uint32 o;
    const SPoint at = At(9, o);
    ASSERT_GE(o, 5u);
    ASSERT_LT(o, 14u);
    Click(at, mod_Control);
    ASSERT_EQ(gLaunch.calls, 1);
    EXPECT_EQ(gLaunch.start, 5u);
    EXPECT_EQ(gLaunch.end, 14u);
}

TEST_F(ControlClick, NothingOpenedLeavesTheSelection)
{
    gLaunchURLProc = RecordLaunch;
    gLaunch.opens = false;
    // The selection lies far from the click at offset 1. A click handled as a plain one would move
    // it.
    UEditText::SetSelect(mView->mText, 19, 21);
    Uint32 o;
    Click(At(1, o), mod_Control);
    EXPECT_EQ(gLaunch.calls, 1);
    EXPECT_EQ(Selection(), std::make_pair(19u, 21u));
}

TEST_F(ControlClick, WithoutALauncherIsAPlainClick)
{
    Uint32 o;
    const SPoint at = At(10, o);
    const Uint32 moved = UEditText::IntPointToOffset(mView->mText, kMoveTo);
    // The selection is reported lower end first, so the expected pair holds only if the move went
    // to the left of the press.
    ASSERT_LT(moved, o);
    Click(at, mod_Control);
    EXPECT_EQ(Selection(), std::make_pair(moved, o)) << "the press set the anchor and the move extended it";
}

TEST(TextBox, TheTextGrowsALineAtATimeAndTheScrollerFollowsTheCaret)
{
    CLogHandler handler;
    CTextView* view = nullptr;
    // The scroller is returned and the text view inside it comes back through the last argument.
    CScrollerView* box = MakeTextBoxView(&handler, SRect(0, 0, 160, 60), scrollOpt_VertBar, &view);
    ASSERT_NE(view, nullptr);
    box->SetVisible(true);
    box->ChangeState(viewState_Focus);
    view->ChangeState(viewState_Focus);
    EXPECT_EQ(view->mSizing, sizing_MoveRight | sizing_FullHeight);

    // The height before any typing. The first key fits the view to its text, which may make it
    // smaller but not taller.
    const Int32 oneLine = view->mBounds.GetHeight();
    view->KeyDown(Key('A', 'a'));
    EXPECT_EQ(view->mBounds.GetHeight(), Int32(view->GetFullHeight()));
    const Int32 lineHeight = view->mBounds.GetHeight();
    EXPECT_LE(lineHeight, oneLine);
    // Return itself neither refits nor scrolls; the next key does
    for (int i = 0; i < 8; i++) {
        view->KeyDown(Key(key_Return, '\r'));
        view->KeyDown(Key('B', 'b'));
    }
    // One line from the first "a" and eight more from the Return and "b" pairs make nine.
    EXPECT_EQ(view->mBounds.GetHeight(), 9 * lineHeight);

    Uint32 h, v;
    box->GetScroll(h, v);
    EXPECT_GT(v, 0u) << "scrolled to keep the caret on the last line visible";
    delete box;
}
