// The text engine's record, its text and the line layout (twins: UEditText.h, UEditTextEdit.cpp).
#include "UEditTextRecord.h"

#include "UFontDesc.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "URegion.h"
#include "UText.h"
#include "UViewTitle.h"

#include <cstring>
#include <vector>

namespace {

const Uint32 kFullLayoutStep = 256;   // entries added while a full layout runs out of room
const Uint32 kFullLayoutSpare = 16;   // entries a full layout leaves beyond the last line
const Uint32 kEmptyTableSize = 16;    // four zero entries: one empty line
const Uint32 kTrimAbove = 256;        // unused entries that make an edit trim the table
const Uint32 kTrimSpare = 33;         // entries kept beyond the live lines when trimmed

void Invalidate(SEditText* inText, Uint8 inFlags)
{
    inText->flags &= Uint8(~inFlags);
}

const Uint8 kLayoutFlags = editFlag_LinesValid | editFlag_RgnValid | editFlag_CaretValid;

// The line table as an array that follows the handle when it grows.
class CLineTable {
public:
    explicit CLineTable(THdlObj* inLines) : mLines(inLines) { Lock(); }
    ~CLineTable() { UMemory::Unlock(mLines); }
    CLineTable(const CLineTable&) = delete;
    CLineTable& operator=(const CLineTable&) = delete;

    Uint32& operator[](Uint32 inIndex) { return mEntries[inIndex]; }
    Uint32 Capacity() const { return mCapacity; }

    // Contents kept.
    void Resize(Uint32 inEntries)
    {
        UMemory::Unlock(mLines);
        try {
            UMemory::SetSize(mLines, inEntries * 4);
        } catch (...) {
            Lock();
            throw;
        }
        Lock();
    }
    void GrowBy(Uint32 inEntries) { Resize(mCapacity + inEntries); }

private:
    void Lock()
    {
        mEntries = static_cast<Uint32*>(UMemory::Lock(mLines));
        mCapacity = UMemory::GetSize(mLines) / 4;
    }

    THdlObj* mLines;
    Uint32* mEntries;
    Uint32 mCapacity;
};

// The line holding the offset; the count for an offset at or beyond the end of the text.
Uint32 LineOfOffset(CLineTable& inStarts, Uint32 inCount, Uint32 inTextSize, Uint32 inOffset)
{
    if (inOffset >= inTextSize)
        return inCount;
    Uint32 lo = 0, hi = inCount;
    while (lo < hi) {
        Uint32 mid = (lo + hi) / 2;
        if (inOffset < inStarts[mid])
            hi = mid;
        else if (inOffset >= inStarts[mid + 1])
            lo = mid + 1;
        else
            return mid;
    }
    return lo;
}

void SetEmptyTable(THdlObj* inLines, Uint32& outCount)
{
    UMemory::ReallocateClear(inLines, kEmptyTableSize);
    outCount = 1;
}

enum EEdit { edit_Insert, edit_Delete, edit_Replace };

// What an edit tells the re-wrap: where it happened and how the table's room grows.
struct SRewrap {
    EEdit kind;
    Uint32 oldCount;
    Uint32 changedLine;   // F: the line of the edit's offset, or an earlier one (LineReachingEdit)
    Uint32 changeEnd;     // the end of the new bytes (the offset for a deletion)
    Uint32 growBy;
};

// Re-wraps from the line before the edit until a new line start equals an old (shifted) one: the
// break from a start depends only on the text after it, so from there on the old lines hold,
// whichever number they had. Only a start beyond the new bytes and before the end proves that:
// one inside them may equal a collapsed or stale entry by chance, and one at the end meets the
// end entry, not a line's start. The new starts are kept apart until then, as a paragraph that
// gained a line would overwrite the old starts still to be compared.
void Rewrap(TImageObj* inImage, THdlObj* inText, CLineTable& ioStarts, Uint32 inWidth, const SRewrap& inEdit,
            Uint32& ioCount, Uint32* outFirst, Uint32* outLast)
{
    const Uint32 L = inEdit.oldCount, F = inEdit.changedLine;
    const Uint32 S = F ? F - 1 : 0;
    StHdlLock text(inText);
    const Uint32 end = UMemory::GetSize(inText);

    std::vector<Uint32> fresh;   // the new starts of lines S + 1 on
    Uint32 pos = ioStarts[S], first = S, last = 0;
    Uint32 old = S + 1;          // the first old entry that may still equal a new start
    bool stopped = false;
    while (pos < end) {
        Uint32 e = pos + UGraphics::GetTextLineBreak(inImage, text.Data() + pos, end - pos, inWidth);
        if (fresh.empty() && F != 0 && e <= inEdit.changeEnd && S + 1 <= L && e == ioStarts[S + 1])
            first = F;
        if (e > inEdit.changeEnd && e < end) {
            // entries up to the end of the new bytes are out of order after a shrinking replace,
            // but all lie below e; the shifted ones beyond rise
            while (old <= L && ioStarts[old] < e)
                old++;
            if (old <= L && ioStarts[old] == e) {
                stopped = true;
                break;
            }
        }
        fresh.push_back(e);
        pos = e;
    }

    Uint32 i = S + 1 + Uint32(fresh.size());   // the new number of the line after the fresh ones
    const Uint32 needed = stopped ? i + (L - old) + 1 : i;
    if (needed > ioStarts.Capacity()) {
        const Uint32 steps = (needed - ioStarts.Capacity() + inEdit.growBy - 1) / inEdit.growBy;
        ioStarts.GrowBy(steps * inEdit.growBy);
    }
    if (stopped && i != old)
        std::memmove(&ioStarts[i], &ioStarts[old], (L - old + 1) * 4);
    if (!fresh.empty())
        std::memcpy(&ioStarts[S + 1], fresh.data(), fresh.size() * 4);

    if (!stopped && end && text.Data()[end - 1] == '\r') {
        if (i >= ioStarts.Capacity())
            ioStarts.GrowBy(4);
        ioStarts[i] = ioStarts[i - 1];
        i++;
    }
    if (inEdit.kind != edit_Insert && !stopped && i >= 2 && (!end || text.Data()[end - 1] != '\r')
        && ioStarts[i - 1] == ioStarts[i - 2])
        i--;

    if (stopped) {
        ioCount = L + i - old;
        last = i - 1;
    } else {
        ioCount = i - 1;
        last = ioCount - 1;
    }
    if (inEdit.kind != edit_Insert && ioStarts.Capacity() > ioCount + 1 + kTrimAbove)
        ioStarts.Resize(ioCount + kTrimSpare);
    if (outFirst)
        *outFirst = first;
    if (outLast)
        *outLast = last;
}

void CheckLowArguments(THdlObj* inText, THdlObj* inLines, Uint32 inWidth)
{
    CheckObject(inText);
    CheckObject(inLines);
    if (!inWidth)
        __Fail(kErrBadArgument);
}

// Step 1 of every incremental layout: a count beyond the table is the caller's broken promise.
void CheckLineCount(CLineTable& inStarts, Uint32 inCount, const char* inWho)
{
    if (inCount > inStarts.Capacity()) {
        DebugBreak(inWho);
        __Fail(kErrBadArgument);
    }
}

Uint32 GrowStep(Uint32 inDataSize)
{
    return inDataSize < 256 ? 32 : inDataSize < 2048 ? 128 : 256;
}

// The line F of an edit at the offset, or an earlier one whose break looked at the edited text.
// A line that ends after a blank was measured beyond its end, as far as the width reached, and
// its break moves when what lies there changes (a cut tail lets the whole rest fit): the lines
// before F - 1 that end after a blank and reach the offset within the width are laid out
// again too. A line that reaches the offset holds all of the next line, so the search stops
// at the first that does not.
Uint32 LineReachingEdit(TImageObj* inImage, THdlObj* inText, CLineTable& inStarts, Uint32 inF, Uint32 inOffset,
                        Uint32 inWidth)
{
    if (inF < 2)
        return inF;
    StHdlLock text(inText);
    Uint32 k = inF - 1;   // the first line the re-wrap lays out again
    while (k > 0 && text.Data()[inStarts[k] - 1] == ' '
           && UGraphics::GetTextWidth(inImage, text.Data() + inStarts[k - 1], inOffset - inStarts[k - 1]) <= inWidth)
        k--;
    return k + 1;
}

}  // namespace

// --- helpers of both halves

Uint32 LineStart(SEditText* inText, Uint32 inLine)
{
    return UMemory::ReadLong(inText->lineStarts, inLine * 4);
}

TImageObj* MeasuringImage(SEditText* inText)
{
    TImageObj* image = UGraphics::GetDummyImage();
    UGraphics::SetFont(image, inText->font);
    return image;
}

Uint32 LayoutWidth(SEditText* inText)
{
    Int32 w = inText->textRect.GetWidth();
    return w > 0 ? Uint32(w) : 1;
}

// --- the record

SEditText* UEditText::New(const SRect& inBounds, Uint16 inMargin)
{
    SEditText* rec = static_cast<SEditText*>(UMemory::NewClear(sizeof(SEditText)));
    try {
        rec->margin = inMargin;
        rec->textRect = inBounds;
        rec->textRect.Inset(inMargin, inMargin);
        rec->selRgn = URegion::New();
        rec->text = UMemory::NewHandle(0);
        rec->lineStarts = UMemory::NewHandle(0);
        rec->flags = editFlag_Active | editFlag_Editable | editFlag_RgnValid;
        rec->flags2 = editFlag2_Selectable;
        IntUpdateLineHeight(rec);
    } catch (...) {
        Dispose(rec);
        throw;
    }
    return rec;
}

void UEditText::Dispose(SEditText* inText)
{
    if (!inText)
        return;
    UFontDesc::Dispose(inText->font);
    URegion::Dispose(inText->selRgn);
    UMemory::Dispose(inText->text);
    UMemory::Dispose(inText->lineStarts);
    UMemory::Dispose(static_cast<TPtrObj*>(inText));
}

void UEditText::SetBounds(SEditText* inText, const SRect& inBounds)
{
    CheckObject(inText);
    SRect r = inBounds;
    r.Inset(inText->margin, inText->margin);
    if (r.GetWidth() != inText->textRect.GetWidth())
        Invalidate(inText, kLayoutFlags);
    else if (r.left != inText->textRect.left || r.top != inText->textRect.top)
        Invalidate(inText, editFlag_RgnValid | editFlag_CaretValid);
    inText->textRect = r;
}

Uint32 UEditText::GetFullHeight(SEditText* inText)
{
    if (!inText)
        return 0;
    IntCheckLines(inText);
    Uint32 lines = inText->lineCount ? inText->lineCount : 1;
    return 2u * inText->margin + Uint32(inText->lineHeight) * lines;
}

void UEditText::SetFont(SEditText* inText, TFontDescObj* inFont)
{
    CheckObject(inText);
    if (!ReplaceFont(inText->font, inFont))
        return;
    Invalidate(inText, kLayoutFlags);
    IntUpdateLineHeight(inText);
    IntRedrawAll(inText);
}

void UEditText::SetFont(SEditText* inText, const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect)
{
    CheckObject(inText);
    SetFont(inText, UFontDesc::New(inFace, inStyle, inSize, inEffect));
}

TFontDescObj* UEditText::GetFont(SEditText* inText)
{
    return CheckObject(inText)->font;
}

void UEditText::SetFontSize(SEditText* inText, Uint32 inSize)
{
    CheckObject(inText);
    if (!UFontDesc::SetFontSize(inText->font, inSize))
        return;
    Invalidate(inText, kLayoutFlags);
    IntUpdateLineHeight(inText);
    IntRedrawAll(inText);
}

void UEditText::SetColor(SEditText* inText, const SColor& inColor)
{
    CheckObject(inText);
    UFontDesc::SetColor(inText->font, inColor);
    IntRedrawAll(inText);
}

void UEditText::SetRef(SEditText* inText, void* inRef)
{
    CheckObject(inText)->ref = inRef;
}

void* UEditText::GetRef(SEditText* inText)
{
    return CheckObject(inText)->ref;
}

void UEditText::SetDrawHandler(SEditText* inText, TEditTextDrawProc inProc)
{
    CheckObject(inText)->drawHandler = inProc;
}

void UEditText::SetScreenDeltaHandler(SEditText* inText, TEditTextScreenDeltaProc inProc)
{
    CheckObject(inText)->screenDeltaHandler = inProc;
}

// --- the text

void UEditText::SetText(SEditText* inText, const void* inData, Uint32 inSize)
{
    CheckObject(inText);
    if (!inData || !inSize) {
        if (IsEmpty(inText))
            return;
        UMemory::SetSize(inText->text, 0);
        inText->textSize = 0;
        inText->selStart = inText->selEnd = 0;
    } else {
        if (!inText->text)
            inText->text = UMemory::NewHandle(inData, inSize);
        else
            UMemory::Set(inText->text, inData, inSize);
        inText->textSize = inSize;
    }
    Invalidate(inText, kLayoutFlags);
    IntClipSelect(inText);
    IntRedrawAll(inText);
}

Uint32 UEditText::GetText(SEditText* inText, void* outData, Uint32 inMaxSize)
{
    if (!inText || IsEmpty(inText))
        return 0;
    return UMemory::Read(inText->text, 0, outData, inMaxSize < inText->textSize ? inMaxSize : inText->textSize);
}

Uint32 UEditText::GetText(SEditText* inText, Uint32 inOffset, Uint32 inSize, void* outData, Uint32 inMaxSize)
{
    if (!inText || IsEmpty(inText))
        return 0;
    if (inOffset >= inText->textSize)
        __Fail(kErrBadArgument);
    Uint32 n = inText->textSize - inOffset;
    if (inSize < n)
        n = inSize;
    if (inMaxSize < n)
        n = inMaxSize;
    return UMemory::Read(inText->text, inOffset, outData, n);
}

void UEditText::SetTextHandle(SEditText* inText, THdlObj* inHdl)
{
    CheckObject(inText);
    CheckObject(inHdl);
    if (inHdl != inText->text) {
        UMemory::Dispose(inText->text);
        inText->text = inHdl;
    }
    inText->textSize = UMemory::GetSize(inHdl);
    Invalidate(inText, kLayoutFlags);
    IntClipSelect(inText);
    IntRedrawAll(inText);
}

THdlObj* UEditText::GetTextHandle(SEditText* inText)
{
    return CheckObject(inText)->text;
}

THdlObj* UEditText::DetachTextHandle(SEditText* inText)
{
    CheckObject(inText);
    if (!inText->text)
        return nullptr;
    THdlObj* fresh = UMemory::NewHandle(0);
    THdlObj* old = inText->text;
    inText->text = fresh;
    inText->textSize = 0;
    inText->selStart = inText->selEnd = 0;
    Invalidate(inText, kLayoutFlags);
    IntRedrawAll(inText);
    return old;
}

bool UEditText::IsEmpty(SEditText* inText)
{
    CheckObject(inText);
    return !inText->text || !inText->textSize;
}

Uint32 UEditText::GetTextSize(SEditText* inText)
{
    return CheckObject(inText)->textSize;
}

// --- layout

void UEditText::LowCalcLines(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                             Uint32& outLineCount)
{
    CheckLowArguments(inText, inLines, inWidth);
    Uint32 size = UMemory::GetSize(inText);
    if (!size) {
        SetEmptyTable(inLines, outLineCount);
        return;
    }
    Uint32 capacity = size / 50 > 64 ? size / 50 : 64;
    UMemory::Reallocate(inLines, capacity * 4);

    StHdlLock text(inText);
    CLineTable starts(inLines);
    starts[0] = 0;
    Uint32 i = 1, pos = 0;
    while (pos < size) {
        if (i >= starts.Capacity())
            starts.GrowBy(kFullLayoutStep);
        pos += UGraphics::GetTextLineBreak(inImage, text.Data() + pos, size - pos, inWidth);
        starts[i++] = pos;
    }
    if (text.Data()[size - 1] == '\r') {
        if (i >= starts.Capacity())
            starts.GrowBy(4);
        starts[i] = starts[i - 1];
        i++;
    }
    starts.Resize(i + kFullLayoutSpare);
    outLineCount = i - 1;
}

bool UEditText::LowInsert(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                          Uint32& ioLineCount, Uint32 inOffset, const void* inData, Uint32 inSize,
                          Uint32* outFirstLine, Uint32* outLastLine)
{
    CheckLowArguments(inText, inLines, inWidth);
    if (!ioLineCount)
        __Fail(kErrBadArgument);
    if (!inSize)
        return false;
    CLineTable starts(inLines);
    const Uint32 L = ioLineCount;
    CheckLineCount(starts, L, "LowInsert - line count exceeds allocated count");

    Uint32 size = UMemory::GetSize(inText);
    if (inOffset > size)
        inOffset = size;
    Uint32 F = LineOfOffset(starts, L, size, inOffset);
    UMemory::Insert(inText, inOffset, inData, inSize);
    for (Uint32 i = F + 1; i <= L; i++)
        starts[i] += inSize;

    F = LineReachingEdit(inImage, inText, starts, F, inOffset, inWidth);
    Rewrap(inImage, inText, starts, inWidth, {edit_Insert, L, F, inOffset + inSize, GrowStep(inSize)},
           ioLineCount, outFirstLine, outLastLine);
    return true;
}

bool UEditText::LowDelete(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                          Uint32& ioLineCount, Uint32 inOffset, Uint32 inSize,
                          Uint32* outFirstLine, Uint32* outLastLine)
{
    CheckLowArguments(inText, inLines, inWidth);
    Uint32 size = UMemory::GetSize(inText);
    const Uint32 L = ioLineCount;
    if (!inSize || !L || inOffset > size)
        return false;
    if (inSize > size - inOffset)
        inSize = size - inOffset;
    if (!size || !inSize)
        return false;

    if (inSize == size) {
        UMemory::SetSize(inText, 0);
        SetEmptyTable(inLines, ioLineCount);
        if (outFirstLine)
            *outFirstLine = 0;
        if (outLastLine)
            *outLastLine = 0;
        return true;
    }

    CLineTable starts(inLines);
    CheckLineCount(starts, L, "LowDelete - line count exceeds allocated count");
    Uint32 F = LineOfOffset(starts, L, size, inOffset);
    Uint32 G = LineOfOffset(starts, L, size, inOffset + inSize);
    UMemory::Remove(inText, inOffset, inSize);
    for (Uint32 i = F + 1; i <= G && i <= L; i++)
        starts[i] = inOffset;
    for (Uint32 i = G + 1; i <= L; i++)
        starts[i] -= inSize;

    F = LineReachingEdit(inImage, inText, starts, F, inOffset, inWidth);
    Rewrap(inImage, inText, starts, inWidth, {edit_Delete, L, F, inOffset, 8}, ioLineCount, outFirstLine,
           outLastLine);
    return true;
}

bool UEditText::LowReplace(TImageObj* inImage, THdlObj* inText, THdlObj* inLines, Uint32 inWidth,
                           Uint32& ioLineCount, Uint32 inOffset, Uint32 inSize, const void* inData,
                           Uint32 inDataSize, Uint32* outFirstLine, Uint32* outLastLine)
{
    CheckLowArguments(inText, inLines, inWidth);
    if (!ioLineCount)
        __Fail(kErrBadArgument);
    Uint32 size = UMemory::GetSize(inText);
    if (inOffset > size)
        inOffset = size;
    if (inSize > size - inOffset)
        inSize = size - inOffset;
    if (!inSize)
        return LowInsert(inImage, inText, inLines, inWidth, ioLineCount, inOffset, inData, inDataSize,
                         outFirstLine, outLastLine);
    if (!inDataSize)
        return LowDelete(inImage, inText, inLines, inWidth, ioLineCount, inOffset, inSize, outFirstLine,
                         outLastLine);

    CLineTable starts(inLines);
    const Uint32 L = ioLineCount;
    CheckLineCount(starts, L, "LowReplace - line count exceeds allocated count");
    Uint32 F = LineOfOffset(starts, L, size, inOffset);
    if (inDataSize > inSize) {
        Uint32 G = LineOfOffset(starts, L, size, inOffset + inSize);
        for (Uint32 i = G + 1; i <= L; i++)
            starts[i] += inDataSize - inSize;
    } else if (inDataSize < inSize) {
        Uint32 A = LineOfOffset(starts, L, size, inOffset + inDataSize);
        Uint32 G = LineOfOffset(starts, L, size, inOffset + inSize);
        for (Uint32 i = A + 1; i <= G && i <= L; i++)
            starts[i] = inOffset;
        for (Uint32 i = G + 1; i <= L; i++)
            starts[i] -= inSize - inDataSize;
    }
    UMemory::Replace(inText, inOffset, inSize, inData, inDataSize);

    F = LineReachingEdit(inImage, inText, starts, F, inOffset, inWidth);
    Rewrap(inImage, inText, starts, inWidth, {edit_Replace, L, F, inOffset + inDataSize, GrowStep(inDataSize)},
           ioLineCount, outFirstLine, outLastLine);
    return true;
}

// --- internal steps

void UEditText::IntCheckLines(SEditText* inText)
{
    if (inText->flags & editFlag_LinesValid)
        return;
    TImageObj* image = MeasuringImage(inText);
    inText->textSize = inText->text ? UMemory::GetSize(inText->text) : 0;
    try {
        LowCalcLines(image, inText->text, inText->lineStarts, LayoutWidth(inText), inText->lineCount);
    } catch (...) {
        inText->lineCount = 0;
        throw;
    }
    inText->flags |= editFlag_LinesValid;
}

void UEditText::IntUpdateLineHeight(SEditText* inText)
{
    inText->lineHeight = Uint16(UGraphics::GetFontLineHeight(MeasuringImage(inText)));
}

void UEditText::IntClipSelect(SEditText* inText)
{
    bool changed = false;
    if (inText->selStart > inText->textSize) {
        inText->selStart = inText->textSize;
        changed = true;
    }
    if (inText->selEnd > inText->textSize) {
        inText->selEnd = inText->textSize;
        changed = true;
    }
    if (changed)
        Invalidate(inText, editFlag_RgnValid | editFlag_CaretValid);
}

void UEditText::IntRedrawAll(SEditText* inText)
{
    RedrawRect(inText, inText->textRect);
}

Uint32 UEditText::IntOffsetToLine(SEditText* inText, Uint32 inOffset)
{
    IntCheckLines(inText);
    if (inOffset >= inText->textSize)
        return inText->lineCount;
    CLineTable starts(inText->lineStarts);
    return LineOfOffset(starts, inText->lineCount, inText->textSize, inOffset);
}

SPoint UEditText::IntOffsetToPoint(SEditText* inText, Uint32 inOffset)
{
    IntCheckLines(inText);
    const SRect& r = inText->textRect;
    if (!inText->text || !inText->textSize || !inText->lineCount)
        return r.GetTopLeft();

    Uint32 line = inOffset >= inText->textSize ? inText->lineCount - 1 : IntOffsetToLine(inText, inOffset);
    if (inOffset > inText->textSize)
        inOffset = inText->textSize;
    Uint32 start = LineStart(inText, line), end = LineStart(inText, line + 1);

    TImageObj* image = MeasuringImage(inText);
    StHdlLock text(inText->text);
    Int32 x = r.left;
    Uint32 align = UFontDesc::GetAlign(inText->font);
    if (align == textAlign_Right || align == textAlign_Center) {
        Uint32 visible = UText::GetVisibleLength(text.Data() + start, end - start);
        Int32 w = Int32(UGraphics::GetTextWidth(image, text.Data() + start, visible));
        x = align == textAlign_Right ? r.right - w : r.left + (r.GetWidth() - w) / 2;
    }
    x += Int32(UGraphics::GetTextWidth(image, text.Data() + start, inOffset - start));
    return SPoint(x, r.top + Int32(inText->lineHeight * line));
}

Uint32 UEditText::IntPointToOffset(SEditText* inText, const SPoint& inPt)
{
    if (!inText->text)
        return 0;
    IntCheckLines(inText);
    const SRect& r = inText->textRect;
    Uint32 line = 0;
    if (inPt.y > r.top && inText->lineHeight)
        line = Uint32(inPt.y - r.top) / inText->lineHeight;
    if (line >= inText->lineCount)
        line = inText->lineCount ? inText->lineCount - 1 : 0;
    Uint32 start = LineStart(inText, line), end = LineStart(inText, line + 1);
    if (inPt.x < r.left)
        return start;

    TImageObj* image = MeasuringImage(inText);
    StHdlLock text(inText->text);
    bool leftHalf = false;
    Uint32 offset = start + UGraphics::WidthToChar(image, text.Data() + start, end - start, inPt.x - r.left, &leftHalf);
    // beyond a line ending in CR or a wrapping space: before that byte, not at the next line
    if (offset == end && !leftHalf && UText::GetVisibleLength(text.Data() + start, end - start) < end - start)
        offset--;
    return offset;
}
