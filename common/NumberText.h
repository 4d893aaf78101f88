// Numbers to text and back.
#pragma once

#include "base/ShortStr.h"

ShortStr IntToStr(int32_t value);
// Right-aligned in `width` with blanks; a longer text keeps its first `width` characters.
ShortStr IntToStrWidth(int16_t value, int16_t width);
// IntToStrWidth with its blanks turned into "0" (-5 in width 3 gives "0-5").
ShortStr IntToStrZero(int16_t value, int16_t width);
// Exactly `digits` upper-case hexadecimal digits, zeros in front.
ShortStr HexDigits(uint16_t value, uint8_t digits);
// Whether s is made only of the characters of class `kind` (A B L M U W X),
// or for kind N whether it reads as a number.
bool IsValidAs(const ShortStr& s, char kind);
// The number the trimmed s spells (sign, decimal digits or "$" and hex
// digits); 0 when it spells none or its magnitude passes 2147483647.
int32_t StrToLong(const ShortStr& s);
