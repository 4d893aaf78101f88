// The DOS version, asked once at start-up, and the gate every tool applies.
#pragma once

#include "base/Types.h"

extern uint8_t DosMajor;  // as DOS reports them: DOS 3.30 gives 3 and 30
extern uint8_t DosMinor;

constexpr char kDosVersionRequired[] = "DOS version 2.10 or later required";

void DosVerStart();
// Asks DOS now: for modules whose start-up step runs before DosVerStart.
uint8_t AskDosMajor();
bool DosVersionAtLeast(uint8_t major, uint8_t minor);
// The suite's gate: DOS 2.10 or later.
inline bool DosVersionSupported() { return DosVersionAtLeast(2, 10); }
