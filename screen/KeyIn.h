// The keyboard through the BIOS: the enhanced services when the BIOS has
// them, so that a 101-key keyboard's grey keys arrive as the classic
// extended keys, and an extended key as 0 followed by its scan code.
#pragma once

#include "base/Types.h"
#include "platform/Pc.h"

// An ordinary key's character code, or 128 plus an extended key's scan code.
using KeyStroke = uint8_t;
namespace keystroke {
constexpr KeyStroke kExtendedBase = 128;
constexpr KeyStroke Extended(uint8_t scanCode) { return KeyStroke(kExtendedBase + scanCode); }
constexpr KeyStroke kTab = pc::keyboard::kTab;
constexpr KeyStroke kEnter = pc::keyboard::kEnter;
constexpr KeyStroke kEsc = pc::keyboard::kEscape;
constexpr KeyStroke kShiftTab = Extended(pc::keyboard::scan::kTab);
constexpr KeyStroke kF1 = Extended(pc::keyboard::scan::kF1);
constexpr KeyStroke kHome = Extended(pc::keyboard::scan::kHome);
constexpr KeyStroke kUp = Extended(pc::keyboard::scan::kUp);
constexpr KeyStroke kPgUp = Extended(pc::keyboard::scan::kPageUp);
constexpr KeyStroke kLeft = Extended(pc::keyboard::scan::kLeft);
constexpr KeyStroke kRight = Extended(pc::keyboard::scan::kRight);
constexpr KeyStroke kEnd = Extended(pc::keyboard::scan::kEnd);
constexpr KeyStroke kDown = Extended(pc::keyboard::scan::kDown);
constexpr KeyStroke kPgDn = Extended(pc::keyboard::scan::kPageDown);
static_assert(kShiftTab == 143 && kF1 == 187 && kHome == 199 && kPgDn == 209, "the dialogs' key codes");
}  // namespace keystroke

extern uint8_t ReadFn;      // interrupt 16h services in use
extern uint8_t StatusFn;
extern uint8_t PendingScan;  // held back for the next KeyRead; 0 when none

void KeyInInit();  // start-up step
bool EnhancedKeyboard();
bool KeyWaiting();
// Waits for a key. An extended key gives 0, and its scan code on the next call.
uint8_t KeyRead();
