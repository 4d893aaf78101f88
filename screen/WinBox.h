// Windows and boxes on the 80-column text screen: the desktop, framed boxes
// with a title, drop shadows, boxes that grow as they open, and a stack of
// saved screen rectangles that puts back the cells, the console window and
// the cursor when a box closes. Frames take the console attribute ScrAttr.
// Screen columns 1..80, rows 1..ScreenRows, inclusive.
#pragma once

#include "base/ShortStr.h"
#include "platform/Platform.h"

// Left column, top row, right column, bottom row.
struct Rect {
    int16_t x1, y1, x2, y2;
};

constexpr uint8_t kFrameCharCount = 10;
// Where each use sits in FrameChars.
namespace frame {
constexpr uint8_t kTopLeft = 0;  // untitled box
constexpr uint8_t kTopRight = 1;
constexpr uint8_t kTop = 2;
constexpr uint8_t kTitledTopLeft = 3;
constexpr uint8_t kTitledTopRight = 4;
constexpr uint8_t kTitledTop = 5;
constexpr uint8_t kBottomLeft = 6;
constexpr uint8_t kBottomRight = 7;
constexpr uint8_t kBottom = 8;
constexpr uint8_t kSide = 9;
}  // namespace frame

extern bool ExplodeBoxes;
extern bool EgaPresent;
extern bool VgaPresent;
extern uint16_t ScreenRows;
extern uint16_t ScreenCols;  // the BIOS's column count, kept for whoever asks
extern platform::FarPtr VideoBuffer;  // segment 0 until start-up has finished
extern uint8_t DesktopChar;
extern uint8_t DesktopAttr;
extern uint8_t FrameChars[kFrameCharCount];
extern uint8_t WinWidth;
extern uint8_t WinHeight;
extern uint16_t OpenRegions;

void WinBoxInit();  // start-up step, after the console layer's
// Start-up step of a tool that must leave the screen as it found it, right
// after WinBoxInit: its exit closes every box still open.
void WinBoxClosesAtExit();

// The console window, where the console layer accepts it; WinWidth and
// WinHeight follow the window in force.
void SetWindow(const Rect& window);
void UseDoubleFrame();
void UseSingleFrame();

void FillDesktop();
// The frame, the title in its top row from the fifth column, cut to the
// width less 7; then the console window is the interior, cursor at (1, 1),
// the interior as it was.
void DrawFrame(const Rect& box, const ShortStr& title);
// Light grey on black for the column left of the box and the row below it.
void DrawShadow(const Rect& box);
// DrawFrame grown from a small frame while ExplodeBoxes, the interior
// cleared.
void ExplodeFrame(const Rect& box, const ShortStr& title);
void FrameShadow(const Rect& box, const ShortStr& title);
void ExplodeShadow(const Rect& box, const ShortStr& title);

// Saved regions: every save is matched by one RestoreRegion, last first.
// Only the part of a region on the screen is saved. When the heap has no
// room for the cells, the restore puts back the window and the cursor and
// the screen keeps what was drawn there; with no room even for that, the
// save still counts and its restore does nothing.
void SaveRegion(const Rect& region);
// Whether the heap holds a save of `region` whole, its cells included: a
// tool that must put the screen back opens no box without it.
bool RoomToSave(const Rect& region);
void RestoreRegion();  // nothing when nothing is saved
void OpenBox(const Rect& box, const ShortStr& title);
void OpenShadowBox(const Rect& box, const ShortStr& title);
