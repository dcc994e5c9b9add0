// What the halves of UDateTime.h share: the system's calendar time as a stamp, and seconds
// carried into years.
#pragma once

#include "Win32(W).h"

#include "UDateTime.h"

// The system's calendar time as a stamp; a month above 12 counts as 12.
void _DTSSysTimeToDTS(const SYSTEMTIME& inTime, SDateTimeStamp& outStamp);

// Rebuilds the stamp from 1 January of its year plus its seconds, so that seconds beyond the
// year carry into the year; unchanged when the system cannot convert the time.
void _DTSMinimizeDTS(SDateTimeStamp& ioStamp);
