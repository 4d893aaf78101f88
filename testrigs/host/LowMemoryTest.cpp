// Every tool but HoldBoot, run with every heap size from none up to the size
// at which it does its whole job, a paragraph at a time, so that each of its
// allocations in turn is the first one to fail.
// Whatever the size, the tool ends with an exit code its manual gives (203
// only with the line "Insufficient memory" last), and leaves the machine as
// it found it: the screen, the cursor, the video mode, the interrupt
// vectors and an empty keyboard buffer.
#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>

#include "Keys.h"
#include "Machine.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"

void Main_CLOKEX();
void Main_HIDE();
void Main_MIRRIX();
void Main_PAGPROBE();
void Main_RIGSCAN();
void Main_SHREDIX();
void Main_SNAPKEY();
void Main_VOLSCAN();
void Main_VQGUIDE();
void Main_WEEKPICK();

namespace {

constexpr uint16_t kMostHeapParagraphs = 0x1100;  // 68 KB: more than any run here needs
constexpr uint32_t kPastWholeJob = 0x100;
constexpr uint8_t kRows = 25;

struct MachineState {
    std::array<std::string, kRows> screen;
    uint16_t cursorPlace;
    uint16_t cursorShape;
    uint8_t videoMode;
    std::array<platform::FarPtr, 256> vectors;
    uint16_t keysWaiting;

    static MachineState Of(vpc::VirtualPc& machine) {
        MachineState state;
        for (uint8_t row = 1; row <= kRows; ++row)
            state.screen[row - 1] = machine.ScreenRow(row) + machine.ScreenAttributes(row);
        platform::Registers registers{};
        registers.setAh(pc::video::kGetCursor);
        machine.CallInterrupt(pc::interrupt::kVideo, registers);
        state.cursorPlace = registers.dx;
        state.cursorShape = machine.CursorShape();
        state.videoMode = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosMode);
        for (int number = 0; number < 256; ++number) state.vectors[number] = machine.Vector(uint8_t(number));
        auto word = [&machine](uint16_t offset) {
            return uint16_t(machine.Byte(pc::bios::kDataSegment, offset) |
                            machine.Byte(pc::bios::kDataSegment, uint16_t(offset + 1)) << 8);
        };
        state.keysWaiting = uint16_t(word(pc::bios::kKeyboardTail) - word(pc::bios::kKeyboardHead));
        return state;
    }
};

struct Scenario {
    const char* name;
    void (*main)();
    const char* tail;
    std::set<int> codes;  // as the manual gives them, 203 aside
    void (*prepare)(vpc::VirtualPc&);
    // The rows that must come back; CLOKEX writes its line end and start
    // errors below its box on purpose, and moves the cursor with them.
    uint8_t firstRowKept, lastRowKept;
    bool cursorPlaceKept;
};

void WorkFiles(vpc::VirtualPc& machine) {
    vpc::FileSystem& files = machine.Files();
    files.AddDirectory("C:\\WORK");
    files.AddDirectory("C:\\DST");
    files.AddFile("C:\\WORK\\A.BAK", "old letter");
    files.AddFile("C:\\DST\\A.BAK", "older", vpc::attr::kArchive, vpc::PackedTime(2020, 1, 2, 3, 4, 6));
    files.SetCurrentDirectory('C', "\\WORK");
}

const Scenario kScenarios[] = {
    {"VQGUIDE, its topic list and the viewer, closed with Esc and Esc", Main_VQGUIDE, "", {0},
     [](vpc::VirtualPc& machine) {
         machine.Files().AddFile("C:\\VQGUIDE.HLP", "\\\\HELPFILE// help\r\n.MAIN Main help\r\nMain line 1\r\n"
                                                    ".COPY Copying files\r\nHow to copy.\r\n");
         machine.TypeLateKeys({key::kEsc, key::kEsc});
     },
     1, kRows, true},
    {"CLOKEX running a program at once", Main_CLOKEX, " 12:00 FLAG low", {0, 3},
     [](vpc::VirtualPc& machine) {
         machine.SetTime(12, 0, 0, 0);
         machine.AddProgram("C:\\FLAG.COM", [](const vpc::ChildRun&) { return vpc::ChildEnd{3}; });
         machine.TypeLateKeys({key::kX, key::kLowerY});
     },
     10, 21, false},
    {"MIRRIX updating a file with FLAG before and after", Main_MIRRIX, " A.BAK C:\\DST /F:RO", {0, 1},
     [](vpc::VirtualPc& machine) {
         WorkFiles(machine);
         machine.SetEnvironment({"PATH=C:\\VQ"});
         machine.AddProgram("C:\\VQ\\FLAG.EXE", [](const vpc::ChildRun&) { return vpc::ChildEnd{}; });
     },
     1, kRows, true},
    {"RIGSCAN", Main_RIGSCAN, "", {0}, [](vpc::VirtualPc&) {}, 1, kRows, true},
    {"SHREDIX wiping a file", Main_SHREDIX, " A.BAK /NC", {0, 1}, WorkFiles, 1, kRows, true},
    {"HIDE hiding files", Main_HIDE, " *.BAK", {0}, WorkFiles, 1, kRows, true},
    {"VOLSCAN", Main_VOLSCAN, " C:", {0}, [](vpc::VirtualPc&) {}, 1, kRows, true},
    // Their command lines' words take heap too.
    {"WEEKPICK", Main_WEEKPICK, " /V MON TUE WED THU FRI SAT SUN", {0, 1}, [](vpc::VirtualPc&) {}, 1, kRows, true},
    {"PAGPROBE", Main_PAGPROBE, " 16", {0, 1}, [](vpc::VirtualPc& machine) { machine.InstallEms(64, 128); }, 1, kRows, true},
    {"SNAPKEY", Main_SNAPKEY, " OFF", {0}, [](vpc::VirtualPc&) {}, 1, kRows, true},
};

// What differs, in words, or "".
std::string Differences(const Scenario& scenario, const MachineState& before, const MachineState& after) {
    std::ostringstream out;
    for (uint8_t row = scenario.firstRowKept; row <= scenario.lastRowKept; ++row)
        if (before.screen[row - 1] != after.screen[row - 1]) out << "screen row " << int(row) << " differs; ";
    if (scenario.cursorPlaceKept && before.cursorPlace != after.cursorPlace) out << "the cursor moved; ";
    if (before.cursorShape != after.cursorShape) out << "the cursor's shape changed; ";
    if (before.videoMode != after.videoMode) out << "the video mode changed; ";
    for (int number = 0; number < 256; ++number)
        if (before.vectors[number].segment != after.vectors[number].segment ||
            before.vectors[number].offset != after.vectors[number].offset)
            out << "vector " << number << " changed; ";
    if (after.keysWaiting != 0) out << "keys left in the buffer; ";
    return out.str();
}

// RIGSCAN's report names the memory it finds: a whole job is the same
// text with other figures.
std::string Figureless(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (!(c >= '0' && c <= '9' && !kept.empty() && kept.back() == '#')) kept += c >= '0' && c <= '9' ? '#' : c;
    return kept;
}

struct Outcome {
    int code;
    std::string output;
};

Outcome RunWithHeap(const Scenario& scenario, uint16_t heapParagraphs, std::string& trouble) {
    vpc::VirtualPc machine;
    machine.SetStdOut(vpc::StdOut::File);
    scenario.prepare(machine);
    if (heapParagraphs != 0xFFFF) machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + heapParagraphs));
    MachineState before = MachineState::Of(machine);
    Outcome outcome{machine.Run(scenario.main, scenario.tail), machine.StdOutBytes()};
    trouble = Differences(scenario, before, MachineState::Of(machine));
    if (scenario.codes.count(outcome.code) == 0) {
        const std::string line = std::string(runtime::kInsufficientMemory) + "\r\n";
        if (outcome.code != runtime::error::kHeapOverflow)
            trouble += "exit code " + std::to_string(outcome.code) + " is not in the manual; ";
        else if (outcome.output.size() < line.size() || outcome.output.compare(outcome.output.size() - line.size(), line.size(), line) != 0)
            trouble += "203 without \"Insufficient memory\" last; ";
    }
    if (scenario.main == Main_MIRRIX && machine.Files().Exists("C:\\DST\\FILESPEC.$$$")) trouble += "a temporary file left; ";
    return outcome;
}

TEST(LowMemoryTest, EveryToolAtEveryHeapSizeEndsAsDocumentedAndLeavesTheMachineAsFound) {
    for (const Scenario& scenario : kScenarios) {
        std::string trouble;
        Outcome plenty = RunWithHeap(scenario, 0xFFFF, trouble);
        EXPECT_EQ(trouble, "") << scenario.name << " with all the memory";
        // On past the first whole job, to twice its size: a size a little
        // larger may fail where a smaller one did not (a box that finds room
        // for its cells, then no room for what it shows).
        bool reached = false;
        uint32_t failures = 0;
        uint32_t end = kMostHeapParagraphs;
        for (uint32_t paragraphs = 0; paragraphs <= end; ++paragraphs) {
            Outcome outcome = RunWithHeap(scenario, uint16_t(paragraphs), trouble);
            EXPECT_EQ(trouble, "") << scenario.name << " with a heap of " << paragraphs << " paragraphs:\n"
                                   << outcome.output;
            if (!trouble.empty() && ++failures == 5) break;  // enough to see the fault
            if (!reached && outcome.code == plenty.code && Figureless(outcome.output) == Figureless(plenty.output)) {
                reached = true;
                end = std::min<uint32_t>(end, 2 * paragraphs + kPastWholeJob);
            }
        }
        EXPECT_TRUE(reached || failures != 0) << scenario.name << " never did its whole job below "
                                              << kMostHeapParagraphs << " paragraphs";
    }
}

}  // namespace
