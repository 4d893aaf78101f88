// The BIOS clock: the tick count in the data area that the timer interrupt
// keeps, and interrupt 1Ah, which reads it; the machine's time, and the
// 8254 timer's channel 0, which makes the ticks.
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

// The machine's time counts ten-thousandths of an input clock, so that a
// port access can take less than one and a microsecond comes out whole.
constexpr uint64_t kFractions = 10000;
constexpr uint32_t kTickTime = uint32_t(pc::timer::kClocksPerTick * kFractions);
constexpr uint32_t kDefaultPortAccess = 1000;  // nanoseconds

}  // namespace

void VirtualPc::InstallTimer() {
    AttachService(BiosEntry(pc::interrupt::kTimer), [this](platform::Registers& r) {
        if (r.ah() != pc::timer::kReadTicks) throw RigError("clock service " + Hex(r.ah(), 2) + "h is not provided");
        WatchClock();
        uint32_t ticks = ClockTicks();
        r.cx = uint16_t(ticks >> 16);
        r.dx = uint16_t(ticks);
        r.setAl(MidnightFlag());
        Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight) = 0;
    });
    SetVector(pc::interrupt::kTimer, BiosEntry(pc::interrupt::kTimer));
    SetTime(12, 0, 0, 0);
    SetPortAccessTime(kDefaultPortAccess);
}

void VirtualPc::SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    uint64_t sinceMidnight = ((hour * 60u + minute) * 60u + second) * 100u + hundredths;
    uint64_t ticks = (sinceMidnight * pc::timer::kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
    if (ticks >= pc::timer::kTicksPerDay) ticks = pc::timer::kTicksPerDay - 1;
    PokeDword(Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks), uint32_t(ticks));
    sinceTick_ = 0;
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

void VirtualPc::SetPortAccessTime(uint32_t nanoseconds) {
    portAccessTime_ = uint32_t((uint64_t(nanoseconds) * pc::timer::kInputHz * kFractions + 500000000) / 1000000000);
}

uint64_t VirtualPc::Microseconds() const { return now_ * 1000000 / (pc::timer::kInputHz * kFractions); }

void VirtualPc::PassTime(uint32_t fractions) {
    now_ += fractions;
    sinceTick_ += fractions;
    while (sinceTick_ >= kTickTime) {
        sinceTick_ -= kTickTime;
        TickClock();
    }
}

void VirtualPc::PassToNextTick() { PassTime(kTickTime - sinceTick_); }

void VirtualPc::WatchClock() {
    if (now_ == lastClockLook_) PassToNextTick();
    lastClockLook_ = now_;
}

// From a reload of 65536, in a tick: the square wave 0, FFFEh ... 2, 0 ... 2;
// the rate generator 0, FFFFh ... 1.
uint16_t VirtualPc::TimerCount() const {
    uint32_t clocks = uint32_t(sinceTick_ / kFractions);
    uint32_t drop = timerMode_ == TimerMode::SquareWave ? pc::timer::kSquareWaveDropPerClock : 1;
    return uint16_t(0u - clocks * drop);
}

// A second latch before both bytes are read keeps the first, as the 8254 does.
void VirtualPc::LatchTimer() {
    if (timerLatched_) return;
    timerLatched_ = true;
    timerLatch_ = TimerCount();
}

uint8_t VirtualPc::ReadTimer() {
    uint16_t count = timerLatched_ ? timerLatch_ : TimerCount();
    bool high = timerHighByteNext_;
    timerHighByteNext_ = !high;
    if (high) timerLatched_ = false;
    return high ? uint8_t(count >> 8) : uint8_t(count);
}

}  // namespace vpc
