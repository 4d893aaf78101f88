// One tool's main routine on a virtual PC made from the input: its command
// tail, the machine, the files on C:, the keys and failing DOS calls. Built
// once per tool: FUZZ_TOOL_MAIN names the routine, FUZZ_TOOL_CODES the
// ERRORLEVELs it may end with.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzMachine.h"

void FUZZ_TOOL_MAIN();

namespace {

const int kToolCodes[] = {FUZZ_TOOL_CODES};
constexpr int kCtrlBreakCode = 255;

// "Runtime error N at SSSS:OOOO." ends the output of a run that ended with N.
bool EndsWithRuntimeError(const std::string& output, int code) {
    std::string line = "Runtime error " + std::to_string(code) + " at ";
    size_t at = output.rfind(line);
    return at != std::string::npos && output.size() - at == line.size() + 12 &&
           output.compare(output.size() - 3, 3, ".\r\n") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc pc;
    fuzz::Setup setup = fuzz::SetUpMachine(pc, in);
    fuzz::SetUpFiles(pc, in);
    fuzz::SetUpKeys(pc, in);
    fuzz::SetUpFaults(pc, in, setup);
    fuzz::Context = "tail \"" + tail.text + "\"";

    int code = fuzz::Run(pc, tail, FUZZ_TOOL_MAIN);
    fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + pc.StdOutBytes());

    if (!pc.StdErrBytes().empty()) fuzz::Fail("a write to standard error: " + pc.StdErrBytes());
    if (pc.RuntimeVectorsInPlace()) fuzz::Fail("the run time's vectors stayed in place");
    if (pc.Files().HandlesLeftOpen() != 0 && !setup.closeFails)
        fuzz::Fail(std::to_string(pc.Files().HandlesLeftOpen()) + " file handles left open");
    bool known = std::find(std::begin(kToolCodes), std::end(kToolCodes), code) != std::end(kToolCodes) ||
                 (setup.ctrlBreak && code == kCtrlBreakCode) || EndsWithRuntimeError(pc.StdOutBytes(), code);
    // A failing standard output may have taken the runtime error line too.
    if (!known && !setup.stdoutFails) fuzz::Fail("ERRORLEVEL " + std::to_string(code) + " after: " + pc.StdOutBytes());
    return 0;
}
