// Portable half of UDateTime.h: leap years and stamp comparison; twin of UDateTime(W).cpp.
#include "UDateTime.h"
#include "UDateTime(W).h"

bool UDateTime::IsLeapYear(Uint32, Uint32 inYear)
{
    if (inYear < 100)
        inYear += 1900;
    return inYear % 400 == 0 || (inYear % 4 == 0 && inYear % 100 != 0);
}

bool SDateTimeStamp::operator!=(const SDateTimeStamp& inOther) const
{
    SDateTimeStamp a = *this, b = inOther;
    _DTSMinimizeDTS(a);
    _DTSMinimizeDTS(b);
    return a.year != b.year || a.seconds != b.seconds || a.msecs != b.msecs;
}
