// The command tail split by CmdLine and by the run time's ParamStr, checked
// against what every split must keep: each character that is not a
// separator ends up in exactly one item, in its order, and no item holds a
// separator.
#include <cstdint>
#include <string>

#include "FuzzMachine.h"
#include "common/CmdLine.h"
#include "runtime/ProgramArgs.h"

namespace {

constexpr size_t kMaxTail = 127;

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void CheckCmdLine(const std::string& tail) {
    std::string switches, params;
    for (int16_t n = 1; n <= CmdSwitchCount(); ++n) {
        std::string item = fuzz::Text(CmdSwitch(n));
        if (item.find_first_of(" \t/") != std::string::npos) fuzz::Fail("switch with a separator: " + item);
        switches += item;
    }
    for (int16_t n = 1; n <= CmdParamCount(); ++n) {
        std::string item = fuzz::Text(CmdParam(n));
        if (item.empty() || item.find_first_of(" \t/") != std::string::npos) fuzz::Fail("bad parameter: " + item);
        params += item;
    }
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(CmdSwitchCount() + 1), int16_t(INT16_MIN)})
        if (!CmdSwitch(n).Empty()) fuzz::Fail("a switch at position " + std::to_string(n));
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(CmdParamCount() + 1), int16_t(INT16_MAX)})
        if (!CmdParam(n).Empty()) fuzz::Fail("a parameter at position " + std::to_string(n));

    // Every slash starts a switch, so there are as many switches as slashes.
    int16_t slashes = 0;
    std::string inSwitches, inParams;
    bool inSwitch = false;
    for (char c : tail) {
        if (c == '/') {
            ++slashes;
            inSwitch = true;
        } else if (c == ' ' || c == '\t') {
            inSwitch = false;
        } else {
            (inSwitch ? inSwitches : inParams) += inSwitch ? Upper(c) : c;
        }
    }
    if (CmdSwitchCount() != slashes) fuzz::Fail("switch count " + std::to_string(CmdSwitchCount()));
    if (switches != inSwitches) fuzz::Fail("switch characters: " + switches);
    if (params != inParams) fuzz::Fail("parameter characters: " + params);
}

void CheckParamStr(const std::string& tail) {
    std::string words, expected;
    uint8_t count = runtime::ParamCount();
    for (uint8_t n = 1; n <= count; ++n) {
        std::string word = fuzz::Text(runtime::ParamStr(n));
        if (word.empty()) fuzz::Fail("an empty word");
        for (char c : word)
            if (uint8_t(c) <= 32) fuzz::Fail("a word with a separator: " + word);
        words += word;
    }
    if (!runtime::ParamStr(0).Empty() || !runtime::ParamStr(uint8_t(count + 1)).Empty())
        fuzz::Fail("a word outside the count");
    for (char c : tail)
        if (uint8_t(c) > 32) expected += c;
    if (words != expected) fuzz::Fail("word characters: " + words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc machine;
    uint8_t memory = in.Byte();
    if (memory != 0) machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + memory * 0x10));
    std::string seen = tail.text.substr(0, std::min<size_t>(tail.length, kMaxTail));
    bool parsed = false;
    int code = fuzz::Run(machine, tail, [&] {
        CmdLineStart();
        parsed = true;
        CheckCmdLine(seen);
        CheckParamStr(seen);
    });
    // Only a heap too small for the nodes may stop the parse, with error 203.
    if (!parsed && code != 203) fuzz::Fail("the parse ended with " + std::to_string(code));
    if (parsed && code != 0) fuzz::Fail("ERRORLEVEL " + std::to_string(code));
    return 0;
}
