#include "tools/rigscan/MemoryInfo.h"

#include "common/DosVer.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "tools/rigscan/CpuIdent.h"

uint16_t ConvInstalledKb;
uint16_t ConvAvailableKb;
bool XmsPresent;
uint16_t ExtTotalKb;
uint16_t ExtFreeKb;
uint16_t EmsTotalPages;
uint16_t EmsFreePages;

namespace {

constexpr uint8_t kParagraphsToKbShift = 6;
constexpr uint8_t kFirstClassWithExtended = 2;  // the 80286

platform::Registers Call(uint8_t number, uint16_t ax) {
    platform::Registers registers{};
    registers.ax = ax;
    platform::CallInterrupt(number, registers);
    return registers;
}

}  // namespace

void DetectConventional() {
    ConvInstalledKb = Call(pc::interrupt::kMemorySize, 0).ax;
    uint16_t prefix = platform::Layout().prefixSegment;
    uint16_t top = platform::PeekWord(platform::FarPtr{pc::psp::kMemoryTop, prefix});
    ConvAvailableKb = uint16_t(uint16_t(top - prefix) >> kParagraphsToKbShift);
}

void DetectExtended() {
    ExtTotalKb = 0;
    ExtFreeKb = 0;
    XmsPresent = false;
    if (CpuClass < kFirstClassWithExtended || DosMajor < pc::dos::kThreeMajor) return;

    // A driver that hooks this call may answer 0 here; its own figure
    // replaces it below.
    platform::Registers bios = Call(pc::interrupt::kSystemServices, uint16_t(pc::system::kExtendedMemorySize << 8 | pc::system::kExtendedMemoryAl));
    if (!bios.carry()) ExtFreeKb = bios.ax;

    if (Call(pc::interrupt::kMultiplex, pc::xms::kInstallCheck).al() != pc::xms::kInstalled) return;
    XmsPresent = true;
    platform::Registers entry = Call(pc::interrupt::kMultiplex, pc::xms::kGetEntry);
    platform::Registers query{};
    query.ax = uint16_t(pc::xms::kQueryFree << 8);
    platform::CallFar(platform::FarPtr{entry.bx, entry.es}, query);
    ExtTotalKb = query.dx;
    ExtFreeKb = query.ax;
}

// The manager registers as a device: its name stands in the header at the
// start of the segment that holds its interrupt 67h handler.
void DetectEms() {
    EmsTotalPages = 0;
    EmsFreePages = 0;
    uint16_t segment = Call(pc::interrupt::kDos, uint16_t(pc::dos::kGetVector << 8 | pc::interrupt::kExpandedMemory)).es;
    for (uint16_t i = 0; i < pc::ems::kDeviceNameLength; ++i)
        if (platform::PeekByte(platform::FarPtr{uint16_t(pc::ems::kDeviceNameOffset + i), segment}) !=
            uint8_t(pc::ems::kDeviceName[i]))
            return;
    platform::Registers counts = Call(pc::interrupt::kExpandedMemory, uint16_t(pc::ems::kGetPageCounts << 8));
    EmsFreePages = counts.bx;
    EmsTotalPages = counts.dx;
}

bool QemmActive() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kOpen << 8 | pc::dos::access::kReadWrite);
    platform::FarPtr name = platform::AddressOf(pc::qemm::kDeviceName);
    registers.ds = name.segment;
    registers.dx = name.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    if (registers.carry()) return false;
    registers.bx = registers.ax;
    registers.ax = uint16_t(pc::dos::kClose << 8);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return true;
}
