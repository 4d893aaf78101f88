// vpcrun [machine options] [rig options] --run "TOOL ARGS" [--run ...] [--then ...]
// Runs the command lines in turn on one virtual PC. The standard output of
// the last run goes to our standard output byte for byte; our exit status is
// its ERRORLEVEL; the --then lines (tools, or DISKNEXT) come after it and
// only have to get through; --screen FILE clears the screen before the last
// run and dumps it afterwards. A problem of the rig (or a tool writing to standard error)
// is reported on standard error with status 125.
//
// The rig options give a case what the batch machines give it: a data drive
// made current (--fixture), keys typed ahead and late, the FLAG stand-in,
// and the data drive's entries afterwards (--dump). With a fixture or FLAG,
// drive A: is the rig's, as on FreeDOS: the tools in A:\VQ (on the PATH),
// FLAG's own directory A:\FLAG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"
#include "ToolTable.h"
#include "platform/Pc.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace {

constexpr int kRigProblem = 125;

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "vpcrun: " << problem << "\n"
              << "usage: vpcrun [--dos M.mm] [--date YYYY-MM-DD] [--time HH:MM:SS] [--ems FREE/TOTAL|off]\n"
                 "              [--ems-name NAME] [--stdout file|device] [--prtsc BYTE] [--memory-top SEGMENT]\n"
                 "              [--stdout-fail-after BYTES[:DOSERROR]] [--break-at-write N] [--screen FILE]\n"
                 "              [--fixture FILE.json] [--keys WORDS] [--late-keys WORDS] [--dump FILE.json]\n"
                 "              [--flag path|tools|current] [--flag-exit N] [--flag-log FILE] --run \"TOOL ARGS\"...\n"
                 "              [--then \"TOOL ARGS\"|DISKNEXT ...] [--adapter mono|cga|ega|vga[:ROWS]]\n"
                 "              [--desqview VERSION] [--pretend dosbox]\n"
                 "WORDS: BIOS key words in hex, scan code high (\"1579 011B\")\n"
                 "ROWS: 25 (the default), 43 or 50 on an EGA or VGA; VERSION: the BX DESQview answers, in hex\n";
    std::exit(kRigProblem);
}

unsigned Number(const std::string& text, int base = 10) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, base);
    if (text.empty() || *end != '\0') Usage("not a number: " + text);
    return unsigned(value);
}

// "SNAPKEY OFF" -> the program's name "SNAPKEY" and the tail " OFF", as DOS stores it.
std::string ProgramName(const std::string& commandLine, std::string& tail) {
    // The program name ends at a blank or a TAB, as the command interpreter sees it.
    size_t blank = commandLine.find_first_of(" \t");
    std::string name = commandLine.substr(0, blank);
    tail = blank == std::string::npos ? "" : commandLine.substr(blank);
    size_t slash = name.find_last_of("\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);
    return name;
}

const ToolEntry& FindTool(const std::string& name) {
    for (const ToolEntry* tool = kTools; tool->name != nullptr; ++tool)
        if (name == tool->name) return *tool;
    Usage("no such tool: " + name);
}

// The 80x25 text screen as video memory holds it: character, attribute, ...
bool WriteScreen(vpc::VirtualPc& pc, const std::string& file) {
    std::string cells;
    for (uint8_t row = 1; row <= pc::video::kStandardRows; ++row) {
        std::string characters = pc.ScreenRow(row), attributes = pc.ScreenAttributes(row);
        for (size_t column = 0; column < characters.size(); ++column) {
            cells += characters[column];
            cells += attributes[column];
        }
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = std::fwrite(cells.data(), 1, cells.size(), out) == cells.size();
    return std::fclose(out) == 0 && written;
}

std::vector<uint16_t> KeyWords(const std::string& text) {
    std::vector<uint16_t> words;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ' '))
        if (!word.empty()) words.push_back(uint16_t(Number(word, 16)));
    return words;
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Usage("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw vpc::RigError("cannot write " + path);
}

uint16_t Word(const Json& value, const char* what) {
    int64_t number = value.Number(what);
    if (number < 0 || number > 0xFFFF) throw JsonError{std::string(what) + " past 65535"};
    return uint16_t(number);
}

// What the case gives beyond the machine: its data drive, keys and FLAG.
struct Rig {
    bool rigDrive = false;
    char dataDrive = 0;
    std::vector<uint16_t> keys, lateKeys;
    std::string flagPlace, flagLogFile, dumpFile;
    uint8_t flagExit = 0;
    std::string flagName;  // where the stand-in is once placed
    std::string flagLog;

    // FLAG.S: the tail, blanks (and control characters) at either end dropped, as one line.
    void LogFlag(const std::string& tail) {
        size_t first = 0, end = tail.size();
        while (first < end && static_cast<unsigned char>(tail[first]) <= ' ') ++first;
        while (end > first && static_cast<unsigned char>(tail[end - 1]) <= ' ') --end;
        flagLog += tail.substr(first, end - first) + "\r\n";
    }
};

void AddRigDrive(vpc::VirtualPc& pc, Rig& rig) {
    vpc::DriveSetup floppy;  // 1.44 MB, as FreeDOS's boot diskette
    floppy.removable = true;
    floppy.sectorsPerCluster = 1;
    floppy.totalClusters = 2847;
    floppy.rootEntries = 224;
    pc.Files().AddDrive('A', floppy);
    pc.Files().AddDirectory("A:\\VQ");
    pc.Files().AddDirectory("A:\\FLAG");
    pc.SetEnvironment({"COMSPEC=A:\\COMMAND.COM",
                       std::string("PATH=") + (rig.flagPlace == "path" ? "A:\\FLAG;" : "") + "A:\\VQ"});
    rig.rigDrive = true;
}

// The data drive as run_cases.py's vpc.py describes it from the image the
// batch machines would get: its geometry, free clusters, label and entries
// (parents first, in directory order).
void SetUpFixture(vpc::VirtualPc& pc, const Json& fixture, Rig& rig) {
    vpc::FileSystem& files = pc.Files();
    const std::string& letter = fixture["drive"].Text("drive");
    if (letter.size() != 1 || letter[0] < 'B' || letter[0] > 'Z') throw JsonError{"drive must be a letter B-Z"};
    char drive = letter[0];
    vpc::DriveSetup setup;
    setup.removable = fixture["removable"].Bool("removable");
    setup.writeProtected = !fixture["write_protected"].IsNull() && fixture["write_protected"].Bool("write_protected");
    setup.bytesPerSector = Word(fixture["bytes_per_sector"], "bytes_per_sector");
    setup.sectorsPerCluster = uint8_t(Word(fixture["sectors_per_cluster"], "sectors_per_cluster"));
    setup.totalClusters = Word(fixture["total_clusters"], "total_clusters");
    setup.rootEntries = Word(fixture["root_entries"], "root_entries");
    files.AddDrive(drive, setup);  // in place of the empty C: when it is a hard disk
    if (!fixture["label"].IsNull())
        files.AddVolumeLabel(drive, fixture["label"].Text("label"), uint32_t(fixture["label_time"].Number("label_time")));
    std::string root = std::string(1, drive) + ":\\";
    for (const Json& entry : fixture["entries"].Items("entries")) {
        std::string name = root + entry["name"].Text("name");
        auto attributes = uint8_t(entry["attr"].Number("attr"));
        auto time = uint32_t(entry["time"].Number("time"));
        if (entry["bytes"].IsNull()) files.AddDirectory(name, attributes, time);
        else files.AddFile(name, BytesFromHex(entry["bytes"].Text("bytes")), attributes, time);
    }
    files.SetFreeClusters(drive, Word(fixture["free_clusters"], "free_clusters"));
    files.SetCurrentDrive(drive);
    if (drive != 'C') files.RemoveDrive('C');
    rig.dataDrive = drive;
}

// DISKNEXT.S: the batch's next disk access, with the system's handlers in
// place: a disk reset, then a search of the current directory. A DOS that
// still holds a buffer it cannot write asks its question here (a RigError).
void DiskNext(vpc::VirtualPc& pc) {
    platform::Registers transferArea{};  // the new program's own, as DOS sets it
    transferArea.setAh(pc::dos::kSetDta);
    transferArea.ds = vpc::layout::kPrefix;
    transferArea.dx = pc::psp::kDefaultTransferArea;
    pc.CallInterrupt(pc::interrupt::kDos, transferArea);
    platform::Registers reset{};
    reset.setAh(pc::dos::kDiskReset);
    pc.CallInterrupt(pc::interrupt::kDos, reset);
    static const char pattern[] = "*.*";
    platform::FarPtr name = pc.AddressOf(pattern);
    platform::Registers search{};
    search.setAh(pc::dos::kFindFirst);
    search.cx = pc::dos::attr::kDirectory;
    search.ds = name.segment;
    search.dx = name.offset;
    pc.CallInterrupt(pc::interrupt::kDos, search);
}

void PlaceFlag(vpc::VirtualPc& pc, Rig& rig, const std::string& fullName) {
    rig.flagName = fullName;
    pc.AddProgram(fullName, [&rig](const vpc::ChildRun& run) {
        rig.LogFlag(run.tail);
        return vpc::ChildEnd{rig.flagExit};
    });
}

void DumpDirectory(const vpc::FileSystem& files, const std::string& directory, const std::string& prefix,
                   std::string& out) {
    for (const vpc::FileInfo& entry : files.Entries(directory)) {
        if ((entry.attributes & vpc::attr::kVolume) != 0) continue;
        bool isDirectory = (entry.attributes & vpc::attr::kDirectory) != 0;
        out += std::string(out.back() == '[' ? "" : ",") + "\n  {\"name\": " + JsonString(prefix + entry.name) +
               ", \"attr\": " + std::to_string(entry.attributes) + ", \"time\": " + std::to_string(entry.time) +
               ", \"bytes\": " + (isDirectory ? "null" : "\"" + HexBytes(entry.bytes) + "\"") + "}";
        if (isDirectory) DumpDirectory(files, directory + entry.name + "\\", prefix + entry.name + "\\", out);
    }
}

// The data drive's entries, each under its name from the root, and its label.
std::string Dump(const vpc::FileSystem& files, char drive) {
    std::string root = std::string(1, drive) + ":\\", label = "null";
    for (const vpc::FileInfo& entry : files.Entries(root))
        if ((entry.attributes & vpc::attr::kVolume) != 0) label = JsonString(entry.name);
    std::string out = "{\"label\": " + label + ", \"entries\": [";
    DumpDirectory(files, root, "", out);
    return out + "\n]}\n";
}

}  // namespace

int main(int argc, char** argv) {
    vpc::VirtualPc pc;
    pc.SetStdOut(vpc::StdOut::File);
    std::vector<std::string> runs, thens;
    std::string screenFile;
    Rig rig;
    std::string fixtureFile;
    vpc::Adapter adapter = vpc::Adapter::Vga;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) Usage("missing value after " + option);
        std::string value = argv[++i];
        if (option == "--run") {
            runs.push_back(value);
        } else if (option == "--then") {
            thens.push_back(value);
        } else if (option == "--dos") {
            size_t dot = value.find('.');
            if (dot == std::string::npos) Usage("--dos wants M.mm");
            pc.SetDosVersion(uint8_t(Number(value.substr(0, dot))), uint8_t(Number(value.substr(dot + 1))));
        } else if (option == "--date") {
            if (value.size() != 10) Usage("--date wants YYYY-MM-DD");
            pc.SetDate(uint16_t(Number(value.substr(0, 4))), uint8_t(Number(value.substr(5, 2))),
                       uint8_t(Number(value.substr(8, 2))));
        } else if (option == "--time") {
            if (value.size() != 8) Usage("--time wants HH:MM:SS");
            pc.SetTime(uint8_t(Number(value.substr(0, 2))), uint8_t(Number(value.substr(3, 2))),
                       uint8_t(Number(value.substr(6, 2))), 0);
        } else if (option == "--ems") {
            if (value == "off") continue;
            size_t slash = value.find('/');
            if (slash == std::string::npos) Usage("--ems wants FREE/TOTAL or off");
            pc.InstallEms(uint16_t(Number(value.substr(0, slash))), uint16_t(Number(value.substr(slash + 1))));
        } else if (option == "--ems-name") {
            pc.InstallEms(64, 128, value);
        } else if (option == "--stdout") {
            if (value != "file" && value != "device") Usage("--stdout wants file or device");
            pc.SetStdOut(value == "file" ? vpc::StdOut::File : vpc::StdOut::Device);
        } else if (option == "--prtsc") {
            pc.Byte(pc::bios::kPrintScreenStatusSegment, 0) = uint8_t(Number(value));
        } else if (option == "--memory-top") {
            pc.SetMemoryTop(uint16_t(Number(value, 16)));
        } else if (option == "--stdout-fail-after") {
            size_t colon = value.find(':');
            pc.FailStdOutAfter(Number(value.substr(0, colon)),
                               colon == std::string::npos ? 0 : uint16_t(Number(value.substr(colon + 1))));
        } else if (option == "--screen") {
            screenFile = value;
        } else if (option == "--break-at-write") {
            pc.CtrlBreakAtWrite(Number(value));
        } else if (option == "--fixture") {
            fixtureFile = value;
        } else if (option == "--keys") {
            rig.keys = KeyWords(value);
        } else if (option == "--late-keys") {
            rig.lateKeys = KeyWords(value);
        } else if (option == "--flag") {
            if (value != "path" && value != "tools" && value != "current") Usage("--flag wants path, tools or current");
            rig.flagPlace = value;
        } else if (option == "--flag-exit") {
            unsigned code = Number(value);
            if (code > 255) Usage("--flag-exit wants 0-255");
            rig.flagExit = uint8_t(code);
        } else if (option == "--flag-log") {
            rig.flagLogFile = value;
        } else if (option == "--dump") {
            rig.dumpFile = value;
        } else if (option == "--adapter") {
            size_t colon = value.find(':');
            std::string kind = value.substr(0, colon);
            unsigned rows = colon == std::string::npos ? 25 : Number(value.substr(colon + 1));
            if (kind == "mono") adapter = vpc::Adapter::Mono;
            else if (kind == "cga") adapter = vpc::Adapter::Cga;
            else if (kind == "ega") adapter = vpc::Adapter::Ega;
            else if (kind == "vga") adapter = vpc::Adapter::Vga;
            else Usage("--adapter wants mono, cga, ega or vga");
            bool egaClass = adapter == vpc::Adapter::Ega || adapter == vpc::Adapter::Vga;
            if (rows != 25 && !(egaClass && (rows == 43 || rows == 50))) Usage("--adapter: 43 or 50 rows need an EGA or VGA");
            pc.SetVideo(adapter, adapter == vpc::Adapter::Mono ? pc::video::kMonochromeMode : pc::video::kColour80,
                        uint8_t(rows));
        } else if (option == "--desqview") {
            pc.InstallDesqView(uint16_t(Number(value, 16)));
        } else if (option == "--pretend") {
            // DOSBox's DOS: done to set-attribute and set-date-and-time, nothing changed.
            if (value != "dosbox") Usage("--pretend wants dosbox");
            pc.Files().Pretend(pc::dos::kAttributes);
            pc.Files().Pretend(pc::dos::kFileTime);
        } else {
            Usage("unknown option " + option);
        }
    }
    if (runs.empty()) Usage("nothing to run");
    if (!rig.dumpFile.empty() && fixtureFile.empty()) Usage("--dump needs a --fixture");

    int errorLevel = 0;
    std::string output;
    try {
        if (!fixtureFile.empty() || !rig.flagPlace.empty()) AddRigDrive(pc, rig);
        if (!fixtureFile.empty()) SetUpFixture(pc, ParseJson(ReadHostFile(fixtureFile)), rig);
        if (rig.flagPlace == "path") PlaceFlag(pc, rig, "A:\\FLAG\\FLAG.EXE");
        if (rig.flagPlace == "tools") PlaceFlag(pc, rig, "A:\\VQ\\FLAG.EXE");
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string& commandLine = runs[i];
            if (i + 1 == runs.size()) {  // after the `before` lines, as the batch machines do it
                if (rig.flagPlace == "current") PlaceFlag(pc, rig, pc.Files().FullName("FLAG.EXE"));
                pc.TypeLateKeys(rig.lateKeys);
                pc.TypeKeys(rig.keys);
            }
            std::string tail;
            std::string name = ProgramName(commandLine, tail);
            if (name == "FLAG" && !rig.flagName.empty() && pc.Files().Exists(rig.flagName)) {
                rig.LogFlag(tail);
                errorLevel = rig.flagExit;
                output.clear();
                continue;
            }
            const ToolEntry& tool = FindTool(name);
            // As the batch machines clear it before the run whose screen they dump.
            if (!screenFile.empty() && &commandLine == &runs.back())
                pc.SetVideo(adapter, adapter == vpc::Adapter::Mono ? pc::video::kMonochromeMode : pc::video::kColour80, pc::video::kStandardRows);
            if (rig.rigDrive) pc.SetProgramPath("A:\\VQ\\" + name + ".EXE");
            errorLevel = pc.Run(tool.main, tail);
            output = pc.StdOutBytes();
            if (!pc.StdErrBytes().empty()) {
                std::cerr << "vpc: " << commandLine << " wrote to standard error: " << pc.StdErrBytes() << "\n";
                return kRigProblem;
            }
            if (pc.RuntimeVectorsInPlace()) {
                std::cerr << "vpc: " << commandLine << " ended with the run time's interrupt handlers still in place\n";
                return kRigProblem;
            }
        }
        // After the run, as the batch machines do them: they only have to get through.
        for (const std::string& commandLine : thens) {
            std::string tail;
            std::string name = ProgramName(commandLine, tail);
            if (name == "DISKNEXT") {
                DiskNext(pc);
                continue;
            }
            pc.Run(FindTool(name).main, tail);
            if (!pc.StdErrBytes().empty() || pc.RuntimeVectorsInPlace()) {
                std::cerr << "vpc: " << commandLine << " wrote to standard error or kept the run time's handlers\n";
                return kRigProblem;
            }
        }
        if (rig.flagPlace == "current" && pc.Files().Exists(rig.flagName)) pc.Files().Remove(rig.flagName);
        if (!rig.dumpFile.empty()) WriteHostFile(rig.dumpFile, Dump(pc.Files(), rig.dataDrive));
        if (!rig.flagLogFile.empty()) WriteHostFile(rig.flagLogFile, rig.flagLog);
    } catch (const vpc::RigError& error) {
        std::cerr << "vpc: " << error.what() << "\n";
        return kRigProblem;
    } catch (const JsonError& error) {
        std::cerr << "vpc: " << fixtureFile << ": " << error.message << "\n";
        return kRigProblem;
    } catch (const std::logic_error& error) {  // a number std::stoul could not read
        std::cerr << "vpc: " << fixtureFile << ": " << error.what() << "\n";
        return kRigProblem;
    }
    if (!screenFile.empty() && !WriteScreen(pc, screenFile)) {
        std::cerr << "vpc: cannot write " << screenFile << "\n";
        return kRigProblem;
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return errorLevel;
}
