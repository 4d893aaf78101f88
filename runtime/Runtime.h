// The run time every tool starts on: its start-up step, the chain of exit
// steps, run-time errors and the interrupt handlers it owns while the tool
// runs.
#pragma once

#include "platform/Platform.h"

namespace runtime {

using ExitProc = void (*)();

// The exit step installed last. A module that installs one keeps the value it
// replaces and puts it back when its own step runs, so that the chain goes on
// to the step installed before it.
extern ExitProc ExitStep;

namespace error {
constexpr uint16_t kDiskRead = 100;
constexpr uint16_t kDiskWrite = 101;
constexpr uint16_t kDivisionByZero = 200;
constexpr uint16_t kHeapOverflow = 203;
constexpr uint16_t kCtrlBreakExitCode = 255;
}  // namespace error

// The line a heap request that cannot be met ends the program with, after
// its exit steps, instead of the run-time error's place.
constexpr const char* kInsufficientMemory = "Insufficient memory";

// Runs the exit steps, last installed first, and ends the program with
// `code`; DOS keeps its low byte as the ERRORLEVEL.
[[noreturn]] void ExitProgram(uint16_t code);

// Ends the program with run-time error `code` at the place that called it:
// exit steps first, then the line "Runtime error N at SSSS:OOOO." (203:
// kInsufficientMemory); the exit code is `code`.
[[noreturn]] void RunError(uint16_t code);
[[noreturn]] void RunErrorAt(uint16_t code, platform::FarPtr place);

uint16_t PrefixSegment();

// Ctrl-Break held off, for a few DOS calls that must not be parted (a file
// deleted and another given its name). While held, a break DOS notices is
// only recorded and DOS carries on; ReleaseBreak then ends the program as the
// break would have, exit steps and all.
void HoldBreak();
void ReleaseBreak();

// Exchanges the vectors the run time has taken over with the ones it found,
// so that a child program runs with the system's handlers; a second call
// takes them back.
void SwapVectors();

}  // namespace runtime
