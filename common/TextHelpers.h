// Value-in, value-out helpers on blank-separated text. Only the blank (32)
// separates words and is trimmed; TAB and other control characters are
// ordinary characters here.
#pragma once

#include "base/ShortStr.h"

// "a" to "z" only: DOS's names and the suite's keys are plain ASCII.
constexpr char UpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

ShortStr TrimBlanks(ShortStr s);
ShortStr UpperStr(ShortStr s);  // "a" to "z" only
ShortStr CenterText(ShortStr s, int16_t width);
ShortStr RepeatText(const ShortStr& s, int16_t n);
ShortStr RepeatChar(char c, int16_t n);  // empty below one, cut at 255
ShortStr LeftJustify(ShortStr s, int16_t width, char fill);
ShortStr RightJustify(ShortStr s, int16_t width, char fill);
// Position of the first character of the n-th word; 0 when there is none.
uint16_t WordStart(const ShortStr& s, int16_t n);
ShortStr WordAt(const ShortStr& s, int16_t n);
ShortStr DeleteWordAt(ShortStr s, int16_t n);
