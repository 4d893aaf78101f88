// I/O ports: each reads as the test set it, value after value, the last one
// staying; any other reads FFh, the floating bus. Writes go nowhere (the
// game port's write only starts its timers), except to the timer's control
// port. Each access takes the machine's port access time; the timer's
// channel 0 (Timer.cpp) answers at 40h.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

constexpr uint8_t kFloatingBus = 0xFF;

void VirtualPc::SetPort(uint16_t port, const std::vector<uint8_t>& values) {
    if (values.empty()) throw RigError("a port needs a value");
    if (port == pc::port::kTimerChannel0 || port == pc::port::kTimerControl)
        throw RigError("port " + Hex(port, 2) + "h is the timer's");
    ports_[port] = PortValues{values, 0};
}

uint32_t VirtualPc::PortReads(uint16_t port) const {
    auto found = ports_.find(port);
    return found == ports_.end() ? 0 : found->second.reads;
}

uint8_t VirtualPc::InPort(uint16_t port) {
    PassTime(portAccessTime_);
    if (port == pc::port::kTimerChannel0) return ReadTimer();
    auto found = ports_.find(port);
    if (found == ports_.end()) return kFloatingBus;
    PortValues& values = found->second;
    size_t index = values.reads < values.values.size() ? values.reads : values.values.size() - 1;
    ++values.reads;
    return values.values[index];
}

// Only the latch of channel 0: a program that set the timer up otherwise
// would leave the machine's clock behind.
void VirtualPc::OutPort(uint16_t port, uint8_t value) {
    PassTime(portAccessTime_);
    if (port == pc::port::kTimerControl) {
        if (value != pc::timer::kLatchChannel0) throw RigError("timer control word " + Hex(value, 2) + "h is not provided");
        LatchTimer();
    } else if (port == pc::port::kTimerChannel0) {
        throw RigError("the timer's channel 0 cannot be set here");
    }
}

}  // namespace vpc
