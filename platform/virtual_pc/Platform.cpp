// The seam on the virtual PC: every call goes to the machine the test set up.
#include "platform/Platform.h"

#include <cstring>

#include "platform/Pc.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace platform {

void CallInterrupt(uint8_t number, Registers& registers) { vpc::VirtualPc::Active().CallInterrupt(number, registers); }
void CallFar(FarPtr entry, Registers& registers) { vpc::VirtualPc::Active().CallFar(entry, registers); }
uint16_t ProbeProcessor() { return vpc::VirtualPc::Active().Processor(); }
FarPtr AddressOf(const void* nearObject) { return vpc::VirtualPc::Active().AddressOf(nearObject); }
void* NearPointer(FarPtr address) { return vpc::VirtualPc::Active().NearPointer(address); }

uint8_t PeekByte(FarPtr address) { return *vpc::VirtualPc::Active().Read(address, 1); }

uint16_t PeekWord(FarPtr address) {
    const uint8_t* bytes = vpc::VirtualPc::Active().Read(address, 2);
    return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t PeekDword(FarPtr address) {
    const uint8_t* bytes = vpc::VirtualPc::Active().Read(address, 4);
    return uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

void PokeByte(FarPtr address, uint8_t value) { *vpc::VirtualPc::Active().Resolve(address, 1) = value; }

void PokeWord(FarPtr address, uint16_t value) {
    uint8_t* bytes = vpc::VirtualPc::Active().Resolve(address, 2);
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

void CopyFar(FarPtr destination, FarPtr source, uint16_t count) {
    vpc::VirtualPc& pc = vpc::VirtualPc::Active();
    const uint8_t* from = pc.Read(source, count);
    uint8_t* to = pc.Resolve(destination, count);
    for (uint16_t i = 0; i < count; ++i) to[i] = from[i];  // forwards, as REP MOVSB
}

void FillFarWords(FarPtr destination, uint16_t value, uint16_t count) {
    uint8_t* to = vpc::VirtualPc::Active().Resolve(destination, uint32_t(count) * 2);
    for (uint16_t i = 0; i < count; ++i) {
        to[2 * i] = uint8_t(value);
        to[2 * i + 1] = uint8_t(value >> 8);
    }
}

void CopyFarWords(FarPtr destination, FarPtr source, uint16_t count) {
    vpc::VirtualPc& pc = vpc::VirtualPc::Active();
    const uint8_t* from = pc.Read(source, uint32_t(count) * 2);
    uint8_t* to = pc.Resolve(destination, uint32_t(count) * 2);
    std::memmove(to, from, size_t(count) * 2);
}

uint8_t InPort(uint16_t port) { return vpc::VirtualPc::Active().InPort(port); }
void OutPort(uint16_t port, uint8_t value) { vpc::VirtualPc::Active().OutPort(port, value); }

ProgramLayout Layout() { return vpc::VirtualPc::Active().Layout(); }

FarPtr HandlerAddress(Handler handler) { return FarPtr{uint16_t(handler), vpc::layout::kRuntimeHandlers}; }

// After the run time's handlers, where the stand-in for the entry's code is.
FarPtr MouseEventEntry() { return FarPtr{uint16_t(Handler::CriticalError) + 1, vpc::layout::kRuntimeHandlers}; }

uint16_t HoldInterrupts() { return vpc::VirtualPc::Active().HoldInterrupts(); }
void ResumeInterrupts(uint16_t heldFlags) { vpc::VirtualPc::Active().ResumeInterrupts(heldFlags); }

FarPtr CodePlace(const void*) { return FarPtr{0, 0}; }

void Terminate(uint8_t code) { throw vpc::ProgramEnded{code}; }

}  // namespace platform
