// What the three modal compose windows (post, private message, broadcast) share: the icon, the
// instruction, the message box in the shared fixed font and the Send/Cancel pair (twin:
// CMyComposeParts.cpp).
#pragma once

#include "GrafTypes.h"

class CContainerView;
class CLabelView;
class CScrollerView;
class CTextView;
class CWindow;

// The hits of a compose window.
enum { kComposeSendHit = 1, kComposeCancelHit = 2 };

struct SMyComposeLayout {
    Int32 width, height;
    SRect instruction;
    const char* instructionText;
    SRect message;
    Uint8 messageSizing;
    SRect buttons;
    Uint8 buttonSizing;
};

struct SMyComposeParts {
    CContainerView* root;
    CScrollerView* msgScroll;
    CTextView* msgText;
};

// Builds the parts into the window (modal, centred by the caller); the message box has the focus.
SMyComposeParts BuildComposeParts(CWindow* inWin, const SMyComposeLayout& inLayout);
// A read-only text box in the fixed face at 12 points, hidden: Return and Enter pass it by.
CScrollerView* MakeReadOnlyTextBox(CContainerView* inRoot, const SRect& inBounds, Uint8 inSizing, CTextView** outText);
// A label, shown.
CLabelView* MakeComposeLabel(CContainerView* inRoot, const SRect& inBounds, const char* inText);
