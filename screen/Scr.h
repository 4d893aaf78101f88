// The console layer: a text window with a cursor and an attribute, written
// straight into video memory, and keys read through the BIOS without echo.
// Columns and rows are 1-based; positions are relative to the window.
#pragma once

#include "base/ShortStr.h"

extern uint8_t ScrAttr;     // bits 0-3 foreground, 4-6 background, 7 blink
extern uint16_t ScrMode;    // BIOS video mode, plus 256 with more than 25 rows
extern uint16_t ScrWinMin;  // window corners, 0-based: column low, row high
extern uint16_t ScrWinMax;

void ScrStart();  // start-up step

void ScrWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ScrGoto(uint8_t col, uint8_t row);
uint8_t ScrCol();
uint8_t ScrRow();

void ScrWrite(const ShortStr& text);
void ScrWriteLn(const ShortStr& text);
void ScrClear();
void ScrClearEol();

void ScrFore(uint8_t colour);
void ScrBack(uint8_t colour);
void ScrBright();
void ScrNormal();

void ScrDelay(uint16_t milliseconds);
bool ScrKeyPressed();
// The character code of the next key; 0 for a key without one, whose scan
// code the next call returns.
uint8_t ScrReadKey();

// What a question makes of an extended key (0, then its scan code).
enum class ExtendedKey : uint8_t {
    NoAnswer,       // the pair reads as one key, 0, which answers nothing
    ScanCodeIsAKey  // 0, then the scan code as a key of its own
};
// The next key for a question's answer, "a" to "z" upper-cased.
uint8_t ScrReadAnswer(ExtendedKey extended);
