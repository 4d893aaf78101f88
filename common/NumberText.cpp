#include "common/NumberText.h"

#include "common/TextHelpers.h"

namespace {

constexpr uint32_t kLargestMagnitude = 2147483647;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int8_t HexValue(char c) {
    if (IsDigit(c)) return int8_t(c - '0');
    if (c >= 'A' && c <= 'F') return int8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int8_t(c - 'a' + 10);
    return -1;
}

// Reads s from `position` to its end as a whole integer: optional sign, then
// decimal digits or "$" and hexadecimal digits.
bool ReadLong(const ShortStr& s, uint16_t position, int32_t& value) {
    bool negative = false;
    if (position <= s.Length() && (s[position] == '+' || s[position] == '-')) negative = s[position++] == '-';
    uint32_t base = 10;
    if (position <= s.Length() && s[position] == '$') {
        base = 16;
        ++position;
    }
    if (position > s.Length()) return false;
    uint32_t magnitude = 0;
    for (; position <= s.Length(); ++position) {
        int8_t digit = base == 16 ? HexValue(s[position]) : IsDigit(s[position]) ? int8_t(s[position] - '0') : -1;
        if (digit < 0) return false;
        if (magnitude > (kLargestMagnitude - uint32_t(digit)) / base) return false;
        magnitude = magnitude * base + uint32_t(digit);
    }
    value = negative ? -int32_t(magnitude) : int32_t(magnitude);
    return true;
}

// Sign, digits with an optional decimal point, optional exponent with sign.
bool ReadReal(const ShortStr& s, uint16_t position) {
    if (position <= s.Length() && (s[position] == '+' || s[position] == '-')) ++position;
    uint16_t digits = 0;
    while (position <= s.Length() && IsDigit(s[position])) ++position, ++digits;
    if (position <= s.Length() && s[position] == '.') {
        ++position;
        while (position <= s.Length() && IsDigit(s[position])) ++position, ++digits;
    }
    if (digits == 0) return false;
    if (position <= s.Length() && (s[position] == 'E' || s[position] == 'e')) {
        ++position;
        if (position <= s.Length() && (s[position] == '+' || s[position] == '-')) ++position;
        uint16_t exponentDigits = 0;
        while (position <= s.Length() && IsDigit(s[position])) ++position, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return position > s.Length();
}

bool InClass(char c, char kind) {
    bool digit = IsDigit(c), upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    switch (kind) {
        case 'A': return digit || upper || lower;
        case 'B': return c == '0' || c == '1';
        case 'L': return lower;
        case 'M': return upper || lower;
        case 'U': return upper;
        case 'W': return digit;
        case 'X': return HexValue(c) >= 0;
        default: return false;
    }
}

}  // namespace

ShortStr IntToStr(int32_t value) {
    char digits[11];
    uint8_t count = 0;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    ShortStr text;
    if (value < 0) text.Append('-');
    while (count != 0) text.Append(digits[--count]);
    return text;
}

ShortStr IntToStrWidth(int16_t value, int16_t width) {
    if (width < 0) width = 0;
    ShortStr digits = IntToStr(value);
    if (digits.Length() >= width) return digits.Sub(1, uint16_t(width));
    return RepeatChar(' ', int16_t(width - digits.Length())).Append(digits);
}

ShortStr IntToStrZero(int16_t value, int16_t width) {
    ShortStr text = IntToStrWidth(value, width);
    for (uint16_t i = 1; i <= text.Length(); ++i)
        if (text[i] == ' ') text[i] = '0';
    return text;
}

ShortStr HexDigits(uint16_t value, uint8_t digits) {
    ShortStr text;
    for (uint8_t i = 0; i < digits; ++i) text.Append('0');
    for (uint8_t position = digits; position >= 1; --position) {
        text[position] = "0123456789ABCDEF"[value & 15];
        value = uint16_t(value >> 4);
    }
    return text;
}

bool IsValidAs(const ShortStr& s, char kind) {
    kind = UpperChar(kind);
    if (kind == 'N') {
        uint16_t position = 1;
        while (position <= s.Length() && s[position] == ' ') ++position;
        int32_t ignored;
        return ReadLong(s, position, ignored) || ReadReal(s, position);
    }
    if (!InClass('0', kind) && !InClass('a', kind) && !InClass('A', kind)) return false;  // unknown kind
    for (uint16_t i = 1; i <= s.Length(); ++i)
        if (!InClass(s[i], kind)) return false;
    return true;
}

int32_t StrToLong(const ShortStr& s) {
    int32_t value = 0;
    return ReadLong(TrimBlanks(s), 1, value) ? value : 0;
}
