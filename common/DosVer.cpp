#include "common/DosVer.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

uint8_t DosMajor;
uint8_t DosMinor;

namespace {

uint16_t AskDosVersion() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kGetVersion << 8);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers.ax;
}

}  // namespace

void DosVerStart() {
    uint16_t version = AskDosVersion();
    DosMajor = uint8_t(version);
    DosMinor = uint8_t(version >> 8);
}

uint8_t AskDosMajor() { return uint8_t(AskDosVersion()); }

bool DosVersionAtLeast(uint8_t major, uint8_t minor) {
    return DosMajor > major || (DosMajor == major && DosMinor >= minor);
}
