#include "common/ConOut.h"

#include "platform/Pc.h"
#include "runtime/Runtime.h"

bool ConOutOpen;

namespace {

constexpr uint16_t kBufferSize = 128;

runtime::ExitProc previousExitStep;
bool toDevice;
uint8_t buffer[kBufferSize];
uint16_t buffered;

void WriteToDos(const void* chars, uint16_t count) {
    platform::FarPtr address = platform::AddressOf(chars);
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kWriteHandle << 8);
    registers.bx = pc::dos::kStandardOutput;
    registers.cx = count;
    registers.ds = address.segment;
    registers.dx = address.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    if (registers.carry()) runtime::RunError(registers.ax);
    if (registers.ax < count) runtime::RunError(runtime::error::kDiskWrite);
}

void Flush() {
    uint16_t count = buffered;
    buffered = 0;
    if (count != 0) WriteToDos(buffer, count);
}

void Open() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kIoctl << 8 | pc::dos::kIoctlGetDeviceInfo);
    registers.bx = pc::dos::kStandardOutput;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    toDevice = !registers.carry() && (registers.dx & pc::dos::kDeviceInfoIsDevice) != 0;
    buffered = 0;
    ConOutOpen = true;
}

void Put(const char* chars, uint16_t count) {
    if (!ConOutOpen) Open();
    if (toDevice) {
        if (count != 0) WriteToDos(chars, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        buffer[buffered++] = uint8_t(chars[i]);
        if (buffered == kBufferSize) Flush();
    }
}

uint16_t TextLength(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

void ExitStep() {
    runtime::ExitStep = previousExitStep;
    if (ConOutOpen) {
        ConOutOpen = false;  // before the last write, which may itself end the tool
        Flush();
    }
}

}  // namespace

void ConOutStart() {
    previousExitStep = runtime::ExitStep;
    runtime::ExitStep = ExitStep;
}

void ConFlush() { Flush(); }

void ConWrite(const ShortStr& text) { Put(text.Chars(), text.Length()); }
void ConWrite(const char* text) { Put(text, TextLength(text)); }
void ConWriteLn(const ShortStr& text) { ConWrite(text); ConWriteLn(); }
void ConWriteLn(const char* text) { ConWrite(text); ConWriteLn(); }
void ConWriteLn() { Put("\r\n", 2); }
