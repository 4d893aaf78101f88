// vpc [machine options] --run "TOOL ARGS" [--run ...]
// Runs the command lines in turn on one virtual PC. The standard output of
// the last run goes to our standard output byte for byte; our exit status is
// its ERRORLEVEL; --screen FILE clears the screen before the last run and
// dumps it afterwards. A problem of the rig (or a tool writing to standard error)
// is reported on standard error with status 125.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ToolTable.h"
#include "platform/Pc.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace {

constexpr int kRigProblem = 125;

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "vpc: " << problem << "\n"
              << "usage: vpc [--dos M.mm] [--date YYYY-MM-DD] [--time HH:MM:SS] [--ems FREE/TOTAL|off]\n"
                 "           [--ems-name NAME] [--stdout file|device] [--prtsc BYTE] [--memory-top SEGMENT]\n"
                 "           [--stdout-fail-after BYTES[:DOSERROR]] [--break-at-write N] [--screen FILE]\n"
                 "           --run \"TOOL ARGS\"...\n";
    std::exit(kRigProblem);
}

unsigned Number(const std::string& text, int base = 10) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, base);
    if (text.empty() || *end != '\0') Usage("not a number: " + text);
    return unsigned(value);
}

// "SNAPKEY OFF" -> the tool's entry and the tail " OFF", as DOS stores it.
const ToolEntry& FindTool(const std::string& commandLine, std::string& tail) {
    // The program name ends at a blank or a TAB, as the command interpreter sees it.
    size_t blank = commandLine.find_first_of(" \t");
    std::string name = commandLine.substr(0, blank);
    tail = blank == std::string::npos ? "" : commandLine.substr(blank);
    size_t slash = name.find_last_of("\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.resize(name.size() - 4);
    for (const ToolEntry* tool = kTools; tool->name != nullptr; ++tool)
        if (name == tool->name) return *tool;
    Usage("no such tool: " + name);
}

// The 80x25 text screen as video memory holds it: character, attribute, ...
bool WriteScreen(vpc::VirtualPc& pc, const std::string& file) {
    std::string cells;
    for (uint8_t row = 1; row <= 25; ++row) {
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

}  // namespace

int main(int argc, char** argv) {
    vpc::VirtualPc pc;
    pc.SetStdOut(vpc::StdOut::File);
    std::vector<std::string> runs;
    std::string screenFile;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) Usage("missing value after " + option);
        std::string value = argv[++i];
        if (option == "--run") {
            runs.push_back(value);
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
        } else {
            Usage("unknown option " + option);
        }
    }
    if (runs.empty()) Usage("nothing to run");

    int errorLevel = 0;
    try {
        for (const std::string& commandLine : runs) {
            std::string tail;
            const ToolEntry& tool = FindTool(commandLine, tail);
            // As the batch machines clear it before the run whose screen they dump.
            if (!screenFile.empty() && &commandLine == &runs.back()) pc.SetVideo(pc::video::kColour80, 25);
            errorLevel = pc.Run(tool.main, tail);
            if (!pc.StdErrBytes().empty()) {
                std::cerr << "vpc: " << commandLine << " wrote to standard error: " << pc.StdErrBytes() << "\n";
                return kRigProblem;
            }
            if (pc.RuntimeVectorsInPlace()) {
                std::cerr << "vpc: " << commandLine << " ended with the run time's interrupt handlers still in place\n";
                return kRigProblem;
            }
        }
    } catch (const vpc::RigError& error) {
        std::cerr << "vpc: " << error.what() << "\n";
        return kRigProblem;
    }
    if (!screenFile.empty() && !WriteScreen(pc, screenFile)) {
        std::cerr << "vpc: cannot write " << screenFile << "\n";
        return kRigProblem;
    }
    std::string output = pc.StdOutBytes();
    std::fwrite(output.data(), 1, output.size(), stdout);
    return errorLevel;
}
