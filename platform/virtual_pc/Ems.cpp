// An expanded memory manager (interrupt 67h) under the device name a test
// gives it.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

void VirtualPc::InstallEms(uint16_t freePages, uint16_t totalPages, const std::string& name) {
    // A character-device header with the manager's name, its interrupt 67h
    // entry just behind it.
    const uint16_t segment = layout::kDriverArea;
    const uint32_t next = pc::driver::kLastDriver;
    const uint16_t attributes = pc::driver::kCharacter | pc::driver::kIoctl;
    for (uint16_t i = 0; i < 4; ++i) Byte(segment, uint16_t(pc::driver::kNext + i)) = uint8_t(next >> (8 * i));
    Byte(segment, pc::driver::kAttributes) = uint8_t(attributes);
    Byte(segment, pc::driver::kAttributes + 1) = uint8_t(attributes >> 8);
    for (size_t i = 0; i < pc::ems::kDeviceNameLength; ++i)
        Byte(segment, uint16_t(pc::ems::kDeviceNameOffset + i)) = i < name.size() ? uint8_t(name[i]) : ' ';
    FarPtr entry{pc::driver::kHeaderBytes, segment};
    AttachService(entry, [freePages, totalPages](Registers& r) {
        if (r.ah() == pc::ems::kGetPageCounts) {
            r.setAh(0);
            r.bx = freePages;
            r.dx = totalPages;
        } else {
            r.setAh(pc::ems::kStatusNotSupported);
        }
    });
    SetVector(pc::interrupt::kExpandedMemory, entry);
}

}  // namespace vpc
