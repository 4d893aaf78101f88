// The virtual PC's screen as a reader sees it: rows of characters, the frame
// and shade characters of code page 437 shown as themselves, and rows of
// attributes with one letter a cell from a legend the test gives, or two hex digits a cell.
#pragma once

#include <map>
#include <string>

#include "platform/virtual_pc/VirtualPc.h"

namespace screen_text {

inline std::string Character(uint8_t c) {
    static const std::map<uint8_t, std::string> kShown = {
        {0xB0, "░"}, {0xB3, "│"}, {0xB7, "╖"}, {0xBA, "║"}, {0xBB, "╗"}, {0xBC, "╝"}, {0xBF, "┐"},
        {0xC0, "└"}, {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD6, "╓"}, {0xD9, "┘"},
        {0xDA, "┌"}, {0x18, "↑"}, {0x19, "↓"}};
    if (c >= 0x20 && c < 0x7F) return std::string(1, char(c));
    auto shown = kShown.find(c);
    return shown != kShown.end() ? shown->second : "¿";
}

// Rows `top`..`bottom`, columns `left`..`right`, one line a row.
inline std::string Rows(vpc::VirtualPc& machine, uint8_t top, uint8_t bottom, uint8_t left = 1, uint8_t right = 80) {
    std::string text;
    for (uint8_t row = top; row <= bottom; ++row) {
        std::string cells = machine.ScreenRow(row);
        for (uint8_t column = left; column <= right; ++column) text += Character(uint8_t(cells[column - 1]));
        text += "\n";
    }
    return text;
}

// The same cells' attributes, each shown by its letter in `legend`; "?" for
// one the legend does not name.
inline std::string Attributes(vpc::VirtualPc& machine, const std::map<uint8_t, char>& legend, uint8_t top,
                              uint8_t bottom, uint8_t left = 1, uint8_t right = 80) {
    std::string text;
    for (uint8_t row = top; row <= bottom; ++row) {
        std::string cells = machine.ScreenAttributes(row);
        for (uint8_t column = left; column <= right; ++column) {
            auto letter = legend.find(uint8_t(cells[column - 1]));
            text += letter != legend.end() ? letter->second : '?';
        }
        text += "\n";
    }
    return text;
}

// The same cells' attributes as two hex digits each: every attribute its own.
inline std::string AttributeCodes(vpc::VirtualPc& machine, uint8_t top, uint8_t bottom) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t row = top; row <= bottom; ++row) {
        for (char cell : machine.ScreenAttributes(row)) {
            text += kDigits[uint8_t(cell) >> 4];
            text += kDigits[uint8_t(cell) & 0x0F];
        }
        text += "\n";
    }
    return text;
}

}  // namespace screen_text
