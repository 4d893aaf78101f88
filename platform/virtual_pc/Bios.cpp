// The BIOS's machine facts: the equipment word (11h), the memory size (12h),
// the fixed-disk parameters (13h), the extended memory size (15h), and the
// ROM's release date and model byte at its top.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::Registers;

void VirtualPc::InstallBios() {
    AttachService(BiosEntry(pc::interrupt::kEquipment), [this](Registers& r) { r.ax = equipment_; });
    AttachService(BiosEntry(pc::interrupt::kMemorySize), [this](Registers& r) { r.ax = conventionalKb_; });
    AttachService(BiosEntry(pc::interrupt::kDisk), [this](Registers& r) {
        if (r.ah() != pc::disk::kGetParameters) throw RigError("disk service " + Hex(r.ah(), 2) + "h is not provided");
        if (uint8_t(r.dx) < pc::disk::kFirstHardDisk) throw RigError("the virtual PC's diskettes have no parameters");
        if (hardDisks_ == 0) {  // as QEMU's and DOSBox's BIOS: AH the error, DL left as it was
            r.setAh(pc::disk::kStatusNoDrive);
            SetCarry(r, true);
            return;
        }
        r.ax = 0;
        r.dx = uint16_t(0x0F00 | hardDisks_);  // 16 heads
        r.cx = 0xFFFF;
        SetCarry(r, false);
    });
    AttachService(BiosEntry(pc::interrupt::kSystemServices), [this](Registers& r) {
        if (r.ah() != pc::system::kExtendedMemorySize)
            throw RigError("system service " + Hex(r.ah(), 2) + "h is not provided");
        if (!extendedProvided_) {
            r.setAh(pc::system::kStatusNotSupported);
            SetCarry(r, true);
            return;
        }
        r.ax = extendedKb_;
        SetCarry(r, false);
    });
    for (uint8_t number : {pc::interrupt::kEquipment, pc::interrupt::kMemorySize, pc::interrupt::kDisk,
                           pc::interrupt::kSystemServices})
        SetVector(number, BiosEntry(number));
    SetRom(pc::bios::model::kPcAt, "12/20/26");
}

void VirtualPc::SetExtendedMemory(uint16_t kilobytes, bool provided) {
    extendedKb_ = kilobytes;
    extendedProvided_ = provided;
}

void VirtualPc::SetRom(uint8_t model, const std::string& date) {
    if (date.size() != pc::bios::kRomDateLength) throw RigError("a ROM date is eight bytes");
    for (uint8_t i = 0; i < pc::bios::kRomDateLength; ++i)
        Byte(pc::bios::kRomSegment, uint16_t(pc::bios::kRomDate + i)) = uint8_t(date[i]);
    Byte(pc::bios::kRomSegment, pc::bios::kModelByte) = model;
}

}  // namespace vpc
