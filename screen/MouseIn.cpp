#include "screen/MouseIn.h"

#include "common/Multitasker.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

bool MouseReady;
bool MousePresent;
uint16_t MouseButtonCount;
volatile uint16_t MouseX, MouseY;
volatile uint16_t MouseButtonState;
volatile uint16_t ClickX, ClickY;
volatile bool ClickPending;
int16_t MouseLevel;
bool EnterPicksZone;
uint8_t InputState;
KeyStroke InputKey;

namespace {

uint16_t screenColumns;
bool handlerInstalled;
bool exitStepInstalled;
runtime::ExitProc previousExitStep;
HotZone zones[kHotZoneCount];

constexpr platform::FarPtr BiosData(uint16_t offset) { return platform::FarPtr{offset, pc::bios::kDataSegment}; }

platform::Registers Mouse(uint16_t service) {
    platform::Registers registers{};
    registers.ax = service;
    platform::CallInterrupt(pc::interrupt::kMouse, registers);
    return registers;
}

void ClearState() {
    MouseX = 0;
    MouseY = 0;
    MouseButtonState = 0;
    ClickX = 0;
    ClickY = 0;
    ClickPending = false;
    MousePresent = false;
    MouseReady = false;
    MouseButtonCount = 0;
    MouseLevel = -1;
    screenColumns = platform::PeekWord(BiosData(pc::video::kBiosColumns));
    if (screenColumns == 0) screenColumns = pc::video::kColour80Columns;
}

void RemoveHandler() {
    if (!handlerInstalled) return;
    platform::Registers registers{};
    registers.ax = pc::mouse::kSetEventHandler;  // CX 0 and ES:DX 0000:0000: none
    platform::CallInterrupt(pc::interrupt::kMouse, registers);
    handlerInstalled = false;
}

// The driver draws a shown pointer into a screen cell: an ended program,
// a run-time error's way out too, leaves it hidden.
void ExitStep() {
    runtime::ExitStep = previousExitStep;
    RemoveHandler();
    if (MouseLevel >= 0) Mouse(pc::mouse::kHidePointer);
}

bool Empty(const HotZone& zone) { return zone.x1 == 0 && zone.x2 == 0 && zone.y1 == 0 && zone.y2 == 0; }

bool Holds(const HotZone& zone, uint16_t column, uint16_t row) {
    return InRect(column, row, zone.x1, zone.y1, zone.x2, zone.y2);
}

}  // namespace

extern "C" void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y) {
    if (!MousePresent) return;
    MouseButtonState = buttons;
    MouseX = x;
    MouseY = y;
    if ((events & (pc::mouse::kEventLeftPressed | pc::mouse::kEventRightPressed)) != 0) {
        ClickX = x;
        ClickY = y;
        ClickPending = true;
    }
}

void MouseInStartup() {
    ClearState();
    ClearHotZones();
    EnterPicksZone = true;
    handlerInstalled = false;
}

void MouseInit() {
    ClearState();
    MouseReady = true;
    platform::Registers vector{};
    vector.setAh(pc::dos::kGetVector);
    vector.setAl(pc::interrupt::kMouse);
    platform::CallInterrupt(pc::interrupt::kDos, vector);
    platform::FarPtr driver{vector.bx, vector.es};
    bool noDriver = (driver.segment == 0 && driver.offset == 0) || platform::PeekByte(driver) == pc::opcode::kIret;
    if (!noDriver) {
        platform::Registers reset = Mouse(pc::mouse::kReset);
        MousePresent = reset.ax == pc::mouse::kInstalled;
        MouseButtonCount = reset.bx;
        if (MousePresent) {
            platform::Registers position = Mouse(pc::mouse::kButtonState);
            MouseX = position.cx;
            MouseY = position.dx;
        }
    }
    if (!MousePresent) return;
    if (!exitStepInstalled) {
        exitStepInstalled = true;
        previousExitStep = runtime::ExitStep;
        runtime::ExitStep = ExitStep;
    }
    platform::FarPtr entry = platform::MouseEventEntry();
    platform::Registers registers{};
    registers.ax = pc::mouse::kSetEventHandler;
    registers.cx = pc::mouse::kEventMoved | pc::mouse::kEventLeftPressed | pc::mouse::kEventLeftReleased |
                   pc::mouse::kEventRightPressed | pc::mouse::kEventRightReleased;
    registers.es = entry.segment;
    registers.dx = entry.offset;
    platform::CallInterrupt(pc::interrupt::kMouse, registers);
    handlerInstalled = true;
}

void MouseShow() {
    if (!MousePresent) return;
    Mouse(pc::mouse::kShowPointer);
    if (MouseLevel < 0) ++MouseLevel;
}

void MouseHide() {
    if (!MousePresent) return;
    Mouse(pc::mouse::kHidePointer);
    --MouseLevel;
}

bool MouseShown() { return MouseLevel >= 0; }

bool MouseButtonDown(uint8_t mask) { return (mask & MouseButtonState) != 0; }

bool TakeClick() {
    uint16_t flags = platform::HoldInterrupts();
    bool pending = ClickPending;
    ClickPending = false;
    platform::ResumeInterrupts(flags);
    return pending;
}

bool InRect(uint16_t x, uint16_t y, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

uint16_t PixelToColumn(uint16_t px) {
    switch (platform::PeekByte(BiosData(pc::video::kBiosMode))) {
        case 0:
        case pc::video::kLast40ColumnMode:
            // A driver's virtual screen is 640 pixels wide here too.
            return uint16_t(px / (screenColumns < 64 ? 16 : 8) + 1);
        case pc::video::kGrey80:
        case pc::video::kColour80:
        case pc::video::kMonochromeMode: return uint16_t(px / pc::mouse::kPixelsPerCell + 1);
        case pc::video::kCga320Colour:
        case pc::video::kCga320Grey:
        case pc::video::kEga320:
        case pc::video::kGraphics320x200: return uint16_t(px / 2 + 1);
        default: return uint16_t(px + 1);
    }
}

uint16_t PixelToRow(uint16_t py) { return uint16_t(py / pc::mouse::kPixelsPerCell + 1); }

uint16_t MouseWinCol(uint16_t px) { return uint16_t(PixelToColumn(px) - uint8_t(ScrWinMin)); }

uint16_t MouseWinRow(uint16_t py) { return uint16_t(PixelToRow(py) - (ScrWinMin >> 8)); }

void SetHotZone(uint16_t index, uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2, uint16_t key) {
    if (index > kHotZoneCount || index == 0) return;
    // The window's corner is 0-based: a window-relative 1 lands on its first cell.
    uint8_t column = uint8_t(ScrWinMin), row = uint8_t(ScrWinMin >> 8);
    HotZone& zone = zones[index - 1];
    zone.x1 = uint8_t(x1 == 0 ? 0 : x1 + column);
    zone.x2 = uint8_t(x2 == 0 ? 0 : x2 + column);
    zone.y1 = uint8_t(y1 == 0 ? 0 : y1 + row);
    zone.y2 = uint8_t(y2 == 0 ? 0 : y2 + row);
    zone.key = KeyStroke(key);
}

void ClearHotZones() {
    for (HotZone& zone : zones) zone = HotZone{};
}

void SaveHotZones(uint8_t* buffer) {
    const uint8_t* table = reinterpret_cast<const uint8_t*>(zones);
    for (uint16_t i = 0; i < kHotZoneBytes; ++i) buffer[i] = table[i];
}

void RestoreHotZones(const uint8_t* buffer) {
    uint8_t* table = reinterpret_cast<uint8_t*>(zones);
    for (uint16_t i = 0; i < kHotZoneBytes; ++i) table[i] = buffer[i];
}

void PollInput() {
    if (TakeClick()) InputState = kInputMouse;
    else if (KeyWaiting()) InputState = kInputKey;
    else InputState = kInputNone;
}

void GetInput() {
    InputKey = 0;
    PollInput();
    if (InputState == kInputMouse) {
        InputState = kInputNone;
        if (MouseButtonDown(pc::mouse::kButtonRight)) {
            InputKey = keystroke::kEsc;
            InputState = kInputMouse;
            return;
        }
        if (MouseButtonDown(pc::mouse::kButtonLeft)) {
            uint16_t column = PixelToColumn(ClickX), row = PixelToRow(ClickY);
            for (const HotZone& zone : zones) {
                // The table has no gaps: its first empty zone ends it.
                if (Empty(zone)) {
                    InputKey = zone.key;
                    InputState = kInputMouse;
                    return;
                }
                if (zone.key == 0) continue;
                if (Holds(zone, column, row)) {
                    InputKey = zone.key;
                    InputState = kInputMouse;
                    return;
                }
            }
        }
    }
    if (InputState == kInputKey) {
        InputKey = KeyRead();
        if (InputKey == 0) InputKey = keystroke::Extended(KeyRead());
        if (MousePresent && EnterPicksZone && InputKey == keystroke::kEnter) {
            uint16_t column = PixelToColumn(MouseX), row = PixelToRow(MouseY);
            for (const HotZone& zone : zones) {
                if (zone.key != 0 && Holds(zone, column, row)) {
                    InputKey = zone.key;
                    return;
                }
            }
        }
    }
    if (InputState == kInputNone) ReleaseTimeSlice();
}
