// The seam on the real machine: interrupts through the vector table, far
// memory through FS (which compiled code never uses), ports with IN and OUT.
#include "platform/Platform.h"
#include "platform/Pc.h"

extern "C" {
void DosCallInterrupt(uint32_t number, platform::Registers* registers);
uint16_t DosProbeProcessor();  // platform/dos/CpuProbe.S
extern uint16_t DosPrefixSegment;
extern uint16_t DosMemoryTop;
extern char __stack_end[];
extern char DosCtrlBreakHandler[], DosDivideErrorHandler[], DosCriticalErrorHandler[];
}

namespace platform {
namespace {

uint16_t DataSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t CodeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t NearOffset(const void* pointer) { return uint16_t(uint32_t(pointer)); }

}  // namespace

void CallInterrupt(uint8_t number, Registers& registers) { DosCallInterrupt(number, &registers); }

void CallFar(FarPtr entry, Registers& registers) {
    // Every general register is passed, so the entry point is reached
    // through an absolute address; a driver may use the registers' upper
    // halves, so they are all given and taken back whole.
    static FarPtr target;
    target = entry;
    uint32_t ax = registers.ax, bx = registers.bx, cx = registers.cx, dx = registers.dx, si = registers.si,
             di = registers.di;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "lcallw *%6\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp\n\t"
                 "cld"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di)
                 : "m"(target)
                 : "memory", "cc");
    registers.ax = uint16_t(ax);
    registers.bx = uint16_t(bx);
    registers.cx = uint16_t(cx);
    registers.dx = uint16_t(dx);
    registers.si = uint16_t(si);
    registers.di = uint16_t(di);
}

uint16_t ProbeProcessor() { return DosProbeProcessor(); }

FarPtr AddressOf(const void* nearObject) { return FarPtr{NearOffset(nearObject), DataSegment()}; }

void* NearPointer(FarPtr address) {
    return reinterpret_cast<void*>(uint32_t(uint16_t(address.segment - DataSegment())) * pc::memory::kParagraphBytes + address.offset);
}

uint8_t PeekByte(FarPtr address) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value) : "r"(address.segment), "r"(uint32_t(address.offset)) : "memory");
    return value;
}

uint16_t PeekWord(FarPtr address) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value) : "r"(address.segment), "r"(uint32_t(address.offset)) : "memory");
    return value;
}

uint32_t PeekDword(FarPtr address) {
    uint32_t value;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%k2), %0"
                 : "=r"(value) : "r"(address.segment), "r"(uint32_t(address.offset)) : "memory");
    return value;
}

void PokeByte(FarPtr address, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                 : : "r"(address.segment), "r"(uint32_t(address.offset)), "q"(value) : "memory");
}

void PokeWord(FarPtr address, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%k1)"
                 : : "r"(address.segment), "r"(uint32_t(address.offset)), "r"(value) : "memory");
}

void CopyFar(FarPtr destination, FarPtr source, uint16_t count) {
    uint32_t si = source.offset, di = destination.offset, cx = count;
    asm volatile("pushw %%ds\n\t"
                 "movw %w3, %%ds\n\t"
                 "movw %w4, %%es\n\t"
                 "rep movsb\n\t"
                 "popw %%ds\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(source.segment), "r"(destination.segment)
                 : "memory");
}

void FillFarWords(FarPtr destination, uint16_t value, uint16_t count) {
    uint32_t di = destination.offset, cx = count;
    asm volatile("movw %w3, %%es\n\t"
                 "rep stosw\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(value), "r"(destination.segment)
                 : "memory");
}

void CopyFarWords(FarPtr destination, FarPtr source, uint16_t count) {
    if (count == 0) return;
    uint32_t from = uint32_t(source.segment) * pc::memory::kParagraphBytes + source.offset;
    uint32_t to = uint32_t(destination.segment) * pc::memory::kParagraphBytes + destination.offset;
    // A destination inside the source above its start is copied from the
    // last word down, lest the copy overwrite words it has still to read.
    uint8_t downwards = to > from && to < from + uint32_t(count) * 2;
    uint32_t last = downwards ? uint32_t(count - 1) * 2 : 0;
    uint32_t si = source.offset + last, di = destination.offset + last, cx = count;
    asm volatile("pushw %%ds\n\t"
                 "movw %w3, %%ds\n\t"
                 "movw %w4, %%es\n\t"
                 "testb %5, %5\n\t"
                 "jz 1f\n\t"
                 "std\n"
                 "1:\trep movsw\n\t"
                 "cld\n\t"
                 "popw %%ds\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(source.segment), "r"(destination.segment), "q"(downwards)
                 : "memory", "cc");
}

uint8_t InPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void OutPort(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

ProgramLayout Layout() {
    uint16_t data = DataSegment();
    return ProgramLayout{DosPrefixSegment, data, uint16_t(data + (uint32_t(__stack_end) >> pc::memory::kParagraphShift)), DosMemoryTop};
}

FarPtr HandlerAddress(Handler handler) {
    const char* entry = handler == Handler::DivideError ? DosDivideErrorHandler
                      : handler == Handler::CtrlBreak   ? DosCtrlBreakHandler
                                                        : DosCriticalErrorHandler;
    return FarPtr{NearOffset(entry), CodeSegment()};
}

uint16_t HoldInterrupts() {
    uint16_t flags;
    asm volatile("pushfw\n\tcli\n\tpopw %0" : "=r"(flags) : : "memory");
    return flags;
}

void ResumeInterrupts(uint16_t heldFlags) {
    if ((heldFlags & pc::flags::kInterrupts) != 0) asm volatile("sti" : : : "memory");
}

FarPtr CodePlace(const void* returnAddress) {
    // Segments count from the start of the load image, as a map file shows them.
    return FarPtr{NearOffset(returnAddress), uint16_t(CodeSegment() - (DosPrefixSegment + pc::psp::kParagraphs))};
}

void Terminate(uint8_t code) {
    Registers registers{};
    registers.ax = uint16_t(pc::dos::kTerminate << 8 | code);
    CallInterrupt(pc::interrupt::kDos, registers);
    __builtin_unreachable();
}

}  // namespace platform
