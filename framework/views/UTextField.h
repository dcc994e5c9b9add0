// What the text field and the password field share: the field inside its scroller.
#pragma once

#include "CScrollerView.h"

// A focusable scroller (margin 2) holding the focusable, visible field that inMake builds over
// its content area. The caller shows and places the scroller.
template <class TField, class TMake>
CScrollerView* MakeFieldBox(CViewHandler* inHandler, const SRect& inBounds, Uint16 inOptions, TField** outView,
                            TMake inMake)
{
    CScrollerView* scroller = new CScrollerView(inHandler, inBounds, inOptions, 2);
    TField* view = nullptr;
    try {
        scroller->SetCanFocus(true);
        view = inMake(scroller, SRect(0, 0, scroller->GetVisibleContentWidth(), scroller->GetVisibleContentHeight()));
        view->SetCanFocus(true);
        view->SetVisible(true);
    } catch (...) {
        delete scroller;
        throw;
    }
    if (outView)
        *outView = view;
    return scroller;
}
