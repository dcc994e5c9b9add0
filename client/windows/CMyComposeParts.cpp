// The shared parts of the compose windows (twin: CMyComposeParts.h).
#include "CMyComposeParts.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "CWindow.h"
#include "QuorvelFonts.h"
#include "UGraphics.h"

#include <cstring>

namespace {

// Fills a compose window from a layout: root, icon, instruction, message box and button pair, in
// that order. The caller creates the window and sets its title and position, then picks what it
// needs from the returned parts. The label and read-only box helpers can also be used alone.
const Int32 kIconID = 1001;
const Uint16 kBoxOptions = 10;      // a vertical bar in the standard box

} // namespace

CLabelView* MakeComposeLabel(CContainerView* inRoot, const SRect& inBounds, const char* inText)
{
    Uint8 text[256];
    text[0] = Uint8(inText ? std::strlen(inText) : 0);
    // Null and empty text both give length 0 and skip the copy, so memcpy never sees a null
    // source.
    if (text[0])
        std::memcpy(text + 1, inText, text[0]);
    auto* label = new CLabelView(inRoot, inBounds, text, nullptr);
    label->SetVisible(true);
    return label;
}

SMyComposeParts BuildComposeParts(CWindow* inWin, const SMyComposeLayout& inLayout)
{
    SMyComposeParts parts = {};
    parts.root = new CContainerView(inWin, SRect(0, 0, inLayout.width, inLayout.height));
    parts.root->SetVisible(true);
    auto* icon = new CIconView(parts.root, SRect(10, 10, 42, 42));
    icon->SetIconID(kIconID);
    icon->SetVisible(true);
    MakeComposeLabel(parts.root, inLayout.instruction, inLayout.instructionText);

    parts.msgScroll = MakeTextBoxView(parts.root, inLayout.message, kBoxOptions, &parts.msgText);
    parts.msgScroll->mSizing = inLayout.messageSizing;
    // The shared font is used once it exists; without it the box falls back to the fixed face at
    // 12 points.
    if (fd_Fixed9)
        parts.msgText->SetFont(fd_Fixed9);
    else
        parts.msgText->SetFont(fontName_Fixed, nullptr, 12, 0);
    parts.msgScroll->SetVisible(true);
    parts.root->SetFocusView(parts.msgScroll);

    CButtonView* send = nullptr;
    CButtonView* cancel = nullptr;
    // The last field is where BuildButtons stores each button. Both pointers start null and are
    // tested afterwards, so sizing is applied only to buttons that were stored.
    const SButtons pair[2] = {
        {kComposeSendHit, reinterpret_cast<const Uint8*>("\x04" "Send"), btnOpt_Default, &send},
        {kComposeCancelHit, reinterpret_cast<const Uint8*>("\x06" "Cancel"), btnOpt_Cancel, &cancel},
    };
    CButtonView::BuildButtons(parts.root, inLayout.buttons, pair);
    if (send)
        send->mSizing = inLayout.buttonSizing;
    if (cancel)
        cancel->mSizing = inLayout.buttonSizing;
    return parts;
}

CScrollerView* MakeReadOnlyTextBox(CContainerView* inRoot, const SRect& inBounds, Uint8 inSizing, CTextView** outText)
{
    // outText is required: the scroller is returned, but the steps below work on the text view
    // stored through it.
    CScrollerView* box = MakeTextBoxView(inRoot, inBounds, kBoxOptions, outText);
    box->mSizing = inSizing;
    (*outText)->SetFont(fontName_Fixed, nullptr, 12, 0);
    (*outText)->SetEnterKeyAction(keyAction_None, keyAction_None);
    UEditText::SetEditable((*outText)->mText, false);
    return box;
}
