// GDI half of UGraphics.h for fonts and text: measured and drawn as the system's Windows-1252
// letters of the Macintosh Roman bytes, so that the caret stands where the letters are drawn
// (twins: UGraphics.cpp, UGraphics(W).cpp).
#include "UGraphics(W).h"
#include "UFontDesc.h"
#include "UMemory.h"
#include "UText.h"
#include "UError.h"

#include <commdlg.h>

#include <cstring>

// --- fonts

static void SelectFont(TImageObj* inImage, const LOGFONTA& inRequest)
{
    HFONT font = ::CreateFontIndirectA(&inRequest);
    // On failure the image keeps its current font, so there is still one to draw and measure with.
    if (!font)
        return;
    ::SelectObject(inImage->dc, font);
    // The old font can go only now: GDI must not be asked to delete a font that is still selected
    // into a device context. On the first call the field is null, and the font that came with the
    // context is left alone.
    if (inImage->font)
        ::DeleteObject(inImage->font);
    inImage->font = font;
}

void UGraphics::SetFont(TImageObj* inImage, const Uint8* inFace, const Uint8*, Uint32 inSize, Uint32 inEffect)
{
    CheckObject(inImage);
    LOGFONTA request;
    _MakeFontRequest(inFace, inSize, inEffect, request);
    SelectFont(inImage, request);
    // SetFontEffect builds its next request from this size.
    inImage->fontSize = inSize;
    inImage->fontEffect = inEffect;
}

void UGraphics::SetFont(TImageObj* inImage, TFontDescObj* inFont)
{
    CheckObject(inImage);
    // A null description selects the default one, colour included.
    const TFontDescObj* font = inFont ? inFont : &_DefaultFontDesc;
    SelectFont(inImage, font->request);
    // Unlike the overload that takes a face and size, this one also changes the ink.
    _SetInkDevice(inImage, _ColorToDevice(inImage, font->color));
    inImage->fontSize = font->size;
    inImage->fontEffect = font->effect;
}

// Rebuilds the whole request from the current face and the stored size, since a GDI font cannot be
// altered once made.
void UGraphics::SetFontEffect(TImageObj* inImage, Uint32 inEffect)
{
    CheckObject(inImage);
    // the face asked for, not the one the system put in its place: the request's rules follow it
    Uint8 face[33];
    LOGFONTA current;
    int n;
    if (inImage->font && ::GetObjectA(inImage->font, sizeof(current), &current)) {
        // The face is rebuilt as a Pascal string: the length in byte 0, then at most 31 letters,
        // which is what lfFaceName holds besides its terminator. It is copied out before
        // SelectFont deletes the font it came from.
        n = int(::strnlen(current.lfFaceName, 31));
        std::memcpy(face + 1, current.lfFaceName, n);
    } else {
        // With no font of its own yet, the image takes the face that the device context reports.
        n = ::GetTextFaceA(inImage->dc, 32, reinterpret_cast<char*>(face + 1));
        n = n > 0 ? n - 1 : 0;      // the count includes the terminator
    }
    face[0] = Uint8(n);
    LOGFONTA request;
    _MakeFontRequest(face, inImage->fontSize, inEffect, request);
    SelectFont(inImage, request);
    inImage->fontEffect = inEffect;
}

static TEXTMETRICA Metrics(TImageObj* inImage)
{
    // Zeroed, so that a failed query gives zero heights and a zero average width, which FitCount
    // allows for.
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(CheckObject(inImage)->dc, &tm);
    return tm;
}

Uint32 UGraphics::GetFontHeight(TImageObj* inImage)
{
    return Uint32(Metrics(inImage).tmHeight);
}

Uint32 UGraphics::GetFontLineHeight(TImageObj* inImage)
{
    TEXTMETRICA tm = Metrics(inImage);
    // Adds the gap between lines to the letter height: ascent 13, descent 3 and leading 1 give 17
    // here, but 16 from GetFontHeight.
    return Uint32(tm.tmAscent + tm.tmDescent + tm.tmExternalLeading);
}

// --- measuring

Uint32 UGraphics::GetCharWidth(TImageObj* inImage, Uint16 inChar, Uint16)
{
    // Codes below 256 are mapped to the Windows letter that will be drawn; higher ones pass
    // unchanged.
    UINT c = inChar < 256 ? _UTCharMap_LWToPC[inChar] : inChar;
    INT width = 0;
    if (!::GetCharWidth32A(CheckObject(inImage)->dc, c, c, &width) || width < 0)
        return 0;
    return Uint32(width);
}

Uint32 UGraphics::GetTextWidth(TImageObj* inImage, const void* inText, Uint32 inLength, Uint16)
{
    CheckObject(inImage);
    SIZE size = {0, 0};
    // The temporary StPCText lives until the end of the whole condition, so its pointer holds
    // during the call. Empty text measures 0 without asking GDI.
    if (!inLength || !::GetTextExtentPoint32A(inImage->dc, StPCText(inText, inLength).Get(), int(inLength), &size))
        return 0;
    return Uint32(size.cx);
}

// The largest count of leading bytes that fits the width, found from the average character width.
static Uint32 FitCount(TImageObj* inImage, const void* inText, Uint32 inLength, Uint32 inWidth)
{
    if (!inLength || !inWidth)
        return 0;
    Uint32 average = Uint32(Metrics(inImage).tmAveCharWidth);
    // A first guess, corrected below by measuring: width 100 with an average of 6 starts at 16
    // letters. With no average the search starts from the whole text and shrinks.
    Uint32 k = average ? inWidth / average : inLength;
    if (k > inLength)
        k = inLength;

    Uint32 width = UGraphics::GetTextWidth(inImage, inText, k);
    if (width == inWidth)
        return k;
    if (width < inWidth) {
        // The guess was short: letters are added while the longer run still fits, so the width is
        // never exceeded.
        while (k < inLength && UGraphics::GetTextWidth(inImage, inText, k + 1) <= inWidth)
            k++;
        return k;
    }
    // The guess was too wide: letters are dropped until the rest fits, down to 0 when even the
    // first is too wide.
    while (k > 0 && UGraphics::GetTextWidth(inImage, inText, k) > inWidth)
        k--;
    return k;
}

Uint32 UGraphics::GetTextLineBreak(TImageObj* inImage, const void* inText, Uint32 inLength, Uint32 inWidth)
{
    CheckObject(inImage);
    // FitCount only measures; _LineBreakAfterFit turns its count into the break and needs no font
    // for that.
    return _LineBreakAfterFit(inText, inLength, FitCount(inImage, inText, inLength, inWidth));
}

// Finds the letter boundary nearest to inX, counted from the start of the text. With three letters
// 10 wide, 3 gives offset 0, 7 gives 1, 14 gives 1 and 16 gives 2. The flag is true when the point
// lies in the left half of the letter at the offset, as for 3 and 14, and false when it belongs to
// the letter before.
Uint32 UGraphics::WidthToChar(TImageObj* inImage, const void* inText, Uint32 inLength, Int32 inX, bool* outLeftHalf)
{
    CheckObject(inImage);
    bool left = false;
    Uint32 offset;
    const Uint8* text = static_cast<const Uint8*>(inText);

    if (inLength == 0) {
        offset = 0;
        left = true;
    } else {
        const Int32 c0 = Int32(GetCharWidth(inImage, text[0]));
        // Points within the first letter, and negative ones, are settled without the fit call,
        // which therefore sees only a positive width.
        if (c0 < inX) {
            INT fit = 0;
            SIZE size;
            ::GetTextExtentExPointA(inImage->dc, StPCText(text, inLength).Get(), int(inLength), inX, &fit, nullptr,
                                    &size);
            Uint32 m = Uint32(fit < 0 ? 0 : fit);
            // Every letter fits, so the point is past the text: the offset is its end, with the
            // flag left false.
            if (m >= inLength)
                offset = inLength;
            else {
                // The left edge of letter m, the first that does not fit whole; its middle decides
                // between the offsets m and m + 1.
                Int32 s = Int32(GetTextWidth(inImage, text, m));
                Int32 cm = Int32(GetCharWidth(inImage, text[m]));
                if (inX < s + cm / 2) {
                    offset = m;
                    left = true;
                } else
                    offset = m + 1;
            }
        } else if (inX >= c0 / 2)
            offset = 1;
        else {
            offset = 0;
            left = true;
        }
    }
    if (outLeftHalf)
        *outLeftHalf = left;
    return offset;
}

// --- drawing

static void DrawLineOfText(TImageObj* inImage, const SRect& inRect, const void* inText, Uint32 inLength,
                           Uint32 inAlign, UINT inExtraFlags)
{
    CheckObject(inImage);
    // DT_SINGLELINE is what makes the vertical flags work, and DT_NOPREFIX keeps an ampersand from
    // becoming an underline.
    UINT flags = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | inExtraFlags;
    // The alignment is tested as bits here: right wins over centre, bottom over vertical centre,
    // and neither means left or top.
    if (inAlign & align_Right)
        flags |= DT_RIGHT;
    else if (inAlign & align_CenterHoriz)
        flags |= DT_CENTER;
    if (inAlign & align_Bottom)
        flags |= DT_BOTTOM;
    else if (inAlign & align_CenterVert)
        flags |= DT_VCENTER;

    StPCText text(inText, inLength);
    RECT r = {inRect.left, inRect.top, inRect.right, inRect.bottom};
    ::DrawTextA(inImage->dc, text.Get(), int(inLength), &r, flags);
}

void UGraphics::DrawText(TImageObj* inImage, const SRect& inRect, const void* inText, Uint32 inLength,
                         Uint16, Uint32 inAlign)
{
    DrawLineOfText(inImage, inRect, inText, inLength, inAlign, 0);
}

void UGraphics::DrawTruncText(TImageObj* inImage, const SRect& inRect, const void* inText, Uint32 inLength,
                              Uint16, Uint32 inAlign)
{
    // DT_NOCLIP does not stop the ellipsis: text wider than the rectangle is still shortened to
    // fit.
    DrawLineOfText(inImage, inRect, inText, inLength, inAlign, DT_END_ELLIPSIS);
}

// Shared by DrawTextBox and GetTextBoxHeight, so that the measured lines break as the drawn ones
// do. The alignment is compared as a whole value here, not as bits.
static UINT BoxFlags(Uint32 inAlign)
{
    UINT flags = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX;
    if (inAlign == textAlign_Right)
        flags |= DT_RIGHT;
    else if (inAlign == textAlign_Center)
        flags |= DT_CENTER;
    return flags;
}

void UGraphics::DrawTextBox(TImageObj* inImage, const SRect& inBounds, const SRect&, const void* inText,
                            Uint32 inLength, Uint16, Uint32 inAlign)
{
    CheckObject(inImage);
    StPCText text(inText, inLength);
    RECT r = {inBounds.left, inBounds.top, inBounds.right, inBounds.bottom};
    ::DrawTextA(inImage->dc, text.Get(), int(inLength), &r, BoxFlags(inAlign));
}

Uint32 UGraphics::GetTextBoxHeight(TImageObj* inImage, const SRect& inBounds, const void* inText,
                                   Uint32 inLength, Uint16, Uint32 inAlign)
{
    CheckObject(inImage);
    RECT r = {inBounds.left, inBounds.top, inBounds.right, inBounds.bottom};
    // DT_CALCRECT draws nothing. The text wraps at the width of the bounds, and the height
    // returned may exceed theirs.
    int h = ::DrawTextA(inImage->dc, StPCText(inText, inLength).Get(), int(inLength), &r,
                        BoxFlags(inAlign) | DT_CALCRECT);
    return Uint32(h > 0 ? h : 0);
}

void UGraphics::DrawTextLines(TImageObj* inImage, const SRect& inBounds, const void* inText, Uint32,
                              const Uint32* inStarts, Uint32 inFirst, Uint32 inEnd, Uint32 inLineHeight,
                              Uint32 inAlign)
{
    HDC dc = CheckObject(inImage)->dc;
    if (inFirst >= inEnd)
        return;
    // Entry inEnd is read too, as the end of the last line, so the table must reach one entry past
    // the last line drawn.
    CheckObject(inStarts);

    Int32 x;
    UINT textAlign;
    if (inAlign == textAlign_Right) {
        x = inBounds.right;
        textAlign = TA_RIGHT;
    } else if (inAlign == textAlign_Center) {
        x = (inBounds.left + inBounds.right) / 2;
        textAlign = TA_CENTER;
    } else {
        x = inBounds.left;
        textAlign = TA_LEFT;
    }
    // TA_NOUPDATECP makes TextOutA use the x and top given to it. The old alignment is put back at
    // the end, since it belongs to the device context and would shift later text.
    UINT oldAlign = ::SetTextAlign(dc, textAlign | TA_TOP | TA_NOUPDATECP);

    // a longer line is cut at the buffer's end
    char buffer[4096];
    const Uint8* text = static_cast<const Uint8*>(inText);
    Int32 top = inBounds.top + Int32(inFirst * inLineHeight);
    for (Uint32 i = inFirst; i < inEnd; i++, top += Int32(inLineHeight)) {
        Uint32 start = inStarts[i];
        Uint32 length = inStarts[i + 1] > start ? inStarts[i + 1] - start : 0;
        // Right and centred lines are placed by their length, so only the visible part may count.
        // A left line just loses its closing return, which TextOutA would draw as a letter.
        if (inAlign == textAlign_Right || inAlign == textAlign_Center)
            length = UText::GetVisibleLength(text + start, length);
        else if (length && text[start + length - 1] == '\r')
            length--;
        if (length > sizeof(buffer))
            length = sizeof(buffer);
        UText::MacToWindows(text + start, length, buffer);
        ::TextOutA(dc, x, top, buffer, int(length));
    }
    ::SetTextAlign(dc, oldAlign);
}

// --- colour picker

bool UGraphics::UserSelectColor(SColor& ioColor, const Uint8* inPrompt, Uint32)
{
    // An installed procedure replaces the system dialog. It works on a copy, so any answer but OK
    // leaves the caller's colour as it was.
    if (gModalDialogProc) {
        SColor chosen = ioColor;
        if (gModalDialogProc(modalDialog_Color, inPrompt, &chosen, sizeof(chosen)) != modalAnswer_OK)
            return false;
        ioColor = chosen;
        return true;
    }
    // Static, so that the custom colours last from one call to the next.
    static COLORREF sCustomColors[16];
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof(cc);
    // The dialog takes 8 bits a channel, so the high byte is kept: 0xABCD goes in as 0xAB.
    cc.rgbResult = RGB(ioColor.red >> 8, ioColor.green >> 8, ioColor.blue >> 8);
    cc.lpCustColors = sCustomColors;
    cc.Flags = CC_RGBINIT;
    if (!::ChooseColorA(&cc))
        return false;
    // Times 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and 255 becomes the full
    // 65535.
    ioColor = SColor(Uint16(GetRValue(cc.rgbResult) * 257), Uint16(GetGValue(cc.rgbResult) * 257),
                     Uint16(GetBValue(cc.rgbResult) * 257));
    return true;
}
