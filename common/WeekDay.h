// Today's day of the week as DOS keeps it, and the days' names.
#pragma once

#include "base/Types.h"

constexpr uint8_t kDaysPerWeek = 7;

// DOS's day-of-week number for today, 0 = Sunday; DOS is asked anew on
// every call, so a run across midnight sees the new day.
uint8_t DosWeekDay();
// The English name of DOS's day `day`; empty past Saturday, where a DOS
// that reports such a day leaves the tools nothing to name.
const char* WeekDayName(uint8_t day);
