#include "FuzzMachine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace fuzz {
namespace {

using vpc::attr::kDirectory;
using vpc::attr::kVolume;

// What a directory entry's name may hold besides letters and digits, and two
// characters of the upper half of code page 437.
const char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$~!#%&@^'(){}\x80\xE1";

struct DosVersion {
    uint8_t major, minor;
};
const DosVersion kVersions[] = {{5, 0}, {3, 30}, {3, 0}, {2, 11}, {2, 10}, {2, 1}, {2, 0}, {6, 22}};

const uint8_t kFileServices[] = {pc::dos::kOpen,   pc::dos::kCreate,     pc::dos::kClose,
                                 pc::dos::kReadHandle, pc::dos::kWriteHandle, pc::dos::kDelete,
                                 pc::dos::kRename, pc::dos::kAttributes, pc::dos::kFindFirst,
                                 pc::dos::kFileTime};

constexpr uint16_t kCtrlCKey = 0x2E03;
constexpr size_t kLongestName = 127;
constexpr size_t kLongestCurrentDirectory = 63;  // without "C:\"

// A name of one to eight characters and an extension of up to three.
std::string EntryName(Input& in) {
    uint8_t shape = in.Byte();
    size_t base = (shape & 7) + 1, ext = (shape >> 3) & 3;
    auto character = [&] { return kNameCharacters[in.Byte() % (sizeof kNameCharacters - 1)]; };
    std::string name;
    for (size_t i = 0; i < base; ++i) name += character();
    if (ext != 0) name += '.';
    for (size_t i = 0; i < ext; ++i) name += character();
    return name;
}

// Mostly small files; now and then one that takes more than one buffer of
// the copy engine.
std::string Contents(uint8_t sizeCode, uint32_t stamp) {
    size_t size = sizeCode < 0xF8 ? sizeCode : size_t(sizeCode - 0xF7) * 16384;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(stamp + i * 7);
    return bytes;
}

}  // namespace

std::string Input::Bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += char(Byte());
    return bytes;
}

std::string Input::Text(size_t limit) {
    size_t length = Byte() % (limit + 1);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        char c = char(Byte());
        text += c == '\0' ? ' ' : c;
    }
    return text;
}

Tail ReadTail(Input& in) {
    Tail tail;
    tail.length = in.Byte();
    tail.text = in.Bytes(tail.length < 127 ? tail.length : 127);
    return tail;
}

Setup SetUpMachine(vpc::VirtualPc& machine, Input& in) {
    Setup setup;
    const DosVersion& version = kVersions[in.Byte() % (sizeof kVersions / sizeof kVersions[0])];
    machine.SetDosVersion(version.major, version.minor);
    machine.SetDate(2026, 12, uint8_t(20 + in.Byte() % 7));  // the weekday follows the day

    uint8_t output = in.Byte();
    setup.stdoutFile = (output & 1) != 0;
    machine.SetStdOut(setup.stdoutFile ? vpc::StdOut::File : vpc::StdOut::Device);
    if (output & 2) {
        setup.stdoutFails = true;
        machine.FailStdOutAfter(uint32_t(output >> 2) * 8, output & 0x80 ? pc::dos::kErrorAccessDenied : 0);
    }
    uint8_t breakAt = in.Byte() % 24;
    if (breakAt != 0 && !(output & 1)) {
        setup.ctrlBreak = true;
        machine.CtrlBreakAtWrite(breakAt);
    }

    uint8_t memory = in.Byte();
    if (memory != 0) {
        setup.memoryTop = uint16_t(vpc::layout::kHeapStart + memory * 0x40);
        machine.SetMemoryTop(setup.memoryTop);
    }

    // Text modes of 40 and 80 columns, and a graphics mode the console layer leaves.
    uint8_t video = in.Byte();
    static const uint8_t kModes[] = {pc::video::kColour80, pc::video::kMonochromeMode, 0, 1, 2, 0x13};
    static const uint8_t kRows[] = {25, 43, 50};
    bool ega = (video & 8) == 0;
    machine.SetVideo(kModes[(video >> 4) % sizeof kModes], ega ? kRows[(video >> 1) % 3] : 25, ega);

    uint8_t ems = in.Byte();
    uint16_t freePages = in.Word(), totalPages = in.Word();
    if (ems & 1) machine.InstallEms(freePages, totalPages, ems & 2 ? "EMMXXXX1" : "EMMXXXX0");

    machine.Byte(pc::bios::kPrintScreenStatusSegment, 0) = in.Byte();

    // A: a diskette drive, perhaps without a disk or write-protected; D: a
    // drive of any figures.
    uint8_t drives = in.Byte();
    if (drives & 1) {
        vpc::DriveSetup a;
        a.removable = true;
        a.ready = (drives & 2) == 0;
        a.writeProtected = (drives & 4) != 0;
        a.sectorsPerCluster = 2;
        a.totalClusters = 354;
        a.rootEntries = 112;
        machine.Files().AddDrive('A', a);
    }
    vpc::DriveSetup d;
    d.bytesPerSector = in.Word();
    d.sectorsPerCluster = in.Byte();
    d.totalClusters = in.Word();
    d.usedClusters = in.Word();
    if (drives & 8) {
        d.removable = (drives & 0x10) != 0;
        machine.Files().AddDrive('D', d);
    }
    if ((drives & 0x60) == 0x20 && (drives & 1)) machine.Files().SetCurrentDrive('A');
    if ((drives & 0x60) == 0x40 && (drives & 8)) machine.Files().SetCurrentDrive('D');
    return setup;
}

std::vector<std::string> SetUpFiles(vpc::VirtualPc& machine, Input& in) {
    vpc::FileSystem& files = machine.Files();
    std::vector<std::string> directories{"C:"};
    bool labelled = false;
    uint8_t count = in.Byte() % 25;
    for (uint8_t i = 0; i < count; ++i) {
        const std::string& parent = directories[in.Byte() % directories.size()];
        uint8_t kind = in.Byte();
        std::string name = EntryName(in);
        uint8_t sizeCode = in.Byte();
        uint32_t stamp = in.Long();
        std::string full = parent + "\\" + name;
        // DOS reaches no entry by a longer name.
        if (full.size() > kLongestName || files.Exists(full)) continue;
        if (Showing()) Show("entry " + full + " attributes " + std::to_string(kind) + " size code " + std::to_string(sizeCode) +
             " stamp " + std::to_string(stamp));
        if (kind & kDirectory) {
            files.AddDirectory(full, uint8_t((kind & 0x27) | kDirectory), stamp);
            directories.push_back(full);
        } else if ((kind & kVolume) && parent == "C:" && !labelled) {
            files.AddVolumeLabel('C', name, stamp);
            labelled = true;
        } else {
            files.AddFile(full, Contents(sizeCode, stamp), uint8_t(kind & 0x27), stamp);
        }
    }
    // The current directory is one that DOS could keep as one.
    std::string current = directories[in.Byte() % directories.size()];
    if (current.size() > kLongestCurrentDirectory + 3) current = "C:";
    files.SetCurrentDirectory('C', current.size() > 2 ? current.substr(2) : "\\");

    std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM"};
    std::string path = in.Text(60), dataPath = in.Text(60);
    environment.push_back("PATH=" + path);
    if (!dataPath.empty()) environment.push_back("DPATH=" + dataPath);
    machine.SetEnvironment(environment);
    std::string program = in.Text(80);
    machine.SetProgramPath(program.empty() ? "C:\\TOOL.EXE" : program);
    if (Showing()) Show("current " + current + ", PATH=" + path + ", DPATH=" + dataPath + ", program " + program);

    uint8_t flag = in.Byte();
    if (flag & 1) {
        uint8_t code = in.Byte();
        machine.AddProgram(flag & 2 ? "C:\\FLAG.EXE" : directories.back() + "\\FLAG.EXE",
                      [code](const vpc::ChildRun&) { return vpc::ChildEnd{code, 0, 0}; });
    }
    std::vector<std::string> full;
    for (char drive : {'A', 'D'})
        if (files.Exists(std::string(1, drive) + ":\\")) full.push_back(std::string(1, drive) + ":\\");
    for (const std::string& directory : directories) full.push_back(directory + "\\");
    return full;
}

std::map<std::string, vpc::FileInfo> Snapshot(vpc::VirtualPc& machine, const std::vector<std::string>& directories) {
    std::map<std::string, vpc::FileInfo> entries;
    for (const std::string& directory : directories) {
        if (!machine.Files().Exists(directory)) continue;
        for (const vpc::FileInfo& entry : machine.Files().Entries(directory)) entries[directory + entry.name] = entry;
    }
    return entries;
}

void SetUpKeys(vpc::VirtualPc& machine, Input& in) {
    uint8_t count = in.Byte() % 24;
    uint8_t ahead = uint8_t(in.Byte() % (count + 1));
    std::vector<uint16_t> typed, late;
    for (uint8_t i = 0; i < count; ++i) (i < ahead ? typed : late).push_back(in.Word());
    if (Showing()) {
        std::string shown = "keys ahead";
        for (uint16_t k : typed) shown += " " + std::to_string(k);
        shown += ", late";
        for (uint16_t k : late) shown += " " + std::to_string(k);
        Show(shown);
    }
    late.insert(late.end(), 8, kCtrlCKey);
    machine.TypeKeys(typed);
    machine.TypeLateKeys(late);
}

void SetUpFaults(vpc::VirtualPc& machine, Input& in, Setup& setup) {
    uint8_t count = in.Byte() % 4;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t service = kFileServices[in.Byte() % sizeof kFileServices];
        uint16_t error = in.Byte();
        // Error 0 means a short write or a garbled read; other calls fail
        // with a code.
        if (error == 0 && service != pc::dos::kReadHandle && service != pc::dos::kWriteHandle)
            error = pc::dos::kErrorAccessDenied;
        int nth = in.Byte() % 8 + 1;
        if (service == pc::dos::kClose) setup.closeFails = true;
        setup.anyFault = true;
        if (Showing()) Show("fault: service " + std::to_string(service) + " error " + std::to_string(error) + " call " +
             std::to_string(nth));
        machine.Files().FailCall(service, error, "", nth, uint16_t(in.Byte()));
    }
}

void EightyColumns(vpc::VirtualPc& machine) {
    uint8_t mode = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosMode);
    uint8_t rows = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosRows);
    if (mode <= pc::video::kLast40ColumnMode)
        machine.SetVideo(uint8_t(mode + pc::video::kGrey80), rows == 0 ? pc::video::kStandardRows : uint8_t(rows + 1),
                         rows != 0);
}

uint8_t SetUpScreen(vpc::VirtualPc& machine, Input& in) {
    Surface surface = Look(machine);
    uint8_t mode = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosMode);
    uint16_t segment = mode == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment : pc::video::kColourSegment;
    uint8_t* cells = machine.Resolve(platform::FarPtr{0, segment}, uint32_t(surface.screen.size()));
    uint8_t seed = in.Byte(), step = uint8_t(in.Byte() | 1);
    for (size_t i = 0; i < surface.screen.size(); ++i) cells[i] = uint8_t(seed + i * step);
    uint8_t row = uint8_t(in.Byte() % (surface.rows - 2));
    machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor) = uint8_t(in.Byte() % surface.columns);
    machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = row;
    platform::Registers shape{};
    shape.setAh(pc::video::kSetCursorType);
    shape.cx = in.Word() & 0x3F1F;
    machine.CallInterrupt(pc::interrupt::kVideo, shape);
    return uint8_t(row + 1);
}

int Run(vpc::VirtualPc& machine, const Tail& tail, const std::function<void()>& program) {
    // The rig writes tails that COMMAND.COM could build; anything else goes
    // into the prefix by hand before the program looks at it.
    bool raw = tail.length > 126 || tail.length != tail.text.size();
    try {
        return machine.Run([&] {
            if (raw) {
                machine.Byte(vpc::layout::kPrefix, pc::psp::kCommandTail) = tail.length;
                for (size_t i = 0; i < tail.text.size(); ++i)
                    machine.Byte(vpc::layout::kPrefix, uint16_t(pc::psp::kCommandTail + 1 + i)) = uint8_t(tail.text[i]);
            }
            program();
        }, raw ? std::string() : tail.text);
    } catch (const vpc::RigError& error) {
        Fail(std::string("the rig: ") + error.what());
    }
}

namespace {

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

std::string Memory(vpc::VirtualPc& machine, platform::FarPtr address, uint32_t count) {
    return std::string(reinterpret_cast<const char*>(machine.Resolve(address, count)), count);
}

constexpr uint16_t kVectorTableBytes = 256 * 4;
// The data area's video part: the mode, columns, page size and start, the
// cursor on each of the eight pages, its shape and the active page.
constexpr uint16_t kVideoStateStart = pc::video::kBiosMode, kVideoStateEnd = 0x63;

}  // namespace

Surface Look(vpc::VirtualPc& machine) {
    Surface surface;
    surface.vectors = Memory(machine, platform::FarPtr{0, 0}, kVectorTableBytes);
    uint8_t mode = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosMode);
    surface.columns = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    uint8_t rows = machine.Byte(pc::bios::kDataSegment, pc::video::kBiosRows);
    surface.rows = uint8_t(rows == 0 ? pc::video::kStandardRows : rows + 1);
    uint16_t segment = mode == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment : pc::video::kColourSegment;
    surface.screen = Memory(machine, platform::FarPtr{0, segment}, uint32_t(surface.columns) * surface.rows * 2);
    surface.video = Memory(machine, platform::FarPtr{kVideoStateStart, pc::bios::kDataSegment},
                           kVideoStateEnd - kVideoStateStart);
    surface.video += char(machine.Byte(pc::bios::kDataSegment, pc::video::kBiosRows));
    surface.cursorShape = machine.CursorShape();
    uint16_t head = machine.Byte(pc::bios::kDataSegment, pc::bios::kKeyboardHead);
    uint16_t tail = machine.Byte(pc::bios::kDataSegment, pc::bios::kKeyboardTail);
    for (uint16_t at = head; at != tail && at >= pc::bios::kKeyboardBufferStart && at < pc::bios::kKeyboardBufferEnd;) {
        surface.queue.push_back(uint16_t(machine.Byte(pc::bios::kDataSegment, at) |
                                         machine.Byte(pc::bios::kDataSegment, uint16_t(at + 1)) << 8));
        at = uint16_t(at + 2 == pc::bios::kKeyboardBufferEnd ? pc::bios::kKeyboardBufferStart : at + 2);
    }
    return surface;
}

void ExpectSameVectors(const Surface& before, const Surface& after) {
    for (unsigned number = 0; number < 256; ++number)
        if (before.vectors.compare(number * 4, 4, after.vectors, number * 4, 4) != 0)
            Fail("vector " + Hex(number) + " not put back");
}

// The console layer starts a graphics mode's program in text mode 3, as it
// must to show anything: no screen or mode to put back.
bool Graphics(const Surface& surface) {
    uint8_t mode = uint8_t(surface.video[0]);
    return mode != pc::video::kMonochromeMode && mode > pc::video::kColour80;
}

void ExpectSameScreen(const Surface& before, const Surface& after, uint8_t changeableRow, uint8_t changeableRows) {
    if (Graphics(before)) return;
    if (before.columns != after.columns || before.rows != after.rows)
        Fail("the screen was " + std::to_string(before.columns) + " by " + std::to_string(before.rows) + ", now " +
             std::to_string(after.columns) + " by " + std::to_string(after.rows));
    size_t cursorColumn = uint8_t(after.video[pc::video::kBiosCursor - kVideoStateStart]) + 1;
    size_t cursorRow = uint8_t(after.video[pc::video::kBiosCursor + 1 - kVideoStateStart]) + 1;
    for (size_t cell = 0; cell < before.screen.size(); ++cell) {
        size_t row = cell / 2 / before.columns + 1, column = cell / 2 % before.columns + 1;
        if (row >= changeableRow && row < size_t(changeableRow) + changeableRows) continue;
        if (before.screen[cell] == after.screen[cell]) continue;
        // The colours' exit step blanks the rest of the cursor's line for DOS's prompt.
        if (row == cursorRow && column >= cursorColumn && (cell % 2 == 1 || after.screen[cell] == ' ')) continue;
        std::string was, now;
        for (size_t at = (row - 1) * before.columns * 2 + cell % 2; at < row * before.columns * 2; at += 2) {
            was += before.screen[at];
            now += after.screen[at];
        }
        Fail(std::string(cell % 2 ? "the attribute" : "the character") + " at row " + std::to_string(row) +
             " column " + std::to_string(column) + " not put back: was \"" + was + "\", now \"" + now + "\"");
    }
}

void ExpectSameVideo(const Surface& before, const Surface& after, bool cursorPlace) {
    if (Graphics(before)) return;
    for (size_t i = 0; i < before.video.size(); ++i) {
        unsigned offset = unsigned(kVideoStateStart + i);
        bool place = offset >= pc::video::kBiosCursor && offset < pc::video::kBiosCursor + 16;
        if (place && !cursorPlace) continue;
        if (before.video[i] != after.video[i])
            Fail("the BIOS's video byte at 40:" + Hex(i + 1 == before.video.size() ? pc::video::kBiosRows : offset) +
                 " was " + Hex(uint8_t(before.video[i])) + ", now " + Hex(uint8_t(after.video[i])));
    }
    if (before.cursorShape != after.cursorShape)
        Fail("the cursor shape was " + Hex(before.cursorShape) + ", now " + Hex(after.cursorShape));
}

void ExpectNoStuffedKeys(const Surface& after) {
    for (uint16_t key : after.queue)
        if (key >> 8 == pc::keyboard::scan::kEscape && uint8_t(key) != pc::keyboard::kEscape)
            Fail("a key the program queued, " + Hex(key) + ", left for the next program");
}

namespace {

constexpr uint32_t kLongestWait = 8 * 255;  // looks of nothing in one step: about two minutes
constexpr uint32_t kEndKeysAllowed = 64;
constexpr uint32_t kHeldWaits = 8;  // give-backs before held buttons are let go

}  // namespace

User::User(vpc::VirtualPc& machine, Input& in, uint16_t endKey) : machine_(machine), endKey_(endKey) {
    uint8_t count = in.Byte() % 32;
    for (uint8_t i = 0; i < count; ++i) {
        Step step{uint8_t(in.Byte() % 4), in.Word(), in.Word(), 0, 0};
        if (step.kind == 1 || step.kind == 2) {
            step.c = uint16_t(in.Byte() % 80 * pc::mouse::kPixelsPerCell);
            step.d = uint16_t(in.Byte() % 50 * pc::mouse::kPixelsPerCell);
        }
        steps_.push_back(step);
    }
    if (Showing()) {
        std::string shown = "user";
        for (const Step& step : steps_)
            shown += " " + std::to_string(step.kind) + ":" + std::to_string(step.a) + "," + std::to_string(step.b) +
                     "," + std::to_string(step.c) + "," + std::to_string(step.d);
        Show(shown);
    }
}

void User::Attach() {
    machine_.WatchKeyboardPolls([this] { Next(); });
    // A click's button is let go once the program has answered it on the screen.
    machine_.WatchCursorPlacing([this] {
        if (release_ != 0) LetGo();
    });
    machine_.WatchGiveBacks([this] {
        if ((held_ != 0 || release_ != 0) && ++heldWaits_ > kHeldWaits) LetGo();
    });
}

void User::LetGo() {
    uint16_t events = uint16_t(release_ | (held_ & pc::mouse::kButtonLeft ? pc::mouse::kEventLeftReleased : 0) |
                               (held_ & pc::mouse::kButtonRight ? pc::mouse::kEventRightReleased : 0));
    machine_.MoveMouse(events, 0, x_, y_);
    release_ = held_ = 0;
    heldWaits_ = 0;
}

void User::Next() {
    if (release_ != 0 || held_ != 0) {
        LetGo();
        return;
    }
    if (idle_ > 0) {
        --idle_;
        return;
    }
    if (steps_.empty()) {
        if (++ends_ > kEndKeysAllowed) Fail("the program still waits after " + std::to_string(kEndKeysAllowed) + " " +
                                            Hex(endKey_) + " keys");
        machine_.TypeKeys({endKey_});
        return;
    }
    Step step = steps_.front();
    steps_.pop_front();
    switch (step.kind) {
        case 0: {
            // Esc's scan code goes with Esc only: the program's own keys carry it.
            uint16_t key = step.a;
            if (key >> 8 == pc::keyboard::scan::kEscape) key = uint16_t((key & 0xFF00) | pc::keyboard::kEscape);
            machine_.TypeKeys({key});
            break;
        }
        case 1:  // any events, any buttons
            held_ = uint16_t(step.b & 7);
            x_ = step.c;
            y_ = step.d;
            machine_.MoveMouse(uint16_t(step.a & 0x1F), held_, x_, y_);
            break;
        case 2: {  // a click of the left or the right button
            bool right = step.a & 1;
            x_ = step.c;
            y_ = step.d;
            machine_.MoveMouse(right ? pc::mouse::kEventRightPressed : pc::mouse::kEventLeftPressed,
                               right ? pc::mouse::kButtonRight : pc::mouse::kButtonLeft, x_, y_);
            release_ = right ? pc::mouse::kEventRightReleased : pc::mouse::kEventLeftReleased;
            break;
        }
        default: idle_ = step.a % kLongestWait; break;
    }
}

bool EndsWithRuntimeError(const std::string& output, int code) {
    if (code == runtime::error::kHeapOverflow) {
        const std::string words = std::string(runtime::kInsufficientMemory) + "\r\n";
        return output.size() >= words.size() && output.compare(output.size() - words.size(), words.size(), words) == 0;
    }
    std::string line = "Runtime error " + std::to_string(code) + " at ";
    size_t at = output.rfind(line);
    return at != std::string::npos && output.size() - at == line.size() + 12 &&
           output.compare(output.size() - 3, 3, ".\r\n") == 0;
}

void CheckEnd(vpc::VirtualPc& machine, const Setup& setup, int code, const std::vector<int>& codes) {
    constexpr int kCtrlBreakCode = 255;
    if (!machine.StdErrBytes().empty()) Fail("a write to standard error: " + machine.StdErrBytes());
    if (machine.RuntimeVectorsInPlace()) Fail("the run time's vectors stayed in place");
    if (machine.Files().HandlesLeftOpen() != 0 && !setup.closeFails)
        Fail(std::to_string(machine.Files().HandlesLeftOpen()) + " file handles left open");
    bool known = std::find(codes.begin(), codes.end(), code) != codes.end() ||
                 (setup.ctrlBreak && code == kCtrlBreakCode) || EndsWithRuntimeError(machine.StdOutBytes(), code);
    // A failing standard output may have taken the runtime error line too.
    if (!known && !setup.stdoutFails) Fail("ERRORLEVEL " + std::to_string(code) + " after: " + machine.StdOutBytes());
}

std::string Context;

namespace {

// Control characters and the upper half as \xNN, so that a NUL shows.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        uint8_t byte = uint8_t(c);
        if (byte >= 32 && byte < 127 && c != '\\') {
            out += c;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", Printable(what).c_str());
    if (!Context.empty()) std::fprintf(stderr, "fuzz: with %s\n", Printable(Context).c_str());
    std::abort();
}

bool Showing() {
    static const bool show = std::getenv("FUZZ_SHOW") != nullptr;
    return show;
}

void Show(const std::string& what) {
    if (Showing()) std::fprintf(stderr, "%s\n", what.c_str());
}

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

}  // namespace fuzz
