// WEEKPICK's matching rule over a whole week, and its texts at their limit.
#include <string>

#include "Machine.h"

void Main_WEEKPICK();

namespace {

class WeekPickTest : public MachineTest {};

// 2026-12-20 is a Sunday.
struct DayCase {
    const char* arguments;
    const char* matchingDays;  // S M T W T F S, "1" where the run exits with 1
};

const DayCase kDays[] = {
    {" M", "0100000"},        {" mo", "0100000"},       {" MON", "0100000"},
    {" monday", "0100000"},   {" MONDAYS", "0000000"},  {" MN", "0000000"},
    {" 1", "0000000"},        {" T", "0010100"},        {" TUES", "0010000"},
    {" S", "1000001"},        {" sat sun", "1000001"},  {" Wed /v", "0001000"},
    {" fri\tthu", "0000110"}, {" xyz friday", "0000010"},
};

TEST_F(WeekPickTest, AnArgumentNamesTodayWhenItIsALeadingPartOfTheName) {
    for (const DayCase& day : kDays) {
        std::string results;
        for (int weekday = 0; weekday < 7; ++weekday) {
            machine.SetDate(2026, 12, uint8_t(20 + weekday));
            results += char('0' + RunProgram(Main_WEEKPICK, day.arguments));
        }
        EXPECT_EQ(results, day.matchingDays) << "WEEKPICK" << day.arguments;
    }
}

TEST_F(WeekPickTest, TheVerboseMessageIsCutAt255Characters) {
    // 61 one-letter days fill the command tail; joined by " or " they pass 255.
    std::string arguments = " /V";
    std::string message = "Today is Monday, not ";
    for (int i = 0; i < 61; ++i) {
        arguments += " x";
        message += i == 0 ? "X" : " or X";
    }
    message.resize(255);
    machine.SetDate(2026, 12, 21);
    EXPECT_EQ(RunProgram(Main_WEEKPICK, arguments), 0);
    std::string output = Output();
    ASSERT_GE(output.size(), 257u);
    EXPECT_EQ(output.substr(output.size() - 257), message + "\r\n");
}

TEST_F(WeekPickTest, WritesNothingWithoutVerboseOrAnError) {
    machine.SetDate(2026, 12, 21);
    EXPECT_EQ(RunProgram(Main_WEEKPICK, " MON"), 1);
    EXPECT_TRUE(machine.StdOutWrites().empty());
}

}  // namespace
