// The text engine: one Macintosh Roman text wrapped into lines, with selection, caret, editing,
// keys, mouse and drawing (twins: UEditText.cpp for the record and layout, UEditTextEdit.cpp for
// the rest). Positions are byte offsets; 0xFFFFFFFF as an offset means the end of the text.
#pragma once

#include "GrafTypes.h"
#include "UWindow.h"

struct THdlObj;
struct TImageObj;
struct TFontDescObj;
struct TDragObj;

// The engine's record, owned by one view.
struct SEditText;

// Asks the owner to redraw a rectangle of the text later, through UEditText::Draw.
typedef void (*TEditTextDrawProc)(SEditText* inText, const SRect& inRect);
// The offset that turns text coordinates into screen coordinates.
typedef void (*TEditTextScreenDeltaProc)(SEditText* inText, Int32& outH, Int32& outV);

// Opens the web address around the start offset of a text in the user's browser; true, with the
// address's range, when it did. A Control-click in a text goes through it; while none is set, a
// Control-click is a plain click. The application sets the system's own.
typedef bool (*TLaunchURLProc)(const void* inText, Uint32 inTextSize, Uint32* ioStart, Uint32* outEnd);
extern TLaunchURLProc gLaunchURLProc;

class UEditText {
public:
    // --- the record (a null record fails (1,2) unless said otherwise)
    static SEditText* New(const SRect& inBounds, Uint16 inMargin);
    static void Dispose(SEditText* inText);                   // null ignored
    static void SetBounds(SEditText* inText, const SRect& inBounds);
    // 2 x margin + line height x lines; 0 for null.
    static Uint32 GetFullHeight(SEditText* inText);
    // The record takes the descriptor.
    static void SetFont(SEditText* inText, TFontDescObj* inFont);
    static void SetFont(SEditText* inText, const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect);
    static TFontDescObj* GetFont(SEditText* inText);
    static void SetFontSize(SEditText* inText, Uint32 inSize);
    static void SetColor(SEditText* inText, const SColor& inColor);
    static void SetRef(SEditText* inText, void* inRef);
    static void* GetRef(SEditText* inText);
    static void SetDrawHandler(SEditText* inText, TEditTextDrawProc inProc);
    static void SetScreenDeltaHandler(SEditText* inText, TEditTextScreenDeltaProc inProc);

    // --- the text
    static void SetText(SEditText* inText, const void* inData, Uint32 inSize);
    // Both give 0 for null or an empty text; an offset at or beyond the end fails (1,2).
    static Uint32 GetText(SEditText* inText, void* outData, Uint32 inMaxSize);
    static Uint32 GetText(SEditText* inText, Uint32 inOffset, Uint32 inSize, void* outData, Uint32 inMaxSize);
    // The record takes the handle.
    static void SetTextHandle(SEditText* inText, THdlObj* inHdl);
    static THdlObj* GetTextHandle(SEditText* inText);
    // The caller takes the handle; the record starts again empty. Null when it had none.
    static THdlObj* DetachTextHandle(SEditText* inText);
    static bool IsEmpty(SEditText* inText);
    static Uint32 GetTextSize(SEditText* inText);

    // --- layout on bare handles: the image's selected font measures; the out lines (may be
    // null) are the first and last line whose contents changed. Line table: entry i is the
    // start of line i, entry count the end of the text.
    static void LowCalcLines(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                             Uint32& outLineCount);
    static bool LowInsert(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                          Uint32& ioLineCount, Uint32 inOffset, const void* inData, Uint32 inSize,
                          Uint32* outFirstLine, Uint32* outLastLine);
    static bool LowDelete(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                          Uint32& ioLineCount, Uint32 inOffset, Uint32 inSize,
                          Uint32* outFirstLine, Uint32* outLastLine);
    static bool LowReplace(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                           Uint32& ioLineCount, Uint32 inOffset, Uint32 inSize, const void* inData,
                           Uint32 inDataSize, Uint32* outFirstLine, Uint32* outLastLine);

    // --- selection and caret
    static void GetSelect(SEditText* inText, Uint32& outStart, Uint32& outEnd);
    static void SetSelect(SEditText* inText, Uint32 inStart, Uint32 inEnd);
    static bool SetActive(SEditText* inText, bool inActive);
    // Editing on makes the text selectable too; off leaves that as it was.
    static void SetEditable(SEditText* inText, bool inEditable);
    static bool IsEditable(SEditText* inText);
    static void BlinkCaret(SEditText* inText);
    // False for a range.
    static bool GetCaretRect(SEditText* inText, SRect& outRect);

    // --- editing
    static void InsertText(SEditText* inText, Uint32 inOffset, const void* inData, Uint32 inSize,
                           bool inCaretAfter);
    static void ReplaceTextA(SEditText* inText, Uint32 inOffset, Uint32 inSize, const void* inData,
                             Uint32 inDataSize, bool inCaretAfter);
    static void DeleteText(SEditText* inText, Uint32 inOffset, Uint32 inSize, bool inCaretAfter);
    // The new offset of the moved bytes.
    static Uint32 MoveText(SEditText* inText, Uint32 inOffset, Uint32 inSize, Uint32 inDest, bool inCaretAfter);
    static void ClipCopy(SEditText* inText);

    // --- keys and mouse
    // True when the key was used.
    static bool KeyChar(SEditText* inText, const SKeyMsgData& inMsg);
    static void MouseDown(SEditText* inText, const SMouseMsgData& inMsg);
    static void MouseUp(SEditText* inText, const SMouseMsgData& inMsg);
    static void MouseEnter(SEditText* inText, const SMouseMsgData& inMsg);
    static void MouseMove(SEditText* inText, const SMouseMsgData& inMsg);
    static void MouseLeave(SEditText* inText, const SMouseMsgData& inMsg);
    // Text dragged over the field and dropped; the drop is true when it was used.
    static void DragEnter(SEditText* inText, const SDragMsgData& inMsg);
    static void DragMove(SEditText* inText, const SDragMsgData& inMsg);
    static void DragLeave(SEditText* inText, const SDragMsgData& inMsg);
    static bool Drop(SEditText* inText, const SDragMsgData& inMsg);
    // False for null.
    static bool IsSelfDrag(SEditText* inText, TDragObj* inDrag);

    // --- drawing (null draws nothing; the depth is not used)
    static void Draw(SEditText* inText, TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth);

    // --- steps of the engine's own, shared by its two halves
    // Lays the text out when the lines are not valid.
    static void IntCheckLines(SEditText* inText);
    static void IntUpdateLineHeight(SEditText* inText);
    // Cuts the selection to the text.
    static void IntClipSelect(SEditText* inText);
    static void IntRedrawAll(SEditText* inText);
    // The line count for offsets at or beyond the end.
    static Uint32 IntOffsetToLine(SEditText* inText, Uint32 inOffset);
    static SPoint IntOffsetToPoint(SEditText* inText, Uint32 inOffset);
    static Uint32 IntPointToOffset(SEditText* inText, const SPoint& inPt);
    // The area to redraw goes to the optional out rectangle; false when nothing changed.
    static bool IntSetSelect(SEditText* inText, Uint32 inStart, Uint32 inEnd, SRect* outArea);
    static void IntShowCaret(SEditText* inText, bool inShow);
    static void IntSetDropCaret(SEditText* inText, Uint32 inOffset);
    // Drags the selection out, from a point in text coordinates.
    static void IntDragText(SEditText* inText, const SPoint& inStart);
    static void IntCheckCaretRect(SEditText* inText);
    static void IntCalcSelectRgn(SEditText* inText);
    static SRect IntCalcRangeRect(SEditText* inText, Uint32 inStart, Uint32 inEnd);
};
