// The text engine's record and the steps its two halves share (UEditText.cpp, UEditTextEdit.cpp).
#pragma once

#include "UEditText.h"
#include "UError.h"

struct TRegionObj;

enum {
    editFlag_LinesValid   = 0x01,
    editFlag_RgnValid     = 0x02,
    editFlag_CaretValid   = 0x04,
    editFlag_Active       = 0x08,
    editFlag_Tracking     = 0x10,
    editFlag_MouseWithin  = 0x20,
    editFlag_CaretShown   = 0x40,
    editFlag_Editable     = 0x80
};

enum {
    editFlag2_Selectable     = 0x01,
    editFlag2_DragArmed      = 0x02,   // a press inside the selection that may become a drag
    editFlag2_DragWithin     = 0x04,
    editFlag2_DropCaretShown = 0x08
};

struct SEditText {
    SRect textRect;               // the bounds inset by the margin
    SRect caretRect;
    SRect dropRect;               // the drop caret while a drag offers text
    Uint32 dropOffset;
    SPoint dragPoint;             // the press that armed a drag
    TFontDescObj* font;           // null: the measuring image's default font
    Uint16 lineHeight;
    Uint8 flags;
    Uint8 flags2;
    Int16 savedCursor;
    Uint32 selStart, selEnd;
    Uint32 anchor;                // the fixed end while the mouse extends the selection
    Uint32 unitStart, unitEnd;    // the word or line of the last double or triple click
    Uint32 lastClickTime;
    Uint32 lastClickOffset;
    Uint32 clickCount;            // 0 single, 1 double, 2 and more triple
    TRegionObj* selRgn;
    TDragObj* curDrag;            // the drag this record runs, while it runs
    TEditTextDrawProc drawHandler;
    TEditTextScreenDeltaProc screenDeltaHandler;
    void* ref;
    THdlObj* text;
    Uint32 textSize;
    Uint32 lineCount;
    THdlObj* lineStarts;
    Uint16 margin;
};

// --- helpers of both halves

inline void RedrawRect(SEditText* inText, const SRect& inRect)
{
    if (inText->drawHandler && !inRect.IsEmpty())
        inText->drawHandler(inText, inRect);
}

// Entry i of the line table; the lines must be valid.
Uint32 LineStart(SEditText* inText, Uint32 inLine);
// The measuring image with the record's font selected.
TImageObj* MeasuringImage(SEditText* inText);
// The width the lines wrap to: never 0, so that a collapsed field still lays out.
Uint32 LayoutWidth(SEditText* inText);
