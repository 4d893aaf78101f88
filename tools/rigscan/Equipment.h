// What RIGSCAN finds of the machine's equipment besides processor and
// memory: the ROM, the BIOS equipment word, ports, disks, game adapter and
// mouse. Gathered once, before the report.
#pragma once

#include "base/ShortStr.h"

extern uint8_t MachineIdByte;
extern ShortStr BiosDateText;  // eight characters, or "**None**"
extern uint16_t EquipmentWord;
extern bool MonoAdapter;
extern uint16_t FloppyCount;
extern uint16_t ParallelCount;
extern bool EquipFpuBit;
extern uint16_t SerialCount;
extern uint16_t HardDiskCount;
extern uint16_t JoystickCount;
// In a namespace: the host tests link every tool into one program, beside
// the screen library's mouse module and its MousePresent.
namespace rigscan {
extern bool MousePresent;
}  // namespace rigscan
using rigscan::MousePresent;
extern uint16_t MouseButtons;
extern uint8_t MouseVerMajor, MouseVerMinor;
extern uint8_t MouseIrq, MouseTypeCode;
extern ShortStr MouseTypeText;
extern bool MouseClicked;

void DetectMouse();
void ReadRom();
void ReadEquipment();
void CountSerialPorts();
void CountHardDisks();
void CountJoysticks();
// Sets MouseClicked when a button is down that was not at the last poll.
void PollMouseButton();
