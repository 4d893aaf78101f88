// CLOKEX on the virtual PC: its boxes as the screen shows them (golden
// screens of characters and attributes), the clock that ticks while it
// waits, Esc, the run day and the wait across midnight, the order in which
// the command is looked for, the start errors and the completion box that
// closes by itself.
#include <map>
#include <string>
#include <vector>

#include "GiveBack.h"
#include "Keys.h"
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_CLOKEX();

namespace {

const std::string kBanner =
    "Velquor - ClokEx - Version " VELQUOR_VERSION "\r\nVelquor utilities for DOS - free to copy and share\r\n\r\n";

constexpr uint8_t kRows = 25;
constexpr uint8_t kColumns = 80;
constexpr uint8_t kClockColumn = 38;  // where the ticking clock stands
constexpr uint8_t kClockRow = 17;

// A golden screen: rows of text (code page 437 frame characters written as
// themselves) and, beside them, one letter a cell for its attribute.
const std::map<std::string, char> kFrameCharacters = {
    {"╓", char(0xD6)}, {"╖", char(0xB7)}, {"─", char(0xC4)}, {"║", char(0xBA)},
    {"╚", char(0xC8)}, {"╝", char(0xBC)}, {"═", char(0xCD)},
};

std::string Cp437(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const auto& [utf8, byte] : kFrameCharacters)
            if (text.compare(i, utf8.size(), utf8) == 0) {
                bytes += byte;
                i += utf8.size();
                matched = true;
                break;
            }
        if (!matched) bytes += text[i++];
    }
    return bytes;
}

struct Screen {
    std::vector<std::string> characters;  // rows 1..25
    std::vector<std::string> attributes;
};

// ' ' 07 (the screen as the test leaves it), F the frame's yellow on red,
// R the interior's black on cyan, C the run-time lines' cyan on black, A
// the alert pair's light red on black; on a monochrome screen N the normal
// pair (07) and V its reverse (70).
const std::map<char, uint8_t> kAttributeLetters = {
    {' ', 0x07}, {'F', 0x4E}, {'R', 0x30}, {'C', 0x03}, {'A', 0x0C}, {'N', 0x07}, {'V', 0x70},
};

std::string AttributeLetters(const std::string& attributes) {
    std::string letters;
    for (char a : attributes) {
        char letter = '?';
        for (const auto& [l, value] : kAttributeLetters)
            if (uint8_t(a) == value && l != 'N') letter = l;
        letters += letter;
    }
    return letters;
}

const char* const kBannerRows[] = {"Velquor - ClokEx - Version " VELQUOR_VERSION, "Velquor utilities for DOS - free to copy and share"};

// Rows given from row `top` on, below the banner that DOS's console wrote at
// the top; every other row is blank in 07.
Screen Golden(uint8_t top, const std::vector<std::string>& rows, const std::vector<std::string>& attributes) {
    Screen screen;
    for (uint8_t row = 1; row <= kRows; ++row) {
        size_t index = size_t(row - top);
        std::string text = row >= top && index < rows.size() ? Cp437(rows[index]) : "";
        if (row <= 2) text = kBannerRows[row - 1];
        std::string letters = row >= top && index < attributes.size() ? attributes[index] : "";
        text.resize(kColumns, ' ');
        letters.resize(kColumns, ' ');
        std::string shown;
        for (char letter : letters) shown += char(kAttributeLetters.at(letter));
        screen.characters.push_back(text);
        screen.attributes.push_back(AttributeLetters(shown));
    }
    return screen;
}

// As the box centres its lines: an odd blank goes to the left.
std::string Centred(const std::string& text, int width) {
    size_t before = (size_t(width) - text.size() + 1) / 2;
    std::string line(before, ' ');
    line += text;
    line.resize(size_t(width), ' ');
    return line;
}

class ClokExTest : public MachineTest {
protected:
    ClokExTest() {
        machine.SetDate(2026, 12, 21);  // a Monday
        machine.SetTime(12, 0, 0, 0);
    }

    int ClokEx(const std::string& tail) { return RunProgram(Main_CLOKEX, " " + tail); }

    Screen Now() {
        Screen screen;
        for (uint8_t row = 1; row <= kRows; ++row) {
            screen.characters.push_back(machine.ScreenRow(row));
            screen.attributes.push_back(AttributeLetters(machine.ScreenAttributes(row)));
        }
        return screen;
    }

    std::string ClockShown() { return machine.ScreenRow(kClockRow).substr(kClockColumn - 1, 8); }

    // A program that ends with `code`, found under `name`.
    void AddStandIn(const std::string& name, uint8_t code, uint16_t paragraphs = 0x100) {
        machine.AddProgram(name, [code](const vpc::ChildRun&) { return vpc::ChildEnd{code}; }, paragraphs);
    }

    // At each wait for a key: the screen at the second poll (the first pass
    // writes the clock after its poll), then Esc at poll `escAt`.
    void TakeFirstScreenThenEsc(Screen& first, uint32_t escAt, std::string* laterClock = nullptr) {
        polls = 0;
        machine.WatchKeyboardPolls([this, &first, escAt, laterClock] {
            ++polls;
            if (polls == 2) first = Now();
            if (polls == escAt - 1 && laterClock) *laterClock = ClockShown();
            if (polls == escAt) machine.TypeKeys({key::kEsc});
        });
    }

    uint32_t polls = 0;
};

void ExpectScreen(const Screen& expected, const Screen& got) {
    ASSERT_EQ(got.characters.size(), expected.characters.size());
    for (size_t row = 0; row < expected.characters.size(); ++row) {
        EXPECT_EQ(got.characters[row], expected.characters[row]) << "characters of row " << row + 1;
        EXPECT_EQ(got.attributes[row], expected.attributes[row]) << "attributes of row " << row + 1;
    }
}

std::vector<std::string> WaitingBox(const std::string& memoryLine, const std::string& command,
                                    const std::string& runLine, const std::string& clockLine) {
    auto inside = [](const std::string& text) { return "         ║" + text + " ║"; };
    return {
        "         ╓───ClokEx: Waiting────────────────────────────────╖",
        inside(std::string(49, ' ')),
        inside(Centred(memoryLine, 49)),
        inside(Centred("Waiting to run \"" + command + "\"", 49)),
        inside(Centred("Press ESC to abandon.", 49)),
        inside(std::string(49, ' ')),
        "         ║              " + runLine + std::string(36 - runLine.size(), ' ') + "║",
        "         ║              " + clockLine + std::string(36 - clockLine.size(), ' ') + "║",
        inside(std::string(49, ' ')),
        inside(std::string(49, ' ')),
        "         ╚══════════════════════════════════════════════════╝",
    };
}

std::vector<std::string> WaitingAttributes(size_t runLength, size_t clockLength) {
    std::string frame = std::string(9, ' ') + std::string(52, 'F');
    std::string interior = std::string(9, ' ') + "F" + std::string(50, 'R') + "F";
    auto cyan = [](size_t length) {
        return std::string(9, ' ') + "F" + std::string(14, 'R') + std::string(length, 'C') +
               std::string(36 - length, 'R') + "F";
    };
    return {frame, interior, interior, interior, interior, interior, cyan(runLength), cyan(clockLength),
            interior, interior, frame};
}

std::string MemoryLine(uint32_t bytes) {
    return std::to_string(bytes) + " bytes (" + std::to_string(bytes / 1024) + " KB) of RAM available.";
}

TEST_F(ClokExTest, TheWaitingBoxShowsTheMemoryTheCommandTheRunTimeAndATickingClock) {
    AddStandIn("C:\\FLAG.EXE", 0);
    Screen first;
    std::string later;
    TakeFirstScreenThenEsc(first, 60, &later);
    EXPECT_EQ(ClokEx("12:30 flag hello"), 98);
    EXPECT_EQ(Output(), kBanner + "\r\nClokEx aborted.\r\n");

    // The figure is what a command would get: all above the heap in use,
    // less the free block's arena header; the vpc's DOS reports the same.
    std::string memory = first.characters[11].substr(10, 49);
    size_t digits = memory.find_first_not_of(' ');
    uint32_t bytes = uint32_t(std::stoul(memory.substr(digits)));
    EXPECT_EQ(bytes % 16, 0u);
    EXPECT_GT(bytes, 500u * 1024) << "the tool keeps only its heap in use";
    ExpectScreen(Golden(10, WaitingBox(MemoryLine(bytes), "flag hello", " Run time is 12:30:00 ", " Time now is 12:00:00 "),
                        WaitingAttributes(22, 22)),
                 first);
    EXPECT_EQ(later, "12:00:03") << "the clock ticks on at the same place";
    EXPECT_TRUE(machine.ChildRuns().empty()) << "Esc ran nothing";
    // The box gone, the screen beneath back; the line end and the message
    // below the banner, where the cursor was.
    ExpectScreen(Golden(5, {"ClokEx aborted."}, {}), Now());
}

TEST_F(ClokExTest, ARunTimeAlreadyPastWaitsForTomorrowAndShowsItsName) {
    machine.SetTime(14, 31, 0, 0);
    Screen first;
    TakeFirstScreenThenEsc(first, 3);
    EXPECT_EQ(ClokEx("14:30 edit.com"), 98);
    std::string memory = first.characters[11].substr(10, 49);
    uint32_t bytes = uint32_t(std::stoul(memory.substr(memory.find_first_not_of(' '))));
    // 9 blanks and 7 more for "Tuesday" after the clock's place.
    ExpectScreen(Golden(10, WaitingBox(MemoryLine(bytes), "edit.com", " Run time is 14:30:00 Tuesday",
                                       " Time now is 14:31:00        "),
                        WaitingAttributes(29, 29)),
                 first);
}

TEST_F(ClokExTest, HourAndMinuteAreWholeNumbersShownWithTwoDigits) {
    machine.SetTime(6, 0, 0, 0);
    Screen first;
    TakeFirstScreenThenEsc(first, 3);
    EXPECT_EQ(ClokEx("7:5 edit.com"), 98);
    EXPECT_EQ(first.characters[15].substr(24, 22), " Run time is 07:05:00 ");
    EXPECT_EQ(first.characters[15].substr(46, 14), std::string(14, ' ')) << "no day name: 07:05 is still to come today";
}

TEST_F(ClokExTest, OnlyEscAbandonsTheWaitNotAnExtendedKeyWithItsCode) {
    machine.SetTime(11, 59, 58, 0);
    AddStandIn("C:\\RUN.COM", 4);
    machine.TypeKeys({key::Word(0x1B, pc::keyboard::kExtended), key::kF1, key::kSpace});  // Alt-]
    EXPECT_EQ(ClokEx("12:00 run"), 4);
    EXPECT_EQ(machine.ChildRuns().size(), 1u);
}

// The completion box, taken at the first wait for a key after the command.
struct Completion {
    Screen waiting;  // at the first wait for a key before the command
    Screen screen;
    uint32_t firstTick = 0, lastTick = 0;
};

class ClokExRunTest : public ClokExTest {
protected:
    Completion Run(const std::string& tail, int& level, std::vector<uint16_t> keysAtFirstPoll = {}) {
        Completion completion;
        bool first = true;
        machine.WatchKeyboardPolls([&] {
            if (machine.ChildRuns().empty()) {
                if (completion.waiting.characters.empty()) completion.waiting = Now();
                return;
            }
            if (first) {
                completion.screen = Now();
                completion.firstTick = machine.ClockTicks();
                first = false;
                if (!keysAtFirstPoll.empty()) machine.TypeKeys(keysAtFirstPoll);
            }
            completion.lastTick = machine.ClockTicks();
        });
        level = ClokEx(tail);
        return completion;
    }
};

std::vector<std::string> CompletionBox(const std::string& ranAt, const std::string& code) {
    auto inside = [](const std::string& text) { return "         ║" + text + " ║"; };
    return {
        "         ╓───ClokEx: Command Completed──────────────────────╖",
        inside(std::string(49, ' ')),
        inside(Centred("Command completed", 49)),
        inside(Centred("Command was run at " + ranAt, 49)),
        inside(Centred("Return code was " + code, 49)),
        inside(std::string(49, ' ')),
        "         ║" + Centred("Press any key to continue...", 50) + "║",
        inside(std::string(49, ' ')),
        inside(std::string(49, ' ')),
        inside(std::string(49, ' ')),
        "         ╚══════════════════════════════════════════════════╝",
    };
}

std::vector<std::string> CompletionAttributes() {
    std::string frame = std::string(9, ' ') + std::string(52, 'F');
    std::string interior = std::string(9, ' ') + "F" + std::string(50, 'R') + "F";
    std::string press = std::string(9, ' ') + "F" + std::string(50, 'C') + "F";
    return {frame, interior, interior, interior, interior, interior, press, interior, interior, interior, frame};
}

TEST_F(ClokExRunTest, ARunTimeOfThisMinuteRunsAtOnceAndTheBoxShowsTheReturnCodePassedOn) {
    machine.SetTime(14, 31, 0, 0);
    AddStandIn("C:\\FLAG.EXE", 3);
    int level = 0;
    Completion completion = Run("14:31 flag hello", level);
    EXPECT_EQ(level, 3);
    ASSERT_EQ(machine.ChildRuns().size(), 1u);
    EXPECT_EQ(machine.ChildRuns()[0].program, "FLAG.EXE") << "as found, in the current directory";
    EXPECT_EQ(machine.ChildRuns()[0].tail, " hello");
    std::string memory = completion.waiting.characters[11].substr(10, 49);
    uint32_t bytes = uint32_t(std::stoul(memory.substr(memory.find_first_not_of(' '))));
    EXPECT_EQ(bytes, (machine.ChildRuns()[0].freeParagraphs - 1u) * 16) << "what the command got, less the arena header";
    // The line end on the screen before the command: the box closed over a
    // blank screen, the cursor below the banner.
    ExpectScreen(Golden(10, CompletionBox("14:31:00", "3"), CompletionAttributes()), completion.screen);
    EXPECT_EQ(Output(), kBanner + "\r\n");
    ExpectScreen(Golden(1, {}, {}), Now());
}

TEST_F(ClokExRunTest, TheCompletionBoxClosesByItselfALittleAfterTenSeconds) {
    AddStandIn("C:\\RUN.COM", 0);
    int level = 0;
    Completion completion = Run("12:00 run", level);
    EXPECT_EQ(level, 0);
    uint32_t waited = completion.lastTick - completion.firstTick;
    EXPECT_GE(waited, 182u) << "ten seconds of 18.2 ticks";
    EXPECT_LE(waited, 202u) << "and at most one more";
}

TEST_F(ClokExRunTest, AKeyClosesTheCompletionBoxAtOnceAndIsConsumed) {
    AddStandIn("C:\\RUN.COM", 0);
    int level = 0;
    Completion completion = Run("12:00 run", level, {key::kF1});
    EXPECT_LE(completion.lastTick - completion.firstTick, 2u);
    EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, pc::bios::kKeyboardHead),
              machine.Byte(pc::bios::kDataSegment, pc::bios::kKeyboardTail))
        << "the key is taken, not left for the shell";
}

// Every turn of both waits that goes on waiting gives the processor back,
// whatever the machine answers; the clock still shows every second, and
// the completion box still closes after its ten seconds.
TEST(ClokExWaitTest, BothWaitsGiveTheProcessorBackOnEveryTurnAndTheClockShowsEverySecond) {
    for (const IdleMachine& idle : IdleMachines()) {
        vpc::VirtualPc machine;
        idle.Prepare(machine);
        machine.SetDate(2026, 12, 21);
        machine.SetTime(11, 59, 50, 0);
        machine.AddProgram("C:\\RUN.COM", [](const vpc::ChildRun&) { return vpc::ChildEnd{0}; });
        TurnRecorder waiting(machine), completion(machine);
        std::vector<std::string> clocks;
        uint32_t boxOpened = 0;
        machine.WatchKeyboardPolls([&] {
            if (machine.ChildRuns().empty()) {
                waiting.Poll();
                std::string clock = machine.ScreenRow(kClockRow).substr(kClockColumn - 1, 8);
                if (clocks.empty() || clocks.back() != clock) clocks.push_back(clock);
                return;
            }
            if (completion.Polls() == 0) boxOpened = machine.ClockTicks();
            completion.Poll();
        });
        EXPECT_EQ(machine.Run(Main_CLOKEX, " 12:00 run"), 0) << idle.name;
        // The first poll comes before the clock is first written.
        std::vector<std::string> everySecond = {std::string(8, ' ')};
        for (int second = 50; second < 60; ++second) everySecond.push_back("11:59:" + std::to_string(second));
        EXPECT_EQ(clocks, everySecond) << idle.name;
        uint32_t closedAfter = machine.ClockTicks() - boxOpened;
        EXPECT_GE(closedAfter, 182u) << idle.name;
        EXPECT_LE(closedAfter, 202u) << idle.name;
        // The polls that end each wait: the one that finds the run time; the
        // one that finds the deadline, and the look for a key to take.
        const std::pair<TurnRecorder*, size_t> waits[] = {{&waiting, 1}, {&completion, 2}};
        for (const auto& [wait, ending] : waits) {
            ASSERT_GE(wait->Polls(), ending + 2) << idle.name;
            for (size_t turn = 0; turn + 1 < wait->Polls(); ++turn)
                ASSERT_EQ(wait->Turn(turn), turn + ending < wait->Polls() ? idle.perTurn : GiveBacks{})
                    << idle.name << ", turn " << turn << " of " << wait->Polls() - 1;
        }
    }
}

TEST_F(ClokExRunTest, AWaitAcrossMidnightRunsAtMidnightWithTomorrowsName) {
    machine.SetTime(23, 59, 58, 0);
    AddStandIn("C:\\RUN.COM", 7);
    Screen waiting;
    bool taken = false;
    machine.WatchKeyboardPolls([&] {
        if (!taken) waiting = Now();
        taken = true;
    });
    EXPECT_EQ(ClokEx("0:00 run"), 7);
    EXPECT_EQ(waiting.characters[15].substr(24, 30), " Run time is 00:00:00 Tuesday ");
    ASSERT_EQ(machine.ChildRuns().size(), 1u);
    platform::Registers date{};
    date.setAh(pc::dos::kGetDate);
    machine.CallInterrupt(pc::interrupt::kDos, date);
    EXPECT_EQ(date.dx, 12 << 8 | 22) << "DOS's date has turned";
}

// Which program a command starts, by what is there to be found.
TEST_F(ClokExTest, TheCommandRunsAsComThenExeAsGivenOrAlongPathElseThroughComspec) {
    struct {
        std::vector<std::string> programs;
        const char* command;
        const char* started;
        const char* tail;
    } cases[] = {
        {{"C:\\BIN\\BACKUP.COM", "C:\\BIN\\BACKUP.EXE"}, "backup.bat /a", "C:\\BIN\\BACKUP.COM", " /a"},
        {{"C:\\BIN\\BACKUP.EXE"}, "backup.bat /a", "C:\\BIN\\BACKUP.EXE", " /a"},
        {{"C:\\BACKUP.EXE", "C:\\BIN\\BACKUP.COM"}, "Backup", "C:\\BIN\\BACKUP.COM", ""},
        {{"C:\\BACKUP.EXE", "C:\\BIN\\BACKUP.EXE"}, "backup>x", "BACKUP.EXE", ">x"},
        {{}, "backup.bat /a", "C:\\COMMAND.COM", "/C backup.bat /a"},
        {{}, "dir /w", "C:\\COMMAND.COM", "/C dir /w"},
        {{"C:\\BIN\\ECHO.COM"}, "C:\\BIN\\echo,hi", "C:\\BIN\\ECHO.COM", ",hi"},
    };
    for (const auto& c : cases) {
        vpc::VirtualPc fresh;
        fresh.SetTime(12, 0, 0, 0);
        fresh.SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\NONE;C:\\BIN"});
        fresh.Files().AddDirectory("C:\\BIN");
        for (const std::string& program : c.programs)
            fresh.AddProgram(program, [](const vpc::ChildRun&) { return vpc::ChildEnd{}; });
        fresh.AddProgram("C:\\COMMAND.COM", [](const vpc::ChildRun&) { return vpc::ChildEnd{}; });
        fresh.Run(Main_CLOKEX, std::string(" 12:00 ") + c.command);
        ASSERT_FALSE(fresh.ChildRuns().empty()) << c.command;
        const vpc::ChildRun& run = fresh.ChildRuns().back();
        EXPECT_EQ(run.program, c.started) << c.command;
        EXPECT_EQ(run.tail, c.tail) << c.command;
    }
}

TEST_F(ClokExTest, RedirectedLinesAreWithDosBeforeTheCommandWritesItsOwn) {
    machine.SetStdOut(vpc::StdOut::File);
    std::string before;
    machine.AddProgram("C:\\COMMAND.COM", [&](const vpc::ChildRun&) {
        before = Output();
        return vpc::ChildEnd{};
    });
    EXPECT_EQ(ClokEx("12:00 echo hi"), 0);
    EXPECT_EQ(before, kBanner + "\r\n") << "not held in the tool's buffer while the shell writes";
}

TEST_F(ClokExTest, TheInterpretersReturnCodeIsPassedOn) {
    machine.AddProgram("C:\\COMMAND.COM", [](const vpc::ChildRun&) { return vpc::ChildEnd{5}; });
    EXPECT_EQ(ClokEx("12:00 dir /w"), 5);
    ASSERT_EQ(machine.ChildRuns().size(), 1u);
    EXPECT_EQ(machine.ChildRuns()[0].tail, "/C dir /w");
}

TEST_F(ClokExTest, AStartErrorIsNamedInTheAlertPairWithNoBoxAndTheLastReturnCode) {
    struct {
        std::vector<std::string> environment;
        const char* command;
        uint16_t paragraphs;
        const char* line;
        uint16_t loadError = 0;  // DOS finds C:\BAD.EXE and refuses it
    } cases[] = {
        {{"COMSPEC=C:\\NOPE.COM"}, "dir", 0, "Could not find C:\\NOPE.COM"},
        {{"COMSPEC=C:\\COMMAND.COM"}, "big", 0xF000, "Insufficient memory to load BIG"},
        {{"COMSPEC=C:\\COMMAND.COM"}, "bad", 0, "Invalid format for BAD", pc::dos::kErrorBadFormat},
        {{"COMSPEC=C:\\COMMAND.COM"}, "bad", 0, "Invalid environment for BAD", pc::dos::kErrorBadEnvironment},
        {{"COMSPEC=C:\\COMMAND.COM"}, "bad", 0, "", pc::dos::kErrorAccessDenied},  // passes in silence
    };
    for (const auto& c : cases) {
        vpc::VirtualPc fresh;
        fresh.SetTime(12, 0, 0, 0);
        fresh.SetEnvironment(c.environment);
        fresh.AddProgram("C:\\BIG.EXE", [](const vpc::ChildRun&) { return vpc::ChildEnd{9}; }, c.paragraphs);
        if (c.loadError != 0) fresh.AddUnloadableProgram("C:\\BAD.EXE", c.loadError);
        fresh.AddProgram("C:\\COMMAND.COM", [](const vpc::ChildRun&) { return vpc::ChildEnd{}; });
        int level = fresh.Run(Main_CLOKEX, std::string(" 12:00 ") + c.command);
        EXPECT_EQ(level, 0) << "no child ran: the return word is still 0";
        EXPECT_TRUE(fresh.ChildRuns().empty());
        // Banner, empty line, the box's line end, the line end before the
        // start, then the message.
        std::string line = c.line;
        EXPECT_EQ(fresh.ScreenRow(6), line + std::string(80 - line.size(), ' ')) << c.command;
        EXPECT_EQ(fresh.ScreenAttributes(6).substr(0, line.size()), std::string(line.size(), char(0x0C)));
        EXPECT_EQ(fresh.ScreenRow(10), std::string(80, ' ')) << "no completion box";
    }
}

TEST_F(ClokExTest, OnAMonochromeScreenTheBoxesTakeTheMonochromePairs) {
    machine.SetVideo(pc::video::kMonochromeMode, 25);
    Screen first;
    TakeFirstScreenThenEsc(first, 3);
    EXPECT_EQ(ClokEx("12:30 x"), 98);
    std::string memory = first.characters[11].substr(10, 49);
    uint32_t bytes = uint32_t(std::stoul(memory.substr(memory.find_first_not_of(' '))));
    std::string frame = std::string(9, ' ') + std::string(52, 'N');
    std::string interior = std::string(9, ' ') + "N" + std::string(50, 'V') + "N";
    ExpectScreen(Golden(10, WaitingBox(MemoryLine(bytes), "x", " Run time is 12:30:00 ", " Time now is 12:00:00 "),
                        {frame, interior, interior, interior, interior, interior, interior, interior, interior,
                         interior, frame}),
                 first);
}

}  // namespace
