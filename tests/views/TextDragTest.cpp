// Text dragged out of a field to another program through the system's drag loop, with real
// button and key input on a desktop of the test's own: release drops, Escape cancels.
#include "TestDropTarget.h"

#include <gtest/gtest.h>

#include <string>

#include "CContainerView.h"
#include "CTextView.h"
#include "CWindow.h"
#include "OwnDesktop.h"
#include "RunLoop.h"
#include "UDragAndDrop.h"
#include "UEditText.h"
#include "UEditTextRecord.h"
#include "UWindow(W).h"

namespace {

// The other program: a plain window whose drop target takes text, as an editor's would.
class CTextTarget : public CTestDropTarget {
public:
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* ioEffect) override
    {
        mEntered = true;
        *ioEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* ioEffect) override
    {
        *ioEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        mLeft = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* inData, DWORD, POINTL, DWORD* ioEffect) override
    {
        mDropped = true;
        FORMATETC format = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        if (inData->GetData(&format, &medium) == S_OK) {
            const char* text = static_cast<const char*>(::GlobalLock(medium.hGlobal));
            mText.assign(text, ::strnlen(text, ::GlobalSize(medium.hGlobal)));
            ::GlobalUnlock(medium.hGlobal);
            ::ReleaseStgMedium(&medium);
        }
        *ioEffect = DROPEFFECT_COPY;
        return S_OK;
    }

    bool mEntered = false, mLeft = false, mDropped = false;
    std::string mText;
};

class CFieldWindow : public CWindow {
public:
    explicit CFieldWindow(const SRect& inBounds) : CWindow(inBounds, windowLayer_Document, windowOption_WhiteBack, 0)
    {
        auto* root = new CContainerView(this, SRect(0, 0, inBounds.GetWidth(), inBounds.GetHeight()));
        root->SetVisible(true);
        mField = new CTextView(root, SRect(10, 10, 290, 40), 2);
        mField->SetVisible(true);
        mField->SetCanFocus(true);
    }

    CTextView* mField;
};

void Button(DWORD inFlags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = inFlags;
    ::SendInput(1, &input, sizeof(INPUT));
}

// The pointer moved by the user: a move that the system reports to the windows.
void MoveTo(const POINT& inAt)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (inAt.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (inAt.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(INPUT));
}

// What the user does while the system's drag loop runs; each tick of a thread timer takes one
// step, as the loop dispatches timers.
struct SUser {
    enum EEnd { end_Release, end_Escape };
    EEnd end = end_Release;
    POINT target = {};
    HWND keyWindow = nullptr;
    CTextTarget* over = nullptr;
    SEditText* field = nullptr;
    int ticks = 0;
    bool released = false;
};
SUser* sUser = nullptr;

void CALLBACK UserStep(HWND, UINT, UINT_PTR, DWORD)
{
    SUser& u = *sUser;
    if (!u.field->curDrag)
        return;
    // a drag that never ends would hold the test for ever: it is ended here, and fails
    if (++u.ticks > 100) {
        ::PostMessageA(u.keyWindow, WM_KEYDOWN, VK_ESCAPE, 1);
        Button(MOUSEEVENTF_LEFTUP);
        return;
    }
    if (!u.over->mEntered) {
        MoveTo(u.target);
    } else if (!u.released) {
        if (u.end == SUser::end_Escape)
            ::PostMessageA(u.keyWindow, WM_KEYDOWN, VK_ESCAPE, 1);
        Button(MOUSEEVENTF_LEFTUP);
        u.released = true;
    }
}

class TextDrag : public testing::TestWithParam<SUser::EEnd> {
protected:
    static void SetUpTestSuite()
    {
        ::OleInitialize(nullptr);
        UDragAndDrop::Init();
    }
};

TEST_P(TextDrag, OutOfAFieldThroughTheSystemsLoop)
{
    RUN_IN_OWN_DESKTOP();
    // the pointer is the display's: it moves where no other test program puts a window
    CFieldWindow win(SRect(380, 830, 680, 930));
    win.mField->SetText("caf\x8E\rbar", 8);
    UEditText::SetSelect(win.mField->mText, 0, 8);
    UWindow::SetVisible(win.mWindow, windowShow_Front);

    WNDCLASSA cls = {};
    cls.lpfnWndProc = ::DefWindowProcA;
    cls.hInstance = ::GetModuleHandleA(nullptr);
    cls.lpszClassName = "TextDragTarget";
    ::RegisterClassA(&cls);
    HWND other = ::CreateWindowExA(0, "TextDragTarget", "", WS_POPUP | WS_VISIBLE, 700, 830, 200, 170, nullptr,
                                   nullptr, cls.hInstance, nullptr);
    CTextTarget target;
    ASSERT_EQ(::RegisterDragDrop(other, &target), S_OK);
    RunLoopFor(100);

    // a press on the selected text, then a move: the field starts its drag
    SRect caret;
    UEditText::SetSelect(win.mField->mText, 2, 2);
    UEditText::GetCaretRect(win.mField->mText, caret);
    UEditText::SetSelect(win.mField->mText, 0, 8);
    // the caret's place is in the window's content space
    const POINT press = {380 + caret.left, 830 + caret.top + 2};
    MoveTo(press);
    ASSERT_TRUE(RunLoopUntil([&] { POINT at; return ::GetCursorPos(&at) && at.x == press.x && at.y == press.y; }));
    ASSERT_EQ(::WindowFromPoint(press), _WindowToHandle(win.mWindow));

    SUser user;
    user.end = GetParam();
    user.target = POINT{800, 915};
    user.keyWindow = _WindowToHandle(win.mWindow);
    user.over = &target;
    user.field = win.mField->mText;
    sUser = &user;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, UserStep);
    // queued together: whatever move comes first after the press starts the drag
    Button(MOUSEEVENTF_LEFTDOWN);
    MoveTo(POINT{press.x + 8, press.y});
    EXPECT_TRUE(RunLoopUntil([&] { return user.released && !user.field->curDrag; }, 10000));
    ::KillTimer(nullptr, timer);
    if (!user.released)
        Button(MOUSEEVENTF_LEFTUP);
    RunLoopFor(300);
    EXPECT_LE(user.ticks, 100) << "the drag did not end by itself";

    EXPECT_TRUE(target.mEntered);
    EXPECT_FALSE(win.mField->mIsLeftMouseBtnDown) << "the press ends with the drag";
    if (GetParam() == SUser::end_Release) {
        EXPECT_TRUE(target.mDropped);
        EXPECT_EQ(target.mText, "caf\xE9\r\nbar") << "the system's letters and line ends";
    } else {
        EXPECT_FALSE(target.mDropped);
        EXPECT_TRUE(target.mLeft);
    }
    std::string text(UEditText::GetTextSize(win.mField->mText), '\0');
    UEditText::GetText(win.mField->mText, text.data(), Uint32(text.size()));
    EXPECT_EQ(text, "caf\x8E\rbar") << "a copy leaves the field as it was";
    ::RevokeDragDrop(other);
    ::DestroyWindow(other);
}

INSTANTIATE_TEST_SUITE_P(Ends, TextDrag, testing::Values(SUser::end_Release, SUser::end_Escape),
                         [](const testing::TestParamInfo<SUser::EEnd>& i) {
                             return i.param == SUser::end_Release ? "ReleaseDrops" : "EscapeCancels";
                         });

} // namespace
