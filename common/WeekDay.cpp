#include "common/WeekDay.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

namespace {

// Indexed by the DOS day-of-week number, 0 = Sunday.
constexpr const char* kDayNames[kDaysPerWeek] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

}  // namespace

uint8_t DosWeekDay() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetDate);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers.al();
}

const char* WeekDayName(uint8_t day) { return day < kDaysPerWeek ? kDayNames[day] : ""; }
