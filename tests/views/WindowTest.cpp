// CWindow on real Wine windows: a view tree drawn through the back buffer, mouse and keys from
// the system reaching views, hits reaching the application's receiver or a modal loop.
#include "UDragAndDropOle(W).h"
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "CTextView.h"
#include "CWindow.h"
#include "OwnDesktop.h"
#include "WindowProbe.h"
#include "UEditTextRecord.h"
#include "RaisedBy.h"
#include "RunLoop.h"
#include "CApplication.h"
#include "UApplication.h"
#include "UDragAndDrop.h"
#include "UWindow(W).h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Runs CWindow on real windows, with views that log their events and are driven by sent messages,
// system input or direct calls. The fixture opens a CTestWindow, hangs views under its root and
// shows it. Hits travel through the message queue: a window that is not modal passes them on to
// the handler set for all windows, here one that fills gAppHits, while a modal one keeps them
// until GetHit or GetHitID takes them. So a test runs the loop before it looks for a view's hit.
// Later groups put an application object in the handler's place, or call a text field's drop
// target directly.
struct SReceivedHit {
    CWindow* window;
    Uint32 id;
    Uint32 type;
    Uint32 dataSize;
};

std::vector<SReceivedHit> gAppHits;

// The context is the window that was hit. The data is a header followed by as many bytes as the
// hit carries, so its length varies from one hit to the next.
void RecordWindowHit(void* inContext, void*, Uint32, const void* inData, Uint32 inDataSize)
{
    // The copy stops at the shorter of message and struct; whatever the message did not bring
    // stays unset, and just id and type are read from it.
    SHitMsgData hit;
    std::memcpy(&hit, inData, std::min<Uint32>(inDataSize, sizeof(hit)));
    // The size recorded is what really arrived after the header, not what the hit's own dataSize
    // claims. The message must hold at least the header, as the difference is unsigned.
    gAppHits.push_back({static_cast<CWindow*>(inContext), hit.id, hit.type, inDataSize - kHitHeaderSize});
}

// Reports a hit when the button is released over it, as a push button does.
class CHitView : public CLogView {
public:
    using CLogView::CLogView;
    // The base class logs the release first, so "up" is in the log whether or not a hit follows. A
    // release outside the view gives no hit.
    void MouseUp(const SMouseMsgData& inMsg) override
    {
        CLogView::MouseUp(inMsg);
        if (IsPointWithin(inMsg.loc))
            Hit(hitType_Activate);
    }
};

class CTestWindow : public CWindow {
public:
    CTestWindow(const SRect& inBounds, Uint16 inLayer = windowLayer_Document, Uint16 inOptions = windowOption_WhiteBack)
        : CWindow(inBounds, inLayer, inOptions, 0)
    {
        // The root lies in the window's own coordinates: bounds of 100,100,420,300 give a root of
        // 0,0,320,200. Points in client coordinates and points in the root are therefore the same.
        mRoot = new CContainerView(this, SRect(0, 0, inBounds.GetWidth(), inBounds.GetHeight()));
        mRoot->SetVisible(true);
    }

    // Counts the calls that come through the virtual method, which is how a test sees whether
    // SetAutoBounds moved the window. A call written as CWindow::SetBounds goes past the count.
    void SetBounds(const SRect& inBounds) override
    {
        mSetBounds++;
        CWindow::SetBounds(inBounds);
    }

    HWND Handle() const { return _WindowToHandle(mWindow); }

    CContainerView* mRoot;
    int mSetBounds = 0;
};

// Lets the program's messages act.
void Settle()
{
    // Runs for a fixed span rather than until something happens, so that a test can also show that
    // a message did not come.
    RunLoopFor(50);
}

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        gAppHits.clear();
        CWindow::SetWindowHitHandler(RecordWindowHit);
    }
    void TearDown() override
    {
        // The window goes first, then the loop runs what is still queued while the handler is in
        // place, and the handler is taken away last.
        mWin.reset();
        Settle();
        CWindow::SetWindowHitHandler(nullptr);
    }

    CTestWindow& Open(const SRect& inBounds = SRect(100, 100, 420, 300))
    {
        mWin = std::make_unique<CTestWindow>(inBounds);
        return *mWin;
    }

    // Needs Open first, since the view hangs in that window's root. Views made later draw over
    // earlier ones and follow them in the Tab order. The view may take the focus, which the click
    // and Tab tests depend on.
    CLogView* Child(const char* inName, const SRect& inBounds, const SColor& inColor = color_Black)
    {
        CLogView* v = new CHitView(mWin->mRoot, inBounds, inName, mLog);
        v->mColor = inColor;
        v->mCanFocus = true;
        v->SetVisible(true);
        return v;
    }

    // Updating the window paints at once instead of waiting for the queue to run dry; the loop
    // then lets the messages that showing has queued, such as state changes, reach the views.
    void Show()
    {
        UWindow::SetVisible(mWin->mWindow, windowShow_Front);
        ::UpdateWindow(mWin->Handle());
        Settle();
    }

    // Sent messages are handled before the call returns, so the view's events are in the log right
    // after a click, while its hit is still queued. The pointer and the window under it play no
    // part. The point is in client coordinates.
    void Click(Int32 x, Int32 y)
    {
        ::SendMessageA(mWin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageA(mWin->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    // The views write into this log, so it must outlive the window. Members are destroyed in
    // reverse order, which is why it stands before mWin.
    TLog mLog;
    std::unique_ptr<CTestWindow> mWin;
};

TEST_F(Window, DrawsItsViewTreeThroughTheBackBuffer)
{
    Open();
    Child("red", SRect(10, 10, 110, 60), color_Red);
    Child("green", SRect(120, 10, 220, 60), color_Green);
    Child("blue", SRect(60, 40, 160, 120), color_Blue);
    // Added last and as large as the root, so it draws after the others and its pixels are those
    // of the window.
    CProbeView* probe = new CProbeView(mWin->mRoot, mWin->mRoot->mBounds);
    probe->SetVisible(true);
    Show();

    ASSERT_GE(probe->mDraws, 1);
    EXPECT_EQ(probe->Pixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(probe->Pixel(215, 15), RGB(0, 255, 0));
    EXPECT_EQ(probe->Pixel(100, 50), RGB(0, 0, 255));    // drawn over red
    // This point lies in none of the coloured views, so it shows the white back that the window
    // option asks for.
    EXPECT_EQ(probe->Pixel(300, 180), RGB(255, 255, 255));
    // the window's state reaches the root view with the drawing
    EXPECT_EQ(mWin->mRoot->mState, UWindow::GetState(mWin->mWindow));

    probe->SaveArtifact("window-with-views.bmp");
}

TEST_F(Window, ClickReachesTheViewAndItsHitReachesTheApplication)
{
    Open();
    CLogView* button = Child("button", SRect(20, 20, 120, 50));
    button->mID = 1001;
    Show();
    mLog.clear();
    Click(30, 25);
    EXPECT_EQ(mLog, TLog({"button enter 30,25", "button down 30,25", "button up 30,25"}));
    EXPECT_TRUE(gAppHits.empty());    // queued, never handled inside the view's event
    Settle();
    ASSERT_EQ(gAppHits.size(), 1u);
    EXPECT_EQ(gAppHits[0].window, mWin.get());
    EXPECT_EQ(gAppHits[0].id, 1001u);
}

TEST_F(Window, RealClickFromTheSystemReachesTheView)
{
    // the pointer, the window under it and the capture belong to the desktop
    RUN_IN_OWN_DESKTOP();
    Open(SRect(700, 600, 900, 700));
    CLogView* button = Child("button", SRect(20, 20, 120, 50));
    button->mID = 7;
    Show();
    SRect bounds;
    UWindow::GetBounds(mWin->mWindow, bounds);
    ::SetCursorPos(bounds.left + 40, bounds.top + 30);
    // Injected input goes to whatever window lies under the pointer, so this is settled before the
    // button is pressed.
    ASSERT_EQ(::WindowFromPoint(POINT{bounds.left + 40, bounds.top + 30}), mWin->Handle());
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, input, sizeof(INPUT)), 2u);
    ASSERT_TRUE(RunLoopUntil([] { return !gAppHits.empty(); }));
    // The wait above ends with the first hit; running on gives a second one time to show up before
    // the count is checked.
    Settle();
    ASSERT_EQ(gAppHits.size(), 1u);
    EXPECT_EQ(gAppHits[0].id, 7u);
}

TEST_F(Window, TheClickThatActivatesAWindowGivesTheClickedViewTheFocus)
{
    // activation and the pointer belong to the desktop; the pointer also moves over the other
    // test programs' screens, so it goes where none of them puts a window
    RUN_IN_OWN_DESKTOP();
    Open(SRect(860, 300, 1010, 460));
    CLogView* field = Child("field", SRect(10, 10, 110, 30));
    CLogView* list = Child("list", SRect(10, 50, 110, 150));
    // The focus starts on the other view, so that finding it on the list afterwards can only come
    // from the click.
    mWin->mRoot->SetFocusView(field);
    CTestWindow other(SRect(860, 500, 1010, 560));
    Show();
    UWindow::SetVisible(other.mWindow, windowShow_Front);
    Settle();
    ASSERT_EQ(UWindow::GetState(mWin->mWindow), windowState_Inactive);

    SRect bounds;
    UWindow::GetBounds(mWin->mWindow, bounds);
    // This is 30,80 in the window, inside the list, which reaches from 10,50 to 110,150.
    const POINT at = {bounds.left + 30, bounds.top + 80};
    ::SetCursorPos(at.x, at.y);
    ASSERT_EQ(::WindowFromPoint(at), mWin->Handle());
    mLog.clear();
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, click, sizeof(INPUT)), 2u);
    // The release is the last event of the click, so once it is logged the activation and the
    // press have been dealt with too.
    ASSERT_TRUE(RunLoopUntil([&] { return std::count(mLog.begin(), mLog.end(), "list up 30,80") == 1; }));
    EXPECT_EQ(UWindow::GetState(mWin->mWindow), windowState_Active);
    EXPECT_EQ(mWin->mRoot->mFocusView, list);
    EXPECT_EQ(list->mState, viewState_Focus);
    EXPECT_EQ(field->mState, viewState_Inactive);

    mLog.clear();
    ::SendMessageA(mWin->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_FALSE(mLog.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // entry begins with these words, whatever follows them.
    EXPECT_EQ(mLog[0].rfind("list keydown", 0), 0u) << mLog[0];
}

TEST_F(Window, KeysFromTheSystemReachTheFocusedViewAndTabMovesTheFocus)
{
    Open();
    CLogView* a = Child("a", SRect(10, 10, 50, 30));
    CLogView* b = Child("b", SRect(60, 10, 100, 30));
    mWin->mRoot->SetFocusView(a);
    Show();
    // the root follows the window's own state into focus
    mWin->mRoot->ChangeState(viewState_Focus);
    // Bit 30 of the message's last parameter says that the key was down before, which marks the
    // second press as a repeat. The release has bits 30 and 31 set, as the system sends it.
    mLog.clear();
    // the system's auto-repeat arrives as presses with a count of 1; one release ends them
    ::SendMessageA(mWin->Handle(), WM_KEYDOWN, 'A', 1);
    ::SendMessageA(mWin->Handle(), WM_KEYDOWN, 'A', 1 | (1 << 30));
    ::SendMessageA(mWin->Handle(), WM_KEYUP, 'A', 1 | (3u << 30));
    EXPECT_EQ(mLog, TLog({"a keydown 65", "a keydown 65", "a keyup 65"}));

    ::SendMessageA(mWin->Handle(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(mWin->mRoot->mFocusView, b);
}

TEST_F(Window, ModalLoopReturnsWithTheHitOfAClick)
{
    Open();
    CLogView* ok = Child("ok", SRect(20, 20, 120, 50));
    ok->mID = 1;
    // The click below is posted, not sent, and before the modal loop starts: that call does not
    // return until there is a hit, so its messages must already be waiting.
    Show();
    ::PostMessageA(mWin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    ::PostMessageA(mWin->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    mWin->ProcessModal();
    // The window stays modal after its loop has returned, so the hit is still kept for the caller
    // and does not go to the application.
    EXPECT_TRUE(mWin->mIsModal);
    // Asking for the ID takes the hit out of the queue, so the second call finds it empty and
    // gives 0.
    EXPECT_EQ(mWin->GetHitID(), 1u);
    EXPECT_EQ(mWin->GetHitID(), 0u);
    EXPECT_TRUE(gAppHits.empty());
}

// A timer procedure gets no context of its own, so the window is handed over here. Null means that
// there is no window to hit any more.
CWindow* gHitLater = nullptr;

// A hit that comes after a while, so that a loop that misses the quit still ends.
void CALLBACK HitLater(HWND, UINT, UINT_PTR inTimer, DWORD)
{
    ::KillTimer(nullptr, inTimer);
    SHitMsgData hit = {};
    hit.id = 1;
    if (gHitLater)
        gHitLater->Hit(hit);
}

TEST_F(Window, AModalLoopEndsSilentlyOnceTheApplicationQuits)
{
    Open();
    Show();
    gHitLater = mWin.get();
    // If the modal loop missed the quit, this hit would end it after a second without an error.
    // The flag below would then stay false and the test would fail instead of hanging.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 1000, HitLater);
    // a key command runs inside the loop of the window in front: Control+Q under a dialog
    UApplication::PostMessage(999, nullptr, 0, 0, [](void*, void*, Uint32, const void*, Uint32) {
        UApplication::Quit();
    });
    bool endedSilently = false;
    try {
        mWin->ProcessModal();
    } catch (const SError& err) {
        endedSilently = err.silent;
    }
    EXPECT_TRUE(UApplication::IsQuitting());
    // the application's loop, which the quit ends, ends at once and forgets it
    UApplication::Run();
    ::KillTimer(nullptr, timer);
    gHitLater = nullptr;
    EXPECT_TRUE(endedSilently) << "the loop waited for its window";
    EXPECT_FALSE(UApplication::IsQuitting());
    // An ID of 0 shows that the quit ended the loop and not the hit from the timer.
    EXPECT_EQ(mWin->GetHitID(), 0u);
}

TEST_F(Window, CloseBoxArrivesAsAWindHit)
{
    Open();
    ::SendMessageA(mWin->Handle(), WM_CLOSE, 0, 0);
    Settle();
    ASSERT_EQ(gAppHits.size(), 1u);
    EXPECT_EQ(gAppHits[0].id, kWindowCloseHitID);
    EXPECT_EQ(gAppHits[0].type, Uint32(hitType_Close));
    // The system's default answer to a close message is to destroy the window. Here it is just
    // reported, and the window lives until the application deletes it.
    EXPECT_TRUE(::IsWindow(mWin->Handle()));
}

TEST_F(Window, QueuedHitDataIsClampedToItsArea)
{
    Open();
    // Setting the flag by hand makes the window keep its hits for GetHit without running a modal
    // loop.
    mWin->mIsModal = 1;
    SHitMsgData hit = {};
    hit.id = 5;
    hit.dataSize = 300;
    for (int i = 0; i < kMaxHitData; i++)
        hit.data[i] = Uint8(i);
    // The same hit goes in twice, to be taken once with a limit below the data area and once with
    // a limit above it. With 100 the last byte is data[99]; with 1000 the area itself is the
    // limit.
    mWin->Hit(hit);
    mWin->Hit(hit);
    SHitMsgData taken;
    ASSERT_TRUE(mWin->GetHit(taken, 100));
    EXPECT_EQ(taken.dataSize, 100);
    EXPECT_EQ(taken.data[99], 99);
    ASSERT_TRUE(mWin->GetHit(taken, 1000));
    EXPECT_EQ(taken.dataSize, kMaxHitData);
    EXPECT_EQ(taken.data[255], 255);
    EXPECT_FALSE(mWin->GetHit(taken, 100));
}

TEST_F(Window, AnOversizedHitMessageIsReadOnlyAsFarAsItGoes)
{
    Open();
    mWin->mIsModal = 1;
    SHitMsgData hit = {};
    hit.id = 9;
    hit.dataSize = 200;
    // The hit claims 200 bytes but the message ends 10 after the header, so 10 is what must be
    // taken. The next message is one byte short of a header and must leave nothing in the queue.
    UWindow::PostMessage(mWin->mWindow, msg_Hit, &hit, kHitHeaderSize + 10, kWindowMsgPriority);
    UWindow::PostMessage(mWin->mWindow, msg_Hit, &hit, kHitHeaderSize - 1, kWindowMsgPriority);
    Settle();
    SHitMsgData taken;
    ASSERT_TRUE(mWin->GetHit(taken, 1000));
    EXPECT_EQ(taken.id, 9u);
    EXPECT_EQ(taken.dataSize, 10);
    EXPECT_FALSE(mWin->GetHit(taken, 1000));
}

TEST_F(Window, DeletingAWindowTakesItsQueuedApplicationHits)
{
    Open();
    CLogView* button = Child("button", SRect(20, 20, 120, 50));
    Show();
    button->Hit(hitType_Activate);
    static const Uint32 kHitOnly[] = {msg_Hit, 0};
    // The list of message kinds ends with a zero. Running hits alone lets the window read its
    // message and pass the hit on, so that it waits in the application's queue when the window is
    // deleted.
    UApplication::ProcessOnly(kHitOnly);
    mWin.reset();
    Settle();
    EXPECT_TRUE(gAppHits.empty());
}

TEST_F(Window, RemovingTheViewEmptiesTheHitQueue)
{
    Open();
    mWin->mIsModal = 1;
    SHitMsgData hit = {};
    mWin->Hit(hit);
    // The detached view belongs to the caller, who must delete it. The hit queued before must go
    // with the view.
    delete mWin->DetachView();
    EXPECT_EQ(mWin->GetHitID(), 0u);
    EXPECT_EQ(mWin->mView, nullptr);
}

TEST_F(Window, AutoBoundsThatChangeNothingDoNotMoveTheWindow)
{
    Open(SRect(100, 100, 300, 200));
    // The window is expected to lie on the screen already, so the computed bounds equal the old
    // ones and no call is made. Centring moves it without changing its size, so the root keeps its
    // bounds.
    mWin->SetAutoBounds(windowPos_OnScreen, 0);
    EXPECT_EQ(mWin->mSetBounds, 0);
    mWin->SetAutoBounds(windowPos_Center, 0);
    EXPECT_EQ(mWin->mSetBounds, 1);
    EXPECT_EQ(mWin->mRoot->mBounds, SRect(0, 0, 200, 100));
}

TEST_F(Window, ResizingTheWindowResizesTheRootView)
{
    Open(SRect(100, 100, 300, 200));
    mWin->CWindow::SetBounds(SRect(50, 60, 350, 260));
    SRect bounds;
    UWindow::GetBounds(mWin->mWindow, bounds);
    EXPECT_EQ(bounds, SRect(50, 60, 350, 260));
    EXPECT_EQ(mWin->mRoot->mBounds, SRect(0, 0, 300, 200));
}

TEST_F(Window, ADropTheViewRefusesIsRejected)
{
    Open();
    CLogView* target = Child("target", SRect(10, 10, 50, 50));
    Show();
    TDragObj* drag = UDragAndDrop::New();
    SDragMsgData msg = {};
    msg.drag = drag;
    msg.loc = SPoint(20, 20);
    mWin->DragEnter(msg);
    // The same drag is dropped twice. The refusal must leave it unaccepted, or the second check
    // would prove nothing.
    EXPECT_FALSE(mWin->Drop(msg));
    EXPECT_FALSE(UDragAndDrop::IsAccepted(drag));
    target->mTakesDrop = true;
    EXPECT_TRUE(mWin->Drop(msg));
    EXPECT_TRUE(UDragAndDrop::IsAccepted(drag));
    UDragAndDrop::Dispose(drag);
}

// A view that fails while drawing, until told otherwise.
class CFailingView : public CLogView {
public:
    using CLogView::CLogView;
    // The count goes up before the failure, so it tells how often drawing was tried and not how
    // often it worked.
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override
    {
        mDraws++;
        if (mFails)
            __Fail(kErrBadFormat);
        CLogView::Draw(inImage, inUpdate, inDepth);
    }
    int mDraws = 0;
    bool mFails = true;
};

std::vector<SError> gErrors;

void RecordError(void*, void*, Uint32 inMsg, const void* inData, Uint32)
{
    // The data may be read as an error for this message alone.
    if (inMsg == msg_Error)
        gErrors.push_back(*static_cast<const SError*>(inData));
}

TEST_F(Window, AViewFailingToDrawIsReportedOnceAndShownBrokenAloneUntilItChanges)
{
    gErrors.clear();
    // Set before the window is shown, as the first drawing already fails.
    UApplication::SetMessageHandler(RecordError, nullptr);
    Open();
    CFailingView* bad = new CFailingView(mWin->mRoot, SRect(10, 10, 60, 60), "bad", mLog);
    bad->SetVisible(true);
    CLogView* good = Child("good", SRect(100, 10, 150, 60), color_Blue);
    CProbeView* probe = new CProbeView(mWin->mRoot, mWin->mRoot->mBounds);
    probe->SetVisible(true);
    Show();
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0].id, SError(kErrBadFormat).id);

    // other views go on changing, as a caret blinks or chat text arrives
    for (int i = 0; i < 3; i++) {
        good->Refresh(good->mBounds);
        // The whole window is marked for redrawing, the failed view's area included, and still
        // that view must not be tried again: its count stays at 1.
        UWindow::Refresh(mWin->mWindow);
        ::UpdateWindow(mWin->Handle());
        Settle();
    }
    EXPECT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(bad->mDraws, 1);
    // The mask leaves the three colour bytes, so that the value compares with a pixel.
    const COLORREF mark = ::GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF;
    // The view spans 10,10 to 60,60. Its corner lies on the frame and its middle, 35,35, where the
    // diagonals cross; 30,12 lies inside the frame and off both diagonals, so it shows whether the
    // mark is filled.
    EXPECT_EQ(probe->Pixel(10, 10), mark) << "the mark's frame";
    EXPECT_EQ(probe->Pixel(35, 35), mark) << "and its cross";
    EXPECT_EQ(probe->Pixel(30, 12), RGB(255, 255, 255)) << "no fill";
    EXPECT_EQ(probe->Pixel(125, 35), RGB(0, 0, 255)) << "the other view drawn as it is";
    EXPECT_EQ(probe->Pixel(200, 100), RGB(255, 255, 255)) << "and no mark beyond the view";

    // its own change is worth another try, and a second failure is not told again
    auto changeBad = [&] {
        // Refreshing the view itself is what allows another try; refreshing the window alone, as
        // in the loop above, does not.
        bad->Refresh(bad->mBounds);
        UWindow::Refresh(mWin->mWindow);    // for the probe, which copies whole passes only
        ::UpdateWindow(mWin->Handle());
        Settle();
    };
    changeBad();
    EXPECT_EQ(bad->mDraws, 2);
    EXPECT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(probe->Pixel(10, 10), mark);

    bad->mFails = false;
    changeBad();
    EXPECT_EQ(bad->mDraws, 3);
    EXPECT_EQ(probe->Pixel(30, 12), RGB(0, 0, 0)) << "drawn whole again";
    EXPECT_EQ(gErrors.size(), 1u);
    // The handler is shared by the whole program and would otherwise go on collecting errors in
    // later tests.
    UApplication::SetMessageHandler(nullptr, nullptr);
}

TEST_F(Window, SettingNoViewDeletesTheViewHeld)
{
    Open();
    CLogView* a = Child("a", SRect(10, 10, 50, 30));
    a->mID = 3;
    Show();
    // The root goes with all its children, so neither mRoot nor the child may be used from here
    // on.
    mWin->SetView(nullptr);
    EXPECT_EQ(mWin->mView, nullptr);
    SRect pending;
    // The request may still be held by the window or may already have been handed to the system,
    // so either one counts.
    EXPECT_TRUE(UWindow::GetRedrawRect(mWin->mWindow, pending) || ::GetUpdateRect(mWin->Handle(), nullptr, FALSE))
        << "the window is redrawn without it";
    Settle();
}

TEST_F(Window, TheWindowsStatePassesDownTheViewTree)
{
    Open();
    CLogView* a = Child("a", SRect(10, 10, 50, 30));
    Show();
    const Uint16 shown = UWindow::GetState(mWin->mWindow);
    // Whether the window becomes active is up to the desktop, so both states will do; the root
    // must have the same one. The child is inactive in either case, as it was not given the focus.
    EXPECT_TRUE(shown == windowState_Active || shown == windowState_Inactive) << shown;
    EXPECT_EQ(mWin->mRoot->mState, shown);
    EXPECT_EQ(a->mState, viewState_Inactive);
    UWindow::SetVisible(mWin->mWindow, windowShow_Hide);
    Settle();
    EXPECT_EQ(mWin->mRoot->mState, viewState_Hidden);
    EXPECT_EQ(a->mState, viewState_Hidden);
}

TEST_F(Window, AViewTakingTheCaptureTellsTheViewThatHeldIt)
{
    Open();
    CLogView* a = Child("a", SRect(10, 10, 50, 30));
    CLogView* b = Child("b", SRect(60, 10, 100, 30));
    Show();
    a->CaptureMouse();
    mLog.clear();
    b->CaptureMouse();
    EXPECT_EQ(mLog, TLog({"a capture released"}));
    EXPECT_EQ(mWin->mRoot->mMouseCapturedView, b);
    // The system knows just one capture for the whole window. It stays while the capture passes
    // from view to view and ends when the last holder lets go.
    EXPECT_EQ(::GetCapture(), mWin->Handle());
    b->ReleaseMouse();
    EXPECT_EQ(mLog, TLog({"a capture released", "b capture released"}));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Window, ADragFromTheSystemArrivesInClientCoordinatesBeforeTheCallReturns)
{
    Open();
    CLogView* target = Child("target", SRect(10, 10, 110, 60));
    target->mTakesDrop = true;
    Show();
    mLog.clear();
    SRect bounds;
    UWindow::GetBounds(mWin->mWindow, bounds);
    TDragObj* drag = UDragAndDrop::New();
    const SPoint screen(bounds.left + 30, bounds.top + 20);
    // There is no Settle before the log is read: the view must have answered by the time the call
    // returns, since the system wants the effect as its result.
    _WNDispatchDrag(mWin->mWindow, drag, msg_DragEnter, MK_LBUTTON | MK_CONTROL, screen);
    _WNDispatchDrag(mWin->mWindow, drag, msg_Drop, MK_LBUTTON, screen);
    EXPECT_EQ(mLog, TLog({"target dragenter 30,20", "target drop 30,20"}));
    EXPECT_TRUE(UDragAndDrop::IsAccepted(drag));
    UDragAndDrop::Dispose(drag);
}

// --- hits and the views that reported them

// The application object as the client has it: WindowHit sees the hits of windows that are not modal.
class CHitApp : public CApplication {
public:
    void WindowHit(CWindow*, const SHitMsgData& inInfo) override { mHits.push_back({inInfo.id, inInfo.view}); }
    std::vector<std::pair<Uint32, CView*>> mHits;
};

// The cases differ in where the hit is when the view goes: still in the message to the window, or
// already on its way to the application. In both the ID must arrive and the pointer must be null.
struct SGoneViewCase {
    const char* when;
    bool deleted;
    // the queue runs as far as the window's own hit message before the view goes
    bool windowReadTheHit;
};

TEST(HitOfAGoneView, ReachesWindowHitWithItsIdAndNoView)
{
    const SGoneViewCase cases[] = {
        {"the view stays", false, true},
        {"deleted before the window read the hit", true, false},
        {"deleted after the window passed it on", true, true},
    };
    for (const SGoneViewCase& c : cases) {
        CHitApp app;
        TLog log;
        CTestWindow* win = new CTestWindow(SRect(100, 100, 300, 200));
        CLogView* button = new CHitView(win->mRoot, SRect(20, 20, 120, 50), "button", log);
        button->mID = 7;
        button->SetVisible(true);
        UWindow::SetVisible(win->mWindow, windowShow_BackNoActivate);
        Settle();

        ::SendMessageA(win->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        ::SendMessageA(win->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
        if (c.windowReadTheHit) {
            static const Uint32 kHitOnly[] = {msg_Hit, 0};
            UApplication::ProcessOnly(kHitOnly);
        }
        if (c.deleted)
            delete button;
        Settle();
        ASSERT_EQ(app.mHits.size(), 1u) << c.when;
        EXPECT_EQ(app.mHits[0].first, 7u) << c.when;
        EXPECT_EQ(app.mHits[0].second, c.deleted ? nullptr : button) << c.when;
        delete win;
    }
    // The application objects of the loop are gone by now, while the handler belongs to all
    // windows and would stay set.
    CWindow::SetWindowHitHandler(nullptr);
}

TEST(HitOfAGoneView, IsTakenFromTheModalQueueWithNoView)
{
    TLog log;
    CTestWindow win(SRect(100, 100, 300, 200));
    CLogView* inner = new CLogView(win.mRoot, SRect(10, 10, 50, 30), "inner", log);
    win.mIsModal = 1;
    SHitMsgData taken;
    inner->Hit(hitType_Activate);
    Settle();
    ASSERT_TRUE(win.GetHit(taken, 0));
    EXPECT_EQ(taken.view, inner);

    // The first hit shows that the view is normally named. This one is already in the window's own
    // queue when the view is deleted, so its pointer must be cleared there.
    inner->Hit(hitType_Activate);
    Settle();
    delete inner;
    ASSERT_TRUE(win.GetHit(taken, 0));
    EXPECT_EQ(taken.view, nullptr);
}

TEST(WindowList, KnowsEveryLiveWindowAndClearsThemAll)
{
    // Windows may be listed already, so the checks count from here. Positions start at 1 and an
    // index of 0 means that the window is not in the list.
    const Uint32 before = gWindowList.mCount;
    CWindow* a = new CWindow(SRect(0, 0, 100, 100), windowLayer_Document, 0, 0);
    CWindow* b = new CWindow(SRect(0, 0, 100, 100), windowLayer_Floating, 0, 0);
    EXPECT_EQ(gWindowList.mCount, before + 2);
    EXPECT_EQ(gWindowList.GetItem(before + 1), a);
    EXPECT_EQ(CWindow::GetFront(windowLayer_Floating), b);
    delete a;
    EXPECT_EQ(gWindowList.GetItemIndex(a), 0u);
    gWindowList.ClearWindowList();
    EXPECT_EQ(gWindowList.mCount, 0u);
    EXPECT_EQ(CWindow::GetFront(windowLayer_Floating), nullptr);
}

// --- text dragged into a field through the window's real drop target, called directly

class TextDrop : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        Open();
        mField = new CTextView(mWin->mRoot, SRect(10, 10, 310, 60), 2);
        mField->SetVisible(true);
        Show();
        mDrag = UDragAndDrop::New();
        mTarget = _DDNewDropTarget(mWin->mWindow);
    }
    void TearDown() override
    {
        if (mData)
            mData->Release();
        mTarget->Release();
        // The drag state is global and the field has its own pointer to the drag; both are reset
        // before the drag is disposed of, and while the field still exists.
        _gDDData = SDragState{true};
        mField->mText->curDrag = nullptr;
        UDragAndDrop::Dispose(mDrag);
        Window::TearDown();
    }

    std::string Text() const
    {
        std::string s(UEditText::GetTextSize(mField->mText), '\0');
        UEditText::GetText(mField->mText, s.data(), Uint32(s.size()));
        return s;
    }
    std::pair<Uint32, Uint32> Sel() const
    {
        Uint32 s, e;
        UEditText::GetSelect(mField->mText, s, e);
        return {s, e};
    }

    // The drag offers these Macintosh Roman bytes; a running drag is the field's own.
    void Offer(const std::string& inText, bool inOwn)
    {
        UDragAndDrop::AddTextFlavor(mDrag, 1, inText.data(), Uint32(inText.size()));
        mData = _DDNewDataObject(mDrag);
        if (inOwn) {
            _gDDData.running = mDrag;
            _gDDData.source = true;
            mField->mText->curDrag = mDrag;
        }
    }

    // Enter over the field, move to the screen point of an offset, drop there: the effects
    // shown while moving and given on the drop.
    std::pair<DWORD, DWORD> DragTo(Uint32 inOffset, DWORD inKeys = MK_LBUTTON)
    {
        POINT p = {20, 50};
        ::ClientToScreen(mWin->Handle(), &p);
        // The effect goes both ways: it brings in what the source allows and takes back what the
        // target chose. It must be filled again before every call, or the last answer would limit
        // the next.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        mTarget->DragEnter(mData, inKeys, POINTL{p.x, p.y}, &effect);
        const SPoint at = UEditText::IntOffsetToPoint(mField->mText, inOffset);
        // Two down from the top of the line puts the point within the text and not on its edge.
        p = {at.h, at.v + 2};
        ::ClientToScreen(mWin->Handle(), &p);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        mTarget->DragOver(inKeys, POINTL{p.x, p.y}, &effect);
        const DWORD over = effect;
        EXPECT_TRUE(mField->mText->flags2 & editFlag2_DropCaretShown) << "a drop caret while text is over";
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // At the drop the button is up, so its flag is taken out, while a modifier such as Alt
        // stays.
        mTarget->Drop(mData, inKeys & ~MK_LBUTTON, POINTL{p.x, p.y}, &effect);
        EXPECT_FALSE(mField->mText->flags2 & editFlag2_DropCaretShown) << "the leave after a drop hides it";
        return {over, effect};
    }

    CTextView* mField = nullptr;
    TDragObj* mDrag = nullptr;
    IDataObject* mData = nullptr;
    IDropTarget* mTarget = nullptr;
};

TEST_F(TextDrop, AccentedTextFromElsewhereIsStoredInTheMacintoshSetAtTheDropCaret)
{
    mField->SetText("ab", 2);
    // Macintosh Roman "é", "Å", "ü", curly double quotes, "Â" and "‡"
    const std::string mac = "x\x8E\x81\x9F\xD2\xD3\xE5\xE0";
    Offer(mac, false);

    // the drag carries them out in the Windows set, converted once
    FORMATETC fmt = _DDFormatEtc(CF_TEXT);
    // The caller owns the storage it is given, so it is unlocked and released below.
    STGMEDIUM medium = {};
    ASSERT_EQ(mData->GetData(&fmt, &medium), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(::GlobalLock(medium.hGlobal))), "x\xE9\xC5\xFC\x93\x94\xC2\x87");
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);

    EXPECT_EQ(DragTo(1), std::make_pair(DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_COPY)));
    EXPECT_EQ(Text(), "a" + mac + "b");
    // The text is 8 bytes long and went in at 1, so the selection runs from 1 to 9.
    EXPECT_EQ(Sel(), std::make_pair(1u, 1u + Uint32(mac.size()))) << "the dropped text is selected";
    EXPECT_TRUE(mField->mHasChanged);
}

struct SOwnDropCase {
    const char* name;
    DWORD keys;
    Uint32 to;
    DWORD shown;
    const char* text;
    Uint32 selStart;
};

class OwnTextDrop : public TextDrop, public testing::WithParamInterface<SOwnDropCase> {};

TEST_P(OwnTextDrop, MovesTheSelectionWithinItsFieldOrCopiesIt)
{
    const SOwnDropCase& c = GetParam();
    mField->SetText("one two three", 13);
    UEditText::SetSelect(mField->mText, 4, 8);
    Offer("two ", true);
    // A move still reports a copy at the drop: the field has taken out the old text itself, and a
    // reported move would tell the source to delete it as well.
    EXPECT_EQ(DragTo(c.to, c.keys), std::make_pair(c.shown, DWORD(DROPEFFECT_COPY)));
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Sel(), std::make_pair(c.selStart, c.selStart + 4));
}

// Offsets count in the text before the move. Dropping at 13 first takes out the 4 selected
// characters in front of it, so the text lands at 9; a copy takes nothing out and lands at 13.
// Offset 6 lies within the selection from 4 to 8, so nothing moves.
INSTANTIATE_TEST_SUITE_P(Drops, OwnTextDrop, testing::Values(
    SOwnDropCase{"ForwardMoves", MK_LBUTTON, 13, DROPEFFECT_MOVE, "one threetwo ", 9},
    SOwnDropCase{"BackwardMoves", MK_LBUTTON, 0, DROPEFFECT_MOVE, "two one three", 0},
    SOwnDropCase{"OntoItselfChangesNothing", MK_LBUTTON, 6, DROPEFFECT_MOVE, "one two three", 4},
    SOwnDropCase{"WithAltCopies", MK_LBUTTON | MK_ALT, 13, DROPEFFECT_COPY, "one two threetwo ", 13}),
    [](const testing::TestParamInfo<SOwnDropCase>& i) { return std::string(i.param.name); });

TEST_F(TextDrop, AReadOnlyFieldRefusesText)
{
    mField->SetText("ab", 2);
    UEditText::SetEditable(mField->mText, false);
    Offer("x", false);
    POINT p = {20, 20};
    ::ClientToScreen(mWin->Handle(), &p);
    // Starts as a copy, so that finding none afterwards shows that the target itself refused.
    DWORD effect = DROPEFFECT_COPY;
    mTarget->DragEnter(mData, MK_LBUTTON, POINTL{p.x, p.y}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    mTarget->Drop(mData, 0, POINTL{p.x, p.y}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Text(), "ab");
}

} // namespace
