// Windows half of UDateTime.h: the tick count, calendar conversions and the locale's date texts; twin of UDateTime.cpp.
#include "Win32(W).h"

#include <cstring>

#include "UDateTime.h"
#include "UDateTime(W).h"

namespace {

const Uint32 kSecondsPerDay = 86400;
const Uint64 kTicksPerSecond = 10000000;   // FILETIME counts 100 ns
const Uint64 kTicksPerMsec = 10000;

// Days before each month times 86400 for a common year: March has 31 + 28 = 59 days before it,
// 5097600 seconds. The leap day is added by the code that uses the table.
const Uint32 kSecondsBeforeMonth[12] = {
    0, 2678400, 5097600, 7776000, 10368000, 13046400,
    15638400, 18316800, 20995200, 23587200, 26265600, 28857600
};

// 1 January 00:00:00 of the year plus the seconds and milliseconds, less inLessTicks.
bool StartOfYearPlus(Uint16 inYear, Uint32 inSeconds, Uint16 inMsecs, Uint64 inLessTicks, SYSTEMTIME& outTime)
{
    SYSTEMTIME start = {};
    start.wYear = inYear;
    start.wMonth = 1;
    start.wDay = 1;
    FILETIME ft;
    if (!::SystemTimeToFileTime(&start, &ft))
        return false;

    Uint64 ticks = (Uint64(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    ticks += inSeconds * kTicksPerSecond + inMsecs * kTicksPerMsec;
    if (ticks < inLessTicks)
        return false;
    ticks -= inLessTicks;
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return ::FileTimeToSystemTime(&ft, &outTime) != 0;
}

// Copies a zero-terminated text and its terminator when both fit; returns the text's length or 0.
Uint32 PutText(char* outText, Uint32 inMaxSize, const char* inText, Uint32 inLength)
{
    // The terminator needs a byte too: a text of 10 characters fits 11 bytes but not 10. When it
    // does not fit, nothing is written, so a text already in the buffer stays whole.
    if (inLength == 0 || inLength + 1 > inMaxSize)
        return 0;
    std::memcpy(outText, inText, inLength + 1);
    return inLength;
}

Uint32 FormatTime(const SYSTEMTIME& inTime, void* outText, Uint32 inMaxSize, Uint32 inFlags)
{
    if (inMaxSize == 0)
        return 0;
    char* out = static_cast<char*>(outText);
    char text[256];
    Uint32 len = 0;

    // With several date flags set, numeric wins over abbreviated, then short over long. The system
    // accepts a date style only without a picture, so form stays 0 whenever picture is set.
    if (inFlags & (dateText_ShortDate | dateText_Numeric | dateText_Abbreviated | dateText_LongDate)) {
        const char* picture = nullptr;
        DWORD form = 0;
        if (inFlags & dateText_Numeric)
            picture = "MM'/'dd'/'yyyy";
        else if (inFlags & dateText_Abbreviated)
            picture = "ddd',' MMM d',' yyyy";
        else
            form = (inFlags & dateText_ShortDate) ? DATE_SHORTDATE : DATE_LONGDATE;
        // The returned count includes the terminator, hence n - 1 below; 0 means failure and
        // leaves len at 0.
        int n = ::GetDateFormatA(LOCALE_USER_DEFAULT, form, &inTime, picture, text, sizeof(text));
        if (n > 0)
            len = PutText(out, inMaxSize, text, Uint32(n - 1));
    }

    // PutText keeps len below inMaxSize, so the difference cannot wrap. After a 10-character date,
    // a 16-byte buffer leaves 6 and the time is tried; a 15-byte one leaves 5 and it is skipped.
    if ((inFlags & (dateText_Time | dateText_TimeSeconds)) && inMaxSize - len > 5) {
        Uint32 sep = 0;
        if (len) {
            if (inFlags & (dateText_ShortDate | dateText_Numeric))
                text[sep++] = ' ';
            else {
                text[sep++] = ',';
                text[sep++] = ' ';
            }
        }
        DWORD form = (inFlags & dateText_TimeSeconds) ? 0 : TIME_NOSECONDS;
        int n = ::GetTimeFormatA(LOCALE_USER_DEFAULT, form, &inTime, nullptr, text + sep, sizeof(text) - sep);
        // The separator and time overwrite the date's terminator in one copy. If they do not fit
        // together, the date stays alone, without a trailing separator.
        if (n > 0)
            len += PutText(out + len, inMaxSize - len, text, sep + Uint32(n - 1));
    }
    return len;
}

} // namespace

Uint32 UDateTime::GetMilliseconds()
{
    // The tick count wraps to 0 after about 49.7 days, so elapsed time must be taken as an
    // unsigned 32-bit difference.
    return ::GetTickCount();
}

Uint32 UDateTime::GetSeconds()
{
    return ::GetTickCount() / 1000;
}

void _DTSSysTimeToDTS(const SYSTEMTIME& inTime, SDateTimeStamp& outStamp)
{
    // Clamped to 1 to 12 so that the table index stays within 0 to 11.
    Uint32 month = inTime.wMonth > 12 ? 12 : inTime.wMonth < 1 ? 1 : inTime.wMonth;
    Uint32 seconds = kSecondsBeforeMonth[month - 1];
    if (month >= 3 && UDateTime::IsLeapYear(0, inTime.wYear))
        seconds += kSecondsPerDay;
    // The day is not reduced by one, so 1 January 00:00:00 gives 86400, and 1 March 2024 gives
    // 5097600 + 86400 (leap day) + 86400 = 5270400.
    seconds += inTime.wDay * kSecondsPerDay + inTime.wHour * 3600 + inTime.wMinute * 60 + inTime.wSecond;

    outStamp.year = inTime.wYear;
    outStamp.msecs = inTime.wMilliseconds;
    outStamp.seconds = seconds;
}

void _DTSMinimizeDTS(SDateTimeStamp& ioStamp)
{
    // the stamp's day counts from 1, and _DTSSysTimeToDTS adds it back
    SYSTEMTIME t;
    // Year 2023 with 31622400 seconds (366 days) becomes year 2024 with 86400, which is 1 January.
    // A stamp that cannot be converted is left unchanged.
    if (StartOfYearPlus(ioStamp.year, ioStamp.seconds, ioStamp.msecs, kSecondsPerDay * kTicksPerSecond, t))
        _DTSSysTimeToDTS(t, ioStamp);
}

Uint32 UDateTime::DateToText(const SCalendarDate& inDate, void* outText, Uint32 inMaxSize, Uint32 inFlags)
{
    SYSTEMTIME t = {};
    t.wYear = inDate.year;
    t.wMonth = inDate.month;
    // Maps 7 to 0 and leaves 1 to 6 as they are.
    t.wDayOfWeek = inDate.dayOfWeek % 7;   // the system counts from Sunday = 0
    t.wDay = inDate.day;
    t.wHour = inDate.hour;
    t.wMinute = inDate.minute;
    t.wSecond = inDate.second;
    return FormatTime(t, outText, inMaxSize, inFlags);
}

Uint32 UDateTime::DateToText(const SDateTimeStamp& inStamp, void* outText, Uint32 inMaxSize, Uint32 inFlags)
{
    // the stamp's day counts from 1, so one day comes off
    SYSTEMTIME t;
    // Returns 0 with the buffer untouched when the stamp has no valid system time, for example one
    // in 1601 with fewer than 86400 seconds and no milliseconds.
    if (!StartOfYearPlus(inStamp.year, inStamp.seconds, inStamp.msecs, kSecondsPerDay * kTicksPerSecond, t))
        return 0;
    return FormatTime(t, outText, inMaxSize, inFlags);
}

Uint32 UDateTime::DateToText(void* outText, Uint32 inMaxSize, Uint32 inFlags)
{
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return FormatTime(t, outText, inMaxSize, inFlags);
}
