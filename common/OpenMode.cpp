#include "common/OpenMode.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

namespace {

uint8_t savedOpenMode;

uint8_t AskDosMajor() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kGetVersion << 8);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers.al();
}

}  // namespace

void SaveOpenMode() { savedOpenMode = runtime::OpenMode; }

void SetOpenMode(uint8_t accessCode, uint8_t shareCode) {
    runtime::OpenMode = AskDosMajor() >= 3 ? uint8_t(accessCode + 16 * shareCode) : accessCode;
}

void RestoreOpenMode() { runtime::OpenMode = savedOpenMode; }
