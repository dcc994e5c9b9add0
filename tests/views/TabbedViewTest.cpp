// The tabbed view: tab geometry and hits, switching by mouse, the content view forwarded in
// its own coordinates, its redraws, keys, focus and sizing, and the frame it draws.
#include "ControlKit.h"

#include "CTabbedView.h"
#include "CTextView.h"
#include "CWindow.h"
#include "OwnDesktop.h"
#include "RaisedBy.h"
#include "RunLoop.h"
#include "UKeyboard.h"
#include "UWindow(W).h"

#include <memory>

namespace {

// Tabs as wide as a table says, so that the geometry does not depend on fonts.
class CFixedTabs : public CTabbedView {
public:
    using CTabbedView::CTabbedView;
    Uint16 GetTabWidth(const void*, Uint32 inSize) override { return Uint16(inSize * 10); }
};

// Notes its deletion.
class CContentView : public CLogView {
public:
    using CLogView::CLogView;
    ~CContentView() override { Note("deleted"); }
};

class Tabs : public testing::Test {
protected:
    void SetUp() override
    {
        Activate(mRoot);
        mTabs = new CFixedTabs(&mRoot, SRect(0, 0, 300, 200));
        // widths 60, 70 and 80
        mTabs->AddTab(reinterpret_cast<const Uint8*>("\x06" "Genera"));
        mTabs->AddTab(reinterpret_cast<const Uint8*>("\x07" "Display"));
        mTabs->AddTab(reinterpret_cast<const Uint8*>("\x08" "Advanced"));
        for (Uint16 tab = 1; tab <= 3; tab++) {
            mViews[tab] = new CContentView(nullptr, SRect(0, 0, 100, 50), ("v" + std::to_string(tab)).c_str(), mLog);
            mTabs->SetTabView(tab, mViews[tab]);
        }
        mTabs->SetVisible(true);
        mRoot.SetFocusView(mTabs);
        mLog.clear();
        mHandler.mRefreshes.clear();
    }

    void Click(Int32 x, Int32 y) { Press(x, y); Release(x, y); }
    void Press(Int32 x, Int32 y)
    {
        mTabs->MouseEnter(Mouse(x, y, 0));
        mTabs->MouseDown(Mouse(x, y));
    }
    void Release(Int32 x, Int32 y) { mTabs->MouseUp(Mouse(x, y)); }

    TLog mLog;
    CLogHandler mHandler;
    CContainerView mRoot{&mHandler, SRect(0, 0, 400, 300)};
    CFixedTabs* mTabs = nullptr;
    CContentView* mViews[4] = {};
};

TEST_F(Tabs, NeighbouringTabsShareAColumnAndTheLeftOneWinsIt)
{
    const SRect expected[] = {SRect(0, 0, 60, 20), SRect(59, 0, 129, 20), SRect(128, 0, 208, 20)};
    for (Uint16 tab = 1; tab <= 3; tab++) {
        SRect r;
        mTabs->GetTabRect(tab, r);
        EXPECT_EQ(r, expected[tab - 1]) << "tab " << tab;
    }
    const struct {
        SPoint pt;
        Uint16 tab;
    } rows[] = {{SPoint(0, 0), 1}, {SPoint(59, 10), 1}, {SPoint(60, 10), 2}, {SPoint(128, 19), 2},
                {SPoint(129, 5), 3}, {SPoint(207, 5), 3}, {SPoint(208, 5), 0}, {SPoint(30, 20), 0}};
    for (const auto& row : rows) {
        SRect r;
        EXPECT_EQ(mTabs->PointToTab(row.pt, &r), row.tab) << At(row.pt);
        if (row.tab) {
            EXPECT_EQ(r, expected[row.tab - 1]);
        }
    }
    EXPECT_EQ(RaisedBy([&] { mTabs->GetTabLeft(0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { mTabs->GetTabLeft(4); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { mTabs->SetTabView(4, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { mTabs->SetCurrentTab(4); }), kErrBadArgument);

    CTabbedView measured(nullptr, SRect(0, 0, 300, 200));
    EXPECT_EQ(measured.GetTabWidth("", 0), 32) << "the title's width plus 32";
}

TEST_F(Tabs, PressOnATabAndReleaseOnAnotherMakesThatOneCurrent)
{
    mTabs->SetCurrentTab(1);
    Press(80, 10);
    EXPECT_EQ(mTabs->mHilitedTab, 2);
    mTabs->MouseMove(Mouse(150, 10, 0));
    EXPECT_EQ(mTabs->mHilitedTab, 3);
    mTabs->MouseMove(Mouse(30, 10, 0));
    EXPECT_EQ(mTabs->mHilitedTab, 0) << "the current tab is never pressed";
    mTabs->MouseMove(Mouse(150, 10, 0));
    Release(150, 10);
    EXPECT_EQ(mTabs->mCurrentTab, 3);
    EXPECT_EQ(mTabs->mHilitedTab, 0);
    EXPECT_TRUE(mViews[3]->mIsVisible);
    EXPECT_EQ(mViews[3]->mState, viewState_Focus) << "it takes the tabbed view's state";
    EXPECT_EQ(mViews[1]->mState, viewState_Hidden);
    EXPECT_TRUE(mHandler.mHits.empty()) << "switching sends no hit";

    // released over the content: no switch, only the pressed tab redrawn
    Press(80, 10);
    mHandler.mRefreshes.clear();
    mTabs->MouseMove(Mouse(80, 100, 0));
    Release(80, 100);
    EXPECT_EQ(mTabs->mCurrentTab, 3);
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(59, 0, 129, 20));

    // the current tab does nothing
    mHandler.mRefreshes.clear();
    Click(150, 10);
    EXPECT_EQ(mTabs->mCurrentTab, 3);
    EXPECT_TRUE(mHandler.mRefreshes.empty());
}

TEST_F(Tabs, ContentViewGetsTheMouseInItsOwnCoordinates)
{
    mTabs->SetCurrentTab(2);
    // the content area starts at (3, 23)
    Press(13, 33);
    Release(13, 33);
    mTabs->MouseMove(Mouse(200, 150, 0));
    EXPECT_EQ(mLog, TLog({"v2 enter 10,10", "v2 down 10,10", "v2 up 10,10", "v2 leave 197,127"}));

    // a switch releases and leaves the old view first
    mLog.clear();
    Press(14, 34);
    mTabs->MouseDown(Mouse(150, 10, mouseButton_Right));
    mTabs->MouseUp(Mouse(150, 10, mouseButton_Right));
    EXPECT_EQ(mTabs->mCurrentTab, 3);
    EXPECT_EQ(mLog, TLog({"v2 enter 11,11", "v2 down 11,11", "v2 up 147,-13", "v2 leave 147,-13"}));
}

TEST_F(Tabs, ANewViewOnTheCurrentTabShowsAtOnceAndTheOldOneIsDeleted)
{
    mTabs->SetCurrentTab(1);
    auto* fresh = new CContentView(nullptr, SRect(0, 0, 50, 50), "n1", mLog);
    mTabs->SetTabView(1, fresh);
    EXPECT_EQ(mLog, TLog({"v1 deleted"}));
    EXPECT_TRUE(fresh->mIsVisible);
    EXPECT_EQ(fresh->mHandler, mTabs);

    auto* other = new CContentView(nullptr, SRect(0, 0, 50, 50), "n2", mLog);
    mHandler.mRefreshes.clear();
    mTabs->SetTabView(2, other);
    EXPECT_FALSE(other->mIsVisible) << "until its tab is current";
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    mTabs->SetCurrentTab(2);
    EXPECT_TRUE(other->mIsVisible);
    EXPECT_EQ(fresh->mState, viewState_Hidden);

    // a view deleted by its owner leaves its tab empty
    delete other;
    EXPECT_EQ(mTabs->mViewList.mCount, 2u);
    EXPECT_FALSE(mTabs->KeyDown(Key(key_Return)));
}

TEST_F(Tabs, OnlyTheCurrentViewsRedrawsReachTheWindowMovedToTheContent)
{
    mTabs->SetCurrentTab(1);
    mHandler.mRefreshes.clear();
    mViews[2]->Refresh(SRect(0, 0, 10, 10));
    EXPECT_TRUE(mHandler.mRefreshes.empty());
    mViews[1]->Refresh(SRect(0, 0, 10, 10));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(3, 23, 13, 33));

    Int32 h, v;
    mViews[1]->GetScreenDelta(h, v);
    EXPECT_EQ(h, 1003);
    EXPECT_EQ(v, 2023);

    mViews[1]->Hit(hitType_Activate, 1);
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    EXPECT_EQ(mHandler.mHits[0].view, mViews[1]) << "the record climbs unchanged";
}

// Without a current tab there is nothing to focus or type into: no key is taken, nothing raised.
TEST_F(Tabs, WithoutACurrentTabNoKeyIsTakenAndTabMovesOn)
{
    EXPECT_FALSE(mTabs->KeyDown(Key(key_Return)));
    EXPECT_FALSE(mTabs->KeyRepeat(Key(key_Down)));
    EXPECT_EQ(RaisedBy([&] { EXPECT_FALSE(mTabs->TabFocusNext()); }), kNothingRaised);
    EXPECT_EQ(RaisedBy([&] { EXPECT_FALSE(mTabs->TabFocusPrev()); }), kNothingRaised);
    EXPECT_EQ(RaisedBy([&] { mRoot.KeyDown(Key(key_Tab, '\t')); }), kNothingRaised);

    // with one, keys go to its view unchanged
    mTabs->SetCurrentTab(2);
    EXPECT_TRUE(mTabs->KeyDown(Key(key_Return)));
    mViews[2]->mTakesKeys = false;
    EXPECT_FALSE(mTabs->KeyDown(Key(key_Escape)));
    EXPECT_EQ(mLog, TLog({"v2 keydown 113", "v2 keydown 144"}));
}

// Tab into a field on a page: the page enters the focus too, so that keys reach the field,
// and the field leaves it when the window's root does.
TEST_F(Tabs, KeysReachAFieldTabbedIntoOnAPage)
{
    auto* page = new CContainerView(nullptr, SRect(0, 0, 200, 100));
    mTabs->SetTabView(1, page);
    auto* field = new CContentView(page, SRect(10, 10, 90, 30), "field", mLog);
    field->mCanFocus = true;
    field->SetVisible(true);
    mTabs->SetCurrentTab(1);
    mRoot.SetFocusView(nullptr);
    ASSERT_EQ(mTabs->mState, viewState_Inactive);
    mLog.clear();

    ASSERT_TRUE(mRoot.KeyDown(Key(key_Tab, '\t')));
    EXPECT_EQ(field->mState, viewState_Focus);
    EXPECT_EQ(page->mState, viewState_Focus);
    EXPECT_TRUE(mRoot.KeyDown(Key('A', 'a')));
    EXPECT_EQ(mLog, TLog({"field keydown 65"}));

    mRoot.ChangeState(viewState_Inactive);
    EXPECT_EQ(field->mState, viewState_Inactive);
    mRoot.ChangeState(viewState_Focus);
    EXPECT_EQ(field->mState, viewState_Focus);
    // Tab runs off the page's end: the page and the field leave the focus
    EXPECT_FALSE(mTabs->TabFocusNext());
    EXPECT_EQ(page->mState, viewState_Inactive);
    EXPECT_EQ(field->mState, viewState_Inactive);
}

TEST_F(Tabs, GrowingMovesContentViewsBySizingBits)
{
    mViews[2]->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mViews[3]->mSizing = sizing_MoveLeft | sizing_MoveRight | sizing_MoveTop | sizing_MoveBottom;
    mTabs->SetBounds(SRect(0, 0, 310, 210));
    EXPECT_EQ(mViews[1]->mBounds, SRect(0, 0, 100, 50));
    EXPECT_EQ(mViews[2]->mBounds, SRect(0, 0, 110, 60));
    EXPECT_EQ(mViews[3]->mBounds, SRect(10, 10, 110, 60));
}

TEST_F(Tabs, DrawsTheFrameOpenUnderTheCurrentTabAndItsViewInside)
{
    mTabs->SetCurrentTab(2);
    mViews[2]->mColor = color_Red;
    StImage image(300, 200);
    mTabs->Draw(image, mTabs->mBounds, 8);
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grayD = RGB(0xDD, 0xDD, 0xDD),
                   grayA = RGB(0xAA, 0xAA, 0xAA);
    const struct {
        Int32 x, y;
        COLORREF color;
    } pixels[] = {
        {0, 100, black}, {1, 100, white}, {2, 100, white}, {299, 100, black}, {298, 100, grayA},
        {297, 100, grayA}, {150, 199, black}, {150, 198, grayA}, {150, 197, grayA}, {200, 150, grayD},
        // the top edge: closed beside the current tab, open under it
        {20, 20, black}, {20, 21, white}, {250, 20, black}, {250, 22, white}, {90, 20, grayD}, {90, 22, grayD},
        {60, 20, white}, {61, 20, white}, {127, 20, grayA},
        // the current tab's face and the other tabs' backs
        {90, 5, grayD}, {5, 17, RGB(0xCC, 0xCC, 0xCC)}, {59, 10, black}, {128, 10, black},
        // the content view from the content area's corner
        {3, 23, RGB(255, 0, 0)}, {102, 72, RGB(255, 0, 0)}, {103, 73, grayD},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.Pixel(p.x, p.y), p.color) << p.x << "," << p.y;

    // without a current tab the edge is closed; with the disabled look the outline is grey
    CFixedTabs closed(nullptr, SRect(0, 0, 300, 200));
    closed.AddTab(reinterpret_cast<const Uint8*>("\x06" "Genera"));
    closed.SetEnable(false);
    StImage other(300, 200);
    closed.Draw(other, closed.mBounds, 8);
    EXPECT_EQ(other.Pixel(30, 20), RGB(0x77, 0x77, 0x77));
    EXPECT_EQ(other.Pixel(0, 100), RGB(0x77, 0x77, 0x77));
    EXPECT_EQ(other.Pixel(298, 100), RGB(0xBB, 0xBB, 0xBB));
    EXPECT_EQ(other.Pixel(30, 21), white);
}

// --- on a real window

class CPlainWindow : public CWindow {
public:
    explicit CPlainWindow(const SRect& inBounds) : CWindow(inBounds, windowLayer_Document, windowOption_WhiteBack, 0)
    {
        mRoot = new CContainerView(this, SRect(0, 0, inBounds.GetWidth(), inBounds.GetHeight()));
        mRoot->SetVisible(true);
    }
    HWND Handle() const { return _WindowToHandle(mWindow); }

    CContainerView* mRoot;
};

void PressKey(HWND inWindow, WPARAM inKey)
{
    ::SendMessageA(inWindow, WM_KEYDOWN, inKey, 1);
    ::SendMessageA(inWindow, WM_KEYUP, inKey, 1 | (3u << 30));
}

// Shown in front and given the focus; test programs side by side take the display's input
// focus from each other, so it is asked for again until the root view has it.
bool BringToFront(CPlainWindow& ioWin)
{
    UWindow::SetVisible(ioWin.mWindow, windowShow_Front);
    return RunLoopUntil([&] {
        if (::GetForegroundWindow() == ioWin.Handle() && ioWin.mRoot->mState == viewState_Focus)
            return true;
        ::SetForegroundWindow(ioWin.Handle());
        return false;
    });
}

TEST(TabsInAWindow, KeysTypedAfterTabIntoAFieldOnAPageReachIt)
{
    RUN_IN_OWN_DESKTOP();
    CPlainWindow win(SRect(100, 100, 420, 300));
    auto* tabs = new CTabbedView(win.mRoot, SRect(10, 10, 310, 190));
    tabs->AddTab(reinterpret_cast<const Uint8*>("\x07" "General"));
    auto* page = new CContainerView(nullptr, SRect(0, 0, 294, 164));
    tabs->SetTabView(1, page);
    auto* field = new CTextView(page, SRect(10, 10, 190, 30), 2);
    field->SetCanFocus(true);
    field->SetVisible(true);
    tabs->SetCurrentTab(1);
    tabs->SetVisible(true);
    ASSERT_TRUE(BringToFront(win)) << "the window never became the focused foreground window";

    // at once: nothing may take the focus between the check and the keys
    PressKey(win.Handle(), VK_TAB);
    PressKey(win.Handle(), 'H');
    PressKey(win.Handle(), 'I');
    std::string text(UEditText::GetTextSize(field->mText), '\0');
    UEditText::GetText(field->mText, text.data(), Uint32(text.size()));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(field->mState, viewState_Focus);

    // another window in front: the field shows neither ring nor caret
    CPlainWindow other(SRect(500, 100, 700, 300));
    ASSERT_TRUE(BringToFront(other));
    ASSERT_TRUE(RunLoopUntil([&] { return win.mRoot->mState == viewState_Inactive; }));
    EXPECT_EQ(field->mState, viewState_Inactive);
    EXPECT_EQ(field->mCaretTimer, nullptr);
}

} // namespace
