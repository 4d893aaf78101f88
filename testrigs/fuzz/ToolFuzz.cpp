// One tool's main routine on a virtual PC made from the input: its command
// tail, the machine, the files on C:, the keys and failing DOS calls. Built
// once per tool: FUZZ_TOOL_MAIN names the routine, FUZZ_TOOL_CODES the
// ERRORLEVELs it may end with, FUZZ_TOOL_NAME the tool whose own checks of
// the disk apply.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzMachine.h"
#include "runtime/Runtime.h"

void FUZZ_TOOL_MAIN();

namespace {

const std::vector<int> kToolCodes{FUZZ_TOOL_CODES};

std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(output.substr(start, end - start));
    return lines;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name the tool printed that the rig can look up: whole, and as DOS saw it.
bool Plain(const std::string& name) {
    if (name.size() > 127) return false;
    for (char c : name)
        if (uint8_t(c) < 32) return false;
    return true;
}

// What a tool says it did is what the disk shows afterwards.
struct AfterRun {
    vpc::VirtualPc& machine;
    const fuzz::Setup& setup;
    const std::map<std::string, vpc::FileInfo>& before;
    const std::vector<std::string>& directories;
    int code;
};

// "NAME changed to hidden." (after a question on the same line, perhaps):
// the entry's hidden bit is as the last such line says.
void CheckHide(const AfterRun& run) {
    std::map<std::string, bool> hidden;
    for (std::string line : Lines(run.machine.StdOutBytes())) {
        size_t question = line.rfind("? ");
        if (question != std::string::npos) line = line.substr(question + 2);
        if (line.compare(0, 13, "Subdirectory ") == 0) line = line.substr(13);
        for (bool unhide : {false, true}) {
            std::string end = unhide ? " changed to unhidden." : " changed to hidden.";
            if (EndsWith(line, end)) hidden[line.substr(0, line.size() - end.size())] = !unhide;
        }
    }
    for (const auto& [name, bit] : hidden) {
        if (!Plain(name)) continue;
        if (!run.machine.Files().Exists(name)) fuzz::Fail("HIDE changed " + name + ", which is not there");
        bool is = (run.machine.Files().Info(name).attributes & vpc::attr::kHidden) != 0;
        if (is != bit) fuzz::Fail("HIDE said " + name + (bit ? " is hidden" : " is not hidden"));
    }
}

// "File wiped" means every byte holds the last pattern; "and erased" that the
// file is gone.
void CheckShredix(const AfterRun& run) {
    const std::string output = run.machine.StdOutBytes();
    size_t at = output.find("Wiping file \"");
    if (at == std::string::npos || !Has(output, "File wiped")) return;
    size_t start = at + 13, end = output.find('"', start);
    std::string name = output.substr(start, end - start), full;
    if (!Plain(name)) return;
    try {
        full = run.machine.Files().FullName(name);
    } catch (const vpc::RigError&) {
        return;
    }
    auto old = run.before.find(full);
    if (old == run.before.end()) return;
    if (Has(output, "File wiped and erased")) {
        if (run.machine.Files().Exists(full)) fuzz::Fail("SHREDIX erased " + full + ", which is still there");
        return;
    }
    // A cut or delete that DOS did not make leaves the file as DOS left it.
    if (Has(output, "Error erasing") || Has(output, "DOS did not make") || !Has(output, "File wiped\r\n")) return;
    const char pattern = Has(output, "final pass and verification") ? char(246) : char(0);
    std::string bytes = run.machine.Files().Info(full).bytes;
    if (bytes != std::string(old->second.bytes.size(), pattern)) fuzz::Fail("SHREDIX left other bytes in " + full);
}

// In a run without failures, each "Copying IN to OUT" left OUT with IN's
// bytes and stamp, no temporary file stays, and the ERRORLEVEL says whether
// something was copied.
void CheckMirrix(const AfterRun& run) {
    const std::string output = run.machine.StdOutBytes();
    if (run.setup.anyFault || run.setup.stdoutFails || run.setup.ctrlBreak) return;
    for (const char* sign : {"*** Test Mode Active ***", "failed", "won't fit", "Recopying", "Bypassed", "aborted",
                             "Runtime error", runtime::kInsufficientMemory, "kept as",
                             "DOS did not make"})
        if (Has(output, sign)) return;
    std::vector<std::pair<std::string, std::string>> copies;
    for (const std::string& line : Lines(output)) {
        size_t copying = line.rfind("Copying "), updating = line.rfind("Updating ");
        size_t at = copying == std::string::npos ? updating
                    : updating == std::string::npos ? copying
                                                     : std::max(copying, updating);
        if (at == std::string::npos) continue;
        size_t verb = line.find(' ', at);
        size_t to = line.find(" to ", verb + 1);
        if (to == std::string::npos) continue;
        copies.emplace_back(line.substr(verb + 1, to - verb - 1), line.substr(to + 4));
    }
    std::map<std::string, std::string> last;  // output -> input
    std::map<std::string, bool> written;
    for (const auto& [in, out] : copies) {
        if (written.count(in) == 0) last[out] = in;
        else last.erase(out);  // its input had been written over by then
        written[out] = true;
    }
    for (const auto& [out, in] : last) {
        auto source = run.before.find(in);
        if (!Plain(out) || source == run.before.end()) continue;
        if (!run.machine.Files().Exists(out)) fuzz::Fail("MIRRIX copied to " + out + ", which is not there");
        vpc::FileInfo copy = run.machine.Files().Info(out);
        if (copy.bytes != source->second.bytes || copy.time != source->second.time)
            fuzz::Fail("MIRRIX left " + out + " unlike " + in);
    }
    for (const std::string& directory : run.directories)
        if (run.machine.Files().Exists(directory + "FILESPEC.$$$") && run.before.count(directory + "FILESPEC.$$$") == 0)
            fuzz::Fail("MIRRIX left a temporary file in " + directory);
    if (run.code != 99 && run.code != (copies.empty() ? 0 : 1))
        fuzz::Fail("ERRORLEVEL " + std::to_string(run.code) + " after " + std::to_string(copies.size()) + " copies");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc machine;
    fuzz::Setup setup = fuzz::SetUpMachine(machine, in);
    std::vector<std::string> directories = fuzz::SetUpFiles(machine, in);
    fuzz::SetUpKeys(machine, in);
    fuzz::SetUpFaults(machine, in, setup);
    fuzz::Context = "tail \"" + tail.text + "\"";

    std::map<std::string, vpc::FileInfo> before = fuzz::Snapshot(machine, directories);
    int code = fuzz::Run(machine, tail, FUZZ_TOOL_MAIN);
    if (fuzz::Showing()) {
        std::string calls = "DOS file calls:";
        for (const auto& [service, name] : machine.Files().Calls()) calls += " " + std::to_string(service) + " " + name + ";";
        fuzz::Show(calls);
        fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + machine.StdOutBytes());
    }

    fuzz::CheckEnd(machine, setup, code, kToolCodes);

    const std::string tool = FUZZ_TOOL_NAME;
    AfterRun run{machine, setup, before, directories, code};
    if (tool == "HIDE") CheckHide(run);
    if (tool == "SHREDIX") CheckShredix(run);
    if (tool == "MIRRIX") CheckMirrix(run);
    return 0;
}
