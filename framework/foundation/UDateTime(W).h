// What the halves of UDateTime.h share: the system's calendar time as a stamp, and seconds
// carried into years. The portable half includes it too, so the system's calendar time is
// named by its own struct, without <windows.h>.
#pragma once

#include "UDateTime.h"

struct _SYSTEMTIME;

// The system's calendar time (SYSTEMTIME) as a stamp; a month above 12 counts as 12.
void _DTSSysTimeToDTS(const _SYSTEMTIME& inTime, SDateTimeStamp& outStamp);

// Rebuilds the stamp from 1 January of its year plus its seconds, so that seconds beyond the
// year carry into the year; unchanged when the system cannot convert the time.
void _DTSMinimizeDTS(SDateTimeStamp& ioStamp);
