// Text on counted bytes: the formatter, size, duration and number texts, comparison, case and character classes.
#pragma once

#include <cstdarg>
#include "Types.h"

// Character classes, one entry per byte value. Only ASCII has classes: bytes 128 to 255
// belong to none and case conversion never changes them.
enum {
    ctype_Control     = 0x01,   // 0-8, 14-31, 127
    ctype_WhiteSpace  = 0x02,   // 9-13
    ctype_Blank       = 0x04,   // 32
    ctype_Punctuation = 0x08,
    ctype_Digit       = 0x10,
    ctype_HexDigit    = 0x20,
    ctype_Lower       = 0x40,
    ctype_Upper       = 0x80
};

extern const Uint8 ___ctype_map[256];
extern const Uint8 ___lower_map[256];   // A-Z to a-z, every other byte to itself
extern const Uint8 ___upper_map[256];   // a-z to A-Z, every other byte to itself

// The script arguments are accepted for the callers' sake; this platform has one script.
class UText {
public:
    // --- formatting
    // Formats into the buffer and returns the number of bytes written: never more than
    // inMaxSize, and no terminating zero. Conversions: % c d i n o p s u x X with the flags
    // - + blank # 0, a width and a precision (either may be *), and the sizes h, l, L;
    // "%#s" takes a length-prefixed string. No floating point: any other conversion ends
    // the formatting. Because "%n" writes through an argument, the format must always be
    // the program's own text, never one that came from a file, a peer or the user.
    static Uint32 Format(void* outText, Uint32 inMaxSize, const char* inFormat, ...);
    static Uint32 FormatArg(void* outText, Uint32 inMaxSize, const char* inFormat, va_list inArgs);

    // --- sizes, durations and numbers (none of these writes a terminator)
    // "0K", bytes or "<1K" (option 1), kilobytes ("1.4K" below 10K with option 2), megabytes
    // with one decimal. At most 7 characters, cut to inMaxSize.
    static Uint32 SizeToText(Uint32 inBytes, void* outText, Uint32 inMaxSize, Uint32 inOptions = 0);
    // m:ss, h:mm:ss or d:hh:mm:ss.
    static Uint32 SecondsToText(Uint32 inSeconds, void* outText, Uint32 inMaxSize);
    // Decimal, with "," between groups of three digits when inThousands is not 0; the
    // leading characters are kept when the buffer is too small.
    static Uint32 IntegerToText(void* outText, Uint32 inMaxSize, Int32 inValue, Uint32 inThousands = 0);
    // Reads at most 63 characters after leading white space: a sign, then digits of the base
    // (0: automatic, "0x" hexadecimal, "0" octal); out-of-range values are clamped.
    static Int32 TextToInteger(const void* inText, Uint32 inLength, Int16 inScript = 0, Uint32 inBase = 0);
    static Uint32 TextToUInteger(const void* inText, Uint32 inLength, Int16 inScript = 0, Uint32 inBase = 0);

    // --- comparison and search (-1, 0, 1; a shorter text is less whatever its bytes)
    // With inExact 0 the texts are compared regardless of case.
    static bool Equal(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB,
                      Int16 inScript, Uint32 inExact);
    static Int32 Compare(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB, Int16 inScript = 0);
    static Int32 CompareInsensitive(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB,
                                    Int16 inScript = 0);
    static Int32 CompareInsensitive(const void* inA, const void* inB, Uint32 inLength, Int16 inScript = 0);
    // First occurrence regardless of case; an empty pattern finds nothing.
    static const Uint8* SearchInsensitive(const void* inPattern, Uint32 inPatternLength,
                                          const void* inText, Uint32 inTextLength);

    // --- case and classes
    static void MakeLowercase(void* ioText, Uint32 inLength, Int16 inScript = 0);
    static void MakeUppercase(void* ioText, Uint32 inLength, Int16 inScript = 0);
    // Replaces every control byte (0 to 31 and 127) by the replacement's low byte; tabs and
    // line ends are kept unless option bit 0 is set; bytes 128 to 255 are kept.
    static void ReplaceNonPrinting(void* ioText, Uint32 inLength, Int16 inScript, Uint16 inReplacement,
                                   Uint32 inOptions = 0);
    // The length without trailing white space.
    static Uint32 GetVisibleLength(const void* inText, Uint32 inLength, Int16 inScript = 0);
    // The run of white space, or of other bytes, around the offset; false (length 0) for an
    // empty text or an offset at or beyond its end.
    static bool FindWord(const void* inText, Uint32 inLength, Int16 inScript, Uint32 inOffset,
                         Uint32& outStart, Uint32& outLength);
    static bool IsAlphaNumeric(Uint16 inChar, Int16 inScript = 0);
    static bool IsGraph(Uint16 inChar, Int16 inScript = 0);
    static bool IsPrinting(Uint16 inChar, Int16 inScript = 0);
    static bool IsSpace(Uint16 inChar, Int16 inScript = 0);

    // The system's caret blink interval in milliseconds.
    static Uint32 GetCaretTime();

    // --- the character sets: Macintosh Roman inside, Windows-1252 wherever text meets the
    // system (drawing, clipboard, drag and drop). Byte for byte, so offsets stay; the output
    // may be the input. A character the target set lacks becomes '?'.
    static void MacToWindows(const void* inText, Uint32 inLength, void* outText);
    static void WindowsToMac(const void* inText, Uint32 inLength, void* outText);
};

// Macintosh Roman byte -> Windows-1252 byte; '?' where Windows-1252 has no such character.
extern const Uint8 _UTCharMap_LWToPC[256];
// Its inverse; '?' where Macintosh Roman has no such character.
extern const Uint8 _UTCharMap_PCToLW[256];

// Length-prefixed strings: one length byte, then at most 255 characters.
void _pstrcpy(void* outDest, const void* inSource);
// Copies at most inMax characters and sets the length to the number copied.
void _pstrncpy(void* outDest, const void* inSource, Uint32 inMax);
// Appends, cutting the result at 255 characters; a null source does nothing.
void _pstrcat(void* ioDest, const void* inSource);
// Byte by byte from the length byte on: the first difference (unsigned bytes), else 0.
Int32 _pstrcmp(const void* inA, const void* inB);
