// Date stamps, leap years and the locale's date and time texts of UDateTime.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <string>

#include "UDateTime.h"
#include "UDateTime(W).h"

namespace {

// The weekday stays 0: GetDateFormat works it out from the date, which the check for "Tue" further
// down relies on.
SYSTEMTIME MakeTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME t = {};
    t.wYear = WORD(y);
    t.wMonth = WORD(mo);
    t.wDay = WORD(d);
    t.wHour = WORD(h);
    t.wMinute = WORD(mi);
    t.wSecond = WORD(s);
    t.wMilliseconds = WORD(ms);
    return t;
}

std::string SysDate(const SYSTEMTIME& t, DWORD flags, const char* picture = nullptr)
{
    char buf[256];
    int n = ::GetDateFormatA(LOCALE_USER_DEFAULT, flags, &t, picture, buf, sizeof(buf));
    // The system's count includes the terminator, which the string must not hold; 0 means failure
    // and gives an empty string.
    return n > 0 ? std::string(buf, n - 1) : std::string();
}

std::string SysTime(const SYSTEMTIME& t, DWORD flags)
{
    char buf[256];
    int n = ::GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &t, nullptr, buf, sizeof(buf));
    return n > 0 ? std::string(buf, n - 1) : std::string();
}

// The size is what DateToText is told, so a smaller one plays a short buffer; it must not exceed
// the 128 bytes really there. With no text returned, nothing is expected of the buffer.
std::string StampText(const SDateTimeStamp& s, Uint32 flags, Uint32 size = 128)
{
    char buf[128];
    Uint32 n = UDateTime::DateToText(s, buf, size, flags);
    EXPECT_TRUE(n == 0 || buf[n] == 0) << "the text is followed by its terminator";
    return std::string(buf, n);
}

} // namespace

TEST(DateTime, LeapYearsCountShortYearsFrom1900)
{
    // Years below 100 are offsets from 1900: 96 is 1996, a leap year, and 0 is 1900, which is not,
    // since a century must divide by 400.
    struct { Uint32 year; bool leap; } rows[] = {
        {2000, true}, {1900, false}, {96, true}, {0, false}, {2023, false}, {2024, true}, {2100, false},
    };
    for (auto& r : rows)
        EXPECT_EQ(UDateTime::IsLeapYear(0, r.year), r.leap) << r.year;
}

// A stamp's seconds are the day of the year, counted from 1, times 86400, plus the time of day.
// Midnight on 1 January is thus 86400 and not 0, and the last second of a common year is 365 *
// 86400 + 86399.
TEST(DateTime, StampCountsDaysFromOne)
{
    struct { SYSTEMTIME time; Uint32 seconds; } rows[] = {
        {MakeTime(2023, 1, 1), 86400},                              // the first day is day 1
        {MakeTime(2024, 1, 1, 0, 0, 1), 86401},
        {MakeTime(2024, 3, 1), (59 + 1 + 1) * 86400},               // leap day counted
        {MakeTime(2023, 3, 1), (59 + 1) * 86400},
        {MakeTime(2024, 2, 29, 12), (31 + 29) * 86400 + 12 * 3600}, // 29 February itself
        {MakeTime(2023, 12, 31, 23, 59, 59), 365 * 86400 + 86399},
        {MakeTime(2024, 12, 31, 23, 59, 59), 366 * 86400 + 86399},
        {MakeTime(2023, 13, 1), (334 + 1) * 86400},                 // month above 12 counts as 12
    };
    for (auto& r : rows) {
        SDateTimeStamp s;
        _DTSSysTimeToDTS(r.time, s);
        EXPECT_EQ(s.year, r.time.wYear);
        EXPECT_EQ(s.seconds, r.seconds) << r.time.wYear << "-" << r.time.wMonth << "-" << r.time.wDay;
    }
    SDateTimeStamp s;
    _DTSSysTimeToDTS(MakeTime(2024, 5, 6, 7, 8, 9, 345), s);
    EXPECT_EQ(s.msecs, 345);
}

// A stamp may run past the end of its year, so unequal fields can still name one instant. Day 366
// of 2023 at 01:00 is 1 January 2024 at 01:00, while 2024 needs day 367 to reach 2025.
TEST(DateTime, StampsCompareAsInstantsAcrossYearBoundaries)
{
    SDateTimeStamp newYear2024 = {2024, 0, 86400 + 3600};
    SDateTimeStamp carried2023 = {2023, 0, 365 * 86400 + 86400 + 3600};   // past the end of 2023
    SDateTimeStamp carried2024 = {2024, 0, 366 * 86400 + 86400};          // 2024 has 366 days
    SDateTimeStamp newYear2025 = {2025, 0, 86400};
    SDateTimeStamp laterMsec = {2024, 1, 86400 + 3600};

    EXPECT_FALSE(newYear2024 != carried2023);
    EXPECT_FALSE(carried2024 != newYear2025);
    EXPECT_FALSE(newYear2024 != newYear2024);
    EXPECT_TRUE(newYear2024 != laterMsec);
    EXPECT_TRUE(newYear2024 != newYear2025);
}

// Minimizing moves whole years between the two fields until the day lies within its year; time of
// day and milliseconds stay. Day 367 of 2024 loses 366 days and becomes day 1 of 2025, with its 59
// seconds kept.
TEST(DateTime, MinimizedStampKeepsItsInstant)
{
    const struct {
        SDateTimeStamp in;
        SDateTimeStamp out;
    } rows[] = {
        {{2023, 0, 366 * 86400}, {2024, 0, 86400}},                        // 1 January 2024
        {{2024, 7, 86400 + 3600}, {2024, 7, 86400 + 3600}},                // already minimal
        {{2024, 0, (31 + 29) * 86400}, {2024, 0, (31 + 29) * 86400}},      // 29 February
        {{2023, 0, (31 + 29) * 86400}, {2023, 0, (31 + 28 + 1) * 86400}},  // no 29 February: 1 March
        {{2024, 999, 367 * 86400 + 59}, {2025, 999, 86400 + 59}},
        {{2023, 0, 0}, {2022, 0, 365 * 86400}},                            // day 0: 31 December before
        {{1500, 0, 86400}, {1500, 0, 86400}},                              // before the system's calendar
    };
    for (const auto& r : rows) {
        // The call changes the stamp in place, so it works on a copy and the row stays intact for
        // the failure messages.
        SDateTimeStamp s = r.in;
        _DTSMinimizeDTS(s);
        EXPECT_EQ(s.year, r.out.year) << r.in.year << " " << r.in.seconds;
        EXPECT_EQ(s.seconds, r.out.seconds) << r.in.year << " " << r.in.seconds;
        EXPECT_EQ(s.msecs, r.out.msecs) << r.in.year << " " << r.in.seconds;
    }
}

TEST(DateTime, StampTextShowsTheDayCountedFromOne)
{
    EXPECT_EQ(StampText({2024, 0, 2 * 86400}, dateText_Numeric), "01/02/2024");
    EXPECT_EQ(StampText({1999, 0, 86400}, dateText_Numeric), "01/01/1999");
    EXPECT_EQ(StampText({2024, 0, (31 + 29) * 86400}, dateText_Numeric), "02/29/2024");
    EXPECT_EQ(StampText({2023, 0, 366 * 86400}, dateText_Numeric), "01/01/2024");   // carried on
    // SYSTEMTIME dates start in 1601, so the system can't format this stamp and the text is empty.
    EXPECT_EQ(StampText({1500, 0, 86400}, dateText_Numeric), "") << "before the system's calendar";
}

// Expected texts come from the system itself, so they follow the user's locale; only the numeric
// form is spelled out. A short or numeric date is joined to the time by a space, an abbreviated
// one by a comma and a space. Where both time flags are set, the form with seconds wins.
TEST(DateTime, TextFlagsFollowTheSystemForms)
{
    SDateTimeStamp stamp = {2024, 0, (31 + 29 + 5) * 86400 + 13 * 3600 + 4 * 60 + 5};   // 5 March 13:04:05
    SYSTEMTIME t = MakeTime(2024, 3, 5, 13, 4, 5);
    const char* abbreviated = "ddd',' MMM d',' yyyy";
    std::string shortDate = SysDate(t, DATE_SHORTDATE), longDate = SysDate(t, DATE_LONGDATE);
    // The flags must be 0 here, because GetDateFormat refuses the date form flags together with a
    // picture.
    std::string abbrev = SysDate(t, 0, abbreviated);
    std::string time = SysTime(t, TIME_NOSECONDS), timeSecs = SysTime(t, 0);
    // If the system calls failed, empty expected texts would match an empty result and hide a
    // failure.
    ASSERT_FALSE(shortDate.empty());
    ASSERT_FALSE(timeSecs.empty());

    struct { Uint32 flags; std::string text; } rows[] = {
        {0x01, shortDate},
        {0x04, abbrev},
        {0x08, longDate},
        {0x02, "03/05/2024"},
        {0x10, time},
        {0x20, timeSecs},
        {0x11, shortDate + " " + time},
        {0x21, shortDate + " " + timeSecs},
        {0x22, "03/05/2024 " + timeSecs},
        {0x24, abbrev + ", " + timeSecs},
        {0x30, timeSecs},
        {0x06, "03/05/2024"},       // numeric wins over abbreviated
        {0x00, ""},
    };
    for (auto& r : rows)
        EXPECT_EQ(StampText(stamp, r.flags), r.text) << "flags " << r.flags;

    EXPECT_EQ(abbrev.find("Tue"), 0u) << "5 March 2024 is a Tuesday: " << abbrev;
}

TEST(DateTime, TextNeverOverrunsTheBuffer)
{
    SDateTimeStamp stamp = {2024, 0, 2 * 86400 + 3600};
    std::string timeSecs = SysTime(MakeTime(2024, 1, 2, 1), 0);

    char buf[32];
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(UDateTime::DateToText(stamp, buf, 0, 0x22), 0u);
    // The date takes ten characters and needs an eleventh byte for its terminator.
    EXPECT_EQ(UDateTime::DateToText(stamp, buf, 10, 0x02), 0u) << "no room for the terminator";
    EXPECT_EQ(buf[0], 'x') << "a failure writes nothing";

    // the time needs more than 5 bytes left after the date
    EXPECT_EQ(StampText(stamp, 0x22, 16), "01/02/2024");
    // Eleven bytes cover the date and the space; the time and one terminator then fit exactly.
    EXPECT_EQ(StampText(stamp, 0x22, 11 + Uint32(timeSecs.size()) + 1), "01/02/2024 " + timeSecs);
    // One byte less drops the time together with the space before it, and the date stays whole: a
    // part is written completely or not at all.
    EXPECT_EQ(StampText(stamp, 0x22, 11 + Uint32(timeSecs.size())), "01/02/2024");
}

TEST(DateTime, CalendarDateAndNow)
{
    SCalendarDate d = {2023, 7, 9, 8, 30, 0, 7};   // a Sunday
    char buf[64];
    // 0x14 joins the abbreviated date (0x04) and the time without seconds (0x10).
    Uint32 n = UDateTime::DateToText(d, buf, sizeof(buf), 0x14);
    SYSTEMTIME t = MakeTime(2023, 7, 9, 8, 30);
    EXPECT_EQ(std::string(buf, n), SysDate(t, 0, "ddd',' MMM d',' yyyy") + ", " + SysTime(t, TIME_NOSECONDS));

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    n = UDateTime::DateToText(buf, sizeof(buf), dateText_Numeric);
    ASSERT_EQ(n, 10u);
    // The clock is read twice, so only the year is compared; it fills the last four of the ten
    // characters, from offset 6.
    EXPECT_EQ(std::string(buf + 6, 4), std::to_string(now.wYear));
}
