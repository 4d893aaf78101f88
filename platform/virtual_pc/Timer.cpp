// The BIOS clock: the tick count in the data area that the timer interrupt
// keeps, and interrupt 1Ah, which reads it.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

namespace {

uint32_t PeekDword(const uint8_t& first) {
    const uint8_t* bytes = &first;
    return uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

void PokeDword(uint8_t& first, uint32_t value) {
    uint8_t* bytes = &first;
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

}  // namespace

void VirtualPc::InstallTimer() {
    AttachService(BiosEntry(pc::interrupt::kTimer), [this](platform::Registers& r) {
        if (r.ah() != pc::timer::kReadTicks) throw RigError("clock service " + Hex(r.ah(), 2) + "h is not provided");
        TickClock();
        uint32_t ticks = ClockTicks();
        r.cx = uint16_t(ticks >> 16);
        r.dx = uint16_t(ticks);
        r.setAl(MidnightFlag());
        Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight) = 0;
    });
    SetVector(pc::interrupt::kTimer, BiosEntry(pc::interrupt::kTimer));
    SetTime(12, 0, 0, 0);
}

void VirtualPc::SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    uint64_t sinceMidnight = ((hour * 60u + minute) * 60u + second) * 100u + hundredths;
    uint64_t ticks = (sinceMidnight * pc::timer::kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
    if (ticks >= pc::timer::kTicksPerDay) ticks = pc::timer::kTicksPerDay - 1;
    PokeDword(Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks), uint32_t(ticks));
}

uint32_t VirtualPc::ClockTicks() {
    return PeekDword(Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks));
}

uint8_t VirtualPc::MidnightFlag() { return Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight); }

// What the timer interrupt does at each tick.
void VirtualPc::TickClock() {
    uint8_t& count = Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks);
    uint32_t ticks = PeekDword(count) + 1;
    if (ticks >= pc::timer::kTicksPerDay) {
        ticks = 0;
        Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight) = 1;
    }
    PokeDword(count, ticks);
}

}  // namespace vpc
