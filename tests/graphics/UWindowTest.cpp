// Native windows under Wine: placement, limits, the window procedure's framework messages, key
// commands, repaint coalescing, capture, window states and the back buffer.
#include "UGraphics(W).h"
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OwnDesktop.h"
#include "RaisedBy.h"
#include "RunLoop.h"

#include <algorithm>
#include "TestDropTarget.h"
#include "UApplication.h"
#include "UGraphics.h"
#include "URegion.h"
#include "UTimer.h"
#include "UWindow.h"
#include "UWindow(W).h"

namespace {

// --- placement and limits: the portable rules

const SRect kScreen(0, 0, 1000, 800);

// The rectangle holds the widths of the frame's borders, not a place: content pulled on screen
// starts at 4 and 24 at the least and ends at 996 at the most. The 100 bears on shrinking: in the
// table below a width of 76 is too narrow and 276 is not.
SAutoBoundsInfo Info(bool inResizable = false)
{
    return {SRect(4, 24, 4, 4), 100, 100, inResizable};
}

struct SPlaceCase {
    const char* name;
    Uint16 position;
    SRect current;
    bool resizable;
    SRect expected;
};

class Placement : public testing::TestWithParam<SPlaceCase> {};

TEST_P(Placement, PutsTheBoundsWhereTheCodeSays)
{
    const SPlaceCase& c = GetParam();
    EXPECT_EQ(_PlaceBounds(c.position, c.current, kScreen, Info(c.resizable)), c.expected);
}

const SRect kC(100, 100, 300, 250);

// kC is 200 by 150, which leaves 800 by 650 of the screen. Center halves both, giving 400 and 325,
// while Alert puts a third above the window: 650 / 3 = 216. Corners keep 10 pixels from the edge,
// and the top adds the border of 24, giving 34. Stagger moves by 20 both ways. A right edge of 985
// would reach 1005, so the resizable window is cut at 996; starting from 900 that would leave 76,
// so it goes to the top left instead.
INSTANTIATE_TEST_SUITE_P(Codes, Placement, testing::Values(
    SPlaceCase{"Center", windowPos_Center, kC, false, SRect(400, 325, 600, 475)},
    SPlaceCase{"CenterH", windowPos_CenterH, kC, false, SRect(400, 100, 600, 250)},
    SPlaceCase{"CenterV", windowPos_CenterV, kC, false, SRect(100, 325, 300, 475)},
    SPlaceCase{"Alert", windowPos_Alert, kC, false, SRect(400, 216, 600, 366)},
    SPlaceCase{"TopLeft", windowPos_TopLeft, kC, false, SRect(10, 34, 210, 184)},
    SPlaceCase{"TopRight", windowPos_TopRight, kC, false, SRect(790, 34, 990, 184)},
    SPlaceCase{"BottomLeft", windowPos_BottomLeft, kC, false, SRect(10, 640, 210, 790)},
    SPlaceCase{"BottomRight", windowPos_BottomRight, kC, false, SRect(790, 640, 990, 790)},
    SPlaceCase{"Stagger", windowPos_Stagger, kC, false, SRect(120, 120, 320, 270)},
    SPlaceCase{"StaggerOffScreenGoesTopLeft", windowPos_Stagger, SRect(700, 100, 990, 250), false,
               SRect(10, 34, 300, 184)},
    SPlaceCase{"StaggerResizableShrinks", windowPos_Stagger, SRect(700, 100, 985, 250), true,
               SRect(720, 120, 996, 270)},
    SPlaceCase{"StaggerTooNarrowToShrink", windowPos_Stagger, SRect(900, 100, 985, 250), true,
               SRect(10, 34, 95, 184)},
    SPlaceCase{"OnScreenFromTheLeft", windowPos_OnScreen, SRect(-50, 100, 150, 250), false, SRect(4, 100, 204, 250)},
    SPlaceCase{"OnScreenTooWideIsCut", windowPos_OnScreen, SRect(-50, 100, 1100, 250), false,
               SRect(4, 100, 996, 250)},
    SPlaceCase{"OnScreenFromTheRight", windowPos_OnScreen, SRect(900, 100, 1100, 250), false,
               SRect(796, 100, 996, 250)},
    SPlaceCase{"OnScreenFromAbove", windowPos_OnScreen, SRect(100, -10, 300, 140), false, SRect(100, 24, 300, 174)},
    SPlaceCase{"UnknownCodePullsOnScreen", 99, SRect(900, 100, 1100, 250), false, SRect(796, 100, 996, 250)}),
    [](const testing::TestParamInfo<SPlaceCase>& i) { return std::string(i.param.name); });

struct SFreeSpotCase {
    const char* name;
    SRect frame, other, expected;
};

class FreeSpotStep : public testing::TestWithParam<SFreeSpotCase> {};

TEST_P(FreeSpotStep, MovesTheFrameOffAnOverlappingWindow)
{
    const SFreeSpotCase& c = GetParam();
    EXPECT_EQ(_MoveFrameOff(c.frame, c.other, kScreen), c.expected);
}

// In the first four cases the other window spans the screen in one direction, which leaves two
// ways out, and the shorter is taken. A frame from 250 to 350 over one from 300 to 400 moves up by
// 50, until the edges meet at 300; moving down would take 150. With the whole screen covered, the
// frame comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, FreeSpotStep, testing::Values(
    SFreeSpotCase{"AboveAWideWindow", SRect(100, 250, 300, 350), SRect(0, 300, 1000, 400), SRect(100, 200, 300, 300)},
    SFreeSpotCase{"BelowAWideWindow", SRect(100, 380, 300, 480), SRect(0, 300, 1000, 400), SRect(100, 400, 300, 500)},
    SFreeSpotCase{"LeftOfATallWindow", SRect(250, 100, 350, 200), SRect(300, 0, 400, 800), SRect(200, 100, 300, 200)},
    SFreeSpotCase{"RightOfATallWindow", SRect(380, 100, 480, 200), SRect(300, 0, 400, 800), SRect(400, 100, 500, 200)},
    SFreeSpotCase{"NowhereToGo", SRect(100, 100, 300, 300), SRect(0, 0, 1000, 800), SRect(100, 100, 300, 300)}),
    [](const testing::TestParamInfo<SFreeSpotCase>& i) { return std::string(i.param.name); });

TEST(WindowLimits, AreRaisedCutAndKeptInOrder)
{
    // The four values are changed in place. The 10s are raised to the floor of 16 and 40000 is cut
    // to 30000. The 5 ends at 16 as well, so the maximum doesn't fall below the minimum.
    Int32 minW = 10, minH = 10, maxW = 40000, maxH = 5;
    _ClampLimits(minW, minH, maxW, maxH);
    EXPECT_EQ(minW, 16);
    EXPECT_EQ(minH, 16);
    EXPECT_EQ(maxW, 30000);
    EXPECT_EQ(maxH, 16);
}

// --- native windows

struct SReceived {
    TWindowObj* window;
    Uint32 msg;
    std::vector<Uint8> data;
};

// Shared by the window handlers and the key command handler, in order of arrival across all
// windows, so an index into it counts the messages of other windows too.
std::vector<SReceived> gReceived;

// The context given at installation is not used. The data is copied, so tests can read it after
// the handler has returned. Null with size 0 is fine, as the range is then empty.
void Record(void*, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    gReceived.push_back({static_cast<TWindowObj*>(inObject), inMsg, std::vector<Uint8>(p, p + inDataSize)});
}

// Copies the bytes into a T, so T must be trivially copyable. A shorter payload leaves the
// remaining bytes zero, and a longer one is cut.
template <class T>
T As(const SReceived& inReceived)
{
    T value = {};
    std::memcpy(&value, inReceived.data.data(), std::min(sizeof(T), inReceived.data.size()));
    return value;
}

class NativeWindow : public testing::Test {
protected:
    // Runs once per suite, not per test. KeyCommands inherits it, so a program that runs both
    // suites makes these Init calls twice.
    static void SetUpTestSuite()
    {
        UApplication::Init();
        UTimer::Init();
        UWindow::Init();
        UGraphics::Init();
        URegion::Init();
    }

    // Disposal and the processing after it can still record messages, so the list is cleared last;
    // otherwise the next test could start with pointers to windows that are gone. A test that
    // disposes a window itself must keep it out of mWindows.
    void TearDown() override
    {
        for (TWindowObj* w : mWindows)
            UWindow::Dispose(w);
        UApplication::Process();
        gReceived.clear();
    }

    // The handler is set after New, so messages sent during creation are not recorded. The window
    // is still hidden on return, and TearDown disposes it.
    TWindowObj* Open(const SRect& inBounds, Uint16 inLayer = windowLayer_Document, Uint16 inOptions = 0)
    {
        TWindowObj* w = UWindow::New(inBounds, inLayer, inOptions, 0);
        mWindows.push_back(w);
        UWindow::SetMessageHandler(w, Record, this);
        return w;
    }

    // Empties the list for all windows, not just this one, so what a test reads afterwards comes
    // from its own steps. To see the messages of the showing itself, call SetVisible directly.
    void Show(TWindowObj* inWindow)
    {
        UWindow::SetVisible(inWindow, windowShow_Front);
        UApplication::Process();
        gReceived.clear();
    }

    static HWND H(TWindowObj* inWindow) { return _WindowToHandle(inWindow); }

    std::vector<Uint32> Messages(TWindowObj* inWindow) const
    {
        std::vector<Uint32> msgs;
        for (const SReceived& r : gReceived)
            if (r.window == inWindow)
                msgs.push_back(r.msg);
        return msgs;
    }

    std::vector<TWindowObj*> mWindows;
};

TEST_F(NativeWindow, StartsHiddenWithTheContentBoundsAsked)
{
    TWindowObj* w = Open(SRect(100, 120, 400, 320));
    EXPECT_FALSE(UWindow::IsVisible(w));
    EXPECT_EQ(UWindow::GetState(w), windowState_Hidden);
    EXPECT_EQ(UWindow::GetLayer(w), windowLayer_Document);
    SRect bounds;
    UWindow::GetBounds(w, bounds);
    EXPECT_EQ(bounds, SRect(100, 120, 400, 320));
    RECT client;
    ::GetClientRect(H(w), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(UWindow::GetDepth(w), 8u);
}

TEST_F(NativeWindow, NullWindowsFailAndDisposalIgnoresThem)
{
    // Calls that need a window raise an error for null, while GetRedrawRect answers false and
    // ending, aborting or disposing does nothing. GetFocus takes no window and fails with a
    // different error.
    EXPECT_EQ(RaisedBy([&] { UWindow::SetVisible(nullptr, 1); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UWindow::GetDepth(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UWindow::GetFocus(); }), kErrNotSupported);
    SRect r;
    EXPECT_FALSE(UWindow::GetRedrawRect(nullptr, r));
    UWindow::EndDraw(nullptr);
    UWindow::AbortDraw(nullptr);
    UWindow::Dispose(nullptr);
}

TEST_F(NativeWindow, TheTitleIsShownInTheSystemsCharacterSet)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    const Uint8 cafe[] = {4, 'c', 'a', 'f', 0x8E};    // "café" in Macintosh Roman
    UWindow::SetTitle(w, cafe);
    wchar_t shown[16] = {};
    ASSERT_EQ(::GetWindowTextW(H(w), shown, 16), 4);
    EXPECT_EQ(std::wstring(shown), L"caf\u00E9");

    char back[16];
    EXPECT_EQ(UWindow::GetTitle(w, back, sizeof(back)), 4u);
    EXPECT_EQ(Uint8(back[3]), 0x8E) << "read back as it was set";
    // A buffer of 3 bytes yields 2 bytes of title, one less than its size, and the cut raises no
    // error.
    EXPECT_EQ(UWindow::GetTitle(w, back, 3), 2u);
}

TEST_F(NativeWindow, FrontOfALayerAndUnknownLayersAsDocuments)
{
    TWindowObj* doc1 = Open(SRect(100, 100, 300, 200));
    TWindowObj* floating = Open(SRect(100, 100, 300, 200), windowLayer_Floating);
    // Layer 7 is not a known one: the window is filed under documents, and GetFront reads 0 and 7
    // the same way. None of these windows has been shown, so hidden ones count, and the newest
    // document is in front.
    TWindowObj* doc2 = Open(SRect(100, 100, 300, 200), 7);
    EXPECT_EQ(UWindow::GetFront(0), doc2);
    EXPECT_EQ(UWindow::GetFront(7), doc2);
    EXPECT_EQ(UWindow::GetFront(windowLayer_Floating), floating);
    EXPECT_EQ(UWindow::GetFront(windowLayer_Modal), nullptr);
    EXPECT_NE(doc1, doc2);
}

TEST_F(NativeWindow, LimitsBoundWhatTheUserCanSizeTo)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200), windowLayer_Document, windowOption_Resizable);
    UWindow::SetLimits(w, 10, 10, 40000, 5);
    MINMAXINFO info = {};
    ::SendMessageA(H(w), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT frame, client;
    ::GetWindowRect(H(w), &frame);
    ::GetClientRect(H(w), &client);
    // The limits are for the content, but the system is answered in frame sizes, so the frame's
    // share is added. With a frame 8 pixels wider than the client area, the least width is 16 + 8
    // = 24.
    const Int32 dw = (frame.right - frame.left) - client.right, dh = (frame.bottom - frame.top) - client.bottom;
    EXPECT_EQ(info.ptMinTrackSize.x, 16 + dw);
    EXPECT_EQ(info.ptMinTrackSize.y, 16 + dh);
    EXPECT_EQ(info.ptMaxTrackSize.x, 30000 + dw);
    EXPECT_EQ(info.ptMaxTrackSize.y, 16 + dh);
}

// A first size below the limits (kept until the window moves): a place computed from it was
// off by what the system adds at the move, a window of 250 at the right edge ended past it.
TEST_F(NativeWindow, AutoBoundsPlaceTheSizeTheLimitsGive)
{
    TWindowObj* w = Open(SRect(100, 100, 350, 220), windowLayer_Document, windowOption_Resizable);
    // The window is 250 by 120, so the limits raise its width to 270 and cut its height to 110.
    // With the right edge at 990 the left must be 720; worked out from 250 it would be 740, and
    // the widened window would end at 1010.
    UWindow::SetLimits(w, 270, 100, 0x7fff, 110);
    SRect placed;
    ASSERT_TRUE(UWindow::GetAutoBounds(w, windowPos_BottomRight, kScreen, placed));
    EXPECT_EQ(placed.GetWidth(), 270);
    EXPECT_EQ(placed.GetHeight(), 110);
    EXPECT_EQ(placed.right, kScreen.right - 10);
    UWindow::SetBounds(w, placed);
    SRect taken;
    UWindow::GetBounds(w, taken);
    EXPECT_EQ(taken, placed) << "the place computed is the place taken";
}

TEST_F(NativeWindow, AutoBoundsAnswerWhetherTheyChangeAnything)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    SRect placed;
    // The result tells whether the place differs from the present one; the rectangle is filled in
    // even when the answer is false.
    EXPECT_FALSE(UWindow::GetAutoBounds(w, windowPos_OnScreen, kScreen, placed));
    EXPECT_EQ(placed, SRect(100, 100, 300, 200));
    EXPECT_FALSE(UWindow::GetAutoBounds(w, windowPos_FreeSpot, kScreen, placed));
    EXPECT_TRUE(UWindow::GetAutoBounds(w, windowPos_Center, kScreen, placed));

    // a visible floating window over it is avoided
    TWindowObj* palette = Open(SRect(80, 150, 380, 250), windowLayer_Floating);
    Show(palette);
    ASSERT_TRUE(UWindow::GetAutoBounds(w, windowPos_FreeSpot, kScreen, placed));
    EXPECT_FALSE(placed.Intersects(SRect(80, 150, 380, 250)));
    EXPECT_EQ(placed.GetWidth(), 200);
    EXPECT_EQ(placed.GetHeight(), 100);
}

TEST_F(NativeWindow, TwoPaintsBeforeTheDrawAreOneDrawOfTheirUnion)
{
    TWindowObj* w = Open(SRect(100, 100, 400, 300));
    Show(w);
    SRect pending;
    // Each call takes away the rectangle it returns, so this loop uses up what the showing left.
    // Otherwise that would be joined to the union below.
    while (UWindow::GetRedrawRect(w, pending)) {
    }
    gReceived.clear();
    // UpdateWindow sends the paint at once instead of leaving it to the queue, so there really are
    // two paints. The second adds to the rectangle still waiting and brings no second msg_Draw.
    UWindow::Refresh(w, SRect(10, 10, 20, 20));
    ::UpdateWindow(H(w));
    UWindow::Refresh(w, SRect(50, 60, 70, 80));
    ::UpdateWindow(H(w));
    EXPECT_EQ(Messages(w), std::vector<Uint32>({msg_Draw}));
    ASSERT_TRUE(UWindow::GetRedrawRect(w, pending));
    EXPECT_EQ(pending, SRect(10, 10, 70, 80));
    EXPECT_FALSE(UWindow::GetRedrawRect(w, pending));
}

TEST_F(NativeWindow, BackBufferIsClearedToTheWindowsBackground)
{
    TWindowObj* white = Open(SRect(100, 100, 300, 200), windowLayer_Document, windowOption_WhiteBack);
    TWindowObj* tinted = Open(SRect(100, 300, 300, 400));
    UWindow::SetBackColor(tinted, SColor(0x1111, 0x8888, 0x4444));
    Show(white);
    Show(tinted);

    TImageObj* image = UWindow::BeginDraw(white, SRect(20, 30, 60, 50));
    // One drawing at a time per window: a second start before EndDraw or AbortDraw is refused, and
    // the first image stays usable, as the lines below go on with it.
    EXPECT_EQ(RaisedBy([&] { UWindow::BeginDraw(white, SRect(0, 0, 10, 10)); }), kErrWrongState);
    HDC dc = _ImageToDC(image);
    // window coordinates
    EXPECT_EQ(::GetPixel(dc, 25, 35) & 0xFFFFFF, RGB(255, 255, 255));
    UGraphics::SetInkColor(image, color_Red);
    UGraphics::FillRect(image, SRect(20, 30, 60, 50));
    UWindow::EndDraw(white);

    image = UWindow::BeginDraw(tinted, SRect(0, 0, 10, 10));
    EXPECT_EQ(::GetPixel(_ImageToDC(image), 5, 5) & 0xFFFFFF, RGB(0x11, 0x88, 0x44));
    UWindow::AbortDraw(tinted);

    UWindow::SetVisible(tinted, windowShow_Hide);
    // A hidden window and an empty rectangle, here 0 wide, both give the dummy image instead of an
    // error.
    EXPECT_EQ(UWindow::BeginDraw(tinted, SRect(0, 0, 10, 10)), UGraphics::GetDummyImage());
    EXPECT_EQ(UWindow::BeginDraw(white, SRect(10, 10, 10, 20)), UGraphics::GetDummyImage());
}

TEST_F(NativeWindow, MouseMovingBetweenWindowsLeavesOneAndEntersTheOther)
{
    TWindowObj* a = Open(SRect(100, 100, 300, 200));
    TWindowObj* b = Open(SRect(400, 100, 600, 200));
    Show(a);
    Show(b);
    ::SendMessageA(H(a), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ::SendMessageA(H(a), WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
    ::SendMessageA(H(b), WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 6));
    // The first move in a window is reported as an enter and not also as a move. Nothing sent to
    // the first window says that the mouse has gone; its leave comes from the second window's
    // move, ahead of the enter there, and carries that move's point, (5, 6).
    ASSERT_EQ(gReceived.size(), 4u);
    EXPECT_EQ(Messages(a), std::vector<Uint32>({msg_MouseEnter, msg_MouseMove, msg_MouseLeave}));
    EXPECT_EQ(Messages(b), std::vector<Uint32>({msg_MouseEnter}));
    SMouseMsgData leave = As<SMouseMsgData>(gReceived[2]);
    EXPECT_EQ(leave.loc, SPoint(5, 6));
    EXPECT_EQ(As<SMouseMsgData>(gReceived[3]).mods, mod_Shift);
}

TEST_F(NativeWindow, TheMouseOverAFrameLeavesTheWindowItWasIn)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    Show(w);
    ::SendMessageA(H(w), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ::SendMessageA(H(w), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(150, 90));
    ::SendMessageA(H(w), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(151, 90));
    // A move over the frame also ends the stay, and the second one adds nothing because the window
    // has already been left. Frame messages carry screen coordinates, which are passed on
    // unchanged.
    EXPECT_EQ(Messages(w), std::vector<Uint32>({msg_MouseEnter, msg_MouseLeave}));
    EXPECT_EQ(As<SMouseMsgData>(gReceived[1]).loc, SPoint(150, 90));
}

TEST_F(NativeWindow, ButtonsBecomeMouseMessagesWithTheirCodes)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    Show(w);
    ::SendMessageA(H(w), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(3, 4));
    ::SendMessageA(H(w), WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
    ::SendMessageA(H(w), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(-2, 4));
    // The double click arrives as another press, marked in its modifiers; the flag for the pressed
    // button itself is not reported there. No release follows it, so the test lets the capture go
    // at its end.
    ASSERT_EQ(Messages(w), std::vector<Uint32>({msg_MouseDown, msg_MouseUp, msg_MouseDown}));
    SMouseMsgData down = As<SMouseMsgData>(gReceived[0]);
    EXPECT_EQ(down.button, mouseButton_Right);
    EXPECT_EQ(down.mods, mod_Control);
    SMouseMsgData twice = As<SMouseMsgData>(gReceived[2]);
    EXPECT_EQ(twice.button, mouseButton_Left);
    EXPECT_EQ(twice.mods, mod_DoubleClick);
    EXPECT_EQ(twice.loc, SPoint(-2, 4));
    ::ReleaseCapture();
}

class KeyCommands : public NativeWindow {
protected:
    void SetUp() override
    {
        ::GetKeyboardState(mSavedKeys);
        UWindow::InstallKeyCommands(kTable, 1, Record, nullptr);
    }
    // The shortcut table is removed before the base class processes what is left, so a key still
    // queued can't become a command.
    void TearDown() override
    {
        ::SetKeyboardState(mSavedKeys);
        UWindow::InstallKeyCommands(nullptr, 0, nullptr, nullptr);
        NativeWindow::TearDown();
    }

    // 0x80 is the bit for a key that is down. This changes the key state of the calling thread,
    // not the keyboard, and lasts until TearDown puts the saved state back.
    void Hold(int inVirtualKey, bool inDown)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[inVirtualKey] = inDown ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }

    static constexpr SKeyCmd kTable[1] = {{1234, 'a', mod_Control}};
    BYTE mSavedKeys[256];
};

TEST_F(KeyCommands, AShortcutBecomesACommandAndItsReleaseStillReachesTheWindow)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    Hold(VK_CONTROL, true);
    ::SendMessageA(H(w), WM_KEYDOWN, 'A', 1);
    // The key is held back at once, but its command comes later through the queue, so nothing is
    // recorded until Process runs.
    EXPECT_TRUE(gReceived.empty());
    UApplication::Process();
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].msg, Uint32(msg_KeyCommand));
    ASSERT_EQ(gReceived[0].data.size(), 16u);
    Uint32 cmd;
    // The payload is the command in 4 bytes followed by the key data, so the second copy starts at
    // 4.
    std::memcpy(&cmd, gReceived[0].data.data(), 4);
    SKeyMsgData key;
    std::memcpy(&key, gReceived[0].data.data() + 4, sizeof(key));
    EXPECT_EQ(cmd, 1234u);
    EXPECT_EQ(key.keyChar, 'a');
    EXPECT_EQ(key.keyCode, 'A');
    EXPECT_EQ(key.mods, mod_Control);

    ::SendMessageA(H(w), WM_KEYUP, 'A', 1 | (3u << 30));
    // The list was not cleared since the key went down, so this also shows that neither a key down
    // nor the command was recorded for this window.
    EXPECT_EQ(Messages(w), std::vector<Uint32>({msg_KeyUp}));
}

TEST_F(KeyCommands, KeysWithoutAShortcutAndRepeats)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    Hold(VK_CONTROL, false);
    ::SendMessageA(H(w), WM_KEYDOWN, 'A', 1);
    ::SendMessageA(H(w), WM_KEYDOWN, VK_RETURN, 1);
    ::SendMessageA(H(w), WM_KEYDOWN, VK_RETURN, 1 | (1 << 24));
    ::SendMessageA(H(w), WM_KEYDOWN, 'A', 3);
    ::SendMessageA(H(w), WM_SYSKEYDOWN, VK_F10, 1);
    // Bit 24 marks an extended key, which tells the keypad's Enter from Return. A repeat count of
    // 3 gives one msg_KeyRepeat, not three messages. F10 comes as a system key and is still
    // reported as a plain key down.
    EXPECT_EQ(Messages(w), std::vector<Uint32>({msg_KeyDown, msg_KeyDown, msg_KeyDown, msg_KeyRepeat, msg_KeyDown}));
    EXPECT_EQ(As<SKeyMsgData>(gReceived[0]).keyChar, 'a');
    EXPECT_EQ(As<SKeyMsgData>(gReceived[1]).keyCode, key_Return);
    EXPECT_EQ(As<SKeyMsgData>(gReceived[2]).keyCode, key_Enter);
    EXPECT_EQ(As<SKeyMsgData>(gReceived[4]).keyCode, key_F1 + 9);
}

TEST_F(NativeWindow, TakingTheCaptureTellsTheWindowThatHadIt)
{
    TWindowObj* a = Open(SRect(100, 100, 300, 200));
    TWindowObj* b = Open(SRect(400, 100, 600, 200));
    UWindow::SetMouseCaptureWindow(a);
    EXPECT_TRUE(gReceived.empty());
    UWindow::SetMouseCaptureWindow(b);
    EXPECT_EQ(Messages(a), std::vector<Uint32>({msg_CaptureReleased}));
    UWindow::ReleaseMouseCaptureWindow(a);
    // The capture had already passed to the second window, so this release changes nothing and the
    // count stays at one.
    EXPECT_EQ(gReceived.size(), 1u);
    UWindow::ReleaseMouseCaptureWindow(b);
    EXPECT_EQ(Messages(b), std::vector<Uint32>({msg_CaptureReleased}));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(NativeWindow, CloseAsksTheOwnerAndLeavesTheWindow)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    ::SendMessageA(H(w), WM_CLOSE, 0, 0);
    // The default handling of WM_CLOSE would destroy the window. Here the decision is the
    // handler's, and Record just notes the request.
    EXPECT_EQ(Messages(w), std::vector<Uint32>({msg_UserClose}));
    EXPECT_TRUE(::IsWindow(H(w)));
}

TEST_F(NativeWindow, MovesAndSizesAreAnnounced)
{
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    UWindow::SetBounds(w, SRect(120, 130, 420, 330));
    SRect bounds;
    UWindow::GetBounds(w, bounds);
    EXPECT_EQ(bounds, SRect(120, 130, 420, 330));
    std::vector<Uint32> msgs = Messages(w);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), Uint32(msg_BoundsChanged));
}

TEST_F(NativeWindow, DisposingRevokesTheDropTarget)
{
    CTestDropTarget target;
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    // Not through Open: the test disposes this window itself, and TearDown would do it again.
    TWindowObj* w = UWindow::New(SRect(100, 100, 300, 200), windowLayer_Document, 0, 0);
    // the window comes with the framework's own target: this one replaces it
    ASSERT_EQ(::RegisterDragDrop(H(w), &target), DRAGDROP_E_ALREADYREGISTERED);
    ASSERT_EQ(::RevokeDragDrop(H(w)), S_OK);
    ASSERT_EQ(::RegisterDragDrop(H(w), &target), S_OK);
    // The registration holds a reference to a target that lives on the stack, so disposing the
    // window has to give it back before the test returns.
    EXPECT_GT(target.mRefs, 1u);
    UWindow::Dispose(w);
    EXPECT_EQ(target.mRefs, 1u);
    ::OleUninitialize();
}

// --- states and stacking

// The z-order position of a window among the top-level windows, 0 at the top.
int StackPosition(HWND inWnd)
{
    int i = 0;
    for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT), i++)
        if (w == inWnd)
            return i;
    return -1;
}

TEST_F(NativeWindow, ShownWindowIsActiveAndHiddenWindowHidden)
{
    RUN_IN_OWN_DESKTOP();
    TWindowObj* w = Open(SRect(100, 100, 300, 200));
    Show(w);
    EXPECT_EQ(UWindow::GetState(w), windowState_Active);
    UWindow::SetVisible(w, windowShow_Hide);
    EXPECT_EQ(UWindow::GetState(w), windowState_Hidden);
}

TEST_F(NativeWindow, AModalDialogBlocksTheWindowsBehindItUntilItGoes)
{
    RUN_IN_OWN_DESKTOP();
    TWindowObj* doc = Open(SRect(100, 100, 400, 300));
    TWindowObj* other = Open(SRect(450, 100, 650, 300));
    TWindowObj* hidden = Open(SRect(450, 400, 650, 500));
    Show(other);
    Show(doc);
    EXPECT_EQ(UWindow::GetState(other), windowState_Inactive);
    TWindowObj* dialog = Open(SRect(150, 150, 350, 250), windowLayer_Modal);
    Show(dialog);
    EXPECT_EQ(UWindow::GetState(dialog), windowState_Active);
    // Both documents are blocked, whichever was active before. The hidden one still reports
    // hidden, so that state comes before blocked.
    EXPECT_EQ(UWindow::GetState(doc), windowState_Blocked);
    EXPECT_EQ(UWindow::GetState(other), windowState_Blocked);
    EXPECT_EQ(UWindow::GetState(hidden), windowState_Hidden);

    // a press in a blocked window is not the program's
    ::SendMessageA(H(doc), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::ReleaseCapture();
    EXPECT_TRUE(Messages(doc).empty());

    // a document created meanwhile goes behind the dialog
    TWindowObj* late = Open(SRect(200, 200, 300, 300));
    UWindow::SetVisible(late, windowShow_Front);
    // Asking for the front does not lift a document above the modal layer.
    EXPECT_GT(StackPosition(H(late)), StackPosition(H(dialog)));
    EXPECT_EQ(UWindow::GetState(late), windowState_Blocked);

    // a real click on it activates the dialog instead and is discarded
    SRect docBounds;
    UWindow::GetBounds(doc, docBounds);
    ::SetCursorPos(docBounds.right - 10, docBounds.bottom - 10);
    // The point, (390, 290), lies in a corner that neither the dialog nor the late document
    // covers. The check comes first because the click is a real one and goes to whatever window is
    // there.
    ASSERT_EQ(::WindowFromPoint(POINT{docBounds.right - 10, docBounds.bottom - 10}), H(doc));
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, click, sizeof(INPUT)), 2u);
    RunLoopFor(200);
    EXPECT_EQ(UWindow::GetState(dialog), windowState_Active);
    for (Uint32 msg : Messages(doc))
        EXPECT_NE(msg, Uint32(msg_MouseDown));

    gReceived.clear();
    UWindow::SetVisible(dialog, windowShow_Hide);
    UApplication::Process();
    // Which document takes the activation is left open here; this one just must not be blocked any
    // more.
    EXPECT_NE(UWindow::GetState(doc), windowState_Blocked);
    EXPECT_EQ(UWindow::GetState(other), windowState_Inactive);
    // one announcement per change, however many evaluations ran
    EXPECT_EQ(Messages(other), std::vector<Uint32>({msg_StateChanged}));
}

// A dialog closed by its button: the keys typed next reach the window behind it, whether the
// dialog was hidden first or destroyed while shown.
TEST_F(NativeWindow, AClosedDialogPassesTheKeyboardToTheWindowBehind)
{
    RUN_IN_OWN_DESKTOP();
    for (bool hideFirst : {true, false}) {
        SCOPED_TRACE(hideFirst ? "hidden, then destroyed" : "destroyed while shown");
        TWindowObj* doc = Open(SRect(100, 100, 400, 300));
        Show(doc);
        // Created without Open, as each round disposes its own dialog.
        TWindowObj* dialog = UWindow::New(SRect(150, 150, 350, 250), windowLayer_Modal, 0, 0);
        UWindow::SetMessageHandler(dialog, Record, this);
        Show(dialog);
        ASSERT_EQ(::GetActiveWindow(), H(dialog));
        if (hideFirst)
            UWindow::SetVisible(dialog, windowShow_Hide);
        UWindow::Dispose(dialog);
        UApplication::Process();
        EXPECT_EQ(::GetActiveWindow(), H(doc));
        EXPECT_NE(UWindow::GetState(doc), windowState_Blocked);

        gReceived.clear();
        INPUT key[2] = {};
        key[0].type = key[1].type = INPUT_KEYBOARD;
        key[0].ki.wVk = key[1].ki.wVk = 'X';
        key[1].ki.dwFlags = KEYEVENTF_KEYUP;
        // The input goes through the system to the window with the keyboard focus, so the key
        // arrives only if the focus has moved along with the activation.
        ASSERT_EQ(::SendInput(2, key, sizeof(INPUT)), 2u);
        RunLoopFor(200);
        const std::vector<Uint32> got = Messages(doc);
        EXPECT_NE(std::find(got.begin(), got.end(), Uint32(msg_KeyDown)), got.end()) << "the key reached no window";
        // Hidden so that this round's document can't be the one that gets the keyboard in the next
        // round.
        UWindow::SetVisible(doc, windowShow_Hide);
    }
}

TEST_F(NativeWindow, TheTooltipShowsWithoutActivationAndBlocksNothing)
{
    RUN_IN_OWN_DESKTOP();
    TWindowObj* doc = Open(SRect(100, 100, 400, 300));
    Show(doc);
    // Open passes no style, so the tooltip is created here and added to mWindows by hand for
    // TearDown. It has no message handler.
    TWindowObj* tip = UWindow::New(SRect(150, 320, 250, 340), windowLayer_Popup, windowOption_Tooltip,
                                   windowStyle_Borderless);
    mWindows.push_back(tip);
    UWindow::SetVisible(tip, windowShow_Front);
    EXPECT_TRUE(UWindow::IsVisible(tip));
    EXPECT_EQ(UWindow::GetState(doc), windowState_Active);
    EXPECT_EQ(_GetTopVisibleModalWindow(), nullptr);

    // a plain popup is the front modal window and takes the activation
    TWindowObj* popup = Open(SRect(150, 150, 250, 200), windowLayer_Popup);
    UWindow::SetVisible(popup, windowShow_Front);
    EXPECT_EQ(_GetTopVisibleModalWindow(), popup);
    // Inactive, not blocked: unlike a modal dialog, the popup takes the activation without
    // shutting out the document.
    EXPECT_EQ(UWindow::GetState(doc), windowState_Inactive);
}

TEST_F(NativeWindow, LaterLayersStayBehindEarlierOnes)
{
    RUN_IN_OWN_DESKTOP();
    TWindowObj* floating = Open(SRect(100, 100, 300, 200), windowLayer_Floating);
    Show(floating);
    TWindowObj* doc = Open(SRect(150, 150, 350, 250));
    Show(doc);
    // The document was shown later and asked for the front, yet it lies behind: the layer counts
    // before the order of showing.
    EXPECT_GT(StackPosition(H(doc)), StackPosition(H(floating)));
    TWindowObj* popup = Open(SRect(150, 150, 250, 200), windowLayer_Popup);
    UWindow::SetVisible(popup, windowShow_Front);
    EXPECT_LT(StackPosition(H(popup)), StackPosition(H(floating)));
    EXPECT_EQ(UWindow::GetFront(windowLayer_Document), doc);
}

} // namespace
