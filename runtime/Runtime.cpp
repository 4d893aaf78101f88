#include "runtime/Runtime.h"

#include "platform/Pc.h"
#include "runtime/Heap.h"

namespace runtime {

ExitProc ExitStep;

namespace {

struct TakenVector {
    uint8_t number;
    platform::Handler handler;
};
constexpr TakenVector kTakenVectors[] = {
    {pc::interrupt::kDivideError, platform::Handler::DivideError},
    {pc::interrupt::kCtrlBreak, platform::Handler::CtrlBreak},
    {pc::interrupt::kCriticalError, platform::Handler::CriticalError},
};
constexpr uint8_t kTakenCount = sizeof kTakenVectors / sizeof kTakenVectors[0];

platform::FarPtr otherVectors[kTakenCount];  // while ours are in place: the system's
bool errorPending;
bool breakHeld;
bool breakPending;
uint16_t errorCode;
platform::FarPtr errorPlace;

platform::FarPtr GetVector(uint8_t number) {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kGetVector << 8 | number);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return platform::FarPtr{registers.bx, registers.es};
}

void SetVector(uint8_t number, platform::FarPtr handler) {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kSetVector << 8 | number);
    registers.ds = handler.segment;
    registers.dx = handler.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
}

bool oursInPlace;

void TakeVectors() {
    for (uint8_t i = 0; i < kTakenCount; ++i) {
        otherVectors[i] = GetVector(kTakenVectors[i].number);
        SetVector(kTakenVectors[i].number, platform::HandlerAddress(kTakenVectors[i].handler));
    }
    oursInPlace = true;
}

char* AppendDecimal(char* out, uint16_t value) {
    char digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0) *out++ = digits[--count];
    return out;
}

char* AppendHex4(char* out, uint16_t value) {
    for (int8_t shift = 12; shift >= 0; shift -= 4) *out++ = "0123456789ABCDEF"[(value >> shift) & 15];
    return out;
}

// Written straight to DOS: the output stream is closed by now, and a failure
// here has nowhere left to be reported. A heap that ran out is said in
// words: a user can act on that, not on the place in the code.
void WriteRuntimeErrorLine() {
    bool words = errorCode == error::kHeapOverflow;
    char line[40];
    char* out = line;
    for (const char* part = words ? kInsufficientMemory : "Runtime error "; *part; ++part) *out++ = *part;
    if (!words) {
        out = AppendDecimal(out, errorCode);
        for (const char* part = " at "; *part; ++part) *out++ = *part;
        out = AppendHex4(out, errorPlace.segment);
        *out++ = ':';
        out = AppendHex4(out, errorPlace.offset);
        *out++ = '.';
    }
    *out++ = '\r';
    *out++ = '\n';
    platform::FarPtr buffer = platform::AddressOf(line);
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kWriteHandle << 8);
    registers.bx = pc::dos::kStandardOutput;
    registers.cx = uint16_t(out - line);
    registers.ds = buffer.segment;
    registers.dx = buffer.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
}

void Start() {
    HeapStart();
    TakeVectors();
}

}  // namespace

uint16_t PrefixSegment() { return platform::Layout().prefixSegment; }

void SwapVectors() {
    for (uint8_t i = 0; i < kTakenCount; ++i) {
        platform::FarPtr current = GetVector(kTakenVectors[i].number);
        SetVector(kTakenVectors[i].number, otherVectors[i]);
        otherVectors[i] = current;
    }
    oursInPlace = !oursInPlace;
}

void HoldBreak() { breakHeld = true; }

void ReleaseBreak() {
    breakHeld = false;
    if (breakPending) ExitProgram(error::kCtrlBreakExitCode);
}

void ExitProgram(uint16_t code) {
    // An exit step may end the program again (a failed final write): the
    // chain then simply goes on from where it stands.
    uint16_t exitCode = code;
    while (ExitStep != nullptr) {
        ExitProc step = ExitStep;
        ExitStep = nullptr;
        step();
    }
    if (errorPending) {
        WriteRuntimeErrorLine();
        exitCode = errorCode;
    }
    if (oursInPlace) SwapVectors();
    platform::Terminate(uint8_t(exitCode));
}

void RunErrorAt(uint16_t code, platform::FarPtr place) {
    errorPending = true;
    errorCode = code;
    errorPlace = place;
    ExitProgram(code);
}

__attribute__((noinline)) void RunError(uint16_t code) {
    RunErrorAt(code, platform::CodePlace(__builtin_return_address(0)));
}

}  // namespace runtime

void RuntimeMain() {
    runtime::Start();
    ProgramMain();
    runtime::ExitProgram(0);
}

// While breaks are held this runs inside the DOS call that noticed the
// break, so it may not call DOS itself.
void RuntimeCtrlBreak() {
    if (runtime::breakHeld) {
        runtime::breakPending = true;
        return;
    }
    runtime::ExitProgram(runtime::error::kCtrlBreakExitCode);
}

void RuntimeDivideError(uint32_t faultOffset) {
    runtime::RunErrorAt(runtime::error::kDivisionByZero,
                        platform::CodePlace(reinterpret_cast<const void*>(uintptr_t(faultOffset))));
}
