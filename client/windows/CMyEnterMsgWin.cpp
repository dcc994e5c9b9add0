// The flat news post window (twin: CMyEnterMsgWin.h).
#include "CMyEnterMsgWin.h"

#include "CMyComposeParts.h"
#include "CView.h"

// Describes the window's size, prompt, text box and button area in a layout and lets
// BuildComposeParts create the views. Of the result only msgText is kept, which is where the typed
// message is read from.
CMyEnterMsgWin::CMyEnterMsgWin() : CWindow(SRect(0, 0, 420, 256), windowLayer_Modal, 0, 0)
{
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x0C" "Post Message"));
    SetAutoBounds(windowPos_Center, 0);
    const SMyComposeLayout layout = {
        420, 256, SRect(50, 10, 407, 46),
        "Type a message below.  When you click \xD4Send\xD5, the message will be posted for discussion.",
        SRect(10, 50, 410, 210), 0, SRect(228, 220, 408, 246), 0};
    mViews.msgText = BuildComposeParts(this, layout).msgText;
}

CMyEnterMsgWin::~CMyEnterMsgWin() = default;
