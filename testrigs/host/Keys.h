// Keys as the BIOS queues them, for TypeKeys: scan code high, character
// code low; an extended key has character code 0.
#pragma once

#include <cstdint>

#include "platform/Pc.h"

namespace key {

constexpr uint16_t Word(uint8_t scanCode, uint8_t character) { return uint16_t(scanCode << 8 | character); }

namespace scan = pc::keyboard::scan;
constexpr uint16_t kY = Word(scan::kY, 'Y');
constexpr uint16_t kLowerY = Word(scan::kY, 'y');
constexpr uint16_t kN = Word(scan::kN, 'N');
constexpr uint16_t kLowerN = Word(scan::kN, 'n');
constexpr uint16_t kX = Word(scan::kX, 'x');
constexpr uint16_t kSpace = Word(scan::kSpace, ' ');
constexpr uint16_t kEnter = Word(scan::kEnter, pc::keyboard::kEnter);
constexpr uint16_t kEsc = Word(scan::kEscape, pc::keyboard::kEscape);
constexpr uint16_t kCtrlC = Word(scan::kC, pc::keyboard::kCtrlC);
constexpr uint16_t kF1 = Word(scan::kF1, pc::keyboard::kExtended);
// Extended keys whose scan codes equal the character codes of answers:
// "Y", "y", "n" and Ctrl-C.
constexpr uint16_t kShiftF6 = Word(scan::kShiftF6, pc::keyboard::kExtended);
constexpr uint16_t kAlt2 = Word(scan::kAlt2, pc::keyboard::kExtended);
constexpr uint16_t kAltF7 = Word(scan::kAltF7, pc::keyboard::kExtended);
constexpr uint16_t kCtrl2 = Word(scan::k2, pc::keyboard::kExtended);

}  // namespace key
