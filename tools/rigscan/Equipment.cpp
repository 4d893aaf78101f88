#include "tools/rigscan/Equipment.h"

#include "common/NumberText.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "screen/Scr.h"

uint8_t MachineIdByte;
ShortStr BiosDateText;
uint16_t EquipmentWord;
bool MonoAdapter;
uint16_t FloppyCount;
uint16_t ParallelCount;
bool EquipFpuBit;
uint16_t SerialCount;
uint16_t HardDiskCount;
uint16_t JoystickCount;
namespace rigscan {
bool MousePresent;
}  // namespace rigscan
uint16_t MouseButtons;
uint8_t MouseVerMajor, MouseVerMinor;
uint8_t MouseIrq, MouseTypeCode;
ShortStr MouseTypeText;
bool MouseClicked;

namespace {

uint16_t LastMouseButtons;

namespace equipment = pc::bios::equipment;

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastKept = 0x7F;
constexpr uint8_t kJoystickReadsMost = 100;
constexpr uint16_t kJoystickReadGapMs = 1;

const uint16_t kSerialIdentification[] = {pc::port::kCom1Identification, pc::port::kCom2Identification,
                                          pc::port::kCom3Identification, pc::port::kCom4Identification};

// Indexed by the type code, 1 to 5.
const char* const kMouseTypes[] = {"Bus", "Serial", "InPort", "PS/2", "HP"};

platform::Registers CallMouse(uint16_t function) {
    platform::Registers registers{};
    registers.ax = function;
    platform::CallInterrupt(pc::interrupt::kMouse, registers);
    return registers;
}

}  // namespace

void DetectMouse() {
    // A vector left empty, or pointing at a bare IRET, has no driver behind
    // it; calling it would go nowhere or answer nothing.
    constexpr platform::FarPtr kVector{pc::interrupt::kMouse * 4, 0};
    platform::FarPtr handler{platform::PeekWord(kVector),
                             platform::PeekWord(platform::FarPtr{uint16_t(kVector.offset + 2), 0})};
    if (handler.offset == 0 && handler.segment == 0) return;
    if (platform::PeekByte(handler) == pc::opcode::kIret) return;

    platform::Registers reset = CallMouse(pc::mouse::kReset);
    MouseButtons = reset.bx;
    MousePresent = reset.ax == pc::mouse::kInstalled;
    if (!MousePresent) return;

    platform::Registers version = CallMouse(pc::mouse::kVersion);
    MouseVerMajor = uint8_t(version.bx >> 8);
    MouseVerMinor = uint8_t(version.bx);
    MouseIrq = uint8_t(version.cx);
    MouseTypeCode = uint8_t(version.cx >> 8);
    if (MouseTypeCode >= pc::mouse::kTypeBus && MouseTypeCode <= pc::mouse::kTypeHp)
        MouseTypeText = kMouseTypes[MouseTypeCode - pc::mouse::kTypeBus];
    else
        MouseTypeText = ShortStr("Unknown type code: ").Append(IntToStr(MouseTypeCode));
}

void ReadRom() {
    MachineIdByte = platform::PeekByte(platform::FarPtr{pc::bios::kModelByte, pc::bios::kRomSegment});
    BiosDateText = ShortStr();
    bool anyKept = false;
    for (uint8_t i = 0; i < pc::bios::kRomDateLength; ++i) {
        uint8_t c = platform::PeekByte(platform::FarPtr{uint16_t(pc::bios::kRomDate + i), pc::bios::kRomSegment});
        if (c < kFirstPrintable || c > kLastKept) c = ' ';
        if (c != ' ') anyKept = true;
        BiosDateText.Append(char(c));
    }
    if (!anyKept) BiosDateText = "**None**";
}

void ReadEquipment() {
    platform::Registers registers{};
    platform::CallInterrupt(pc::interrupt::kEquipment, registers);
    EquipmentWord = registers.ax;
    MonoAdapter = (EquipmentWord & equipment::kVideoMask) == equipment::kVideoMonochrome;
    FloppyCount = EquipmentWord & equipment::kFloppies
                      ? uint16_t(((EquipmentWord >> equipment::kFloppyShift) & equipment::kFloppyMask) + 1)
                      : 0;
    ParallelCount = uint16_t(EquipmentWord >> equipment::kParallelShift);
    EquipFpuBit = (EquipmentWord & equipment::kCoprocessor) != 0;
}

void CountSerialPorts() {
    SerialCount = 0;
    for (uint16_t port : kSerialIdentification)
        if ((platform::InPort(port) & pc::port::kIdentificationUnused) == 0) ++SerialCount;
}

void CountHardDisks() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::disk::kGetParameters << 8);
    registers.dx = pc::disk::kFirstHardDisk;
    platform::CallInterrupt(pc::interrupt::kDisk, registers);
    // A BIOS without a hard disk sets the carry and may leave DL at 80h.
    HardDiskCount = registers.carry() ? 0 : uint8_t(registers.dx);
}

void CountJoysticks() {
    // A port that holds still for 100 reads is taken as an adapter at rest;
    // a joystick's axis bits are then clear.
    uint8_t value = platform::InPort(pc::port::kGamePort);
    ScrDelay(kJoystickReadGapMs);
    uint8_t previous;
    uint16_t reads = 1;
    do {
        previous = value;
        value = platform::InPort(pc::port::kGamePort);
        ScrDelay(kJoystickReadGapMs);
        ++reads;
    } while (reads <= kJoystickReadsMost && previous == value);
    JoystickCount = 0;
    if (previous != value) return;
    if ((value & pc::port::kJoystickA) == 0) ++JoystickCount;
    if ((value & pc::port::kJoystickB) == 0) ++JoystickCount;
}

void PollMouseButton() {
    uint16_t buttons = CallMouse(pc::mouse::kButtonState).bx;
    if (buttons != LastMouseButtons && buttons != 0) MouseClicked = true;
    LastMouseButtons = buttons;
}
