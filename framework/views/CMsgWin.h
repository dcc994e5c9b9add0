// The small window that shows a picture decoder's error to the user (twin: CMsgWin.cpp).
#pragma once

#include "CWindow.h"

class CLabelView;

// The OK button's hit id: the application deletes the window that sent it.
const Uint32 kCmdDismiss = 1023;

// 270 x 120, floating, centred, hidden until shown; its message goes into mLabel.
class CMsgWin : public CWindow {
public:
    CMsgWin();

    // Opens a new window titled "Image Error" showing the length-prefixed text, in front and
    // active; it lives on by itself until dismissed. Fits CDecompressImage::SetErrorDisplayProc.
    static void DisplayErrorMessage(const Uint8* inText);

    CLabelView* mLabel;
};
