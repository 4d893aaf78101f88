// The command's start, as a .COM, as an .EXE, else through the command
// interpreter, and the report: the completion box, or a line saying why the
// command could not be started.
#include "common/ConOut.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "common/RunChild.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "runtime/ProgramArgs.h"
#include "screen/ColourSet.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"
#include "tools/clokex/ClokEx.h"

namespace {

ShortStr CommandName;  // upper case, without a typed extension; COMSPEC's value after that start
ShortStr CommandTail;
uint16_t StartError;

constexpr uint32_t kSecondsPerDay = 24UL * 60 * 60;
constexpr uint32_t kCompletionSeconds = 10;

bool EndsName(char c) { return c == '\t' || c == ' ' || c == ',' || c == '/' || c == '<' || c == '>' || c == '|'; }

void Start(const ShortStr& program, const ShortStr& tail) {
    RunChild(program, tail);
    // A block that could not be shrunk started nothing: its error is the one to report.
    StartError = ChildMemError != 0 ? ChildMemError : ChildStartError;
    ReturnCode = uint8_t(ChildReturnWord());
}

bool NotThere() { return StartError == pc::dos::kErrorFileNotFound || StartError == pc::dos::kErrorPathNotFound; }

// As given, then in each directory of PATH. DOS's own answer to the start
// tells whether a candidate is there: the first that is not "not found"
// ends the search; when none is there, the start as given is the result.
void StartProgram(const char* extension) {
    ShortStr name = CommandName;
    name.Append(extension);
    Start(name, CommandTail);
    uint16_t asGiven = StartError;
    ShortStr path = runtime::EnvironmentValue("PATH");
    uint16_t position = 1;
    while (NotThere() && position <= path.Length()) {
        ShortStr candidate;
        while (position <= path.Length() && path[position] != ';') candidate.Append(path[position++]);
        ++position;
        if (candidate.Empty()) continue;
        if (candidate.Last() != ':' && candidate.Last() != '\\') candidate.Append('\\');
        Start(candidate.Append(name), CommandTail);
    }
    if (NotThere()) StartError = asGiven;
}

// Seconds since midnight of the day the completion box opened.
uint32_t SecondsSince(uint32_t opened) {
    uint32_t now = NowSeconds();
    return now >= opened ? now : now + kSecondsPerDay;
}

void ShowCompletionBox() {
    SetColour(pc::video::colour::kYellow, pc::video::colour::kRed);
    OpenBox(kBox, "ClokEx: Command Completed");
    UseReverse(pc::video::colour::kBlack, pc::video::colour::kCyan);
    ScrClear();
    ScrWriteLn(ShortStr());
    WriteCentred("Command completed");
    ShortStr line("Command was run at ");
    WriteCentred(AppendClock(line, ClockHour, ClockMinute, ClockSecond, false));
    line = "Return code was ";
    WriteCentred(line.Append(IntToStr(ReturnCode)));
    ScrWriteLn(ShortStr());
    SetColour(pc::video::colour::kCyan, pc::video::colour::kBlack);
    WriteCentred("Press any key to continue...", LineEnd::No, 0);
    UseNormal(kNoColour, kNoColour);

    // The box closes by itself a little after ten seconds, also when they
    // run across midnight.
    uint32_t opened = NowSeconds();
    uint32_t deadline = opened + kCompletionSeconds;
    while (!ScrKeyPressed() && SecondsSince(opened) <= deadline) ReleaseTimeSlice();
    if (ScrKeyPressed()) ScrReadKey();
    RestoreRegion();
}

void ReportStartError() {
    const char* text;
    switch (StartError) {
        case pc::dos::kErrorFileNotFound: text = "Could not find "; break;
        case pc::dos::kErrorNotEnoughMemory: text = "Insufficient memory to load "; break;
        case pc::dos::kErrorBadEnvironment: text = "Invalid environment for "; break;
        case pc::dos::kErrorBadFormat: text = "Invalid format for "; break;
        default: return;  // any other start error passes in silence
    }
    ScrWriteLn(ShortStr(text).Append(CommandName));
}

}  // namespace

void SplitCommand() {
    uint16_t position = 1;
    CommandName = ShortStr();
    while (position <= CommandText.Length() && !EndsName(CommandText[position]) && CommandText[position] != '.')
        CommandName.Append(UpperChar(CommandText[position++]));
    if (position <= CommandText.Length() && CommandText[position] == '.')
        while (position <= CommandText.Length() && !EndsName(CommandText[position])) ++position;
    CommandTail = ShortStr(CommandText.Chars() + position - 1, uint16_t(CommandText.Length() + 1 - position));
}

void RunCommand() {
    ScrAttr = StartAttr;
    ScrWriteLn(ShortStr());
    ConFlush();

    StartProgram(".COM");
    if (StartError == pc::dos::kErrorFileNotFound) StartProgram(".EXE");
    if (StartError == pc::dos::kErrorFileNotFound) {
        CommandName = runtime::EnvironmentValue("COMSPEC");
        CommandTail = ShortStr("/C ").Append(CommandText);
        Start(CommandName, CommandTail);
    }

    if (StartError != 0) UseAlert(kNoColour, kNoColour);
    else UseNormal(kNoColour, kNoColour);
    if (StartError == 0) ShowCompletionBox();
    else ReportStartError();
    UseNormal(kNoColour, kNoColour);
}
