// The mouse through its driver (interrupt 33h), the table of hot zones that
// turn a click into a key, and GetInput, the one input step of the dialogs:
// a click, a right click (Esc) or a key, as one KeyStroke. Without a driver
// every mouse call does nothing and only keys come in.
#pragma once

#include "base/Types.h"
#include "screen/KeyIn.h"

constexpr uint16_t kHotZoneCount = 60;

// A clickable rectangle in absolute 1-based cells; all four 0: empty.
struct HotZone {
    uint8_t x1, x2, y1, y2;
    KeyStroke key;
};
static_assert(sizeof(HotZone) == 5, "a zone is 5 bytes, the table 300");
constexpr uint16_t kHotZoneBytes = kHotZoneCount * sizeof(HotZone);

enum : uint8_t { kInputNone = 0, kInputKey = 1, kInputMouse = 2 };

extern bool MouseReady;
extern bool MousePresent;
extern uint16_t MouseButtonCount;  // as the reset reports them; kept, not used
// Written only by the driver's event call once MouseInit has run.
extern volatile uint16_t MouseX, MouseY;  // the driver's pixels
extern volatile uint16_t MouseButtonState;
extern volatile uint16_t ClickX, ClickY;  // at the last left or right press
extern volatile bool ClickPending;
extern int16_t MouseLevel;  // -1 hidden, 0 shown
extern bool EnterPicksZone;
extern uint8_t InputState;
extern KeyStroke InputKey;

void MouseInStartup();  // start-up step; does not call the driver
void MouseInit();
void MouseShow();
void MouseHide();
bool MouseShown();
bool MouseButtonDown(uint8_t mask);
bool TakeClick();
bool InRect(uint16_t x, uint16_t y, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
uint16_t PixelToColumn(uint16_t px);
uint16_t PixelToRow(uint16_t py);
// Relative to the console window; left of or above it wraps round.
uint16_t MouseWinCol(uint16_t px);
uint16_t MouseWinRow(uint16_t py);
// Window-relative coordinates; an index above 60 is ignored.
void SetHotZone(uint16_t index, uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2, uint16_t key);
void ClearHotZones();
void SaveHotZones(uint8_t* buffer);  // kHotZoneBytes
void RestoreHotZones(const uint8_t* buffer);
void PollInput();
void GetInput();  // never waits
