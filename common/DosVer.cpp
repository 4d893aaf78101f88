#include "common/DosVer.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

uint8_t DosMajor;
uint8_t DosMinor;

void DosVerStart() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kGetVersion << 8);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    DosMajor = registers.al();
    DosMinor = registers.ah();
}

bool DosVersionAtLeast(uint8_t major, uint8_t minor) {
    return DosMajor > major || (DosMajor == major && DosMinor >= minor);
}
