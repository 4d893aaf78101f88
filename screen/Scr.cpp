#include "screen/Scr.h"

#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "platform/Platform.h"

uint8_t ScrAttr;
uint16_t ScrMode;
uint16_t ScrWinMin;
uint16_t ScrWinMax;

namespace {

constexpr uint16_t kMoreThan25Rows = 256;
using pc::video::kStandardRows;
namespace attribute = pc::video::attribute;

uint8_t normalAttr;
uint8_t screenColumns, screenRows;
uint16_t videoSegment;
uint8_t cursorColumn, cursorRow;  // absolute, 0-based
uint8_t pendingScanCode;

uint8_t Left() { return uint8_t(ScrWinMin); }
uint8_t Top() { return uint8_t(ScrWinMin >> 8); }
uint8_t Right() { return uint8_t(ScrWinMax); }
uint8_t Bottom() { return uint8_t(ScrWinMax >> 8); }

platform::Registers Bios(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    platform::Registers registers{};
    registers.ax = ax;
    registers.bx = bx;
    registers.dx = dx;
    platform::CallInterrupt(number, registers);
    return registers;
}

platform::FarPtr Cell(uint8_t column, uint8_t row) {
    return platform::FarPtr{uint16_t((row * screenColumns + column) * 2), videoSegment};
}

void Blank(uint8_t row, uint8_t fromColumn, uint8_t toColumn) {
    if (fromColumn > toColumn) return;
    platform::FillFarWords(Cell(fromColumn, row), uint16_t(ScrAttr << 8 | ' '), uint16_t(toColumn - fromColumn + 1));
}

void PlaceHardwareCursor() {
    Bios(pc::interrupt::kVideo, pc::video::kSetCursor << 8, 0, uint16_t(cursorRow << 8 | cursorColumn));
}

// DOS's console output moves the hardware cursor behind the layer's back:
// the layer takes the position from the BIOS before it works with it, as
// long as it lies inside the window.
void FollowHardwareCursor() {
    uint16_t position = Bios(pc::interrupt::kVideo, pc::video::kGetCursor << 8).dx;
    uint8_t column = uint8_t(position), row = uint8_t(position >> 8);
    if (column < Left() || column > Right() || row < Top() || row > Bottom()) return;
    cursorColumn = column;
    cursorRow = row;
}

void ScrollWindowUp() {
    uint16_t width = uint16_t(Right() - Left() + 1);
    for (uint8_t row = Top(); row < Bottom(); ++row)
        platform::CopyFarWords(Cell(Left(), row), Cell(Left(), uint8_t(row + 1)), width);
    Blank(Bottom(), Left(), Right());
}

void NextRow() {
    if (cursorRow < Bottom()) ++cursorRow;
    else ScrollWindowUp();
}

}  // namespace

void ScrStart() {
    platform::Registers mode = Bios(pc::interrupt::kVideo, pc::video::kGetMode << 8);
    uint8_t videoMode = mode.al();
    screenColumns = mode.ah();
    if (videoMode != pc::video::kMonochromeMode && videoMode > pc::video::kColour80) {
        Bios(pc::interrupt::kVideo, pc::video::kSetMode << 8 | pc::video::kColour80);
        videoMode = pc::video::kColour80;
        screenColumns = pc::video::kColour80Columns;
    }
    videoSegment = videoMode == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment : pc::video::kColourSegment;
    ScrMode = videoMode;
    // Adapters before the EGA leave DL as it was: 0.
    uint8_t lastRow = uint8_t(Bios(pc::interrupt::kVideo, pc::video::kFontInfo, 0, 0).dx);
    screenRows = kStandardRows;
    if (lastRow >= kStandardRows) {
        ScrMode = uint16_t(ScrMode + kMoreThan25Rows);
        screenRows = uint8_t(lastRow + 1);
    }
    normalAttr = uint8_t(Bios(pc::interrupt::kVideo, pc::video::kReadCharAttr << 8).ah() & ~attribute::kBlink);
    ScrAttr = normalAttr;
    ScrWinMin = 0;
    ScrWinMax = uint16_t((screenRows - 1) << 8 | (screenColumns - 1));
    FollowHardwareCursor();
}

void ScrWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    if (x1 < 1 || x1 > x2 || x2 > screenColumns || y1 < 1 || y1 > y2 || y2 > screenRows) return;
    ScrWinMin = uint16_t((y1 - 1) << 8 | (x1 - 1));
    ScrWinMax = uint16_t((y2 - 1) << 8 | (x2 - 1));
    cursorColumn = Left();
    cursorRow = Top();
    PlaceHardwareCursor();
}

void ScrGoto(uint8_t col, uint8_t row) {
    if (col < 1 || row < 1 || col > Right() - Left() + 1 || row > Bottom() - Top() + 1) return;
    cursorColumn = uint8_t(Left() + col - 1);
    cursorRow = uint8_t(Top() + row - 1);
    PlaceHardwareCursor();
}

uint8_t ScrCol() {
    FollowHardwareCursor();
    return uint8_t(cursorColumn - Left() + 1);
}

uint8_t ScrRow() {
    FollowHardwareCursor();
    return uint8_t(cursorRow - Top() + 1);
}

void ScrWrite(const ShortStr& text) {
    FollowHardwareCursor();
    for (uint16_t i = 1; i <= text.Length(); ++i) {
        uint8_t c = uint8_t(text[i]);
        switch (c) {
            case '\r': cursorColumn = Left(); break;
            case '\n': NextRow(); break;
            case '\b':
                if (cursorColumn > Left()) --cursorColumn;
                break;
            case pc::video::kBell: Bios(pc::interrupt::kVideo, pc::video::kTeletype << 8 | pc::video::kBell); break;
            default:
                platform::PokeWord(Cell(cursorColumn, cursorRow), uint16_t(ScrAttr << 8 | c));
                if (cursorColumn < Right()) {
                    ++cursorColumn;
                } else {
                    cursorColumn = Left();
                    NextRow();
                }
        }
    }
    PlaceHardwareCursor();
}

void ScrWriteLn(const ShortStr& text) {
    ScrWrite(text);
    cursorColumn = Left();
    NextRow();
    PlaceHardwareCursor();
}

void ScrClear() {
    for (uint8_t row = Top(); row <= Bottom(); ++row) Blank(row, Left(), Right());
    cursorColumn = Left();
    cursorRow = Top();
    PlaceHardwareCursor();
}

void ScrClearEol() {
    FollowHardwareCursor();
    Blank(cursorRow, cursorColumn, Right());
}

// A foreground colour above 15 blinks.
void ScrFore(uint8_t colour) {
    ScrAttr = uint8_t((ScrAttr & attribute::kBackground) | (colour & attribute::kForeground) |
                      (colour > pc::video::colour::kWhite ? attribute::kBlink : 0));
}
void ScrBack(uint8_t colour) {
    ScrAttr = uint8_t((ScrAttr & ~attribute::kBackground) | (colour & attribute::kColourMask) << attribute::kBackgroundShift);
}
void ScrBright() { ScrAttr = uint8_t(ScrAttr | attribute::kBright); }
void ScrNormal() { ScrAttr = normalAttr; }

namespace {

// The tick count is read from the data area, not through interrupt 1Ah, whose
// call would clear the midnight byte before DOS has seen it.
constexpr platform::FarPtr kTickCount{pc::bios::kTimerTicks, pc::bios::kDataSegment};
using pc::timer::kClocksPerTick;

uint32_t TicksSince(uint32_t start) {
    uint32_t current = platform::PeekDword(kTickCount);
    return current >= start ? current - start : current + pc::timer::kTicksPerDay - start;
}

uint16_t TimerCount() {
    platform::OutPort(pc::port::kTimerControl, pc::timer::kLatchChannel0);
    uint8_t low = platform::InPort(pc::port::kTimerChannel0);
    return uint16_t(platform::InPort(pc::port::kTimerChannel0) << 8 | low);
}

// Input clocks counted from channel 0 between looks. Its count wraps every
// half tick (or tick), so the looks have to come more often, as a busy
// loop's do; two looks within one input clock read the same and add nothing.
// The first odd count tells the rate generator from the square wave; until
// then the watch takes the square wave, which counts less and so can only
// make a wait longer.
struct ClockWatch {
    uint16_t lastCount;
    uint32_t drops;  // of the count, across its wraps
    bool oddSeen;

    void Start() {
        lastCount = TimerCount();
        drops = 0;
        oddSeen = (lastCount & 1) != 0;
    }
    void Look() {
        uint16_t count = TimerCount();
        drops += uint16_t(lastCount - count);
        oddSeen = oddSeen || (count & 1) != 0;
        lastCount = count;
    }
    uint32_t Clocks() const { return oddSeen ? drops : drops / pc::timer::kSquareWaveDropPerClock; }
};

void WaitClocks(uint32_t clocks) {
    ClockWatch watch;
    watch.Start();
    while (watch.Clocks() < clocks) watch.Look();
}

}  // namespace

void ScrDelay(uint16_t milliseconds) {
    constexpr uint32_t kClocksPerMs = pc::timer::kInputHz / 1000, kFractionPerMs = pc::timer::kInputHz % 1000;
    uint32_t clocks = milliseconds * kClocksPerMs + (milliseconds * kFractionPerMs + 500) / 1000;
    if (clocks >= kClocksPerTick) {
        // Across ticks: the counter times the way to the next tick, the BIOS
        // count the whole ticks after it (right across midnight), and the
        // counter the rest, so that the wait keeps the phase it began in.
        uint32_t start = platform::PeekDword(kTickCount), edge;
        ClockWatch watch;
        watch.Start();
        while ((edge = platform::PeekDword(kTickCount)) == start) {
            watch.Look();
            if (watch.Clocks() >= clocks) return;
        }
        clocks -= watch.Clocks();
        uint32_t ticks = clocks / kClocksPerTick;
        while (ticks != 0 && TicksSince(edge) < ticks) {
        }
        clocks %= kClocksPerTick;
    }
    WaitClocks(clocks);
}

bool ScrKeyPressed() {
    if (pendingScanCode != 0) return true;
    return (Bios(pc::interrupt::kKeyboard, pc::keyboard::kStatus << 8).flags & pc::flags::kZero) == 0;  // ZF clear: a key
}

// The BIOS's own wait for a key gives the processor back by itself
// (SeaBIOS's and DOSBox's halt until an interrupt comes): the questions that
// wait here need no release of their own.
uint8_t ScrReadKey() {
    if (pendingScanCode != 0) {
        uint8_t scanCode = pendingScanCode;
        pendingScanCode = 0;
        return scanCode;
    }
    platform::Registers key = Bios(pc::interrupt::kKeyboard, pc::keyboard::kRead << 8);
    if (key.al() == pc::keyboard::kExtended) {
        // Ctrl-Break's word 0000h has no scan code to keep.
        if (key.ah() == 0) return pc::keyboard::kBreakCharacter;
        pendingScanCode = key.ah();
    }
    return key.al();
}

uint8_t ScrReadAnswer(ExtendedKey extended) {
    uint8_t key = ScrReadKey();
    if (key == pc::keyboard::kExtended && extended == ExtendedKey::NoAnswer) ScrReadKey();
    return uint8_t(UpperChar(char(key)));
}
