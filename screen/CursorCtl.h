// The hardware text cursor: hidden, shown in the adapter's normal shape or
// in the shape found at start-up, and a stack of its states for pop-ups.
// An exit step puts the start-up shape back.
#pragma once

#include "base/Types.h"

constexpr uint8_t kCursorStackTop = 31;  // the last entry; further pushes overwrite it

extern bool CursorShown;
extern uint16_t CursorShape;  // start scan line high, end low; 0 while hidden
extern uint16_t StartShape;

void CursorInit();  // start-up step
void HideCursor();
void NormalCursor();  // lines 6-7, or 12-13 on the monochrome adapter
void StartCursor();
void PushCursor();
// Pops to the state below; at the bottom the bottom entry again.
void PopCursor();
