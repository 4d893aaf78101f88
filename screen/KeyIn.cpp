#include "screen/KeyIn.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

uint8_t ReadFn;
uint8_t StatusFn;
uint8_t PendingScan;

namespace {

constexpr platform::FarPtr kShiftFlags{pc::bios::kShiftFlags, pc::bios::kDataSegment};

platform::Registers Keyboard(uint8_t service) {
    platform::Registers registers{};
    registers.setAh(service);
    platform::CallInterrupt(pc::interrupt::kKeyboard, registers);
    return registers;
}

}  // namespace

void KeyInInit() {
    PendingScan = 0;
    ReadFn = pc::keyboard::kRead;
    StatusFn = pc::keyboard::kStatus;
    if (EnhancedKeyboard()) {
        ReadFn = pc::keyboard::kReadExtended;
        StatusFn = pc::keyboard::kStatusExtended;
    }
}

bool EnhancedKeyboard() {
    // An older BIOS leaves AX alone, and AH 12h then lies in AL's place: it
    // may match the flags by chance, so the Insert bit is flipped and the
    // answer must follow it.
    uint8_t flags = platform::PeekByte(kShiftFlags);
    if (Keyboard(pc::keyboard::kShiftStatusExtended).al() != flags) return false;
    uint8_t flipped = uint8_t(flags ^ pc::bios::kInsertActive);
    platform::PokeByte(kShiftFlags, flipped);
    bool follows = Keyboard(pc::keyboard::kShiftStatusExtended).al() == flipped;
    platform::PokeByte(kShiftFlags, uint8_t(platform::PeekByte(kShiftFlags) ^ pc::bios::kInsertActive));
    return follows;
}

bool KeyWaiting() {
    if (PendingScan != 0) return true;
    return (Keyboard(StatusFn).flags & pc::flags::kZero) == 0;
}

uint8_t KeyRead() {
    if (PendingScan != 0) {
        uint8_t scan = PendingScan;
        PendingScan = 0;
        return scan;
    }
    platform::Registers key = Keyboard(ReadFn);
    if (key.al() == pc::keyboard::kExtended || key.al() == pc::keyboard::kEnhancedPrefix) {
        if (key.ah() == 0) return pc::keyboard::kBreakCharacter;
        PendingScan = key.ah();
        return 0;
    }
    return key.al();
}
