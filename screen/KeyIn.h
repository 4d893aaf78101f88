// The keyboard through the BIOS: the enhanced services when the BIOS has
// them, so that a 101-key keyboard's grey keys arrive as the classic
// extended keys, and an extended key as 0 followed by its scan code.
#pragma once

#include "base/Types.h"

// An ordinary key's character code, or 128 plus an extended key's scan code.
using KeyStroke = uint8_t;
namespace keystroke {
constexpr KeyStroke kTab = 9;
constexpr KeyStroke kEnter = 13;
constexpr KeyStroke kEsc = 27;
constexpr KeyStroke kExtendedBase = 128;
constexpr KeyStroke kShiftTab = 143;
constexpr KeyStroke kF1 = 187;
constexpr KeyStroke kHome = 199;
constexpr KeyStroke kUp = 200;
constexpr KeyStroke kPgUp = 201;
constexpr KeyStroke kLeft = 203;
constexpr KeyStroke kRight = 205;
constexpr KeyStroke kEnd = 207;
constexpr KeyStroke kDown = 208;
constexpr KeyStroke kPgDn = 209;
}  // namespace keystroke

extern uint8_t ReadFn;      // interrupt 16h services in use
extern uint8_t StatusFn;
extern uint8_t PendingScan;  // held back for the next KeyRead; 0 when none

void KeyInInit();  // start-up step
bool EnhancedKeyboard();
bool KeyWaiting();
// Waits for a key. An extended key gives 0, and its scan code on the next call.
uint8_t KeyRead();
