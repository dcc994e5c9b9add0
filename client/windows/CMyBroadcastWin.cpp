// The broadcast window (twin: CMyBroadcastWin.h).
#include "CMyBroadcastWin.h"

#include "CMyComposeParts.h"
#include "CView.h"

// Builds the modal broadcast window from the shared compose parts, adds an empty label below the
// instruction and keeps just the message text view in mViews.
CMyBroadcastWin::CMyBroadcastWin() : CWindow(SRect(0, 0, 340, 264), windowLayer_Modal, 0, 0)
{
    // The length byte is a separate literal because B is a hex digit and would join the escape.
    UWindow::SetTitle(mWindow, reinterpret_cast<const Uint8*>("\x09" "Broadcast"));
    SetAutoBounds(windowPos_Center, 0);
    const SMyComposeLayout layout = {
        340, 264, SRect(50, 10, 321, 44),
        "Enter a message to display to all connected users and click the 'Send' button",
        SRect(10, 70, 330, 220), 0, SRect(150, 230, 330, 256), 0};
    SMyComposeParts parts = BuildComposeParts(this, layout);
    MakeComposeLabel(parts.root, SRect(50, 47, 320, 63), nullptr);
    mViews.msgText = parts.msgText;
}

CMyBroadcastWin::~CMyBroadcastWin() = default;
