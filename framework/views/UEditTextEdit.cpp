// The text engine's selection, caret, editing, keys, mouse and drawing (twins: UEditText.h,
// UEditText.cpp).
#include "UEditTextRecord.h"

#include "UClipboard.h"
#include "UDateTime.h"
#include "UDragAndDrop.h"
#include "UFontDesc.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UMouse.h"
#include "URegion.h"
#include "UText.h"
#include "UUserInterface.h"

namespace {

// The framework's command key, never set on this platform; keys take it as Control.
const Uint16 kModCommand = 0x0010;
// ClipCopy and Paste name the same type, so text copied from one field can be pasted into another.
const char* const kTextType = "text/plain";

// A caret is an empty range; no flag records it, so the answer follows directly from the two
// stored offsets.
bool IsCaret(const SEditText* inText)
{
    return inText->selStart == inText->selEnd;
}

// This is what gives 0xFFFFFFFF its meaning as the end: in a text of 20 bytes it becomes 20, while
// 7 stays 7. It relies on textSize being current, which is why Edit refreshes that field before it
// sets a selection.
Uint32 Clip(SEditText* inText, Uint32 inOffset)
{
    return inOffset < inText->textSize ? inOffset : inText->textSize;
}

// The lines from first to last (inclusive) as a band across the text.
SRect LineBand(SEditText* inText, Uint32 inFirst, Uint32 inLast)
{
    const SRect& r = inText->textRect;
    return SRect(r.left, r.top + Int32(inText->lineHeight * inFirst), r.right,
                 r.top + Int32(inText->lineHeight * (inLast + 1)));
}

// Setting the selection and asking for the redraw are separate steps so that Edit can merge the
// selection's area with that of the changed lines. Callers with nothing to merge come through
// here, and an unchanged selection asks for no redraw.
void SelectAndRedraw(SEditText* inText, Uint32 inStart, Uint32 inEnd)
{
    SRect area;
    if (UEditText::IntSetSelect(inText, inStart, inEnd, &area))
        RedrawRect(inText, area);
}

// The kind picks the layout routine in Edit, and also where the caret goes and whether lines left
// empty at the bottom are redrawn.
enum EEditKind { edit_Insert, edit_Replace, edit_Delete };

// The pattern of every edit: the incremental layout, the changed lines redrawn, the caret or
// the selection brought in line with the new text.
void Edit(SEditText* inText, EEditKind inKind, Uint32 inOffset, Uint32 inSize, const void* inData,
          Uint32 inDataSize, bool inCaretAfter)
{
    // The Low routines update an existing line table, so it must be valid before the edit. The
    // count is kept from before the change to tell afterwards whether the text lost lines.
    UEditText::IntCheckLines(inText);
    TImageObj* image = MeasuringImage(inText);
    const Uint32 oldCount = inText->lineCount;
    const Uint32 offset = Clip(inText, inOffset);
    Uint32 first = 0, last = 0;
    bool changed;
    try {
        switch (inKind) {
            case edit_Insert:
                changed = UEditText::LowInsert(image, inText->text, inText->lineStarts, LayoutWidth(inText),
                                               inText->lineCount, offset, inData, inDataSize, &first, &last);
                break;
            case edit_Replace:
                changed = UEditText::LowReplace(image, inText->text, inText->lineStarts, LayoutWidth(inText),
                                                inText->lineCount, offset, inSize, inData, inDataSize, &first,
                                                &last);
                break;
            default:
                changed = UEditText::LowDelete(image, inText->text, inText->lineStarts, LayoutWidth(inText),
                                               inText->lineCount, offset, inSize, &first, &last);
                break;
        }
    } catch (...) {
        // A throw may leave the text and the line table out of step. With the count at zero and
        // the lines marked not valid, the next IntCheckLines lays out the whole text again instead
        // of building on a half-changed table.
        inText->lineCount = 0;
        inText->flags &= Uint8(~editFlag_LinesValid);
        throw;
    }

    SRect area;
    if (changed) {
        if (inKind != edit_Insert && inText->lineCount < oldCount)
            last = oldCount - 1;
        area = LineBand(inText, first, last);
        // The selection may keep its offsets and still land elsewhere once lines are wrapped
        // again, so the cached region and caret rectangle are dropped here. IntSetSelect can't be
        // relied on for this, as it returns early when the offsets are the same.
        inText->flags &= Uint8(~(editFlag_RgnValid | editFlag_CaretValid));
    }
    // The size must be read before the caret is placed, because IntSetSelect cuts offsets to it.
    // Typing one byte at the end of a 5-byte text puts the caret at 6; against the old size it
    // would be cut back to 5.
    inText->textSize = UMemory::GetSize(inText->text);

    if (inCaretAfter) {
        // After a deletion the caret stands where the bytes were, otherwise just past the new
        // ones. Without inCaretAfter, a replacement or deletion cuts the old selection to the new
        // text, while an insertion leaves its offsets as they are: they are not shifted along with
        // the text.
        Uint32 caret = inKind == edit_Delete ? offset : offset + inDataSize;
        SRect caretArea;
        UEditText::IntSetSelect(inText, caret, caret, &caretArea);
        area |= caretArea;
    } else if (inKind != edit_Insert)
        UEditText::IntClipSelect(inText);
    RedrawRect(inText, area);
}

// The caret ends at the old start of the selection. For a caret this asks to delete zero bytes, so
// Backspace and Delete handle that case themselves.
void DeleteSelection(SEditText* inText)
{
    UEditText::DeleteText(inText, inText->selStart, inText->selEnd - inText->selStart, true);
}

void Paste(SEditText* inText)
{
    // The handle from the clipboard belongs to this function and is disposed of on both the normal
    // and the throwing path. The lock is inside the try block, so it has ended before either
    // Dispose. The pasted bytes replace the selection, or go in at the caret when the selection is
    // empty.
    THdlObj* clip = UClipboard::GetData(kTextType);
    if (!clip)
        return;
    try {
        StHdlLock data(clip);
        UEditText::ReplaceTextA(inText, inText->selStart, inText->selEnd - inText->selStart, data.Data(),
                                UMemory::GetSize(clip), true);
    } catch (...) {
        UMemory::Dispose(clip);
        throw;
    }
    UMemory::Dispose(clip);
}

// The chords of Control (or the command key); false for a character they do not use.
bool ControlChord(SEditText* inText, Uint8 inChar)
{
    // Copy and select all work in a text that is merely selectable, while cut and paste need an
    // editable one. A false result tells the caller the key was not used, so it can go elsewhere.
    const bool editable = inText->flags & editFlag_Editable;
    if (!editable && !(inText->flags2 & editFlag2_Selectable))
        return false;
    switch (inChar) {
        case 'c': case 'C':
            UEditText::ClipCopy(inText);
            return true;
        case 'a': case 'A':
            SelectAndRedraw(inText, 0, inText->textSize);
            return true;
        case 'x': case 'X':
            if (!editable)
                return false;
            // The copy must come before the deletion, since it reads the selected bytes from the
            // text.
            UEditText::ClipCopy(inText);
            DeleteSelection(inText);
            return true;
        case 'v': case 'V':
            if (!editable)
                return false;
            Paste(inText);
            return true;
        default:
            return false;
    }
}

// The word (the run of white space or of other bytes) or the line holding the offset.
void UnitAround(SEditText* inText, Uint32 inOffset, bool inLine, Uint32& outStart, Uint32& outEnd)
{
    if (inLine) {
        Uint32 line = UEditText::IntOffsetToLine(inText, inOffset);
        // IntOffsetToLine gives the line count for an offset at the end, which is not a line; a
        // click past the last byte therefore takes the last line. The range runs to the start of
        // the next line and so takes in a closing CR.
        if (line >= inText->lineCount)
            line = inText->lineCount - 1;
        outStart = LineStart(inText, line);
        outEnd = LineStart(inText, line + 1);
        return;
    }
    StHdlLock text(inText->text);
    Uint32 length = 0;
    UText::FindWord(text.Data(), inText->textSize, 0, inOffset, outStart, length);
    outEnd = outStart + length;
}

// The range handed on is the selection when the click lies inside it, else the clicked offset;
// an opened address becomes the selection.
void LaunchURLAt(SEditText* inText, Uint32 inOffset)
{
    // The end is exclusive: with 5 to 10 selected, a click at 9 hands on the whole selection,
    // while a click at 10 hands on the empty range 10 to 10. The launcher may change both offsets.
    const bool inSelection = inText->selStart <= inOffset && inOffset < inText->selEnd;
    Uint32 start = inSelection ? inText->selStart : inOffset;
    Uint32 end = inSelection ? inText->selEnd : inOffset;
    bool opened;
    {
        // The block ends the lock as soon as the launcher returns, before the selection changes
        // and a redraw is asked for.
        StHdlLock text(inText->text);
        opened = gLaunchURLProc(text.Data(), inText->textSize, &start, &end);
    }
    if (opened)
        SelectAndRedraw(inText, start, end);
}

// One vertical line at the left edge of the rectangle, whatever its width; both the text caret and
// the drop caret are drawn this way.
void DrawCaret(TImageObj* inImage, const SRect& inRect)
{
    UGraphics::SetInkColor(inImage, color_Black);
    UGraphics::DrawLine(inImage, SLine(inRect.left, inRect.top, inRect.left, inRect.bottom));
}

}  // namespace

TLaunchURLProc gLaunchURLProc = nullptr;

// --- selection and caret

void UEditText::GetSelect(SEditText* inText, Uint32& outStart, Uint32& outEnd)
{
    // The offsets come back in order, start first, because IntSetSelect swaps reversed ones before
    // it stores them. Which end the user dragged from is not kept in them.
    CheckObject(inText);
    outStart = inText->selStart;
    outEnd = inText->selEnd;
}

void UEditText::SetSelect(SEditText* inText, Uint32 inStart, Uint32 inEnd)
{
    SelectAndRedraw(CheckObject(inText), inStart, inEnd);
}

// Changes the selection and works out what must be redrawn, but leaves the redraw to the caller.
// The offsets may come in either order and may lie beyond the end.
bool UEditText::IntSetSelect(SEditText* inText, Uint32 inStart, Uint32 inEnd, SRect* outArea)
{
    IntCheckLines(inText);
    if (inStart > inEnd) {
        Uint32 t = inStart;
        inStart = inEnd;
        inEnd = t;
    }
    if (inStart == inText->selStart && inEnd == inText->selEnd) {
        if (outArea)
            *outArea = kZeroRect;
        return false;
    }
    inStart = Clip(inText, inStart);
    inEnd = Clip(inText, inEnd);
    // The old caret's place has to be known before the offsets change, since it is part of the
    // area that must be redrawn to take the caret away. It is read into oldCaret just below.
    if (IsCaret(inText))
        IntCheckCaretRect(inText);

    const Uint32 oldStart = inText->selStart, oldEnd = inText->selEnd;
    const SRect oldCaret = inText->caretRect;
    const bool wasCaret = oldStart == oldEnd;
    inText->selStart = inStart;
    inText->selEnd = inEnd;
    inText->flags &= Uint8(~editFlag_RgnValid);
    // The caret rectangle is dropped only when the new selection is a caret. A range has no use
    // for it, and turning the range back into a caret passes through here again.
    if (inStart == inEnd)
        inText->flags &= Uint8(~editFlag_CaretValid);
    if (!outArea)
        return true;

    SRect area;
    // At least one side is a caret, so the area is the old highlight or the old caret joined with
    // the new highlight or the new caret. An old caret counts only if its shown flag was set.
    if (wasCaret || inStart == inEnd) {
        if (!wasCaret)
            area = IntCalcRangeRect(inText, oldStart, oldEnd);
        else if (inText->flags & editFlag_CaretShown)
            area = oldCaret;
        if (inStart != inEnd)
            area |= IntCalcRangeRect(inText, inStart, inEnd);
        else if (inText->flags & (editFlag_Editable | editFlag_Tracking)) {
            // A caret that moves is shown at once, even if blinking had just hidden it, so it
            // stays visible while the user types or uses the arrows. A text that is not editable
            // gets one only while the mouse is tracked.
            inText->flags |= editFlag_CaretShown;
            IntCheckCaretRect(inText);
            area |= inText->caretRect;
        }
    } else if (inText->flags & editFlag_Active) {
        // only the bytes whose highlight changes
        Uint32 lo = oldStart < inStart ? oldStart : inStart, hiStart = oldStart < inStart ? inStart : oldStart;
        // Sorting the four offsets leaves two outer pieces around the part whose highlight stays.
        // From 5 to 10 changed to 5 to 14, the pieces are 5 to 5, which is empty, and 10 to 14.
        // For ranges that do not meet, such as 2 to 4 and 8 to 9, the pieces are the ranges
        // themselves.
        Uint32 loEnd = oldEnd < inEnd ? oldEnd : inEnd, hi = oldEnd < inEnd ? inEnd : oldEnd;
        Uint32 mid1 = loEnd < hiStart ? loEnd : hiStart, mid2 = loEnd < hiStart ? hiStart : loEnd;
        area = IntCalcRangeRect(inText, lo, mid1);
        area |= IntCalcRangeRect(inText, mid2, hi);
    } else {
        area = IntCalcRangeRect(inText, oldStart, oldEnd);
        area |= IntCalcRangeRect(inText, inStart, inEnd);
    }
    if (area.bottom > inText->textRect.bottom)
        area.bottom = inText->textRect.bottom;
    *outArea = area;
    return true;
}

// Computes the rectangle on demand, one unit wide and one line high. For a range it marks the
// rectangle valid without computing it; that holds because IntSetSelect clears the flag whenever
// the selection becomes a caret. The lines must have been checked first.
void UEditText::IntCheckCaretRect(SEditText* inText)
{
    if (!(inText->flags & editFlag_CaretValid) && IsCaret(inText)) {
        SPoint p = IntOffsetToPoint(inText, inText->selStart);
        inText->caretRect = SRect(p.h, p.v, p.h + 1, p.v + inText->lineHeight);
    }
    inText->flags |= editFlag_CaretValid;
}

// Gives one rectangle around the range, which may hold more than the range itself;
// IntCalcSelectRgn builds the exact shape. An empty range gives the zero rectangle.
SRect UEditText::IntCalcRangeRect(SEditText* inText, Uint32 inStart, Uint32 inEnd)
{
    if (inStart > inEnd) {
        Uint32 t = inStart;
        inStart = inEnd;
        inEnd = t;
    }
    inEnd = Clip(inText, inEnd);
    if (inStart >= inEnd)
        return kZeroRect;
    const SRect& r = inText->textRect;
    const Int32 h = inText->lineHeight;
    SPoint p1 = IntOffsetToPoint(inText, inStart), p2 = IntOffsetToPoint(inText, inEnd);
    if (p1.v == p2.v)
        return SRect(p1.h, p1.v, p2.h, p2.v + h);
    SRect bounds(r.left, p1.v, r.right, p2.v + h);
    if (p2.h == r.left) {
        bounds.bottom = p2.v;
        if (p2.v == p1.v + h)
            bounds.left = p1.h;
    }
    return bounds;
}

// Rebuilds the highlight's exact shape in the region the record keeps, unless it is still valid.
// Draw fills it, MouseMove tests the pointer against it and IntDragText makes the drag outline
// from it, so each calls this first. A caret leaves the region empty.
void UEditText::IntCalcSelectRgn(SEditText* inText)
{
    if (inText->flags & editFlag_RgnValid)
        return;
    URegion::SetEmpty(inText->selRgn);
    Uint32 a = inText->selStart, b = Clip(inText, inText->selEnd);
    if (a < b) {
        const SRect& r = inText->textRect;
        const Int32 h = inText->lineHeight;
        SPoint p1 = IntOffsetToPoint(inText, a), p2 = IntOffsetToPoint(inText, b);
        if (p1.v == p2.v)
            URegion::SetRect(inText->selRgn, SRect(p1.h, p1.v, p2.h, p2.v + h));
        else {
            URegion::SetRect(inText->selRgn, SRect(p1.h, p1.v, r.right, p1.v + h));
            SRect band(r.left, p1.v + h, r.right, p2.v);
            if (!band.IsEmpty())
                URegion::AddRect(inText->selRgn, band);
            // The tail is empty when the range ends at the start of a line, and the band above is
            // empty when the two ends are on neighbouring lines.
            SRect tail(r.left, p2.v, p2.h, p2.v + h);
            if (!tail.IsEmpty())
                URegion::AddRect(inText->selRgn, tail);
        }
    }
    inText->flags |= editFlag_RgnValid;
}

void UEditText::IntShowCaret(SEditText* inText, bool inShow)
{
    // Returning early when nothing changes is what makes the toggle below correct: past this point
    // the flag is known to differ from inShow.
    if (bool(inText->flags & editFlag_CaretShown) == inShow)
        return;
    if (inShow && !(inText->flags & (editFlag_Editable | editFlag_Tracking)))
        return;
    inText->flags ^= editFlag_CaretShown;
    // Without a draw handler nobody can be asked to redraw, so just the flag changes and no layout
    // is done.
    if (inText->drawHandler) {
        IntCheckLines(inText);
        IntCheckCaretRect(inText);
        IntCalcSelectRgn(inText);
        RedrawRect(inText, inText->caretRect);
    }
}

bool UEditText::SetActive(SEditText* inText, bool inActive)
{
    CheckObject(inText);
    // The result tells the caller whether the state changed; a repeated call does no work. The
    // layout, caret and region are brought up to date before the flag changes, as the redraws
    // below use them.
    if (bool(inText->flags & editFlag_Active) == inActive)
        return false;
    IntCheckLines(inText);
    IntCheckCaretRect(inText);
    IntCalcSelectRgn(inText);
    if (inActive)
        inText->flags |= editFlag_Active;
    else
        inText->flags &= Uint8(~editFlag_Active);

    if (IsCaret(inText)) {
        IntShowCaret(inText, inText->flags & editFlag_Editable);
        // drawing leaves the caret out while inactive: the redraw takes it away
        if (!inActive)
            RedrawRect(inText, inText->caretRect);
    } else {
        // Draw fills the region differently for an active text and gives the selected bytes the
        // highlight's text colour only then, so a range must be redrawn in both directions.
        SRect bounds;
        URegion::GetBounds(inText->selRgn, bounds);
        RedrawRect(inText, bounds);
    }
    return true;
}

void UEditText::SetEditable(SEditText* inText, bool inEditable)
{
    CheckObject(inText);
    if (inEditable) {
        inText->flags |= editFlag_Editable;
        inText->flags2 |= editFlag2_Selectable;
    } else {
        // Turning editing off hides the caret at once but leaves the selection alone. Turning it
        // on draws nothing here; the caret appears with a later blink, activation or selection
        // change.
        inText->flags &= Uint8(~editFlag_Editable);
        IntShowCaret(inText, false);
    }
}

bool UEditText::IsEditable(SEditText* inText)
{
    return CheckObject(inText)->flags & editFlag_Editable;
}

void UEditText::BlinkCaret(SEditText* inText)
{
    CheckObject(inText);
    IntCheckLines(inText);
    IntCheckCaretRect(inText);
    // A blink flips the shown flag and redraws the caret's rectangle, but only in an active,
    // editable text whose selection is empty. In other cases the call changes no visible state, so
    // a timer can call it without checking first.
    if ((inText->flags & editFlag_Active) && IsCaret(inText) && (inText->flags & editFlag_Editable)) {
        inText->flags ^= editFlag_CaretShown;
        RedrawRect(inText, inText->caretRect);
    }
}

bool UEditText::GetCaretRect(SEditText* inText, SRect& outRect)
{
    CheckObject(inText);
    // The rectangle is given even while the caret is blinked off or the text is inactive; it tells
    // where the caret is, not whether it shows.
    if (!IsCaret(inText))
        return false;
    IntCheckLines(inText);
    IntCheckCaretRect(inText);
    outRect = inText->caretRect;
    return true;
}

// --- editing

void UEditText::InsertText(SEditText* inText, Uint32 inOffset, const void* inData, Uint32 inSize, bool inCaretAfter)
{
    Edit(CheckObject(inText), edit_Insert, inOffset, 0, inData, inSize, inCaretAfter);
}

void UEditText::ReplaceTextA(SEditText* inText, Uint32 inOffset, Uint32 inSize, const void* inData,
                             Uint32 inDataSize, bool inCaretAfter)
{
    Edit(CheckObject(inText), edit_Replace, inOffset, inSize, inData, inDataSize, inCaretAfter);
}

void UEditText::DeleteText(SEditText* inText, Uint32 inOffset, Uint32 inSize, bool inCaretAfter)
{
    Edit(CheckObject(inText), edit_Delete, inOffset, inSize, nullptr, 0, inCaretAfter);
}

Uint32 UEditText::MoveText(SEditText* inText, Uint32 inOffset, Uint32 inSize, Uint32 inDest, bool inCaretAfter)
{
    CheckObject(inText);
    inOffset = Clip(inText, inOffset);
    inDest = Clip(inText, inDest);
    // Comparing with the bytes left after the offset, instead of adding offset and size, avoids
    // overflow when the size is very large.
    if (inSize > inText->textSize - inOffset)
        inSize = inText->textSize - inOffset;
    if (!inSize || inDest == inOffset)
        return inDest;
    // A destination inside the moved bytes would vanish with them, so the text stays as it is and
    // the old offset is returned. A destination right at their end passes this test and puts the
    // bytes back where they were.
    if (inDest > inOffset && inDest < inOffset + inSize)
        return inOffset;

    // The bytes are copied out because the deletion takes them from the text before they can be
    // inserted again.
    THdlObj* moved = UMemory::NewHandle(0);
    try {
        UMemory::SetSize(moved, inSize);
        UMemory::Read(inText->text, inOffset, UMemory::Lock(moved), inSize);
        UMemory::Unlock(moved);
        DeleteText(inText, inOffset, inSize, false);
        // The destination was given in the old text, and one behind the moved bytes slides back
        // once they are gone. In "abcdef", moving 2 bytes from 1 to 5 leaves "adef", turns 5 into
        // 3 and gives "adebcf"; the result is 3.
        if (inDest > inOffset)
            inDest -= inSize;
        StHdlLock bytes(moved);
        InsertText(inText, inDest, bytes.Data(), inSize, inCaretAfter);
    } catch (...) {
        UMemory::Dispose(moved);
        throw;
    }
    UMemory::Dispose(moved);
    return inDest;
}

void UEditText::ClipCopy(SEditText* inText)
{
    CheckObject(inText);
    Uint32 end = Clip(inText, inText->selEnd);
    // With nothing selected the clipboard keeps what it had, instead of being replaced by an empty
    // text.
    if (IsCaret(inText) || IsEmpty(inText) || inText->selStart >= end)
        return;
    StHdlLock text(inText->text);
    UClipboard::SetData(kTextType, text.Data() + inText->selStart, end - inText->selStart);
}

// --- keys

bool UEditText::KeyChar(SEditText* inText, const SKeyMsgData& inMsg)
{
    CheckObject(inText);
    const bool editable = inText->flags & editFlag_Editable;
    const bool selectable = inText->flags2 & editFlag2_Selectable;
    const bool shift = inMsg.mods & mod_Shift;
    const bool control = inMsg.mods & (mod_Control | kModCommand);
    const bool caret = IsCaret(inText);
    // Left and Up work on the start of the selection, Right and Down on its end. With Shift the
    // other end stays; without it both meet at the new place. No anchor is kept between keys, so
    // Shift-Left grows a range that Shift-Right made rather than shrinking it.
    Uint32 s = inText->selStart, e = inText->selEnd;

    switch (Uint8(inMsg.keyCode)) {
        case key_Backspace:
            // In a text that is not editable the key changes nothing but still counts as used. The
            // same holds for Delete, and for the movement keys when the text is not selectable.
            if (editable) {
                if (!caret)
                    DeleteSelection(inText);
                else if (s > 0)
                    DeleteText(inText, s - 1, 1, true);
            }
            return true;
        case key_Delete:
            if (editable) {
                if (!caret)
                    DeleteSelection(inText);
                else if (s < inText->textSize)
                    DeleteText(inText, s, 1, true);
            }
            return true;
        case key_NumLock:
            // a lock key, not an edit
            return false;
        case key_Left:
            if (selectable) {
                if (control) {
                    if (s < inText->textSize) {
                        IntCheckLines(inText);
                        s = LineStart(inText, IntOffsetToLine(inText, s));
                    }
                } else if (s > 0 && (caret || shift))
                    s--;
                // For a range without Shift the start has not been moved, so the caret goes to the
                // range's left end. From 5 to 10, Left gives a caret at 5; with Shift it gives 4
                // to 10.
                SelectAndRedraw(inText, s, shift ? e : s);
            }
            return true;
        case key_Right:
            if (selectable) {
                if (control) {
                    // The end of the line is found by asking for the offset at a point well past
                    // the right edge, at the height of the line holding e.
                    SPoint p(inText->textRect.right + 100,
                             inText->textRect.top + Int32(inText->lineHeight * IntOffsetToLine(inText, e)));
                    e = IntPointToOffset(inText, p);
                } else if (caret || shift)
                    e++;
                // At the end of the text e is one too large here; IntSetSelect cuts it back.
                SelectAndRedraw(inText, shift ? s : e, e);
            }
            return true;
        case key_Up:
            if (selectable) {
                if (control)
                    s = 0;
                else if (caret || shift) {
                    // The point one unit above the line's top falls in the line before, at the
                    // same horizontal place. If that finds the same offset there is no line above,
                    // and the start goes to 0. The horizontal place is taken anew at each press,
                    // so passing through a short line can shift the column.
                    SPoint p = IntOffsetToPoint(inText, s);
                    Uint32 up = IntPointToOffset(inText, SPoint(p.h, p.v - 1));
                    s = up == s ? 0 : up;
                }
                SelectAndRedraw(inText, s, shift ? e : s);
            }
            return true;
        case key_Down:
            if (selectable) {
                if (control)
                    e = inText->textSize;
                else if (caret || shift) {
                    // The mirror of Up: a point one line height lower, and the end of the text
                    // when that finds the same offset.
                    SPoint p = IntOffsetToPoint(inText, e);
                    Uint32 down = IntPointToOffset(inText, SPoint(p.h, p.v + inText->lineHeight));
                    e = down == e ? inText->textSize : down;
                }
                SelectAndRedraw(inText, shift ? s : e, e);
            }
            return true;
        case key_Home:
            if (selectable)
                SelectAndRedraw(inText, 0, 0);
            return true;
        case key_End:
            if (selectable)
                SelectAndRedraw(inText, inText->textSize, inText->textSize);
            return true;
        default:
            break;
    }

    const Uint8 ch = Uint8(inMsg.keyChar);
    // With Control held a character is never typed into the text: it is either a chord or left to
    // the caller.
    if (control)
        return ControlChord(inText, ch);
    // A CR is let through besides the printing characters, since it is the text's line break.
    if (!editable || !(UText::IsPrinting(ch) || ch == '\r'))
        return false;
    // With a caret s equals e, so this is a plain insertion; with a range the typed character
    // takes its place.
    ReplaceTextA(inText, s, e - s, &ch, 1, true);
    return true;
}

// --- mouse

void UEditText::MouseDown(SEditText* inText, const SMouseMsgData& inMsg)
{
    CheckObject(inText);
    if (IsEmpty(inText) || !(inText->flags2 & editFlag2_Selectable))
        return;
    inText->flags2 &= Uint8(~editFlag2_DragArmed);
    Uint32 o = IntPointToOffset(inText, inMsg.loc);
    // The address click returns before tracking starts and leaves the click time alone, so it does
    // not count as the first half of a double click.
    if ((inMsg.mods & mod_Control) && gLaunchURLProc) {
        LaunchURLAt(inText, o);
        return;
    }

    Uint32 t = UDateTime::GetMilliseconds();
    // A repeated click has to hit the same offset as well as come in time; two quick clicks on
    // different characters stay single clicks.
    bool repeat = t < inText->lastClickTime + UMouse::GetDoubleClickTime() && o == inText->lastClickOffset;
    inText->lastClickTime = t;
    inText->lastClickOffset = o;

    // Shift-click keeps one end of the selection and moves the other. With 5 to 10 selected and a
    // clickCount of 0, a click at 7 keeps 5 and gives 5 to 7, while a click at 2 keeps 10 and
    // gives 2 to 10.
    if (inMsg.mods & mod_Shift)
        inText->anchor = o > inText->selStart ? inText->selStart : inText->selEnd;
    else if (repeat) {
        // After a plain click the second one makes the count 1 and takes the word, the third makes
        // it 2 and takes the line. This test comes before the one for dragging, because by the
        // third click the pointer is inside the word just selected.
        inText->clickCount++;
        UnitAround(inText, o, inText->clickCount > 1, inText->unitStart, inText->unitEnd);
    } else if (UDragAndDrop::IsAvailable() && inText->selStart <= o && o < inText->selEnd) {
        // a press inside the selection waits for the mouse to move before it drags
        inText->dragPoint = inMsg.loc;
        inText->flags |= editFlag_Tracking;
        inText->flags2 |= editFlag2_DragArmed;
        return;
    } else {
        inText->clickCount = 0;
        inText->anchor = o;
    }
    // Tracking must be set before the call, as MouseMove changes the selection only while it is.
    // The call makes the press itself show its selection, before the mouse has moved.
    inText->flags |= editFlag_Tracking;
    MouseMove(inText, inMsg);
}

void UEditText::MouseMove(SEditText* inText, const SMouseMsgData& inMsg)
{
    CheckObject(inText);
    IntCheckLines(inText);
    IntCalcSelectRgn(inText);
    const bool tracking = inText->flags & editFlag_Tracking;
    if (inText->flags & editFlag_MouseWithin) {
        // The standard pointer over a highlight shows that it can be dragged. While the mouse is
        // tracked the text pointer stays, even across the growing selection.
        bool overSelection = !tracking && !IsCaret(inText) && URegion::IsPointWithin(inText->selRgn, inMsg.loc);
        UMouse::SetImage(overSelection ? mouseImage_Standard : mouseImage_Text);
    }
    if (!tracking)
        return;
    // The first move after a press inside the selection starts the drag. Both flags are cleared
    // beforehand, so that a mouse message arriving during the drag does not start another or
    // change the selection.
    if (inText->flags2 & editFlag2_DragArmed) {
        inText->flags &= Uint8(~editFlag_Tracking);
        inText->flags2 &= Uint8(~editFlag2_DragArmed);
        IntDragText(inText, inText->dragPoint);
        return;
    }

    Uint32 o = IntPointToOffset(inText, inMsg.loc);
    if (inText->clickCount) {
        Uint32 ws, we;
        UnitAround(inText, o, inText->clickCount >= 2, ws, we);
        // After a double or triple click the selection grows by whole words or lines, and the
        // first unit stays selected in both directions. With the word 4 to 9 clicked, moving to 12
        // inside a word 10 to 15 gives 4 to 15; moving to 1 inside a word 0 to 3 gives 0 to 9.
        if (inText->unitStart < o) {
            inText->anchor = inText->unitStart;
            o = we;
        } else {
            o = ws;
            inText->anchor = inText->unitEnd;
        }
    }
    SelectAndRedraw(inText, inText->anchor, o);
}

void UEditText::MouseUp(SEditText* inText, const SMouseMsgData& inMsg)
{
    CheckObject(inText);
    inText->flags &= Uint8(~editFlag_Tracking);
    // A text that is not editable may show a caret while the mouse is tracked; it goes when the
    // button is released.
    if (!(inText->flags & editFlag_Editable))
        IntShowCaret(inText, false);
    // Still armed means the mouse did not move after a press inside the selection. It was a click
    // and not a drag, so the selection shrinks to a caret at that place.
    if (inText->flags2 & editFlag2_DragArmed) {
        inText->flags2 &= Uint8(~editFlag2_DragArmed);
        const Uint32 o = IntPointToOffset(inText, inMsg.loc);
        SelectAndRedraw(inText, o, o);
    }
}

void UEditText::MouseEnter(SEditText* inText, const SMouseMsgData& inMsg)
{
    CheckObject(inText);
    // The pointer image in use is kept so that MouseLeave can put it back.
    inText->savedCursor = Int16(UMouse::GetImage());
    UMouse::SetImage(mouseImage_Text);
    // MouseMove sets the pointer only while this flag is set, so it comes first. If the move
    // throws, the flag is taken back and the record does not believe the mouse is still within.
    inText->flags |= editFlag_MouseWithin;
    try {
        MouseMove(inText, inMsg);
    } catch (...) {
        inText->flags &= Uint8(~editFlag_MouseWithin);
        throw;
    }
}

void UEditText::MouseLeave(SEditText* inText, const SMouseMsgData&)
{
    CheckObject(inText);
    inText->flags &= Uint8(~editFlag_MouseWithin);
    UMouse::SetImage(Uint32(inText->savedCursor));
}

bool UEditText::IsSelfDrag(SEditText* inText, TDragObj* inDrag)
{
    // curDrag is set only while IntDragText tracks its drag, so at other times a drag is taken as
    // coming from elsewhere.
    return inText && inText->curDrag && UDragAndDrop::Equals(inText->curDrag, inDrag);
}

// --- drag and drop

void UEditText::IntDragText(SEditText* inText, const SPoint& inStart)
{
    CheckObject(inText);
    // A caret has nothing to drag, and without the delta handler the outline and start point
    // cannot be turned into screen coordinates.
    if (IsCaret(inText) || !inText->screenDeltaHandler)
        return;
    IntCheckLines(inText);
    IntCalcSelectRgn(inText);
    Int32 dh = 0, dv = 0;
    inText->screenDeltaHandler(inText, dh, dv);

    TDragObj* drag = UDragAndDrop::New();
    TRegionObj* outline = nullptr;
    try {
        {
            // Macintosh Roman: the drag converts text leaving the program itself
            StHdlLock text(inText->text);
            // The lock ends with this block, before tracking begins: a drop back into this same
            // text edits the handle while the drag is running.
            UDragAndDrop::AddTextFlavor(drag, 1, text.Data() + inText->selStart,
                                        Clip(inText, inText->selEnd) - inText->selStart);
        }
        UMouse::SetImage(mouseImage_Standard);
        // The outline is made from a copy of the selection's region, so that moving it to the
        // screen leaves selRgn in text coordinates.
        outline = URegion::New(inText->selRgn);
        URegion::Move(outline, dh, dv);
        URegion::SetOutline(outline, 2, 2);
        // From here until Track returns, DragMove and Drop can recognise the drag as this text's
        // own and move the bytes instead of copying them. It is cleared on the throwing path too,
        // before the drag object is disposed of.
        inText->curDrag = drag;
        UDragAndDrop::Track(drag, SPoint(inStart.h + dh, inStart.v + dv), outline);
        inText->curDrag = nullptr;
        if ((inText->flags & editFlag_Editable) && UDragAndDrop::DropLocationIsTrash(drag))
            DeleteSelection(inText);
    } catch (...) {
        inText->curDrag = nullptr;
        URegion::Dispose(outline);
        UDragAndDrop::Dispose(drag);
        throw;
    }
    URegion::Dispose(outline);
    UDragAndDrop::Dispose(drag);
}

void UEditText::IntSetDropCaret(SEditText* inText, Uint32 inOffset)
{
    IntCheckLines(inText);
    const Uint32 o = Clip(inText, inOffset);
    const bool shown = inText->flags2 & editFlag2_DropCaretShown;
    // Drag messages keep coming while the pointer rests, so an unchanged place asks for no redraw.
    if (shown && inText->dropOffset == o)
        return;
    const SRect old = inText->dropRect;
    const SPoint p = IntOffsetToPoint(inText, o);
    inText->dropRect = SRect(p.h, p.v, p.h + 2, p.v + inText->lineHeight);
    inText->dropOffset = o;
    // The old place is redrawn only if a drop caret was showing there. The new rectangle is
    // already stored by then, so drawing the old area no longer puts a caret in it.
    if (shown)
        RedrawRect(inText, old);
    inText->flags2 |= editFlag2_DropCaretShown;
    RedrawRect(inText, inText->dropRect);
}

void UEditText::DragEnter(SEditText* inText, const SDragMsgData& inMsg)
{
    CheckObject(inText);
    inText->flags2 |= editFlag2_DragWithin;
    // The text's own caret is hidden, so that the drop caret alone marks a place while the drag is
    // over the field.
    IntShowCaret(inText, false);
    DragMove(inText, inMsg);
}

void UEditText::DragMove(SEditText* inText, const SDragMsgData& inMsg)
{
    CheckObject(inText);
    if (!(inText->flags & editFlag_Editable) || !UDragAndDrop::HasFlavor(inMsg.drag, flavor_Text)) {
        UDragAndDrop::SetDragAction(inMsg.drag, dragAction_None);
        return;
    }
    const Uint32 o = IntPointToOffset(inText, inMsg.loc);
    // Dragging within the text moves the bytes and Alt makes it a copy; text from elsewhere is
    // copied. Drop makes the same test, and the two must agree or the pointer would promise
    // something else than what happens.
    const bool move = IsSelfDrag(inText, inMsg.drag) && !(inMsg.mods & mod_Alt);
    UDragAndDrop::SetDragAction(inMsg.drag, move ? dragAction_Move : dragAction_Copy);
    IntSetDropCaret(inText, o);
}

void UEditText::DragLeave(SEditText* inText, const SDragMsgData&)
{
    CheckObject(inText);
    inText->flags2 &= Uint8(~editFlag2_DragWithin);
    if (inText->flags2 & editFlag2_DropCaretShown) {
        // The flag goes first, since Draw decides by it whether to put the drop caret in the area
        // asked for.
        inText->flags2 &= Uint8(~editFlag2_DropCaretShown);
        RedrawRect(inText, inText->dropRect);
    }
}

bool UEditText::Drop(SEditText* inText, const SDragMsgData& inMsg)
{
    CheckObject(inText);
    // The drop caret is set only by a DragMove that accepted the drag, so this turns down drags
    // that were refused and those that never got a place.
    if (!(inText->flags2 & editFlag2_DropCaretShown))
        return false;
    const Uint32 dest = Clip(inText, inText->dropOffset);
    if (IsSelfDrag(inText, inMsg.drag) && !(inMsg.mods & mod_Alt)) {
        // MoveText returns where the bytes ended up, which differs from dest when they moved
        // towards the end. That result is selected, so the moved text stays highlighted.
        const Uint32 size = Clip(inText, inText->selEnd) - inText->selStart;
        const Uint32 at = MoveText(inText, inText->selStart, size, dest, false);
        SelectAndRedraw(inText, at, at + size);
        return true;
    }

    THdlObj* block = UMemory::NewHandle(0);
    try {
        Uint32 total = 0;
        const Uint32 count = UDragAndDrop::GetItemCount(inMsg.drag);
        for (Uint32 i = 1; i <= count; i++) {
            const Uint32 item = UDragAndDrop::GetItem(inMsg.drag, i);
            const Uint32 size = UDragAndDrop::GetFlavorDataSize(inMsg.drag, item, flavor_Text);
            if (!size)
                continue;
            // The block grows item by item, and each lock lasts for one turn of the loop, so the
            // handle is free again when the next turn resizes it. total adds what was really
            // delivered, so the next item follows it without a gap.
            UMemory::SetSize(block, total + size);
            StHdlLock data(block);
            total += UDragAndDrop::GetFlavorData(inMsg.drag, item, flavor_Text, data.Data() + total, size);
        }
        // No item had text to give, so the drop is reported as not used and the field stays
        // unchanged.
        if (!total) {
            UMemory::Dispose(block);
            return false;
        }
        StHdlLock data(block);
        // dropped text comes in the system's character set; the text is Macintosh Roman
        UText::WindowsToMac(data.Data(), total, data.Data());
        InsertText(inText, dest, data.Data(), total, false);
        SelectAndRedraw(inText, dest, dest + total);
    } catch (...) {
        UMemory::Dispose(block);
        throw;
    }
    UMemory::Dispose(block);
    return true;
}

// --- drawing

void UEditText::Draw(SEditText* inText, TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    if (!inText)
        return;
    // The three caches are refreshed before anything is drawn, because the painting below reads
    // the line table, the region and the caret rectangle directly.
    IntCheckLines(inText);
    IntCalcSelectRgn(inText);
    IntCheckCaretRect(inText);
    UGraphics::SetInkMode(inImage, inkMode_Copy);
    const bool active = inText->flags & editFlag_Active;
    const bool caretShown = active && IsCaret(inText) && (inText->flags & editFlag_CaretShown);

    const bool dropShown = inText->flags2 & editFlag2_DropCaretShown;
    if (!inText->text) {
        if (caretShown)
            DrawCaret(inImage, inText->caretRect);
        if (dropShown)
            DrawCaret(inImage, inText->dropRect);
        UGraphics::SetInkMode(inImage, inkMode_Copy);
        return;
    }

    const SRect& r = inText->textRect;
    // A height of 0 would make the divisions below fail, so it counts as 1.
    const Int32 h = inText->lineHeight ? inText->lineHeight : 1;
    Uint32 f = inUpdate.top > r.top ? Uint32(inUpdate.top - r.top) / Uint32(h) : 0;
    // Past this test there is at least one line, so n is at least 1 and n - 1 further down cannot
    // wrap around.
    if (f >= inText->lineCount) {
        UGraphics::SetInkMode(inImage, inkMode_Copy);
        return;
    }
    Int32 bottom = (r.bottom < inUpdate.bottom ? r.bottom : inUpdate.bottom) - r.top;
    Uint32 n = (bottom > 0 ? Uint32(bottom) / Uint32(h) : 0) + 1;
    if (n > inText->lineCount)
        n = inText->lineCount;
    UGraphics::SetPenSize(inImage, 1);

    const bool range = !IsCaret(inText);
    if (range) {
        SRect bounds;
        URegion::GetBounds(inText->selRgn, bounds);
        // The highlight is painted before the text, so the letters come out on top of it.
        if (bounds.Intersects(inUpdate)) {
            SColor back;
            UUserInterface::GetHighlightColor(&back, nullptr);
            UGraphics::SetInkColor(inImage, back);
            UGraphics::DrawRegion(inImage, inText->selRgn, active ? 3 : 1);
        }
    }
    UGraphics::SetFont(inImage, inText->font);

    const Uint32 align = UFontDesc::GetAlign(inText->font);
    // Both locks last to the end of the function, as the two helpers below use the raw pointers
    // into the text and the line table.
    StHdlLock text(inText->text);
    StHdlLock lines(inText->lineStarts);
    const Uint32* starts = reinterpret_cast<const Uint32*>(lines.Data());
    auto drawLines = [&](Uint32 inFirst, Uint32 inEnd) {
        if (inFirst < inEnd)
            UGraphics::DrawTextLines(inImage, r, text.Data(), inText->textSize, starts, inFirst, inEnd, Uint32(h),
                                     align);
    };
    // the rest of a line from an offset in it, without a final CR; a line whose number was
    // capped to the update does not hold the offset and has no such piece
    auto drawPiece = [&](Uint32 inLine, Uint32 inOffset) {
        // Reading the entry after the line is valid for the last line too, since the table has one
        // more entry that holds the end of the text.
        Uint32 end = starts[inLine + 1];
        if (inOffset < starts[inLine] || inOffset >= end)
            return;
        if (text.Data()[end - 1] == '\r')
            end--;
        if (inOffset >= end)
            return;
        // The piece starts at the offset's own point and is drawn flush left from there, whatever
        // alignment the whole lines use.
        SPoint p = IntOffsetToPoint(inText, inOffset);
        UGraphics::DrawText(inImage, SRect(p.h, p.v, r.right, p.v + h), text.Data() + inOffset, end - inOffset, 0,
                            align_Left);
    };

    if (active && range) {
        const Uint32 lo = inText->selStart, hi = Clip(inText, inText->selEnd);
        Uint32 l1 = IntOffsetToLine(inText, lo), l2 = IntOffsetToLine(inText, hi);
        // Lines below the update are not drawn, and an offset at the end of the text gives the
        // line count, so both numbers are held to the last line drawn.
        if (l1 > n - 1)
            l1 = n - 1;
        if (l2 > n - 1)
            l2 = n - 1;
        SColor selText;
        UUserInterface::GetHighlightColor(nullptr, &selText);

        // The text is painted in layers: lines up to the selection's first in the normal colour,
        // that line again from lo in the highlight's colour, then the lines through the
        // selection's last. After SetFont, the last line is painted over from hi and the rest
        // follows. When both ends share a line, the middle step draws nothing.
        drawLines(f, l1 + 1);
        UGraphics::SetInkColor(inImage, selText);
        drawPiece(l1, lo);
        drawLines(l1 + 1 > f ? l1 + 1 : f, l2 + 1);
        UGraphics::SetFont(inImage, inText->font);
        drawPiece(l2, hi);
        drawLines(l2 + 1 > f ? l2 + 1 : f, n);
    } else {
        drawLines(f, n);
        if (caretShown)
            DrawCaret(inImage, inText->caretRect);
    }
    // The drop caret comes last and on top of the text, and unlike the text's own caret it shows
    // in an inactive field too.
    if (dropShown)
        DrawCaret(inImage, inText->dropRect);
    UGraphics::SetInkMode(inImage, inkMode_Copy);
}
