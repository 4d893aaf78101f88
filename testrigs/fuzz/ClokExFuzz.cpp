// CLOKEX on a virtual PC made from the input: its command tail, the time of
// day it starts at (midnight within reach), the programs that DOS may find
// for the command and how each ends or fails to start, and a user who types
// and waits. The user's command must find the screen as the user left it
// and none of the run time's vectors; CLOKEX must leave the screen, the
// cursor and the vectors as it found them.
#include <regex>
#include <string>
#include <vector>

#include "FuzzMachine.h"

void Main_CLOKEX();

namespace {

constexpr uint16_t kEscKey = 0x011B;
const std::vector<int> kOwnCodes{0, 98, 99};

// Where the command may be found: as given, along PATH, through COMSPEC.
const char* const kPrograms[] = {"C:\\COMMAND.COM", "C:\\RUN.COM",     "C:\\RUN.EXE", "C:\\DOS\\RUN.COM",
                                 "C:\\DOS\\RUN.EXE", "C:\\DOS\\X.EXE", "C:\\X.COM",   "A:\\RUN.EXE",
                                 "D:\\RUN.COM",     "C:\\WORK\\RUN.EXE"};
const uint16_t kLoadErrors[] = {5, 10, 11, 2, 3, 8};

// The run time of a tail of the plain form " hh:mm command", in minutes of
// the day; -1 for any other tail.
int RunMinutes(const std::string& tail) {
    static const std::regex kPlain(" ([0-9]{1,2}):([0-9]{2}) [^ ].*");
    std::smatch parts;
    if (!std::regex_match(tail, parts, kPlain)) return -1;
    int hour = std::stoi(parts[1]), minute = std::stoi(parts[2]);
    return hour < 24 && minute < 60 ? hour * 60 + minute : -1;
}

// The command starts in its minute: the day it began, or the next when the
// minute had gone by; never earlier, never a day late.
void CheckRunTime(vpc::VirtualPc& machine, int startMinutes, uint8_t startDay, int runMinutes) {
    uint32_t now = machine.DosNow();
    int minutes = int(now >> 11 & 0x1F) * 60 + int(now >> 5 & 0x3F);
    uint8_t day = uint8_t(now >> 16 & 0x1F);
    std::string when = std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60) + " on day " +
                       std::to_string(day) + ", begun at minute " + std::to_string(startMinutes) + " of day " +
                       std::to_string(startDay);
    if (minutes != runMinutes) fuzz::Fail("the command ran at " + when);
    // The first look at the clock may already be a minute on.
    bool sameDay = day == startDay, nextDay = day == startDay + 1;
    if (!sameDay && !nextDay) fuzz::Fail("the command ran at " + when);
    if (nextDay && runMinutes > startMinutes + 1) fuzz::Fail("the command ran a day late, at " + when);
    if (sameDay && runMinutes < startMinutes) fuzz::Fail("the command ran a day early, at " + when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc machine;
    fuzz::Setup setup = fuzz::SetUpMachine(machine, in);
    fuzz::EightyColumns(machine);
    std::vector<std::string> directories = fuzz::SetUpFiles(machine, in);
    uint8_t hour = in.Byte(), minute = in.Byte(), second = in.Byte();
    // Half the inputs start in the last minute of the day.
    if (hour & 0x80) machine.SetTime(23, 59, uint8_t(second % 60), uint8_t(minute % 100));
    else machine.SetTime(uint8_t(hour % 24), uint8_t(minute % 60), uint8_t(second % 60), 0);
    int startMinutes = hour & 0x80 ? 23 * 60 + 59 : hour % 24 * 60 + minute % 60;
    uint8_t startDay = uint8_t(machine.DosNow() >> 16 & 0x1F);
    int runMinutes = RunMinutes(tail.length == tail.text.size() ? tail.text : std::string());
    uint8_t cursorRow = fuzz::SetUpScreen(machine, in);

    if (!machine.Files().Exists("C:\\DOS")) machine.Files().AddDirectory("C:\\DOS");
    std::vector<int> codes = kOwnCodes;
    fuzz::Surface before = fuzz::Look(machine);
    // A program the command may start: it must find the screen as the user
    // left it, no run time's vectors, and its minute come.
    auto command = [&](uint8_t code, uint8_t kind, uint16_t resident) {
        codes.push_back(code);
        return [&, code, kind, resident](const vpc::ChildRun& run) {
            if (run.runtimeVectorsInPlace) fuzz::Fail("the command runs with the run time's vectors in place");
            if (runMinutes >= 0) CheckRunTime(machine, startMinutes, startDay, runMinutes);
            if (setup.stdoutFile) fuzz::ExpectSameScreen(before, fuzz::Look(machine));
            return vpc::ChildEnd{code, kind, resident};
        };
    };
    uint8_t count = in.Byte() % 6;
    for (uint8_t i = 0; i < count; ++i) {
        std::string name = kPrograms[in.Byte() % (sizeof kPrograms / sizeof kPrograms[0])];
        uint8_t how = in.Byte(), code = in.Byte();
        uint16_t paragraphs = in.Word();
        if (!machine.Files().Exists(name.substr(0, 3))) continue;
        if (how >= 0xC0) {
            machine.AddUnloadableProgram(name, kLoadErrors[how % (sizeof kLoadErrors / sizeof kLoadErrors[0])]);
            continue;
        }
        uint8_t kind = how % 3 == 0 ? pc::dos::kEndNormal : how % 3 == 1 ? pc::dos::kEndCtrlC : pc::dos::kEndResident;
        machine.AddProgram(name, command(code, kind, uint16_t(paragraphs % 0x800)), uint16_t(paragraphs >> 4));
    }
    fuzz::User user(machine, in, kEscKey);
    fuzz::SetUpFaults(machine, in, setup);
    // The FLAG.EXE of the directory tree is a command like any other.
    uint8_t flagCode = in.Byte();
    for (const std::string& flag : {std::string("C:\\FLAG.EXE"), directories.back() + "FLAG.EXE"})
        if (machine.Files().Exists(flag)) machine.AddProgram(flag, command(flagCode, pc::dos::kEndNormal, 0));
    user.Attach();
    fuzz::Context = "tail \"" + tail.text + "\", memory top " + std::to_string(setup.memoryTop);

    int code = fuzz::Run(machine, tail, Main_CLOKEX);
    if (fuzz::Showing()) fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + machine.StdOutBytes());
    fuzz::CheckEnd(machine, setup, code, codes);
    fuzz::Surface after = fuzz::Look(machine);
    fuzz::ExpectSameVectors(before, after);
    // A start error's line stands below the cursor's row.
    if (setup.stdoutFile) fuzz::ExpectSameScreen(before, after, uint8_t(cursorRow + 1), 1);
    fuzz::ExpectSameVideo(before, after, false);
    fuzz::ExpectNoStuffedKeys(after);
    return 0;
}
