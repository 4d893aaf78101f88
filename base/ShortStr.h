// A counted string of at most 255 characters (code page 437): byte 0 holds
// the length, as DOS and the Pascal-era tools keep text. Positions are
// 1-based, as in the algorithms that work on them. Anything that would pass
// 255 characters is cut there.
#pragma once

#include "base/Types.h"

class ShortStr {
public:
    static constexpr uint16_t kMaxLength = 255;

    ShortStr() { bytes_[0] = 0; }
    ShortStr(const char* text);  // NUL-ended text, cut at 255
    ShortStr(const char* chars, uint16_t count);

    uint8_t Length() const { return bytes_[0]; }
    bool Empty() const { return bytes_[0] == 0; }
    void SetLength(uint8_t length) { bytes_[0] = length; }
    const char* Chars() const { return reinterpret_cast<const char*>(bytes_ + 1); }

    // position 1 .. Length()
    char operator[](uint16_t position) const { return char(bytes_[Checked(position)]); }
    char& operator[](uint16_t position) { return reinterpret_cast<char&>(bytes_[Checked(position)]); }
    char First() const { return char(bytes_[Checked(1)]); }
    char Last() const { return char(bytes_[bytes_[0]]); }

    ShortStr& Append(char c);
    ShortStr& Append(const char* chars, uint16_t count);
    ShortStr& Append(const ShortStr& text) { return Append(text.Chars(), text.Length()); }
    ShortStr& Append(const char* text);

    // The characters from `position` on, at most `count` of them.
    ShortStr Sub(uint16_t position, uint16_t count) const;
    void Delete(uint16_t position, uint16_t count);
    // First position of `c`, 0 when absent.
    uint8_t Find(char c) const;

    bool operator==(const ShortStr& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const ShortStr& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
#ifdef VELQUOR_STRING_CHECKS
    // Past the length lies what an earlier, longer text left: the host and
    // fuzz builds stop there.
    uint16_t Checked(uint16_t position) const {
        if (position < 1 || position > bytes_[0]) PositionFault(position, bytes_[0]);
        return position;
    }
    [[noreturn]] static void PositionFault(uint16_t position, uint8_t length);
#else
    static uint16_t Checked(uint16_t position) { return position; }
#endif

    uint8_t bytes_[256];
};
