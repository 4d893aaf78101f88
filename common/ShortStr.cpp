#include "common/ShortStr.h"

#ifdef VELQUOR_STRING_CHECKS
#include <cstdio>
#include <cstdlib>

void ShortStr::PositionFault(uint16_t position, uint8_t length) {
    std::fprintf(stderr, "ShortStr: position %u of a text of length %u\n", unsigned(position), unsigned(length));
    std::abort();
}
#endif

ShortStr::ShortStr(const char* text) {
    bytes_[0] = 0;
    Append(text);
}

ShortStr::ShortStr(const char* chars, uint16_t count) {
    bytes_[0] = 0;
    Append(chars, count);
}

ShortStr& ShortStr::Append(char c) {
    if (bytes_[0] < kMaxLength) bytes_[++bytes_[0]] = uint8_t(c);
    return *this;
}

ShortStr& ShortStr::Append(const char* chars, uint16_t count) {
    uint16_t room = uint16_t(kMaxLength - bytes_[0]);
    if (count > room) count = room;
    for (uint16_t i = 0; i < count; ++i) bytes_[bytes_[0] + 1 + i] = uint8_t(chars[i]);
    bytes_[0] = uint8_t(bytes_[0] + count);
    return *this;
}

ShortStr& ShortStr::Append(const char* text) {
    while (*text != '\0' && bytes_[0] < kMaxLength) bytes_[++bytes_[0]] = uint8_t(*text++);
    return *this;
}

ShortStr ShortStr::Sub(uint16_t position, uint16_t count) const {
    ShortStr result;
    if (position < 1 || position > bytes_[0]) return result;
    uint16_t available = uint16_t(bytes_[0] - position + 1);
    return result.Append(Chars() + position - 1, count < available ? count : available);
}

void ShortStr::Delete(uint16_t position, uint16_t count) {
    if (position < 1 || position > bytes_[0] || count == 0) return;
    uint16_t available = uint16_t(bytes_[0] - position + 1);
    if (count > available) count = available;
    for (uint16_t i = position; i + count <= bytes_[0]; ++i) bytes_[i] = bytes_[i + count];
    bytes_[0] = uint8_t(bytes_[0] - count);
}

uint8_t ShortStr::Find(char c) const {
    for (uint16_t i = 1; i <= bytes_[0]; ++i)
        if (bytes_[i] == uint8_t(c)) return uint8_t(i);
    return 0;
}

bool ShortStr::operator==(const ShortStr& other) const {
    for (uint16_t i = 0; i <= bytes_[0]; ++i)
        if (bytes_[i] != other.bytes_[i]) return false;
    return true;
}

bool ShortStr::operator==(const char* text) const {
    uint16_t i = 1;
    for (; i <= bytes_[0]; ++i, ++text)
        if (*text == '\0' || uint8_t(*text) != bytes_[i]) return false;
    return *text == '\0';
}
