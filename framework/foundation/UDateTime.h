// The system clock, the date stamp record and the date and time texts shown to the user.
#pragma once

#include "Types.h"

// A date as the program stores and sends it (8 bytes). seconds counts within the year with
// the day of the month taken from 1, so 1 January 00:00:00 is 86,400.
struct SDateTimeStamp {
    Uint16 year;
    Uint16 msecs;
    Uint32 seconds;

    // True unless both denote the same instant; seconds beyond the year carry into it first.
    bool operator!=(const SDateTimeStamp& inOther) const;
};

// A calendar date and time; dayOfWeek runs 1 to 7, 7 meaning Sunday.
struct SCalendarDate {
    Uint16 year;
    Uint16 month;
    Uint16 day;
    Uint16 hour;
    Uint16 minute;
    Uint16 second;
    Uint16 dayOfWeek;
};

// DateToText flags: one date form (the first set of 2, 4, 1, 8 wins), then the time.
enum {
    dateText_ShortDate   = 0x01,    // the system's short date
    dateText_Numeric     = 0x02,    // MM/dd/yyyy
    dateText_Abbreviated = 0x04,    // ddd, MMM d, yyyy
    dateText_LongDate    = 0x08,    // the system's long date
    dateText_Time        = 0x10,    // the system's time without seconds
    dateText_TimeSeconds = 0x20     // the system's time with seconds
};

class UDateTime {
public:
    // Milliseconds since the system started; wraps after about 49.7 days.
    static Uint32 GetMilliseconds();
    static Uint32 GetSeconds();

    // The calendar argument is not used; a year below 100 counts from 1900.
    static bool IsLeapYear(Uint32 inCalendar, Uint32 inYear);

    // Date and time texts in the user's locale: return the length written, not counting the
    // terminating zero written after it; 0 when nothing fits or the date cannot be converted.
    static Uint32 DateToText(const SCalendarDate& inDate, void* outText, Uint32 inMaxSize, Uint32 inFlags);
    // The stamp is taken as local time, without time-zone conversion.
    static Uint32 DateToText(const SDateTimeStamp& inStamp, void* outText, Uint32 inMaxSize, Uint32 inFlags);
    static Uint32 DateToText(void* outText, Uint32 inMaxSize, Uint32 inFlags);   // now, local time
};
