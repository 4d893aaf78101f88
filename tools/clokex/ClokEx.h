// What CLOKEX's waiting part and its command part share.
#pragma once

#include "base/ShortStr.h"
#include "screen/WinBox.h"

extern uint16_t ClockHour, ClockMinute, ClockSecond;  // the clock as last read
extern ShortStr CommandText;  // parameters 2 to n, joined by single blanks
extern uint16_t ReturnCode;   // the exit code

constexpr Rect kBox{10, 10, 61, 20};  // the waiting box, and the completion box in its place

// A line of the box's interior centred in its width less `widthLess` by
// CenterText (an odd blank to the left, a longer text cut).
enum class LineEnd : uint8_t { No, Yes };
void WriteCentred(const ShortStr& text, LineEnd end = LineEnd::Yes, uint8_t widthLess = 1);
ShortStr& AppendClock(ShortStr& text, uint16_t hour, uint16_t minute, uint16_t second, bool hourPadded);

uint16_t NowMinutes();  // reads the clock from DOS into ClockHour...
uint32_t NowSeconds();

// The command word and the rest of CommandText, for the start.
void SplitCommand();
// Starts the command (.COM, .EXE, else through COMSPEC) and reports; sets ReturnCode.
void RunCommand();
