// The platform seam: the only way code above it reaches DOS, the BIOS,
// drivers, memory outside the data segment and I/O ports. Two implementations
// exist: platform/dos (the real machine) and platform/virtual_pc (the host-side
// machine the unit tests set up). Nothing above this header knows which one
// it is linked with.
#pragma once

#include "base/Types.h"
#include "platform/Pc.h"

namespace platform {

// A real-mode address. Offset first, as a far pointer lies in memory.
struct FarPtr {
    uint16_t offset;
    uint16_t segment;
};

// The registers an interrupt service reads and returns. Flags come back only.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    void setAh(uint8_t value) { ax = uint16_t((ax & 0x00FF) | (value << 8)); }
    void setAl(uint8_t value) { ax = uint16_t((ax & 0xFF00) | value); }
    bool carry() const { return (flags & pc::flags::kCarry) != 0; }
};
// platform/dos/Start.S reads and writes the record at these offsets.
static_assert(__builtin_offsetof(Registers, ax) == 0 && __builtin_offsetof(Registers, bx) == 2 &&
                  __builtin_offsetof(Registers, cx) == 4 && __builtin_offsetof(Registers, dx) == 6 &&
                  __builtin_offsetof(Registers, si) == 8 && __builtin_offsetof(Registers, di) == 10 &&
                  __builtin_offsetof(Registers, bp) == 12 && __builtin_offsetof(Registers, ds) == 14 &&
                  __builtin_offsetof(Registers, es) == 16 && __builtin_offsetof(Registers, flags) == 18,
              "the start-up code's offsets of the registers");
static_assert(sizeof(Registers) == 20, "the start-up code's size of the registers");

// Runs software interrupt `number` with `registers` loaded; they hold the
// results afterwards. A pointer a service needs is passed as segment and
// offset: see AddressOf.
void CallInterrupt(uint8_t number, Registers& registers);

// Far-calls a driver's entry point (an XMS driver's) with AX, BX, CX, DX,
// SI and DI loaded; they hold the results afterwards. DS, ES, BP and the
// flags are not passed either way.
void CallFar(FarPtr entry, Registers& registers);

// Identifies the processor and its coprocessor by how they behave: the word
// of pc::cpu (processor code, coprocessor bits, the defective bit).
uint16_t ProbeProcessor();

// The real-mode address of an object in near memory (data, stack, near heap),
// for handing it to a service. It neither reads nor writes the object, so a
// buffer a service is to fill may be handed over unset.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((access(none, 1)))
#endif
FarPtr AddressOf(const void* nearObject);

// The near pointer of an address inside the data segment's 64 KB window.
void* NearPointer(FarPtr address);

uint8_t PeekByte(FarPtr address);
uint16_t PeekWord(FarPtr address);
// In one access, so that an interrupt cannot change it halfway (the timer's
// tick count).
uint32_t PeekDword(FarPtr address);
void PokeByte(FarPtr address, uint8_t value);
void PokeWord(FarPtr address, uint16_t value);
// Copies between any two real-mode addresses; ranges must not wrap a segment.
void CopyFar(FarPtr destination, FarPtr source, uint16_t count);
// Rows of character-and-attribute cells in one move each: `count` words of
// `value` from `destination`; `count` words from `source` to `destination`,
// which may overlap it either way: the destination gets what the source held
// before. Ranges must not wrap a segment.
void FillFarWords(FarPtr destination, uint16_t value, uint16_t count);
void CopyFarWords(FarPtr destination, FarPtr source, uint16_t count);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

// What the loader left for the run time: where the program lives in memory.
struct ProgramLayout {
    uint16_t prefixSegment;   // the program segment prefix, start of the DOS block
    uint16_t dataSegment;     // DS = SS, the near data window
    uint16_t heapStart;       // first paragraph above data and stack
    uint16_t memoryTop;       // first paragraph above the DOS block
};
ProgramLayout Layout();

// The run time's own interrupt handlers, as addresses to put in the vector
// table. They call the run time's entry points below.
enum class Handler : uint8_t { DivideError, CtrlBreak, CriticalError };
FarPtr HandlerAddress(Handler handler);

// The entry to hand a mouse driver as its event handler (interrupt 33h,
// pc::mouse::kSetEventHandler). The driver far-calls it at interrupt time on
// a stack of its own; the entry sets up the program's data segment and a
// stack of its own in it, calls MouseEventHandler with the driver's AX, BX,
// CX and DX, puts every register back and returns far.
FarPtr MouseEventEntry();

// Interrupts held off for a read and clear that an interrupt-time writer
// must not split; the result is the flags to give ResumeInterrupts, which
// lets interrupts in again only if they were in before.
uint16_t HoldInterrupts();
void ResumeInterrupts(uint16_t heldFlags);

// The place in the program's code a return address stands for, as the
// "Runtime error" line shows it (segment relative to the program's start).
FarPtr CodePlace(const void* returnAddress);

// Ends the program with `code` through DOS; never returns.
[[noreturn]] void Terminate(uint8_t code);

}  // namespace platform

// --- Implemented above the seam, called by the platform: on the real machine
// the start-up code and the interrupt handlers call the run time's entry
// points, on the virtual PC the machine does in their place.

// Each tool's main routine: it runs its modules' start-up steps in its own
// order, then does its job. The run time calls it after its own start-up
// step. On the virtual PC the machine has it, and passes the call on to the
// program the test gave it.
void ProgramMain();

extern "C" {
// The program's start, with the loader's layout known: never returns.
[[noreturn]] void RuntimeMain();
// Interrupt 23h: ends the program with the break's exit code, or, while
// breaks are held, records the break and returns so that DOS carries on.
void RuntimeCtrlBreak();
// Interrupt 0: a run-time error at the faulting instruction's offset.
[[noreturn]] void RuntimeDivideError(uint32_t faultOffset);
// A mouse driver's event call, through MouseEventEntry: it may come between
// any two instructions of the program, so it only stores to its own variables.
void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);
}
