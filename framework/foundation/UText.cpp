// Portable half of UText.h: the formatter, number texts, comparison and the class and case tables.
#include "UText.h"

// --- tables

namespace {

// The tests build on each other: once controls are out, anything up to 13 is 9 to 13, the tab and
// line breaks. 'F' gets the upper and hex bits, 'G' only the upper bit, and bytes from 128 get no
// class at all.
constexpr Uint8 ClassOf(int c)
{
    if (c < 9 || (c >= 14 && c <= 31) || c == 127) return ctype_Control;
    if (c <= 13) return ctype_WhiteSpace;
    if (c == 32) return ctype_Blank;
    if (c >= '0' && c <= '9') return ctype_Digit | ctype_HexDigit;
    if (c >= 'A' && c <= 'Z') return ctype_Upper | (c <= 'F' ? ctype_HexDigit : 0);
    if (c >= 'a' && c <= 'z') return ctype_Lower | (c <= 'f' ? ctype_HexDigit : 0);
    if (c < 127) return ctype_Punctuation;
    return 0;
}

// Only the ASCII letters move, by 32 ('A' 65 becomes 97); accented letters above 127 keep their
// value in both tables, so case-insensitive work treats them as distinct.
constexpr Uint8 LowerOf(int c) { return Uint8(c >= 'A' && c <= 'Z' ? c + 32 : c); }
constexpr Uint8 UpperOf(int c) { return Uint8(c >= 'a' && c <= 'z' ? c - 32 : c); }

}  // namespace

// These list f(0) to f(255) in order, so that a byte is its own index into the table. As the
// functions are constexpr, the tables are filled before any code runs.
#define T4(f, n)   f(n), f(n + 1), f(n + 2), f(n + 3)
#define T16(f, n)  T4(f, n), T4(f, n + 4), T4(f, n + 8), T4(f, n + 12)
#define T64(f, n)  T16(f, n), T16(f, n + 16), T16(f, n + 32), T16(f, n + 48)
#define T256(f)    T64(f, 0), T64(f, 64), T64(f, 128), T64(f, 192)

const Uint8 ___ctype_map[256] = { T256(ClassOf) };
const Uint8 ___lower_map[256] = { T256(LowerOf) };
const Uint8 ___upper_map[256] = { T256(UpperOf) };

// --- character sets

namespace {

const Uint8 kNoChar = '?';

// Macintosh Roman 0x80 to 0xFF in Windows-1252; kNoChar where that set lacks the character
// (mathematical signs, ligatures, some accents and the maker's logo).
constexpr Uint8 kMacHighToWindows[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, '?',  0xC6, 0xD8,
    '?',  0xB1, '?',  '?',  0xA5, 0xB5, '?',  '?',  '?',  '?',  '?',  0xAA, 0xBA, '?',  0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, '?',  0x83, '?',  '?',  0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, '?',  0xFF, 0x9F, '?',  0x80, 0x8B, 0x9B, '?',  '?',
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    '?',  0xD2, 0xDA, 0xDB, 0xD9, '?',  0x88, 0x98, 0xAF, '?',  '?',  '?',  0xB8, '?',  '?',  '?'
};

constexpr Uint8 MacToWindowsOf(int c) { return Uint8(c < 0x80 ? c : kMacHighToWindows[c - 0x80]); }

// Searches the Mac table backwards: 0xC4 is found at index 0 and gives 0x80, while 0x81 is not
// there and gives '?'. The '?' fillers never match, since only values from 0x80 get as far as the
// search.
constexpr Uint8 WindowsToMacOf(int c)
{
    if (c < 0x80)
        return Uint8(c);
    for (int m = 0; m < 128; m++)
        if (kMacHighToWindows[m] == c)
            return Uint8(0x80 + m);
    return kNoChar;
}

// One byte in, one byte out, so the length stays the same and the text may be converted in place.
void Convert(const Uint8 inMap[256], const void* inText, Uint32 inLength, void* outText)
{
    const Uint8* s = static_cast<const Uint8*>(inText);
    Uint8* d = static_cast<Uint8*>(outText);
    for (Uint32 i = 0; i < inLength; i++)
        d[i] = inMap[s[i]];
}

}  // namespace

const Uint8 _UTCharMap_LWToPC[256] = { T256(MacToWindowsOf) };
const Uint8 _UTCharMap_PCToLW[256] = { T256(WindowsToMacOf) };

void UText::MacToWindows(const void* inText, Uint32 inLength, void* outText)
{
    Convert(_UTCharMap_LWToPC, inText, inLength, outText);
}

void UText::WindowsToMac(const void* inText, Uint32 inLength, void* outText)
{
    Convert(_UTCharMap_PCToLW, inText, inLength, outText);
}

#undef T4
#undef T16
#undef T64
#undef T256

// --- formatting

namespace {

// fmt_PrecGiven tells a precision of 0 from none at all, which matters for the value 0. The long
// flags are accepted so that "%lu" parses, but integers are read as 32 bits with or without them.
enum {
    fmt_Left      = 0x01,
    fmt_ForceSign = 0x02,
    fmt_Alternate = 0x04,
    fmt_ZeroFill  = 0x08,
    fmt_PrecGiven = 0x10,
    fmt_Short     = 0x20,
    fmt_Long      = 0x40,
    fmt_LongDbl   = 0x80
};

// Widths and precisions are capped here, so they always fit an Int32 however many digits the
// format holds.
const Int32 kMaxField = 0x7FFFFFFF;

struct SConversion {
    Uint8 flags = 0;
    Uint8 signChar = 0;      // 0, ' ' or '+'
    Int32 width = 0;
    Int32 precision = 0;
};

// Writes into the caller's buffer; every call answers false once the buffer is full,
// which ends the formatting at once.
class SFormatOut {
public:
    // The size must be at least 1, because Put stores before it checks; FormatArg turns 0 away.
    SFormatOut(Uint8* inText, Uint32 inSize) : mText(inText), mSize(inSize) {}

    Uint32 Count() const { return mCount; }

    // With a size of 3 the third call still stores its character and then answers false. The
    // buffer can thus be filled completely, no terminator is added, and nothing may be put after a
    // false.
    bool Put(Uint8 inChar)
    {
        mText[mCount++] = inChar;
        return mCount < mSize;
    }
    bool Write(const Uint8* inText, Uint32 inLength)
    {
        for (Uint32 i = 0; i < inLength; i++)
            if (!Put(inText[i])) return false;
        return true;
    }
    // A count of zero or less writes nothing and succeeds, so the padding can pass width minus
    // length without checking which is larger.
    bool Repeat(Uint8 inChar, Int64 inTimes)
    {
        for (; inTimes > 0; inTimes--)
            if (!Put(inChar)) return false;
        return true;
    }
    // The field: blanks before the body, or after it when left-justified.
    bool PadBefore(const SConversion& inConv, Int64 inBodyLength)
    {
        return (inConv.flags & fmt_Left) || Repeat(' ', inConv.width - inBodyLength);
    }
    // When the padding belongs on the other side this answers true, which only means that the
    // formatting goes on.
    bool PadAfter(const SConversion& inConv, Int64 inBodyLength)
    {
        return !(inConv.flags & fmt_Left) || Repeat(' ', inConv.width - inBodyLength);
    }

private:
    Uint8* mText;
    Uint32 mSize;
    Uint32 mCount = 0;
};

// Leaves the pointer on the first character that is not a digit; with no digits the result is 0,
// which makes "%.d" a precision of 0.
Int32 ReadDecimal(const Uint8*& ioFormat)
{
    Int64 value = 0;
    while (*ioFormat >= '0' && *ioFormat <= '9') {
        value = value * 10 + (*ioFormat++ - '0');
        // Capping after every digit keeps the next multiplication by 10 well inside 64 bits.
        if (value > kMaxField) value = kMaxField;
    }
    return Int32(value);
}

// A number: the prefix (sign or alternate form), zeros up to the precision, the digits.
bool PutNumber(SFormatOut& ioOut, SConversion& ioConv, Uint32 inValue, Uint32 inBase, bool inUpper,
               const char* inPrefix, Uint32 inPrefixLength)
{
    const char* digitChars = inUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Filled from the end. The longest case is a 32-bit value in octal, 11 digits.
    Uint8 digits[12];
    Uint32 digitCount = 0;
    // The value 0 produces no digits here; its single "0" comes from the default precision of 1
    // below. With an explicit precision of 0 it therefore prints nothing.
    for (; inValue; inValue /= inBase)
        digits[sizeof(digits) - ++digitCount] = Uint8(digitChars[inValue % inBase]);

    // Zero fill is turned into a precision that leaves room for the prefix: "%05d" of -42 gets
    // precision 4, so two zeros and "-0042". A precision in the format switches zero fill off.
    if (!(ioConv.flags & fmt_PrecGiven)) {
        Int64 precision = (ioConv.flags & fmt_ZeroFill) ? Int64(ioConv.width) - inPrefixLength : 0;
        ioConv.precision = precision > 0 ? Int32(precision) : 1;
    }
    Int64 zeros = Int64(ioConv.precision) - digitCount;
    if (zeros < 0) zeros = 0;

    // Octal's alternate form is a leading 0 only when the digits do not start with one.
    if (inBase == 8 && (ioConv.flags & fmt_Alternate) && zeros == 0) {
        // "%#o" of 8 has the digits "10" and becomes "010"; of 0 it already has one filling zero
        // and stays "0".
        inPrefix = "0";
        inPrefixLength = 1;
    }

    Int64 length = inPrefixLength + zeros + digitCount;
    return ioOut.PadBefore(ioConv, length)
        && ioOut.Write(reinterpret_cast<const Uint8*>(inPrefix), inPrefixLength)
        && ioOut.Repeat('0', zeros)
        && ioOut.Write(digits + sizeof(digits) - digitCount, digitCount)
        && ioOut.PadAfter(ioConv, length);
}

// The bound is tested before the byte is read, so a text given with a precision needs no
// terminator within that length.
Uint32 BoundedLength(const Uint8* inText, Int32 inMax)
{
    Uint32 n = 0;
    while (n < Uint32(inMax) && inText[n]) n++;
    return n;
}

}  // namespace

// Returns the number of bytes written, which is also the only mark of where the text ends.
Uint32 UText::Format(void* outText, Uint32 inMaxSize, const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    Uint32 count = FormatArg(outText, inMaxSize, inFormat, args);
    va_end(args);
    return count;
}

Uint32 UText::FormatArg(void* outText, Uint32 inMaxSize, const char* inFormat, va_list inArgs)
{
    if (inMaxSize == 0 || !outText || !inFormat) return 0;

    va_list args;
    // Works on a copy so that the caller's list is not moved; each way out from here on has to end
    // the copy.
    va_copy(args, inArgs);
    SFormatOut out(static_cast<Uint8*>(outText), inMaxSize);
    const Uint8* f = reinterpret_cast<const Uint8*>(inFormat);
    bool going = true;

    while (going && *f) {
        if (*f != '%') {
            going = out.Put(*f++);
            continue;
        }
        f++;

        SConversion conv;
        // The default case continues the loop without the step below, so the first character that
        // is no flag is left for the width.
        for (bool flag = true; flag; ) {
            switch (*f) {
                case '-': conv.flags |= fmt_Left; break;
                case '+': conv.flags |= fmt_ForceSign; break;
                case ' ': conv.signChar = ' '; break;
                case '#': conv.flags |= fmt_Alternate; break;
                case '0': conv.flags |= fmt_ZeroFill; break;
                default:  flag = false; continue;
            }
            f++;
        }
        // Done after all flags are read, so '+' wins over a blank in either order.
        if (conv.flags & fmt_ForceSign) conv.signChar = '+';

        if (*f == '*') {
            f++;
            // Held in 64 bits because the most negative int has no positive counterpart in 32; it
            // is negated safely and then capped.
            Int64 width = va_arg(args, int);
            if (width < 0) {
                conv.flags |= fmt_Left;
                width = -width;
            }
            conv.width = Int32(width > kMaxField ? kMaxField : width);
        } else {
            conv.width = ReadDecimal(f);
        }

        if (*f == '.') {
            f++;
            if (*f == '*') {
                f++;
                Int32 precision = va_arg(args, int);
                // A negative precision argument counts as none given, so the defaults and zero
                // fill stay in force.
                if (precision >= 0) {
                    conv.precision = precision;
                    conv.flags |= fmt_PrecGiven;
                }
            } else {
                conv.precision = ReadDecimal(f);
                conv.flags |= fmt_PrecGiven;
            }
        }
        // Left justification wins over zero fill; otherwise "%-05d" would fill the field with
        // zeros and leave nothing to pad on the right.
        if (conv.flags & fmt_Left) conv.flags &= ~fmt_ZeroFill;

        // Length letters are taken in any number and mix, but "ll" still reads a 32-bit integer,
        // so no 64-bit argument may be passed for it.
        for (;; f++) {
            if (*f == 'h') conv.flags |= fmt_Short;
            else if (*f == 'l') conv.flags |= fmt_Long;
            else if (*f == 'L') conv.flags |= fmt_LongDbl;
            else break;
        }

        const bool isShort = conv.flags & fmt_Short;
        const bool isAlt = conv.flags & fmt_Alternate;
        // Steps past the conversion letter, which is why the cases that share code look back at
        // f[-1].
        switch (*f++) {
            case '%':
                going = out.Put('%');
                break;

            case 'c': {
                // A character reaches a variable argument list as an int; a zero byte is written
                // like any other.
                Uint8 c = Uint8(va_arg(args, int));
                going = out.PadBefore(conv, 1) && out.Put(c) && out.PadAfter(conv, 1);
                break;
            }

            case 'd':
            case 'i': {
                Int32 value = va_arg(args, int);
                // Narrowed before the sign is taken, so 65535 under "%hd" prints as -1.
                if (isShort) value = Int16(value);
                // Subtracting as unsigned gives the right magnitude for the most negative value
                // too, 0x80000000, without signed overflow.
                Uint32 magnitude = value < 0 ? 0u - Uint32(value) : Uint32(value);
                // A sign of 0 means there is none, and the prefix length is then 0.
                char sign = value < 0 ? '-' : char(conv.signChar);
                going = PutNumber(out, conv, magnitude, 10, false, &sign, sign ? 1 : 0);
                break;
            }

            case 'u':
            case 'o': {
                Uint32 value = va_arg(args, unsigned);
                if (isShort) value = Uint16(value);
                going = PutNumber(out, conv, value, f[-1] == 'u' ? 10 : 8, false, "", 0);
                break;
            }

            case 'x':
            case 'X':
            case 'p': {
                const bool upper = f[-1] != 'x';
                Uint32 value;
                if (f[-1] == 'p') {
                    // Prints the low 32 bits of the pointer as eight digits, upper case: 0x1234
                    // gives "00001234". The prefix appears only with '#'.
                    value = Uint32(reinterpret_cast<std::uintptr_t>(va_arg(args, void*)));
                    conv.precision = 8;
                    conv.flags |= fmt_PrecGiven;
                } else {
                    value = va_arg(args, unsigned);
                }
                if (isShort) value = Uint16(value);
                going = PutNumber(out, conv, value, 16, upper, upper ? "0X" : "0x", isAlt ? 2 : 0);
                break;
            }

            case 's': {
                const Uint8* text = va_arg(args, const Uint8*);
                Uint32 length = 0;
                // With '#' the text is length-prefixed: its first byte is the count, which a
                // precision can only shorten. A null text has length 0 in either form, so only its
                // padding is written.
                if (text && isAlt) {
                    length = *text++;
                    if ((conv.flags & fmt_PrecGiven) && Uint32(conv.precision) < length) length = conv.precision;
                } else if (text) {
                    length = BoundedLength(text, (conv.flags & fmt_PrecGiven) ? conv.precision : kMaxField);
                }
                going = out.PadBefore(conv, length) && out.Write(text, length) && out.PadAfter(conv, length);
                break;
            }

            case 'n': {
                void* target = va_arg(args, void*);
                // Stores the count of bytes written so far and puts nothing out; with 'h' the
                // target must be 16 bits wide, otherwise 32.
                if (target && isShort) *static_cast<Int16*>(target) = Int16(out.Count());
                else if (target) *static_cast<Int32*>(target) = Int32(out.Count());
                break;
            }

            default:    // the end of the format, or a conversion this formatter does not have
                // Returning at once is needed when the format ends inside a conversion: the
                // pointer has then already passed the terminator and the loop must not read on.
                // What was written before stays.
                va_end(args);
                return out.Count();
        }
    }
    va_end(args);
    return out.Count();
}

// --- sizes, durations and numbers

Uint32 UText::SizeToText(Uint32 inBytes, void* outText, Uint32 inMaxSize, Uint32 inOptions)
{
    if (inBytes == 0) return Format(outText, inMaxSize, "0K");
    if (inBytes < 1024) {
        // Bit 0 of the options hides the exact byte count of sizes below 1K.
        if (inOptions & 1) return Format(outText, inMaxSize, "<1K");
        return Format(outText, inMaxSize, "%lu", inBytes);
    }
    if (inBytes < 1048576) {
        Uint32 whole = inBytes / 1024;
        // Dividing by 103 rather than 102 keeps the largest remainder, 1023, at 9 tenths instead
        // of 10. The result is cut, not rounded: 1536 bytes with bit 1 set give "1.4K".
        Uint32 tenths = (inBytes % 1024) / 103;
        // From 10K up the tenths are dropped even when asked for.
        if (tenths > 0 && (inOptions & 2) && whole < 10)
            return Format(outText, inMaxSize, "%lu.%luK", whole, tenths);
        return Format(outText, inMaxSize, "%luK", whole);
    }
    Uint32 whole = inBytes / 1048576;
    // The same choice for megabytes: 1048575 / 104858 is 9, while 104857 would give 10. Here the
    // tenths need no option.
    Uint32 tenths = (inBytes % 1048576) / 104858;
    if (tenths > 0) return Format(outText, inMaxSize, "%lu.%luM", whole, tenths);
    return Format(outText, inMaxSize, "%luM", whole);
}

// The largest unit shown has no leading zero and those after it have two digits: 93784 seconds
// give "1:02:03:04" and 5 seconds give "0:05".
Uint32 UText::SecondsToText(Uint32 inSeconds, void* outText, Uint32 inMaxSize)
{
    Uint32 days = inSeconds / 86400;
    Uint32 hours = (inSeconds / 3600) % 24;
    Uint32 minutes = (inSeconds / 60) % 60;
    Uint32 seconds = inSeconds % 60;
    if (days > 0)
        return Format(outText, inMaxSize, "%lu:%.2lu:%.2lu:%.2lu", days, hours, minutes, seconds);
    if (hours > 0)
        return Format(outText, inMaxSize, "%lu:%.2lu:%.2lu", hours, minutes, seconds);
    return Format(outText, inMaxSize, "%lu:%.2lu", minutes, seconds);
}

Uint32 UText::IntegerToText(void* outText, Uint32 inMaxSize, Int32 inValue, Uint32 inThousands)
{
    Uint8 text[16];                 // "-2,147,483,648" at most
    Uint32 start = sizeof(text);
    Uint32 magnitude = inValue < 0 ? 0u - Uint32(inValue) : Uint32(inValue);
    Uint32 digitCount = 0;
    // Digits are written from the right end of the buffer; the loop runs at least once so that 0
    // gives a digit.
    do {
        // The comma goes in before the fourth, seventh and tenth digit from the right, so 1234567
        // becomes "1,234,567" and 123 gets none.
        if (inThousands && digitCount && digitCount % 3 == 0) text[--start] = ',';
        text[--start] = Uint8('0' + magnitude % 10);
        digitCount++;
        magnitude /= 10;
    } while (magnitude);
    if (inValue < 0) text[--start] = '-';

    Uint32 length = sizeof(text) - start;
    // A short buffer keeps the leading characters: 12345 in three bytes is "123". No terminator is
    // written.
    if (length > inMaxSize) length = inMaxSize;
    for (Uint32 i = 0; i < length; i++) static_cast<Uint8*>(outText)[i] = text[start + i];
    return length;
}

namespace {

// The sign and the magnitude of a number text, the magnitude stopping just above 2^32.
bool ReadNumber(const void* inText, Uint32 inLength, Uint32 inBase, Uint64& outMagnitude)
{
    const Uint8* p = static_cast<const Uint8*>(inText);
    // At most 63 bytes are looked at, leading blanks included.
    const Uint8* end = p + (inLength < 63 ? inLength : 63);
    bool negative = false;
    outMagnitude = 0;
    // For a null text or an unusable base the magnitude is already 0, so both callers return 0.
    if (!p || inBase == 1 || inBase > 36) return false;

    while (p < end && (___ctype_map[*p] & (ctype_WhiteSpace | ctype_Blank))) p++;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';

    const bool hexPrefix = end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // Base 0 lets the text decide: "0x1F" is 31, "017" is 15 in octal and "17" is decimal. With a
    // base such as 10 given, "0x1F" stops at the x and yields 0.
    if (inBase == 0) inBase = hexPrefix ? 16 : (p < end && *p == '0') ? 8 : 10;
    if (inBase == 16 && hexPrefix) p += 2;

    for (; p < end; p++) {
        // Letters of either case count from 10, so 'z' is 35. Anything else gets 99, above every
        // allowed base, and ends the number; what follows it is ignored.
        Uint32 digit = (___ctype_map[*p] & ctype_Digit) ? *p - '0'
                     : (___ctype_map[*p] & (ctype_Lower | ctype_Upper)) ? ___lower_map[*p] - 'a' + 10
                     : 99;
        if (digit >= inBase) break;
        outMagnitude = outMagnitude * inBase + digit;
        // Held at 2^32 once exceeded, so a long run of digits cannot wrap round, and the callers
        // can still see that the value was too large.
        if (outMagnitude > 0xFFFFFFFFull) outMagnitude = 0x100000000ull;
    }
    return negative;
}

}  // namespace

Int32 UText::TextToInteger(const void* inText, Uint32 inLength, Int16, Uint32 inBase)
{
    Uint64 magnitude;
    // Out-of-range values are clamped. A magnitude of exactly 0x80000000 takes the first branch
    // too, because its positive form does not fit an Int32 and could not be negated.
    if (ReadNumber(inText, inLength, inBase, magnitude))
        return magnitude >= 0x80000000ull ? Int32(-0x7FFFFFFF - 1) : -Int32(magnitude);
    return magnitude > 0x7FFFFFFFull ? 0x7FFFFFFF : Int32(magnitude);
}

Uint32 UText::TextToUInteger(const void* inText, Uint32 inLength, Int16, Uint32 inBase)
{
    Uint64 magnitude;
    if (ReadNumber(inText, inLength, inBase, magnitude)) return 0;    // below the range
    return magnitude > 0xFFFFFFFFull ? 0xFFFFFFFF : Uint32(magnitude);
}

// --- comparison and search

namespace {

// A null map compares the raw bytes. They are compared unsigned, and both texts must hold the full
// length.
Int32 CompareThrough(const Uint8* inA, const Uint8* inB, Uint32 inLength, const Uint8* inMap)
{
    for (Uint32 i = 0; i < inLength; i++) {
        Uint8 a = inMap ? inMap[inA[i]] : inA[i];
        Uint8 b = inMap ? inMap[inB[i]] : inB[i];
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

Int32 CompareCounted(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB, const Uint8* inMap)
{
    // Length decides before content, so "b" comes before "aa". This is a consistent order for
    // sorting and lookup, not an alphabetical one.
    if (inLengthA != inLengthB) return inLengthA < inLengthB ? -1 : 1;
    return CompareThrough(static_cast<const Uint8*>(inA), static_cast<const Uint8*>(inB), inLengthA, inMap);
}

}  // namespace

// A nonzero inExact compares the bytes as they are; 0 ignores the case of ASCII letters.
bool UText::Equal(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB, Int16, Uint32 inExact)
{
    return CompareCounted(inA, inLengthA, inB, inLengthB, inExact ? nullptr : ___lower_map) == 0;
}

Int32 UText::Compare(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB, Int16)
{
    return CompareCounted(inA, inLengthA, inB, inLengthB, nullptr);
}

Int32 UText::CompareInsensitive(const void* inA, Uint32 inLengthA, const void* inB, Uint32 inLengthB, Int16)
{
    return CompareCounted(inA, inLengthA, inB, inLengthB, ___lower_map);
}

// With one length for both texts this serves to compare beginnings; no length check is made.
Int32 UText::CompareInsensitive(const void* inA, const void* inB, Uint32 inLength, Int16)
{
    return CompareThrough(static_cast<const Uint8*>(inA), static_cast<const Uint8*>(inB), inLength, ___lower_map);
}

const Uint8* UText::SearchInsensitive(const void* inPattern, Uint32 inPatternLength,
                                      const void* inText, Uint32 inTextLength)
{
    // Also keeps the subtraction in the loop below from wrapping round. An empty pattern is never
    // found.
    if (inPatternLength == 0 || inPatternLength > inTextLength) return nullptr;
    const Uint8* text = static_cast<const Uint8*>(inText);
    const Uint8* pattern = static_cast<const Uint8*>(inPattern);
    for (Uint32 i = 0; i <= inTextLength - inPatternLength; i++)
        if (CompareThrough(text + i, pattern, inPatternLength, ___lower_map) == 0) return text + i;
    return nullptr;
}

// --- case and classes

void UText::MakeLowercase(void* ioText, Uint32 inLength, Int16)
{
    Uint8* p = static_cast<Uint8*>(ioText);
    for (Uint32 i = 0; i < inLength; i++) p[i] = ___lower_map[p[i]];
}

void UText::MakeUppercase(void* ioText, Uint32 inLength, Int16)
{
    Uint8* p = static_cast<Uint8*>(ioText);
    for (Uint32 i = 0; i < inLength; i++) p[i] = ___upper_map[p[i]];
}

// Bytes 128 to 255 are letters of the character set (accents from a paste or a drop), not controls.
void UText::ReplaceNonPrinting(void* ioText, Uint32 inLength, Int16, Uint16 inReplacement, Uint32 inOptions)
{
    // Bit 0 of the options has tabs and line breaks replaced as well; without it they stay. The
    // number is the mask IsPrinting uses.
    const Uint8 keep = (inOptions & 1) ? 0xDC : 0xDC | ctype_WhiteSpace;
    Uint8* p = static_cast<Uint8*>(ioText);
    for (Uint32 i = 0; i < inLength; i++)
        if (p[i] < 0x80 && !(___ctype_map[p[i]] & keep)) p[i] = Uint8(inReplacement);
}

// Drops trailing blanks, tabs and line breaks from the count and leaves the text alone; a text of
// nothing else gives 0, the length being tested before each byte is read.
Uint32 UText::GetVisibleLength(const void* inText, Uint32 inLength, Int16)
{
    const Uint8* p = static_cast<const Uint8*>(inText);
    while (inLength && (___ctype_map[p[inLength - 1]] & (ctype_WhiteSpace | ctype_Blank))) inLength--;
    return inLength;
}

bool UText::FindWord(const void* inText, Uint32 inLength, Int16, Uint32 inOffset,
                     Uint32& outStart, Uint32& outLength)
{
    outLength = 0;
    // An offset at or past the end is no word: the start becomes the text's length and the found
    // length stays 0.
    if (inOffset >= inLength) {
        outStart = inLength;
        return false;
    }
    const Uint8* p = static_cast<const Uint8*>(inText);
    auto isSpace = [p](Uint32 i) { return (___ctype_map[p[i]] & (ctype_WhiteSpace | ctype_Blank)) != 0; };
    // The kind of the byte at the offset decides what is collected, so a run of spaces is returned
    // like a word. In "ab  cd" offset 1 gives start 0, length 2, and offset 2 gives start 2,
    // length 2.
    const bool space = isSpace(inOffset);

    Uint32 start = inOffset;
    while (start > 0 && isSpace(start - 1) == space) start--;
    Uint32 end = inOffset;
    while (end < inLength && isSpace(end) == space) end++;

    outStart = start;
    outLength = end - start;
    return true;
}

// These four masks are plain numbers over the ctype_ bits, so changing one of those bits means
// changing the masks too. The cast drops the character's high byte and keeps the index within the
// table.
bool UText::IsAlphaNumeric(Uint16 inChar, Int16) { return ___ctype_map[Uint8(inChar)] & 0xD0; }
bool UText::IsGraph(Uint16 inChar, Int16)        { return ___ctype_map[Uint8(inChar)] & 0xD8; }
bool UText::IsPrinting(Uint16 inChar, Int16)     { return ___ctype_map[Uint8(inChar)] & 0xDC; }
bool UText::IsSpace(Uint16 inChar, Int16)        { return ___ctype_map[Uint8(inChar)] & 0x06; }

// --- length-prefixed strings

void _pstrcpy(void* outDest, const void* inSource)
{
    const Uint8* s = static_cast<const Uint8*>(inSource);
    Uint8* d = static_cast<Uint8*>(outDest);
    // Copies the length byte along with the text, up to 256 bytes in all; the destination must
    // have room for them.
    for (Uint32 i = 0; i <= s[0]; i++) d[i] = s[i];
}

void _pstrncpy(void* outDest, const void* inSource, Uint32 inMax)
{
    const Uint8* s = static_cast<const Uint8*>(inSource);
    Uint8* d = static_cast<Uint8*>(outDest);
    // inMax counts characters without the length byte, so the destination needs inMax + 1 bytes. A
    // longer source is cut.
    Uint32 length = s[0] < inMax ? s[0] : inMax;
    for (Uint32 i = 1; i <= length; i++) d[i] = s[i];
    d[0] = Uint8(length);
}

void _pstrcat(void* ioDest, const void* inSource)
{
    if (!inSource) return;
    const Uint8* s = static_cast<const Uint8*>(inSource);
    Uint8* d = static_cast<Uint8*>(ioDest);
    Uint32 length = d[0];
    // Stops at 255 characters, the most a length byte can state, and drops the rest. The
    // destination's length is stored only after the loop, so a string can also be appended to
    // itself.
    for (Uint32 i = 1; i <= s[0] && length < 255; i++) d[++length] = s[i];
    d[0] = Uint8(length);
}

Int32 _pstrcmp(const void* inA, const void* inB)
{
    const Uint8* a = static_cast<const Uint8*>(inA);
    const Uint8* b = static_cast<const Uint8*>(inB);
    // Index 0 compares the lengths, so a shorter string sorts first whatever it holds; past that
    // point they are equal and the one bound holds for both. The result is the difference of the
    // bytes, not just -1 or 1.
    for (Uint32 i = 0; i <= a[0]; i++)
        if (a[i] != b[i]) return Int32(a[i]) - Int32(b[i]);
    return 0;
}
