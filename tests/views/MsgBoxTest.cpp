// Message boxes on real Wine windows: the layout from the box's own numbers, and boxes read
// from Data/quorvel.dat and from items made here (placeholders, short items, a format that
// would write through an argument), answered through the modal seam.
#include "UGraphics(W).h"
#include "UWindow(W).h"

#include "ViewKit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../foundation/RezFixture.h"
#include "CButtonView.h"
#include "CStaticViews.h"
#include "CWindow.h"
#include "MsgBox.h"
#include "MsgBoxFormat.h"
#include "OwnDesktop.h"
#include "RaisedBy.h"
#include "UMemory.h"
#include "URez.h"

namespace {

// Tests message boxes from three sides: the built but hidden window is inspected view by view, the
// modal loop is run with keys sent from a timer, and MsgBox is called with the modal dialog
// procedure replaced by one that answers at once. Texts travel as length-prefixed bytes held in a
// std::string and passed on as a bare pointer, so the string has to live as long as the pointer is
// used. Views are looked up by id, 1 to 3 for the buttons and 4 for the message label.
const Uint8* P(const char* inText)
{
    return reinterpret_cast<const Uint8*>(inText);
}

// A length-prefixed text; a length given beyond the characters runs past an item's end.
std::string T(const std::string& inText, size_t inLength = std::string::npos)
{
    // The length is a single byte, so it can tell the truth only up to 255 characters. T("No", 9)
    // gives a 9 followed by just two characters.
    return std::string(1, char(inLength == std::string::npos ? inText.size() : inLength)) + inText;
}

// The pointer goes into the string's own buffer. A temporary as in P(T("memo")) lasts until the
// end of the full expression, which covers the call it is an argument of; anything kept longer
// needs a named string.
const Uint8* P(const std::string& inText)
{
    return reinterpret_cast<const Uint8*>(inText.data());
}

// Gives nullptr both for an id that is not there and for a root view that is no container, so a
// test for an absent button needs a companion check that finds some other view.
CView* ViewWithID(CWindow* inWindow, Uint32 inID)
{
    CContainerView* container = dynamic_cast<CContainerView*>(inWindow->mView);
    CView* view = nullptr;
    for (Uint32 i = 0; container && container->GetNextView(view, i);)
        if (view->mID == inID)
            return view;
    return nullptr;
}

// "(none)" tells a missing button from one whose title is empty. The title carries neither length
// byte nor terminator, so its size is taken from the handle.
std::string ButtonTitle(CWindow* inWindow, Uint32 inID)
{
    CButtonView* button = dynamic_cast<CButtonView*>(ViewWithID(inWindow, inID));
    if (!button)
        return "(none)";
    StHdlLock lock(button->mTitle);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(button->mTitle));
}

// The label has the fixed id 4. A label without a text handle reads as "(none)" too.
std::string LabelText(CWindow* inWindow)
{
    CLabelView* label = dynamic_cast<CLabelView*>(ViewWithID(inWindow, 4));
    if (!label || !label->mText)
        return "(none)";
    StHdlLock lock(label->mText);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(label->mText));
}

// Moves the window's bounds to the origin, because only the size is known beforehand and not where
// the window is placed.
SRect ContentSize(CWindow* inWindow)
{
    SRect bounds;
    UWindow::GetBounds(inWindow->mWindow, bounds);
    return SRect(0, 0, bounds.GetWidth(), bounds.GetHeight());
}

// --- layout

struct SLayoutCase {
    const char* name;
    Int16 icon;
    const char* message;
    const char* buttons[3];
    SRect button1, button2, button3;     // empty: none
    // What the buttons must show, which differs from the titles given where the box supplies an OK
    // or drops a button.
    std::string titles[3];
};

// Default-constructed and so empty, which the test below takes as "this button must not exist".
const SRect kNone;

class MsgBoxLayout : public testing::TestWithParam<SLayoutCase> {};

TEST_P(MsgBoxLayout, PlacesTheViewsByTheBoxsNumbers)
{
    const SLayoutCase& c = GetParam();
    // Named strings, because the box stores only pointers into them and MakeMsgBoxWin reads those
    // later.
    const std::string message = T(c.message), b1 = T(c.buttons[0]), b2 = T(c.buttons[1]), b3 = T(c.buttons[2]);
    SMsgBox box = {};
    box.icon = c.icon;
    box.message = P(message);
    box.button1 = P(b1);
    box.button2 = P(b2);
    box.button3 = P(b3);
    CWindow* window = MakeMsgBoxWin(box);
    const SRect expected[3] = {c.button1, c.button2, c.button3};
    for (Uint32 id = 1; id <= 3; id++) {
        CView* button = ViewWithID(window, id);
        if (expected[id - 1].IsEmpty()) {
            EXPECT_EQ(button, nullptr) << "button " << id;
            continue;
        }
        ASSERT_NE(button, nullptr) << "button " << id;
        EXPECT_EQ(button->mBounds, expected[id - 1]) << "button " << id;
        EXPECT_EQ(ButtonTitle(window, id), c.titles[id - 1]);
    }
    CView* label = ViewWithID(window, 4);
    ASSERT_NE(label, nullptr);
    // The label starts at 60 beside an icon and at 10 without one. With its fixed width of 275 it
    // ends at 335 or 285, and the window, 10 wider, is 345 or 295 across.
    EXPECT_EQ(label->mBounds.left, c.icon ? 60 : 10);
    EXPECT_EQ(label->mBounds.GetWidth(), 275);
    // Button 1 begins 3 above the button row, so 67 + 3 gives the row's top, 70. Another 30 holds
    // the 20 of a plain button and 10 of margin, which makes the window 100 high.
    EXPECT_EQ(ContentSize(window), SRect(0, 0, label->mBounds.right + 10, c.button1.top + 3 + 30));
    EXPECT_FALSE(UWindow::IsVisible(window->mWindow)) << "built hidden";
    EXPECT_EQ(UWindow::GetLayer(window->mWindow), windowLayer_Modal);
    // A box made by MakeMsgBoxWin belongs to the caller.
    delete window;
}

// Button 1 is 90 by 26, the 84 by 20 of the others grown by 3 on each side. With an icon it ends
// at the label's right edge, 335, and the others follow to its left. Without an icon a lone button
// is centred: (295 - 90) / 2 gives 102.
INSTANTIATE_TEST_SUITE_P(Boxes, MsgBoxLayout, testing::Values(
    SLayoutCase{"IconAndTwoButtons", 1002, "Delete this?", {"Delete", "Cancel", ""},
                SRect(245, 67, 335, 93), SRect(145, 70, 229, 90), kNone, {"Delete", "Cancel", ""}},
    SLayoutCase{"ThreeButtons", 1000, "Send?", {"Send", "Discard", "Keep"},
                SRect(245, 67, 335, 93), SRect(145, 70, 229, 90), SRect(45, 70, 129, 90),
                {"Send", "Discard", "Keep"}},
    SLayoutCase{"NoButtonTitlesGiveOneOK", 1001, "Done", {"", "", ""},
                SRect(245, 67, 335, 93), kNone, kNone, {"OK", "", ""}},
    SLayoutCase{"AThirdButtonWithoutASecondIsDropped", 1001, "Done", {"Go", "", "Stop"},
                SRect(245, 67, 335, 93), kNone, kNone, {"Go", "", ""}},
    SLayoutCase{"NoIconAndOneButtonCentresIt", 0, "Done", {"", "", ""},
                SRect(102, 67, 192, 93), kNone, kNone, {"OK", "", ""}}),
    [](const testing::TestParamInfo<SLayoutCase>& i) { return std::string(i.param.name); });

TEST(MsgBoxText, ATallTextPutsTheButtonsTenPixelsBelowIt)
{
    TImageObj* measure = UGraphics::GetDummyImage();
    UGraphics::SetFont(measure, static_cast<TFontDescObj*>(nullptr));
    // Measures at the label's own width, 60 to 335, with a bottom so low that it does not limit
    // the height. Measuring instead of writing down numbers keeps the test independent of the
    // font's line height.
    auto textHeight = [&](const std::string& inText) {
        return Int32(UGraphics::GetTextBoxHeight(measure, SRect(60, 10, 335, 32767), inText.data(),
                                                 Uint32(inText.size()), 0, textAlign_Left)) + 6;
    };
    const std::string shortText = "Two\rlines.";
    const std::string tallText = "One\rtwo\rthree\rfour\rfive\rsix.";
    const std::string shortMessage = T(shortText), tallMessage = T(tallText);
    // The two texts have to fall on either side of the limit or the test proves nothing. A label
    // 49 high ends at 59, and ten more is 69, still above the usual row at 70; from a height of 50
    // on, the row is set by the label's bottom.
    ASSERT_LE(textHeight(shortText), 49);
    ASSERT_GT(textHeight(tallText), 49);

    SMsgBox box = {};
    box.icon = 1001;
    box.message = P(shortMessage);
    CWindow* window = MakeMsgBoxWin(box);
    EXPECT_EQ(ViewWithID(window, 4)->mBounds, SRect(60, 10, 335, 10 + textHeight(shortText)));
    EXPECT_EQ(ViewWithID(window, 1)->mBounds.top, 70 - 3);
    delete window;

    box.message = P(tallMessage);
    window = MakeMsgBoxWin(box);
    const Int32 bottom = 10 + textHeight(tallText);
    EXPECT_EQ(ViewWithID(window, 4)->mBounds.bottom, bottom);
    // The row starts ten below the label, and button 1 reaches 3 above the row.
    EXPECT_EQ(ViewWithID(window, 1)->mBounds.top, bottom + 10 - 3);
    delete window;
}

TEST(MsgBoxText, NeitherMessageNorPictureFails)
{
    SMsgBox box = {};
    box.icon = 1001;
    // The icon is set but the message pointer is still null from the zeroing above. The call
    // raises instead of returning, so there is no window to delete.
    EXPECT_EQ(RaisedBy([&] { MakeMsgBoxWin(box); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { TrackMsgBoxWin(nullptr); }), kErrBadArgument);
}

// --- keys

// A key as a message to the window, down then up; keypad Enter is Return marked extended.
struct SPress {
    UINT msg;
    WPARAM key;
    // Bits merged into the lParam of both the down and the up message.
    LPARAM flags;
};
const SPress kReturn = {WM_KEYDOWN, VK_RETURN, 0};
const SPress kEnter = {WM_KEYDOWN, VK_RETURN, 1 << 24};
const SPress kEscape = {WM_KEYDOWN, VK_ESCAPE, 0};
const SPress kCloseBox = {WM_CLOSE, 0, 0};

struct SKeysCase {
    const char* name;
    const char* buttons[3];
    std::vector<SPress> presses;
    // The number of the button that TrackMsgBoxWin must return, counted from 1.
    Uint16 answer;
};

// A timer callback gets no pointer of its own, so PressKeys finds the box, the keys and its count
// of tries in these globals.
CWindow* sPressedBox = nullptr;
const std::vector<SPress>* sPresses = nullptr;
int sLooks = 0;

// Runs inside the box's modal loop, every 100 ms until the keys have gone. The keys go to the
// window as a user's would: once it is the foreground window and its views have taken the
// focus, or they do nothing and the box waits on. Test programs running side by side share
// one X display and take its input focus from each other, whatever their desktops: a box
// that lost it asks for it back, and the keys wait for the next tick.
void CALLBACK PressKeys(HWND, UINT, UINT_PTR inTimer, DWORD)
{
    HWND box = _WindowToHandle(sPressedBox->mWindow);
    // Being the foreground window is not enough: the root view must have reached the focus state
    // as well, since the keys have no effect before that.
    if (::GetForegroundWindow() != box || sPressedBox->mView->mState != viewState_Focus) {
        // With a tick every 100 ms the hundredth look comes after about ten seconds; the 99 before
        // it only ask for the foreground again.
        if (++sLooks < 100) {
            ::SetForegroundWindow(box);
            // The timer is left running, so the next tick looks again.
            return;
        }
        // the box would wait for keys for ever: this run fails now, and says why
        ADD_FAILURE() << "the box never became the focused foreground window";
        // ExitProcess does not go through the C runtime's normal exit, so buffered output, the
        // failure above included, is written out by hand first.
        std::fflush(stdout);
        ::ExitProcess(1);
    }
    ::KillTimer(nullptr, inTimer);
    // The timer is already gone, so the sequence is sent just once even if a message is handled
    // while keys are going out. In the lParam the 1 is the repeat count, and 3u << 30 marks a
    // release of a key that was down.
    for (const SPress& p : *sPresses) {
        if (p.msg == WM_CLOSE) {
            ::SendMessageA(box, WM_CLOSE, 0, 0);
            continue;
        }
        ::SendMessageA(box, WM_KEYDOWN, p.key, 1 | p.flags);
        ::SendMessageA(box, WM_KEYUP, p.key, 1 | p.flags | (3u << 30));
    }
}

class MsgBoxKeys : public testing::TestWithParam<SKeysCase> {};

TEST_P(MsgBoxKeys, ReturnAndEnterChooseTheDefaultAndEscapeTheCancelButton)
{
    RUN_IN_OWN_DESKTOP();
    const SKeysCase& c = GetParam();
    const std::string b1 = T(c.buttons[0]), b2 = T(c.buttons[1]), b3 = T(c.buttons[2]), message = T("Go on?");
    SMsgBox box = {};
    box.icon = 1001;
    box.message = P(message);
    box.button1 = P(b1);
    box.button2 = P(b2);
    box.button3 = P(b3);
    // The globals must be in place before the timer starts. The timer has no window, so its
    // messages go to this thread's queue, and PressKeys runs only once TrackMsgBoxWin's loop
    // dispatches them.
    sPressedBox = MakeMsgBoxWin(box);
    sPresses = &c.presses;
    sLooks = 0;
    ::SetTimer(nullptr, 0, 100, PressKeys);
    EXPECT_EQ(TrackMsgBoxWin(sPressedBox), c.answer);
    // Tracking ends with the box still alive; deleting it is left to the caller.
    delete sPressedBox;
}

// Escape takes the last button, 2 of two and 3 of three, while a lone OK does not count as a
// cancel button. In the last two cases the answer 1 comes from the Return that follows.
INSTANTIATE_TEST_SUITE_P(Boxes, MsgBoxKeys, testing::Values(
    SKeysCase{"ReturnInTwoButtons", {"OK", "Cancel", ""}, {kReturn}, 1},
    SKeysCase{"EnterInThreeButtons", {"Send", "Discard", "Keep"}, {kEnter}, 1},
    SKeysCase{"EscapeInTwoButtons", {"OK", "Cancel", ""}, {kEscape}, 2},
    SKeysCase{"EscapeInThreeButtons", {"Send", "Discard", "Keep"}, {kEscape}, 3},
    // neither ends the box: a later Return does
    SKeysCase{"EscapeWithOnlyOK", {"", "", ""}, {kEscape, kReturn}, 1},
    SKeysCase{"CloseBox", {"OK", "Cancel", ""}, {kCloseBox, kReturn}, 1}),
    [](const testing::TestParamInfo<SKeysCase>& i) { return std::string(i.param.name); });

// --- boxes from resource files

struct SSeamCall {
    int count = 0;
    Uint32 kind = 0;
    std::string prompt;
};
// Global because the replaced procedure is a plain function and cannot reach the fixture.
SSeamCall gSeam;

// Records the call and answers at once. The prompt is length-prefixed, so byte 0 is its size and
// the text starts at byte 1. The answer is handed through MsgBox unchanged: item 7104 returns 2
// although it names no second button.
Int32 AnswerTwo(Uint32 inKind, const Uint8* inPrompt, void*, Uint32)
{
    gSeam.count++;
    gSeam.kind = inKind;
    gSeam.prompt.assign(reinterpret_cast<const char*>(inPrompt + 1), inPrompt[0]);
    return 2;
}

class MsgBoxItems : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back; otherwise later tests would get AnswerTwo instead
        // of a real box.
        mSavedSeam = gModalDialogProc;
        gModalDialogProc = AnswerTwo;
        gSeam = SSeamCall();
    }
    void TearDown() override { gModalDialogProc = mSavedSeam; }

    TModalDialogProc mSavedSeam = nullptr;
};

// MakeMsgBoxWin with the arguments as MsgBox passes them.
CWindow* MakeWin(Int32 inID, Int32& outSound, ...)
{
    va_list args;
    va_start(args, outSound);
    CWindow* window = MakeMsgBoxWin(inID, outSound, args);
    va_end(args);
    return window;
}

// An item with icon 1001 and the texts.
std::string Item(const std::string& inTexts)
{
    // The explicit 12 is needed because the header holds zero bytes, at which a plain C string
    // would end. 03 E9 is 1001, high byte first.
    return std::string("\x03\xE9\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) + inTexts;
}

TEST_F(MsgBoxItems, TheClientsBoxesComeFromItsResourceFile)
{
    // The search chain outlives the test, so the flag keeps a repeated run in the same process
    // from adding the file twice.
    static bool added = false;
    if (!added)
        URez::AddProgramFileToSearchChain(P("\x11" "Data//quorvel.dat"));
    added = true;

    EXPECT_EQ(MsgBox(133, P(T("report.txt"))), 2);
    EXPECT_EQ(gSeam.kind, kModalDialogMsgBox);
    // The quotes are the box's own text; %#s adds none, as item 7001 in the next test shows.
    EXPECT_NE(gSeam.prompt.find("\xD2" "report.txt" "\xD3"), std::string::npos)
        << "the name in curly quotes: " << gSeam.prompt;

    Int32 sound = -1;
    CWindow* window = MakeWin(131, sound);
    EXPECT_EQ(sound, msgBoxSound_Beep);
    EXPECT_EQ(ButtonTitle(window, 1), "OK");
    EXPECT_EQ(ViewWithID(window, 2), nullptr);
    EXPECT_NE(LabelText(window), "(none)");
    delete window;
}

TEST_F(MsgBoxItems, PlaceholdersTakeTheArgumentsAndMissingTextsEndTheList)
{
    // title, message, button 1, and a button 2 whose length runs past the item
    rezfixture::OpenRez items({{kMsgBoxRezType,
                                {{7001, Item(T("Open") + T("Open %#s at %d%%?") + T("Yes") + T("No", 9))},
                                 {7002, Item(T("") + T("Fine.") + T("") + T("") + T("Hmm"))}}}});
    URez::AddSearchChainEnd(items.rez);

    // %#s takes the length-prefixed name, %d the 50, and %% turns into one percent sign.
    EXPECT_EQ(MsgBox(7001, P(T("memo")), 50), 2);
    EXPECT_EQ(gSeam.prompt, "Open memo at 50%?");

    Int32 sound;
    const std::string memo = T("memo");
    CWindow* window = MakeWin(7001, sound, P(memo), 50);
    EXPECT_EQ(ButtonTitle(window, 1), "Yes");
    EXPECT_EQ(ViewWithID(window, 2), nullptr) << "a text past the item's end is absent";
    delete window;

    window = MakeWin(7002, sound);
    EXPECT_EQ(LabelText(window), "Fine.");
    // Item 7002 has an empty first title, which becomes OK, and its third title "Hmm" is dropped
    // because the second is empty.
    EXPECT_EQ(ButtonTitle(window, 1), "OK");
    EXPECT_EQ(ViewWithID(window, 3), nullptr) << "a button 3 without a button 2";
    delete window;
    EXPECT_EQ(URez::GetUseCount(items.rez, kMsgBoxRezType, 7001), 0u) << "the item is released";
}

TEST_F(MsgBoxItems, BadItemsAndFormatsThatWriteThroughAnArgumentAreRefused)
{
    // Item 7101 has 4 bytes where the header alone takes 12. In 7103 the n stands behind a flag, a
    // width and a length letter, so looking only at the character after the percent sign would
    // miss it. In 7104 the n follows a doubled percent sign and is ordinary text.
    rezfixture::OpenRez items({{kMsgBoxRezType,
                                {{7101, std::string("\x00\x01\x00\x00", 4)},
                                 {7102, Item(T("") + T("Count%n it"))},
                                 {7103, Item(T("") + T("Count %-3hn"))},
                                 {7104, Item(T("") + T("100%% and %%n"))}}}});
    URez::AddSearchChainEnd(items.rez);
    Int32 count = 0;
    // Id 7100 is deliberately not among the items.
    EXPECT_EQ(RaisedBy([] { MsgBox(7100); }), kErrRezNotFound);
    EXPECT_EQ(RaisedBy([] { MsgBox(7101); }), kErrBadSize);
    EXPECT_EQ(RaisedBy([&] { MsgBox(7102, &count); }), kErrBadFormat);
    EXPECT_EQ(RaisedBy([&] { MsgBox(7103, &count); }), kErrBadFormat);
    EXPECT_EQ(count, 0) << "nothing was written";
    // The refusal comes before the dialog procedure is reached, and the check below shows that no
    // modal window is left behind either.
    EXPECT_EQ(gSeam.count, 0);
    EXPECT_EQ(URez::GetUseCount(items.rez, kMsgBoxRezType, 7102), 0u) << "released when refused";
    EXPECT_EQ(CWindow::GetFront(windowLayer_Modal), nullptr);

    EXPECT_EQ(MsgBox(7104), 2);
    EXPECT_EQ(gSeam.prompt, "100% and %n") << "doubled percent signs are plain text";
}

} // namespace
