// WEEKPICK day [day ...] [/V] [/?]: exit code 1 when today is one of the
// listed days, else 0. Silent unless asked (/V) or misused.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "common/WeekDay.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace {

constexpr char Banner[] = "Velquor - WeekPick - Version " VELQUOR_VERSION;

uint16_t TodayListed;  // also the exit code
bool Verbose;
ShortStr DayList;

ShortStr TodayName() { return ShortStr(WeekDayName(DosWeekDay())); }

[[noreturn]] void ReportAndExit(bool ShowSyntax, const ShortStr& message) {
    WriteBannerLines(Banner);
    if (!message.Empty()) ConWriteLn(message);
    if (ShowSyntax) {
        ConWriteLn("Syntax:  WEEKPICK day [day[day[...]]][/V][/?]");
        ConWriteLn();
        ConWriteLn("   day         Day of week abbreviation (MON, TUE, etc)");
        ConWriteLn("               Returns ERRORLEVEL 1 if today is one of the");
        ConWriteLn("               days listed.");
        ConWriteLn("   /V          Verbose (display result message).");
        ConWriteLn("   /?          Display help message.");
    }
    runtime::ExitProgram(TodayListed);
}

}  // namespace

void ProgramMain() {
    DosVerStart();
    CmdLineStart();
    ConOutStart();

    if (!DosVersionSupported()) ReportAndExit(false, kDosVersionRequired);

    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        if (option == "V") Verbose = true;
        else if (option == "?") ReportAndExit(true, ShortStr());
        else ReportAndExit(true, ShortStr("Invalid option switch: /").Append(option));
    }
    if (CmdParamCount() < 1) ReportAndExit(true, "No parameters specified");

    // Every argument is looked at, so that DayList names them all.
    for (int16_t i = 1; i <= CmdParamCount(); ++i) {
        ShortStr day = UpperStr(TrimBlanks(CmdParam(i)));
        ShortStr head = UpperStr(TrimBlanks(TodayName().Sub(1, day.Length())));
        if (head == day) TodayListed = 1;
        DayList.Append(day);
        if (i < CmdParamCount()) DayList.Append(" or ");
    }

    if (Verbose) {
        ShortStr message("Today is ");
        message.Append(TodayName());
        if (TodayListed == 0) message.Append(", not ").Append(DayList);
        ReportAndExit(false, message);
    }
    runtime::ExitProgram(TodayListed);
}
