// A CWindow registered to stay on the screen: kept inside while it lives, forgotten when deleted.
#include <gtest/gtest.h>

#include "CSnapWindows.h"
#include "CWindow.h"
#include "UWindow(W).h"

namespace {

// Pushes a registered window past the bottom of the screen and checks that it stops at the edge,
// then deletes it and checks that its old native pointer no longer gets a rectangle adjusted.
TEST(KeepOnScreenWindow, IsKeptInsideAndForgottenWhenDeleted)
{
    CSnapWindows::InstallFrameHooks();
    const SRect s = _GetScreenBounds();
    CWindow* window = new CWindow(SRect(s.left + 100, s.top + 100, s.left + 300, s.top + 250), windowLayer_Document, 0, 0);
    window->MakeKeepOnScreenWin();
    UWindow::SetVisible(window->mWindow, windowShow_BackNoActivate);
    TWindowObj* native = window->mWindow;

    // The window is 150 high, so this top would leave 100 of it below the screen.
    window->SetLocation(SPoint(s.left + 100, s.bottom - 50));
    EXPECT_EQ(_GetRealWinBounds(native).bottom, s.bottom);

    delete window;
    SRect outside(s.left, s.bottom - 10, s.left + 100, s.bottom + 90);
    EXPECT_FALSE(gSnapWindows.WinKeepOnScreen(native, outside)) << "no entry left for the deleted window";
    EXPECT_EQ(outside, SRect(s.left, s.bottom - 10, s.left + 100, s.bottom + 90));
}

} // namespace
