#include "common/TextHelpers.h"

namespace {

constexpr char kBlank = ' ';

// A field is at most as wide as a text can be long.
int16_t FieldWidth(int16_t width) { return width < 0 ? 0 : width > ShortStr::kMaxLength ? ShortStr::kMaxLength : width; }

}  // namespace

ShortStr TrimBlanks(ShortStr s) {
    uint16_t leading = 0;
    while (leading < s.Length() && s[leading + 1] == kBlank) ++leading;
    s.Delete(1, leading);
    while (!s.Empty() && s.Last() == kBlank) s.SetLength(uint8_t(s.Length() - 1));
    return s;
}

ShortStr UpperStr(ShortStr s) {
    for (uint16_t i = 1; i <= s.Length(); ++i)
        s[i] = UpperChar(s[i]);
    return s;
}

ShortStr CenterText(ShortStr s, int16_t width) {
    width = FieldWidth(width);
    s = TrimBlanks(s);
    if (s.Length() > width) s.SetLength(uint8_t(width));
    ShortStr result = RepeatChar(kBlank, width);
    // round(width / 2 - length / 2) + 1, halves away from zero: the odd blank
    // goes to the left.
    uint16_t start = uint16_t((width - s.Length() + 1) / 2 + 1);
    for (uint16_t i = 1; i <= s.Length(); ++i) result[start + i - 1] = s[i];
    return result;
}

ShortStr RepeatText(const ShortStr& s, int16_t n) {
    ShortStr result;
    for (int16_t i = 0; i < n; ++i) result.Append(s);
    return result;
}

ShortStr RepeatChar(char c, int16_t n) {
    ShortStr result;
    uint8_t count = uint8_t(FieldWidth(n));
    result.SetLength(count);
    for (uint8_t i = 0; i < count; ++i) result[i + 1] = c;
    return result;
}

ShortStr LeftJustify(ShortStr s, int16_t width, char fill) {
    width = FieldWidth(width);
    s = TrimBlanks(s);
    if (s.Length() > width) s.SetLength(uint8_t(width));
    while (s.Length() < width) s.Append(fill);
    return s;
}

ShortStr RightJustify(ShortStr s, int16_t width, char fill) {
    width = FieldWidth(width);
    s = TrimBlanks(s);
    if (s.Length() > width) s.Delete(1, uint16_t(s.Length() - width));
    return RepeatChar(fill, int16_t(width - s.Length())).Append(s);
}

uint16_t WordStart(const ShortStr& s, int16_t n) {
    bool inWord = false;
    int16_t words = 0;
    for (uint16_t i = 1; i <= s.Length(); ++i) {
        if (s[i] == kBlank) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (++words == n) return i;
        }
    }
    return 0;
}

ShortStr WordAt(const ShortStr& s, int16_t n) {
    uint16_t start = WordStart(s, n);
    if (start == 0) return ShortStr();
    uint16_t end = start;
    while (end <= s.Length() && s[end] != kBlank) ++end;
    return s.Sub(start, uint16_t(end - start));
}

ShortStr DeleteWordAt(ShortStr s, int16_t n) {
    uint16_t start = WordStart(s, n);
    if (start != 0) s.Delete(start, WordAt(s, n).Length());
    return s;
}
