// CLOKEX hh:mm command [arguments]: waits in a box with a ticking clock
// until the time of day, then runs the command and reports its return code,
// which becomes the exit code. 98 when the wait is abandoned with Esc, 99
// after a bad parameter or "/?".
#include "tools/clokex/ClokEx.h"

#include "base/Version.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "common/RunChild.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "common/WeekDay.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

uint16_t ClockHour, ClockMinute, ClockSecond;
ShortStr CommandText;
uint16_t ReturnCode;

namespace {

constexpr char Banner[] = "Velquor - ClokEx - Version " VELQUOR_VERSION;
constexpr uint16_t kSyntaxExitCode = 99;
constexpr uint16_t kAbandonedExitCode = 98;
constexpr uint16_t kMinutesPerDay = 24 * 60;
constexpr uint16_t kLastHour = 23, kLastMinute = 59;
constexpr uint8_t kRunLineColumn = 15;  // of the box's interior
constexpr uint16_t kNotShown = 99;      // no second shows 99: the first pass writes the clock
constexpr uint16_t kKilobyte = 1024;


uint16_t RunHour, RunMinute;
uint16_t TargetMinutes;
ShortStr DayName;
uint8_t StartCol;
uint16_t LastSecond;
uint8_t KeyCode;

[[noreturn]] void ReportAndExit(const ShortStr& message) {
    if (!message.Empty()) {
        ConWriteLn(message);
        ConWriteLn();
    }
    ConWrite(
        "Syntax:  CLOKEX hh:mm command\r\n"
        "\r\n"
        "   hh:mm      Clock time-of-day to run command.\r\n"
        "   command    Command-string to be run.\r\n");
    runtime::ExitProgram(kSyntaxExitCode);
}

// hh:mm: whole numbers of digits on either side of the first colon, the
// hour at most 23, the minute at most 59.
bool ReadTime(const ShortStr& time) {
    uint16_t* part = &RunHour;
    bool digits = false;
    for (uint8_t i = 1; i <= time.Length(); ++i) {
        char c = time[i];
        if (c == ':' && part == &RunHour && digits) {
            part = &RunMinute;
            digits = false;
            continue;
        }
        if (c < '0' || c > '9' || *part > kLastMinute) return false;
        *part = uint16_t(*part * 10 + (c - '0'));
        digits = true;
    }
    return part == &RunMinute && digits && RunHour <= kLastHour && RunMinute <= kLastMinute;
}

void ReadParameters() {
    ShortStr time = runtime::ParamStr(1);
    if (time.Length() == 2 && time[1] == '/' && time[2] == '?') ReportAndExit(ShortStr());
    uint8_t count = runtime::ParamCount();
    if (count < 2) ReportAndExit("Invalid parameter.");
    if (!ReadTime(time)) ReportAndExit(ShortStr("Invalid parameter - \"").Append(time).Append('"'));
    TargetMinutes = uint16_t(RunHour * 60 + RunMinute);
    for (uint8_t i = 2; i <= count; ++i) {
        if (i > 2) CommandText.Append(' ');
        CommandText.Append(runtime::ParamStr(i));
    }
}

// The memory a command would get: the largest block DOS has once ours is
// shrunk to the heap in use.
uint32_t FreeMemoryBytes() {
    ShrinkProgramBlock();
    platform::Registers registers{};
    registers.setAh(pc::dos::kAllocate);
    registers.bx = pc::dos::kAllocateAll;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    RestoreProgramBlock();
    return uint32_t(registers.bx) * pc::memory::kParagraphBytes;
}

void OpenWaitingBox() {
    // Taken before the box saves what lies beneath it: the command runs
    // once that memory is given back, and the figure is what it gets.
    uint32_t free = FreeMemoryBytes();
    // A box that could not be closed again is not opened.
    if (!RoomToSave(kBox)) runtime::RunError(runtime::error::kHeapOverflow);
    UseNormal(pc::video::colour::kYellow, pc::video::colour::kRed);
    OpenBox(kBox, "ClokEx: Waiting");
    UseReverse(pc::video::colour::kBlack, pc::video::colour::kCyan);
    ScrClear();

    ScrWriteLn(ShortStr());
    ShortStr line = IntToStr(int32_t(free));
    line.Append(" bytes (").Append(IntToStr(int32_t(free / kKilobyte))).Append(" KB) of RAM available.");
    WriteCentred(line);
    line = "Waiting to run \"";
    WriteCentred(line.Append(CommandText).Append('"'));
    WriteCentred("Press ESC to abandon.");
    ScrWriteLn(ShortStr());

    SetColour(pc::video::colour::kCyan, pc::video::colour::kBlack);
    ScrGoto(kRunLineColumn, ScrRow());
    line = " Run time is ";
    AppendClock(line, RunHour, RunMinute, 0, true).Append(' ').Append(DayName);
    ScrWriteLn(line);
    ScrGoto(kRunLineColumn, ScrRow());
    ScrWrite(" Time now is ");
    StartCol = ScrCol();
    ScrWrite(RepeatChar(' ', uint8_t(9 + DayName.Length())));
    ScrGoto(StartCol, ScrRow());
}

// Once, for either end of the wait.
__attribute__((noinline)) void CloseWaitingBox() {
    NormalCursor();
    RestoreRegion();
    UseNormal(kNoColour, kNoColour);
    ConWriteLn();
}

// True when the run time came, false when the user pressed Esc.
bool WaitForRunTime(uint16_t startMinutes) {
    LastSecond = kNotShown;
    KeyCode = 0;
    HideCursor();
    uint16_t lastMinutes = startMinutes;
    bool pastMidnight = false;
    for (;;) {
        bool extended = false;
        if (ScrKeyPressed()) {
            KeyCode = ScrReadKey();
            if (KeyCode == pc::keyboard::kExtended) {
                KeyCode = ScrReadKey();
                extended = true;
            }
        }
        if (ClockSecond != LastSecond) {
            ScrGoto(StartCol, ScrRow());
            ShortStr clock;
            ScrWrite(AppendClock(clock, ClockHour, ClockMinute, ClockSecond, true).Append(' '));
            LastSecond = ClockSecond;
        }
        // Only Esc itself: an extended key whose scan code happens to be 27
        // (Alt-]) abandons nothing.
        if (KeyCode == pc::keyboard::kEscape && !extended) return false;
        uint16_t now = NowMinutes();
        // The minutes count from midnight of the day the wait began.
        if (now < lastMinutes) pastMidnight = true;
        lastMinutes = now;
        if (uint16_t(pastMidnight ? now + kMinutesPerDay : now) >= TargetMinutes) return true;
        ReleaseTimeSlice();
    }
}

}  // namespace


// The lines never have blanks at either end (the command's words are
// joined by single blanks), so CenterText's trimming changes none of them.
void WriteCentred(const ShortStr& text, LineEnd end, uint8_t widthLess) {
    ScrWrite(CenterText(text, int16_t(WinWidth - widthLess)));
    if (end == LineEnd::Yes) ScrWriteLn(ShortStr());
}

namespace {

// Not IntToStrZero: for two digits it would cost 192 bytes of the program.
void AppendTwoDigits(ShortStr& text, uint16_t value) {
    text.Append(char('0' + value / 10)).Append(char('0' + value % 10));
}

}  // namespace

// The numbers 0 to 59 in two places, as IntToStrZero writes them; an hour
// not `hourPadded` without its leading zero, as IntToStr writes it.
ShortStr& AppendClock(ShortStr& text, uint16_t hour, uint16_t minute, uint16_t second, bool hourPadded) {
    if (hour < 10 && !hourPadded) text.Append(char('0' + hour));
    else AppendTwoDigits(text, hour);
    text.Append(':');
    AppendTwoDigits(text, minute);
    text.Append(':');
    AppendTwoDigits(text, second);
    return text;
}

uint16_t NowMinutes() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetTime);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    ClockHour = uint8_t(registers.cx >> 8);
    ClockMinute = uint8_t(registers.cx);
    ClockSecond = uint8_t(registers.dx >> 8);
    return uint16_t(ClockHour * 60 + ClockMinute);
}

uint32_t NowSeconds() {
    uint32_t minutes = NowMinutes();
    return minutes * 60 + ClockSecond;
}

void ProgramMain() {
    ScrStart();
    ColourInit();
    CursorInit();
    DvStart();
    DosVerStart();
    WinBoxInit();
    WinBoxClosesAtExit();
    ConOutStart();

    WriteBannerLines(Banner);
    if (!DosVersionSupported()) {
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }
    ReadParameters();
    SplitCommand();

    uint16_t startMinutes = NowMinutes();
    if (startMinutes > TargetMinutes) {
        TargetMinutes = uint16_t(TargetMinutes + kMinutesPerDay);
        DayName = WeekDayName(uint8_t((DosWeekDay() + 1) % kDaysPerWeek));
    }

    OpenWaitingBox();
    bool due = WaitForRunTime(startMinutes);
    CloseWaitingBox();
    if (!due) {
        ConWriteLn("ClokEx aborted.");
        ReturnCode = kAbandonedExitCode;
    } else {
        RunCommand();
    }
    runtime::ExitProgram(ReturnCode);
}
