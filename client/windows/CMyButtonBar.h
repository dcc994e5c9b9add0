// What the windows with a bar of icon buttons over a list share: the buttons and the zoom to
// the list's height (twin: CMyButtonBar.cpp).
#pragma once

#include "CWindow.h"

class CIconButtonView;

// An icon button with its tooltip and hit id, shown.
CIconButtonView* MakeBarButton(CViewHandler* inHandler, const SRect& inBounds, Int32 inIconID, const char* inTip,
                               Uint32 inHitID);
// The window zoomed to show a list of that full height below its 31-pixel bar, when the window
// unit grants it.
void ZoomToListHeight(CWindow& ioWin, Uint32 inListHeight);
