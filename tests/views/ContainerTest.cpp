// Containers: routing of mouse, keys and drags to children, focus and Tab, sizing, and what a
// container remembers of children that go away.
#include "UGraphics(W).h"

#include "ViewKit.h"

#include "UDragAndDrop.h"
#include "UKeyboard.h"

#include <memory>

namespace {

// A root container at (100, 50) in a handler's space, focused, with children added by each test.
class Container : public testing::Test {
protected:
    // The root is made active before a test adds its children, so they join a container that
    // already has its state.
    void SetUp() override { Activate(mRoot); }

    CLogView* Child(const char* inName, const SRect& inBounds, CContainerView* inParent = nullptr)
    {
        CContainerView* parent = inParent ? inParent : &mRoot;
        // The children share one log, so the order of events between different children can be
        // checked as well.
        CLogView* v = new CLogView(parent, inBounds, inName, mLog);
        v->SetVisible(true);
        v->mCanFocus = true;
        return v;
    }

    // Swapping leaves mLog empty, so a check sees only what has happened since the previous one.
    TLog Take()
    {
        TLog log;
        log.swap(mLog);
        return log;
    }

    TLog mLog;
    CLogHandler mHandler;
    // Points sent to the root are in the handler's space. Taking away its corner (100, 50) gives
    // the space its children's bounds are in.
    CContainerView mRoot{&mHandler, SRect(100, 50, 400, 250)};
};

TEST_F(Container, LaterOverlappingChildTakesThePressAndDrawsOnTop)
{
    CLogView* a = Child("a", SRect(0, 0, 50, 50));
    CLogView* b = Child("b", SRect(25, 25, 75, 75));
    a->mColor = color_Red;
    b->mColor = color_Blue;
    // (130, 80) becomes (30, 30), which lies in both children; the one added later wins. With no
    // move beforehand, the press itself produces the enter first.
    mRoot.MouseDown(Mouse(130, 80));
    EXPECT_EQ(Take(), TLog({"b enter 30,30", "b down 30,30"}));

    // Large enough to reach the root's bottom right corner at (400, 250), as drawing uses the
    // handler's space too.
    TImageObj* image = UGraphics::NewCompatibleImage(400, 250);
    mRoot.Draw(image, SRect(0, 0, 400, 250), 8);
    HDC dc = _ImageToDC(image);
    EXPECT_EQ(::GetPixel(dc, 130, 80) & 0xFFFFFF, RGB(0, 0, 255));
    // (110, 60) is (10, 10) for the children, where only the red one lies. The mask drops the high
    // byte, which is no part of the colour.
    EXPECT_EQ(::GetPixel(dc, 110, 60) & 0xFFFFFF, RGB(255, 0, 0));
    UGraphics::DisposeImage(image);
    // Children are drawn in the order they were added, so the later one paints over the overlap.
    EXPECT_EQ(Take(), TLog({"a draw 0,0,50,50", "b draw 25,25,75,75"}));
}

TEST_F(Container, ReleaseGoesToThePressedChildWhereverThePointerIs)
{
    Child("a", SRect(0, 0, 50, 50));
    Child("b", SRect(100, 0, 150, 50));
    mRoot.MouseDown(Mouse(110, 60));
    mRoot.MouseMove(Mouse(210, 60));
    mRoot.MouseUp(Mouse(210, 60));
    // Points are relative to the root and not to the child's own corner: 210 becomes 110 although
    // b starts at 100. The move changes which child the pointer is within, but the release still
    // goes to a, which took the press.
    EXPECT_EQ(Take(), TLog({"a enter 10,10", "a down 10,10", "a leave 110,10", "b enter 110,10", "a up 110,10"}));

    // a press on the empty area: its release reaches no child
    mRoot.MouseDown(Mouse(300, 200));
    mRoot.MouseUp(Mouse(300, 200));
    // The pointer was still counted as inside b, so the press on the empty area first makes it
    // leave. Neither the press nor the release is logged by a child.
    EXPECT_EQ(Take(), TLog({"b leave 200,150"}));
}

TEST_F(Container, CapturedChildGetsEveryMoveAndOthersNoEnter)
{
    CLogView* a = Child("a", SRect(0, 0, 50, 50));
    Child("b", SRect(100, 0, 150, 50));
    mRoot.MouseMove(Mouse(110, 60));
    // Taken while the pointer is within a. The first move outside sends a one leave and then the
    // move; the second sends the move alone. b gets no enter although the pointer is over it.
    a->CaptureMouse();
    mRoot.MouseMove(Mouse(210, 60));
    mRoot.MouseMove(Mouse(220, 60));
    EXPECT_EQ(Take(), TLog({"a enter 10,10", "a leave 110,10", "a move 110,10", "a move 120,10"}));
    EXPECT_EQ(mHandler.mCaptures, 1);
}

TEST_F(Container, TabWrapsAroundAtTheRootAndShiftTabGoesBack)
{
    CLogView* a = Child("a", SRect(0, 0, 10, 10));
    Child("b", SRect(20, 0, 30, 10));
    CLogView* c = Child("c", SRect(40, 0, 50, 10));
    // c is the last stop, so a single Tab has to wrap around to a.
    mRoot.SetFocusView(c);
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Tab, '\t')));
    EXPECT_EQ(mRoot.mFocusView, a);
    EXPECT_EQ(a->mState, viewState_Focus);
    EXPECT_EQ(c->mState, viewState_Inactive);
    EXPECT_TRUE(mRoot.KeyDown(Key(key_Tab, '\t', mod_Shift)));
    EXPECT_EQ(mRoot.mFocusView, c);
    EXPECT_EQ(a->mState, viewState_Inactive);
}

TEST_F(Container, TabWalksDepthFirstThroughANestedContainer)
{
    CLogView* first = Child("first", SRect(0, 0, 10, 10));
    CContainerView* inner = new CContainerView(&mRoot, SRect(20, 0, 80, 10));
    inner->SetVisible(true);
    CLogView* in1 = Child("in1", SRect(0, 0, 10, 10), inner);
    CLogView* in2 = Child("in2", SRect(20, 0, 30, 10), inner);
    CLogView* last = Child("last", SRect(90, 0, 100, 10));

    std::vector<CView*> visited;
    // Looks one level down: when the root's focus view is the inner container, the child focused
    // inside it is the real stop.
    auto focused = [&] {
        CView* v = mRoot.mFocusView;
        return v == inner ? inner->mFocusView : v;
    };
    // Four stops and one more step to see the wrap back to the first.
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(mRoot.KeyDown(Key(key_Tab, '\t')));
        visited.push_back(focused());
    }
    EXPECT_EQ(visited, std::vector<CView*>({first, in1, in2, last, first}));
    EXPECT_EQ(in2->mState, viewState_Inactive);
}

// A container tabbed into enters the focus with its child: keys reach the child, and the
// child leaves the focus when the root does.
TEST_F(Container, KeysReachAChildTabbedIntoInANestedContainer)
{
    CContainerView* inner = new CContainerView(&mRoot, SRect(20, 0, 80, 10));
    inner->SetVisible(true);
    CLogView* field = Child("field", SRect(0, 0, 10, 10), inner);
    ASSERT_TRUE(mRoot.KeyDown(Key(key_Tab, '\t')));
    ASSERT_EQ(inner->mFocusView, field);
    EXPECT_EQ(inner->mState, viewState_Focus);
    // Tabbing in may have logged something; only the key that follows is to be compared.
    mLog.clear();
    EXPECT_TRUE(mRoot.KeyDown(Key('A', 'a')));
    EXPECT_EQ(Take(), TLog({"field keydown 65"}));
    // The state passes from the root through the inner container to the field.
    mRoot.ChangeState(viewState_Inactive);
    EXPECT_EQ(field->mState, viewState_Inactive);
}

TEST_F(Container, ReturnReachesTheDefaultViewOnlyWhenTheFocusedChildDoesNotTakeIt)
{
    CLogView* field = Child("field", SRect(0, 0, 10, 10));
    CLogView* ok = Child("ok", SRect(20, 0, 30, 10));
    mRoot.mDefaultView = ok;
    mRoot.SetFocusView(field);

    // The child still sees the key but reports it as not taken, which makes the root offer it to
    // the default view.
    field->mTakesKeys = false;
    mRoot.KeyDown(Key(key_Return, '\r'));
    mRoot.KeyDown(Key(key_Enter, '\r'));
    // The log prints key codes: 113 is key_Return and 32 is key_Enter. For each key the focused
    // child comes first.
    EXPECT_EQ(Take(), TLog({"field keydown 113", "ok keydown 113", "field keydown 32", "ok keydown 32"}));

    field->mTakesKeys = true;
    mRoot.KeyDown(Key(key_Return, '\r'));
    EXPECT_EQ(Take(), TLog({"field keydown 113"}));
}

TEST_F(Container, HeldEscapeGoesToTheCancelViewAsPressThenRepeats)
{
    CLogView* cancel = Child("cancel", SRect(20, 0, 30, 10));
    mRoot.mCancelView = cancel;
    // No child has the focus, so Escape goes to the cancel view. The repeats and the release then
    // follow the view that got the press.
    mRoot.KeyDown(Key(key_Escape, 27));
    mRoot.KeyRepeat(Key(key_Escape, 27));
    mRoot.KeyRepeat(Key(key_Escape, 27));
    mRoot.KeyUp(Key(key_Escape, 27));
    EXPECT_EQ(Take(), TLog({"cancel keydown 144", "cancel keyrepeat 144", "cancel keyrepeat 144", "cancel keyup 144"}));
}

// The system repeats a held key as further presses: one release ends them all.
TEST_F(Container, RepeatedPressesOfOneKeyAreReleasedOnce)
{
    CLogView* field = Child("field", SRect(0, 0, 10, 10));
    mRoot.SetFocusView(field);
    for (int i = 0; i < 3; i++)
        mRoot.KeyDown(Key('A', 'a'));
    mRoot.KeyUp(Key('A', 'a'));
    // The first release has already removed the key's record, so this one finds no receiver and is
    // not logged.
    mRoot.KeyUp(Key('A', 'a'));
    EXPECT_EQ(Take(), TLog({"field keydown 65", "field keydown 65", "field keydown 65", "field keyup 65"}));
    EXPECT_EQ(mRoot.mKeyDataCount, 0);
}

TEST_F(Container, AChildRemovedWhileHoldingKeysAndButtonsGetsNoRelease)
{
    CLogView* a = Child("a", SRect(0, 0, 50, 50));
    CLogView* b = Child("b", SRect(60, 0, 100, 50));
    mRoot.SetFocusView(a);
    mRoot.KeyDown(Key('A', 'a'));
    // The key and the button are both pressed twice, so the removal has to cope with repeated
    // presses and not just a single one.
    mRoot.KeyDown(Key('A', 'a'));
    mRoot.MouseDown(Mouse(110, 60));
    mRoot.MouseDown(Mouse(110, 60));
    mRoot.mDefaultView = a;
    // The root refers to a as focus view, default view, the view under the pointer and the
    // receiver of held keys and buttons. All of these must be dropped, or later events would go to
    // a deleted view.
    delete a;
    EXPECT_EQ(mRoot.mKeyDataCount, 0);
    EXPECT_EQ(mRoot.mMouseDataCount, 0);
    EXPECT_EQ(mRoot.mFocusView, nullptr);
    EXPECT_EQ(mRoot.mDefaultView, nullptr);
    EXPECT_EQ(mRoot.mMouseWithinView, nullptr);
    Take();
    mRoot.KeyUp(Key('A', 'a'));
    mRoot.MouseUp(Mouse(110, 60));
    // The two releases before this reach no child. The move enters b at 170 - 100 = 70, which
    // shows that routing still works.
    mRoot.MouseMove(Mouse(170, 60));
    EXPECT_EQ(Take(), TLog({"b enter 70,10"}));
    EXPECT_EQ(mRoot.mViewList.mCount, 1u);
    // The list counts its items from 1.
    EXPECT_EQ(mRoot.mViewList.GetItem(1), b);
}

TEST_F(Container, DropReachesANestedChildInItsOwnSpace)
{
    CContainerView* inner = new CContainerView(&mRoot, SRect(50, 40, 250, 140));
    inner->SetVisible(true);
    CLogView* target = Child("target", SRect(10, 10, 60, 60), inner);
    target->mTakesDrop = true;
    TDragObj* drag = UDragAndDrop::New();
    SDragMsgData msg = {};
    msg.drag = drag;
    // The sum is the root's corner, the inner container's corner and the point (20, 30) in the
    // inner container's space. That is what the target receives, as its bounds from 10 to 60 are
    // in the same space.
    msg.loc = SPoint(100 + 50 + 20, 50 + 40 + 30);
    mRoot.DragEnter(msg);
    EXPECT_TRUE(mRoot.Drop(msg));
    // The leave still reaches the target after a drop. The drag is disposed of only after that.
    mRoot.DragLeave(msg);
    EXPECT_EQ(Take(), TLog({"target dragenter 20,30", "target drop 20,30", "target dragleave"}));
    UDragAndDrop::Dispose(drag);
}

TEST_F(Container, ChildrenFollowAResizeByTheirSizingBits)
{
    CLogView* grows = Child("grows", SRect(10, 10, 50, 50));
    CLogView* moves = Child("moves", SRect(60, 10, 100, 50));
    CLogView* stays = Child("stays", SRect(110, 10, 150, 50));
    grows->mSizing = sizing_MoveRight | sizing_MoveBottom;
    moves->mSizing = sizing_MoveLeft | sizing_MoveRight | sizing_MoveBottom;
    // The root grows from 300 by 200 to 320 by 210, so an edge with its bit set moves by 20 or 10.
    // The first child's right edge goes from 50 to 70; the second has both left and right set and
    // shifts from 60 to 80 at the same width; the third has no bits and stays.
    mRoot.SetBounds(SRect(100, 50, 420, 260));
    EXPECT_EQ(grows->mBounds, SRect(10, 10, 70, 60));
    EXPECT_EQ(moves->mBounds, SRect(80, 10, 120, 60));
    EXPECT_EQ(stays->mBounds, SRect(110, 10, 150, 50));
}

TEST_F(Container, SetFocusViewRefusesWhatCannotOrAlreadyHasFocus)
{
    CLogView* a = Child("a", SRect(0, 0, 10, 10));
    CLogView* label = Child("label", SRect(20, 0, 30, 10));
    label->mCanFocus = false;
    EXPECT_FALSE(mRoot.SetFocusView(label));
    EXPECT_TRUE(mRoot.SetFocusView(a));
    // Already the focus view, so the call reports false and leaves its state alone.
    EXPECT_FALSE(mRoot.SetFocusView(a));
    EXPECT_EQ(a->mState, viewState_Focus);
    EXPECT_EQ(label->mState, viewState_Inactive);
}

TEST_F(Container, StatesPassDownWithFocusOnlyForTheFocusView)
{
    CLogView* a = Child("a", SRect(0, 0, 10, 10));
    CLogView* b = Child("b", SRect(20, 0, 30, 10));
    mRoot.SetFocusView(a);
    mRoot.ChangeState(viewState_Inactive);
    EXPECT_EQ(a->mState, viewState_Inactive);
    mRoot.ChangeState(viewState_Blocked);
    EXPECT_EQ(b->mState, viewState_Blocked);
    // Being blocked reached b as well, but the focus goes only to the remembered focus view; b
    // falls back to inactive.
    mRoot.ChangeState(viewState_Focus);
    EXPECT_EQ(a->mState, viewState_Focus);
    EXPECT_EQ(b->mState, viewState_Inactive);
    // With two stops and the focus on a, going forward and going back both lead to b.
    EXPECT_EQ(mRoot.GetNextTabView(), b);
    EXPECT_EQ(mRoot.GetPrevTabView(), b);
}

TEST_F(Container, HitsClimbUnchangedAndRefreshesAreTranslated)
{
    CContainerView* inner = new CContainerView(&mRoot, SRect(50, 40, 250, 140));
    inner->SetVisible(true);
    CLogView* button = Child("button", SRect(10, 10, 60, 60), inner);
    button->mID = 42;
    button->Hit(hitType_Activate);
    ASSERT_EQ(mHandler.mHits.size(), 1u);
    // The hit passes through two containers and still names the button and its ID, not the
    // container that handed it on.
    EXPECT_EQ(mHandler.mHits[0].view, button);
    EXPECT_EQ(mHandler.mHits[0].id, 42u);
    mHandler.mRefreshes.clear();
    button->Refresh(SRect(10, 10, 20, 20));
    ASSERT_EQ(mHandler.mRefreshes.size(), 1u);
    // Each container adds its own corner: 10 + 50 + 100 = 160 across and 10 + 40 + 50 = 100 down.
    EXPECT_EQ(mHandler.mRefreshes[0], SRect(160, 100, 170, 110));
}

TEST(ContainerLife, DestroyingAContainerWithTrackedChildrenTouchesNoFreedChild)
{
    TLog log;
    CLogHandler handler;
    auto* root = new CContainerView(&handler, SRect(0, 0, 200, 100));
    Activate(*root);
    std::vector<CLogView*> kids;
    for (int i = 0; i < 3; i++) {
        kids.push_back(new CLogView(root, SRect(i * 50, 0, i * 50 + 40, 40), "k", log));
        kids.back()->SetVisible(true);
        kids.back()->mCanFocus = true;
    }
    root->SetFocusView(kids[0]);
    // x = 60 falls in the second child, which runs from 50 to 90. With the focus and the held key
    // on the first and the capture on the third, the root tracks all three when it is destroyed.
    root->MouseDown(Mouse(60, 10));
    kids[2]->CaptureMouse();
    root->KeyDown(Key('A', 'a'));
    delete root;
    // The capture is still held at that point, and the handler must be told of its release exactly
    // once.
    EXPECT_EQ(handler.mReleases, 1);
}

} // namespace
