// The decoders' error window under the application: a broken picture opens it with the error's
// text unless the decoder is silent; it stays until its OK button dismisses it.
#include "Win32(W).h"

#include "CApplication.h"
#include "CButtonView.h"
#include "CContainerView.h"
#include "CDecompressGif.h"
#include "CMsgWin.h"
#include "CStaticViews.h"
#include "ModalBoxRecorder.h"
#include "RunLoop.h"
#include "UWindow(W).h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Deletes the window that sends kCmdDismiss, as the client's command dispatch does.
class CDismissingApp : public CApplication {
public:
    // The error window reports its button here as kCmdDismiss and relies on the application to
    // delete it. Without this override the tests that wait for the window to go would time out.
    void WindowHit(CWindow* inWin, const SHitMsgData& inInfo) override
    {
        if (inInfo.id == kCmdDismiss)
            delete inWin;
    }
};

// The signature reads GIT where a GIF file has GIF, and that is what brings the error "Not a GIF
// file". The zero bytes are added by count, as a literal would end at the first.
const std::string kBrokenGif = "GIT89a" + std::string(20, '\0');

// Feeds the broken picture; the error always reaches the caller.
void DecodeBroken(bool inSilent)
{
    CDecompressGif decoder(Uint32(kBrokenGif.size()), inSilent);
    EXPECT_THROW(decoder.Decompress(kBrokenGif.data(), Uint32(kBrokenGif.size())), CErrorMessage);
}

// The window list counts from 1, and the cast passes over windows of other types. The pointers are
// borrowed and become invalid once the application deletes a window, so callers ask again after
// running the loop.
std::vector<CMsgWin*> MsgWins()
{
    std::vector<CMsgWin*> found;
    for (Uint32 i = 1; i <= gWindowList.mCount; i++) {
        if (auto* win = dynamic_cast<CMsgWin*>(gWindowList.GetItem(i)))
            found.push_back(win);
    }
    return found;
}

std::string Text(THdlObj* inText)
{
    if (!inText)
        return "";
    StHdlLock lock(inText);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(inText));
}

class ImageErrorWindow : public testing::Test {
protected:
    // The recorder is shared by the whole program, so it is emptied here and each count below
    // belongs to its own test.
    void SetUp() override { ModalBoxRecorder::Reset(); }

    // Alive from before SetUp until after TearDown. The error window depends on there being an
    // application, as the last test of the file shows.
    CDismissingApp mApp;
};

TEST_F(ImageErrorWindow, ABrokenPictureOpensItCentredInFrontWithTheErrorsText)
{
    DecodeBroken(false);
    // Zero recorded boxes means that the error did not also appear as a plain modal box.
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
    const std::vector<CMsgWin*> wins = MsgWins();
    ASSERT_EQ(wins.size(), 1u);
    CMsgWin* win = wins[0];
    HWND hwnd = _WindowToHandle(win->mWindow);

    char title[64];
    ::GetWindowTextA(hwnd, title, sizeof(title));
    EXPECT_STREQ(title, "Image Error");
    EXPECT_EQ(Text(win->mLabel->mText), "Not a GIF file");
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(UWindow::GetLayer(win->mWindow), windowLayer_Floating);

    SRect bounds;
    UWindow::GetBounds(win->mWindow, bounds);
    EXPECT_EQ(bounds.GetWidth(), 270);
    EXPECT_EQ(bounds.GetHeight(), 120);
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The sum of two edges is twice the centre, so a tolerance of 2 allows one pixel of rounding.
    // In a work area from 0 to 1024, a window from 377 to 647 sums to 1024 exactly.
    EXPECT_NEAR(bounds.left + bounds.right, work.left + work.right, 2);
    EXPECT_NEAR(bounds.top + bounds.bottom, work.top + work.bottom, 2);
}

TEST_F(ImageErrorWindow, ItsViewsAreMadeInOrderAllShown)
{
    DecodeBroken(false);
    ASSERT_EQ(MsgWins().size(), 1u);
    CMsgWin* win = MsgWins()[0];
    auto* container = dynamic_cast<CContainerView*>(win->mView);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->mBounds, SRect(0, 0, 270, 120));
    EXPECT_TRUE(container->mIsVisible);

    struct SRow {
        // A type_info cannot be copied, so the row refers to it; the object lives until the
        // program ends.
        const std::type_info& type;
        SRect bounds;
        std::function<void(CView*)> check;
    };
    const SRow rows[] = {
        {typeid(CBoxView), SRect(5, 5, 265, 85),
         [](CView* v) { EXPECT_EQ(static_cast<CBoxView*>(v)->mStyle, boxStyle_Bar); }},
        {typeid(CIconView), SRect(14, 14, 46, 46), [](CView*) {}},
        {typeid(CLabelView), SRect(60, 15, 255, 75), [&](CView* v) { EXPECT_EQ(v, win->mLabel); }},
        {typeid(CButtonView), SRect(100, 90, 170, 114), [&](CView* v) {
             auto* ok = static_cast<CButtonView*>(v);
             EXPECT_EQ(ok->mID, kCmdDismiss);
             EXPECT_TRUE(ok->mIsDefault);
             EXPECT_EQ(container->mDefaultView, ok);
             EXPECT_EQ(Text(ok->mTitle), "OK");
         }},
    };
    // Must hold before the loop, which steps through the views and the rows together.
    ASSERT_EQ(container->mViewList.mCount, std::size(rows));
    for (Uint32 i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(i);
        CView* view = container->mViewList.GetItem(i + 1);
        // Compares the exact type, so a class derived from the expected one fails as well.
        EXPECT_EQ(typeid(*view), rows[i].type);
        EXPECT_EQ(view->mBounds, rows[i].bounds);
        EXPECT_TRUE(view->mIsVisible);
        rows[i].check(view);
    }
}

TEST_F(ImageErrorWindow, ItLivesOnUntilItsButtonIsPressed)
{
    struct SPress {
        const char* name;
        void (*press)(CMsgWin*, HWND);
    };
    // The click at 135,102 is the middle of the OK button, which spans 100 to 170 and 90 to 114.
    const SPress presses[] = {
        {"click", [](CMsgWin*, HWND h) {
             ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(135, 102));
             ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(135, 102));
         }},
        {"Return", [](CMsgWin* w, HWND h) {
             // keys need the active window, which other test programs on the shared display
             // may take: the root is put into the state activation gives it
             w->mView->ChangeState(viewState_Focus);
             ::SendMessageA(h, WM_KEYDOWN, VK_RETURN, 1);
             ::SendMessageA(h, WM_KEYUP, VK_RETURN, 1 | (3u << 30));
         }},
    };
    // Each way of pressing needs a new window, because the one before is deleted in its own pass.
    for (const SPress& p : presses) {
        SCOPED_TRACE(p.name);
        DecodeBroken(false);
        ASSERT_EQ(MsgWins().size(), 1u);
        CMsgWin* win = MsgWins()[0];
        // Fetched while the window still exists: after the press the object is gone, and only the
        // handle can show that the system's window went with it.
        HWND hwnd = _WindowToHandle(win->mWindow);
        RunLoopFor(300);    // longer than a button's flash: nothing else ends it
        ASSERT_EQ(MsgWins().size(), 1u);
        p.press(win, hwnd);
        // The dismissal is not finished when the press returns, so the loop has to run until the
        // application has deleted the window.
        EXPECT_TRUE(RunLoopUntil([] { return MsgWins().empty(); }));
        EXPECT_FALSE(::IsWindow(hwnd));
    }
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
}

TEST_F(ImageErrorWindow, ASilentDecoderOpensNothing)
{
    const Uint32 before = gWindowList.mCount;
    DecodeBroken(true);
    // Gives anything that was merely queued the time to show up before the counts are compared.
    RunLoopFor(50);
    EXPECT_EQ(gWindowList.mCount, before);
    EXPECT_EQ(ModalBoxRecorder::Last().count, 0);
}

TEST(ImageErrorWindowLifetime, WithoutTheApplicationTheErrorIsAPlainBoxAgain)
{
    ModalBoxRecorder::Reset();
    {
        // The application is made and destroyed again before the picture is decoded. This shows
        // that its end takes back the error display, which a test that never had an application
        // could not.
        CDismissingApp app;
    }
    DecodeBroken(false);
    EXPECT_EQ(gWindowList.mCount, 0u);
    EXPECT_EQ(ModalBoxRecorder::Last().count, 1);
    EXPECT_EQ(ModalBoxRecorder::Last().title, "Image Error");
    EXPECT_EQ(ModalBoxRecorder::Last().text, "Not a GIF file");
}

} // namespace
