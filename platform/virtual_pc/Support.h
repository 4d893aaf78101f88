// What the virtual PC's service files share: numbers in messages, the carry
// flag of a DOS answer, and where the ROM has each service's entry point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Pc.h"
#include "platform/Platform.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace vpc {

inline std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

inline std::string Address(platform::FarPtr address) {
    return Hex(address.segment, 4) + ":" + Hex(address.offset, 4);
}

inline void SetCarry(platform::Registers& r, bool carry) {
    r.flags = uint16_t(carry ? r.flags | pc::flags::kCarry : r.flags & ~pc::flags::kCarry);
}

inline void Fail(platform::Registers& r, uint16_t error) {
    r.ax = error;
    SetCarry(r, true);
}

// Every interrupt that has a service here gets its own entry point in the
// ROM; the rest of the vector table stays 0000:0000, as on many machines.
inline platform::FarPtr BiosEntry(uint8_t number) {
    return platform::FarPtr{uint16_t(layout::kBiosEntries + number * layout::kEntrySpacing), layout::kBiosServices};
}

constexpr uint32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

}  // namespace vpc
