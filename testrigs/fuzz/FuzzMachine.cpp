#include "FuzzMachine.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Pc.h"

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
    machine.SetStdOut(output & 1 ? vpc::StdOut::File : vpc::StdOut::Device);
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
    if (memory != 0) machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + memory * 0x40));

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
