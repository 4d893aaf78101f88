// I/O ports: each reads as the test set it, value after value, the last one
// staying; any other reads FFh, the floating bus. Writes go nowhere (the
// game port's write only starts its timers).
#include "platform/virtual_pc/VirtualPc.h"

namespace vpc {

constexpr uint8_t kFloatingBus = 0xFF;

void VirtualPc::SetPort(uint16_t port, const std::vector<uint8_t>& values) {
    if (values.empty()) throw RigError("a port needs a value");
    ports_[port] = PortValues{values, 0};
}

uint32_t VirtualPc::PortReads(uint16_t port) const {
    auto found = ports_.find(port);
    return found == ports_.end() ? 0 : found->second.reads;
}

uint8_t VirtualPc::InPort(uint16_t port) {
    auto found = ports_.find(port);
    if (found == ports_.end()) return kFloatingBus;
    PortValues& values = found->second;
    size_t index = values.reads < values.values.size() ? values.reads : values.values.size() - 1;
    ++values.reads;
    return values.values[index];
}

}  // namespace vpc
