// Drawing surfaces: primitives, ink, colours, fonts, text, offscreen images and pixel copies
// (twins: UGraphics.cpp, UGraphics(W).cpp, UGraphicsText(W).cpp, UGraphicsImage(W).cpp).
#pragma once

#include "GrafTypes.h"

struct SError;
struct SPixmap;
struct TRegionObj;
struct TFontDescObj;

// A drawing surface: a window's back buffer, an offscreen image or the measuring surface.
struct TImageObj;

// Raster operation of lines, fills, frames and regions (UGraphics::SetInkMode); 11 to 13
// are 8 to 10 again, any other value copies.
enum {
    inkMode_Copy   = 1,
    inkMode_Mask   = 8,     // destination AND ink
    inkMode_Merge  = 9,     // destination OR ink
    inkMode_Invert = 10     // destination XOR ink
};

enum {
    fontEffect_Bold      = 0x01,
    fontEffect_Italic    = 0x02,
    fontEffect_Underline = 0x04,
    fontEffect_StrikeOut = 0x10
};

// Align codes of text boxes, text lines and font descriptors.
enum {
    textAlign_Left   = 1,
    textAlign_Right  = 2,
    textAlign_Center = 3
};

// Face names are length-prefixed strings or one of these values carried in the pointer.
inline const Uint8* const fontName_Default   = reinterpret_cast<const Uint8*>(-1);
inline const Uint8* const fontName_System    = reinterpret_cast<const Uint8*>(-2);
inline const Uint8* const fontName_Fixed     = reinterpret_cast<const Uint8*>(-3);
inline const Uint8* const fontName_SansSerif = reinterpret_cast<const Uint8*>(-4);
inline const Uint8* const fontName_Serif     = reinterpret_cast<const Uint8*>(-5);

// The standard 256-colour table: the 6-level cube without black, the red, green, blue and grey
// ramps, black last.
void _GetStandardColorTable(Uint32 outTable[256]);

// Where GetTextLineBreak ends a line of which the first inFit bytes fit the width: after the
// first return among them, at the end of a text that fits whole, after the last blank among
// them, else after them; never before the first byte. 0 only for an empty text.
Uint32 _LineBreakAfterFit(const void* inText, Uint32 inLength, Uint32 inFit);

// A picture that cannot be drawn is shown as the missing-picture mark; its owner hears of
// the error once (see UGraphics::PictureFailed).
typedef void (*TPictureErrorProc)(const SError& inError, const void* inPicture, void* inRef);

class UGraphics {
public:
    // --- start-up and surfaces
    static void Init();
    static TImageObj* GetDummyImage();

    // --- origin and clip (regions in drawing coordinates)
    static void SetOrigin(TImageObj* inImage, const SPoint& inOrigin);
    static void GetOrigin(TImageObj* inImage, SPoint& outOrigin);
    static void AddOrigin(TImageObj* inImage, Int32 inDeltaH, Int32 inDeltaV);
    // A region of exactly (-32768, -32768, 32767, 32767) means no clip, both ways.
    static void SetClip(TImageObj* inImage, TRegionObj* inRegion);
    static void GetClip(TImageObj* inImage, TRegionObj* outRegion);
    static void IntersectClip(TImageObj* inImage, const SRect& inRect);
    // The clip becomes region and rectangle; the old clip takes no part.
    static void IntersectClip(TImageObj* inImage, TRegionObj* inRegion, const SRect& inRect);
    static void MoveClip(TImageObj* inImage, Int32 inDeltaH, Int32 inDeltaV);

    // --- ink and primitives
    static void Reset(TImageObj* inImage);
    static void SetPenSize(TImageObj* inImage, Uint32 inSize);
    static void SetInkColor(TImageObj* inImage, const SColor& inColor);
    static void GetInkColor(TImageObj* inImage, SColor& outColor);
    static void SetInkMode(TImageObj* inImage, Uint32 inMode, const SColor* inColor = nullptr);
    // Options bit 0x01 strokes with the pen; otherwise a line wider than 1 is a filled polygon.
    static void DrawLine(TImageObj* inImage, const SLine& inLine, Uint32 inOptions = 0);
    static void FillRect(TImageObj* inImage, const SRect& inRect);
    // A border of pen-size thickness inside the rectangle.
    static void FrameRect(TImageObj* inImage, const SRect& inRect);
    // Mode 0: nothing; 1 and 2: frame; any other: paint.
    static void DrawRegion(TImageObj* inImage, TRegionObj* inRegion, Uint32 inMode);
    static void SetPixel(TImageObj* inImage, const SPoint& inPt, const SColor& inColor);
    static void GetLinePoly(const SPoint& inStart, const SPoint& inEnd, Uint32 inThickness, SPoint outPoly[4]);

    // --- colour tables (entries: bytes red, green, blue, flags)
    static Uint32 MergeColorTable(Uint32* ioTable, Uint32 inCount, Uint32 inMaxCount,
                                  const Uint32* inSource, Uint32 inSourceCount);
    static Uint32 GetNearestColor(Uint32 inColor, const Uint32* inTable, Uint32 inCount, Uint32 inReserved = 0);
    static bool GetExactColor(Uint32 inColor, const Uint32* inTable, Uint32 inCount, Uint32& outIndex);
    static bool UserSelectColor(SColor& ioColor, const Uint8* inPrompt = nullptr, Uint32 inOptions = 0);

    // --- fonts
    static void SetFont(TImageObj* inImage, const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect);
    // Null selects the default font in black.
    static void SetFont(TImageObj* inImage, TFontDescObj* inFont);
    static void SetFontEffect(TImageObj* inImage, Uint32 inEffect);
    static Uint32 GetFontHeight(TImageObj* inImage);
    static Uint32 GetFontLineHeight(TImageObj* inImage);

    // --- measuring and drawing, both of the Windows-1252 letters the Macintosh Roman bytes stand for
    static Uint32 GetCharWidth(TImageObj* inImage, Uint16 inChar, Uint16 inScript = 0);
    static Uint32 GetTextWidth(TImageObj* inImage, const void* inText, Uint32 inLength, Uint16 inScript = 0);
    static Uint32 GetTextLineBreak(TImageObj* inImage, const void* inText, Uint32 inLength, Uint32 inWidth);
    // The caret offset nearest to x; the flag tells that x lies in the left half of the byte there.
    static Uint32 WidthToChar(TImageObj* inImage, const void* inText, Uint32 inLength, Int32 inX,
                              bool* outLeftHalf = nullptr);
    static void DrawText(TImageObj* inImage, const SRect& inRect, const void* inText, Uint32 inLength,
                         Uint16 inScript, Uint32 inAlign);
    static void DrawTruncText(TImageObj* inImage, const SRect& inRect, const void* inText, Uint32 inLength,
                              Uint16 inScript, Uint32 inAlign);
    static void DrawTextBox(TImageObj* inImage, const SRect& inBounds, const SRect& inUpdateRect,
                            const void* inText, Uint32 inLength, Uint16 inScript, Uint32 inAlign);
    static Uint32 GetTextBoxHeight(TImageObj* inImage, const SRect& inBounds, const void* inText,
                                   Uint32 inLength, Uint16 inScript, Uint32 inAlign);
    // Draws lines first .. end-1; line i is inStarts[i] .. inStarts[i + 1] - 1.
    static void DrawTextLines(TImageObj* inImage, const SRect& inBounds, const void* inText, Uint32 inLength,
                              const Uint32* inStarts, Uint32 inFirst, Uint32 inEnd, Uint32 inLineHeight,
                              Uint32 inAlign);

    // --- offscreen images and pixel copies
    static TImageObj* NewCompatibleImage(Uint32 inWidth, Uint32 inHeight);
    static void DisposeImage(TImageObj* inImage);          // null ignored
    static void LockImage(TImageObj* inImage);
    static void UnlockImage(TImageObj* inImage);
    static void CopyPixels(TImageObj* inDest, const SPoint& inDestPt, TImageObj* inSource, const SPoint& inSourcePt,
                           Uint32 inWidth, Uint32 inHeight, Uint32 inOptions = 0);
    static void CopyPixels(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                           const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight, Uint32 inOptions = 0);
    // Where the mask is white the destination stays.
    static void CopyPixelsMasked(TImageObj* inDest, const SPoint& inDestPt, TImageObj* inSource,
                                 const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight,
                                 TImageObj* inMask, Uint32 inOptions = 0);
    // 8-bit pixmaps only; pixels of the transparent colour-table entry are left out.
    static void CopyPixelsTrans(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                                const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight,
                                Uint32 inTransColor, Uint32 inOptions = 0);
    static bool ValidateCopyRects(const SRect& inDestBounds, const SRect& inSourceBounds, SPoint& ioDestPt,
                                  SPoint& ioSourcePt, Uint32& ioWidth, Uint32& ioHeight);

    // --- pictures that cannot be drawn
    // The rectangle framed in the button-text colour and crossed corner to corner.
    static void DrawMissingPicture(TImageObj* inImage, const SRect& inRect);
    // Drawing never raises for a bad picture on every repaint: the picture is drawn as missing
    // and its owner is told of the error once per picture (by the procedure when one is set,
    // else by raising the error that first time).
    static void PictureFailed(TImageObj* inImage, const SRect& inRect, const void* inPicture, const SError& inError);
    static void SetPictureErrorProc(TPictureErrorProc inProc, void* inRef);
};
