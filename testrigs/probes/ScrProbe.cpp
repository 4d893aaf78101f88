// SCRPROBE what: the console layer on a real screen, for the rig's screen
// dump afterwards (the batch clears the screen first):
//   WINDOW   text beside a small window, then wrapping and scrolling inside
//            it, corners and positions it refuses, a cleared row end
//   CONTROL  carriage return, line feed, backspace and bell in a window,
//            and a line end that scrolls it
//   ATTR     words in the attributes of ScrFore, ScrBack, ScrBright, a
//            blinking foreground and ScrNormal
//   DOSLINE  a question written through DOS's console, wiped as MIRRIX and
//            HIDE wipe theirs; then DOS scrolls the whole screen and the
//            layer writes on where DOS left the cursor
//   KEYS n   n codes of ScrReadKey, each with ScrKeyPressed after it
//   FAR      the seam's far word fill and copy on the cleared screen: rows
//            copied whole, into themselves two cells on and two cells back,
//            through a near buffer and not at all, and a whole row filled
//            last; the first six rows read back to standard output
//   DELAY n k [SHOW]  k waits of n ms in a row from the start of a tick,
//            against the BIOS tick count: whether they took the ticks they
//            should, from a hundredth less to a tenth and two ticks more
//            (the machine's other work, a host that falls behind); SHOW
//            adds the count
// Where the cursor ends up goes to standard output.
#include "common/ConOut.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/ProgramArgs.h"
#include "screen/Scr.h"

using namespace pc::video::colour;

namespace {

void SayCursor() {
    ConWriteLn(ShortStr("cursor ").Append(IntToStr(ScrCol())).Append(",").Append(IntToStr(ScrRow())));
}

void Window() {
    ScrGoto(1, 1);
    ScrWrite("outside, above");
    ScrGoto(1, 6);
    ScrWrite("outside, below");
    ScrWindow(11, 2, 20, 4);  // 10 columns, 3 rows
    ScrFore(kYellow);
    ScrBack(kBlue);
    ScrClear();
    ScrWrite("0123456789abcdefghijKLMNOPQRSTuvw");
    ScrWindow(10, 5, 9, 20);
    ScrGoto(0, 1);
    ScrGoto(11, 1);
    ScrGoto(1, 4);
    ScrWrite("!");
    ScrGoto(7, 3);
    ScrFore(kRed);
    ScrBack(kLightGrey);
    ScrClearEol();
    SayCursor();
}

void Control() {
    ScrWindow(1, 10, 20, 12);
    ScrWrite("abcdef\rX\nY\b\bZ");
    ScrWriteLn("");
    ScrWrite("\bend\x07");
    ScrWriteLn(" line");
    ScrWrite("last");
    SayCursor();
}

void Attributes() {
    ScrGoto(1, 2);
    ScrFore(kRed);
    ScrWrite("red ");
    ScrBack(kGreen);
    ScrWrite("on green ");
    ScrBright();
    ScrWrite("bright ");
    ScrFore(16 + kBlue);  // above 15: blinking
    ScrWrite("blink ");
    ScrBack(kWhite);
    ScrWrite("back 15 ");
    ScrNormal();
    ScrWrite("normal");
}

// Through DOS's console device, as a tool's question reaches the screen when
// standard output is not redirected; here it is, so the device is opened.
uint16_t console;

platform::Registers Dos(uint16_t ax, const void* data = nullptr, uint16_t cx = 0) {
    platform::FarPtr at = platform::AddressOf(data != nullptr ? data : &console);
    platform::Registers registers{};
    registers.ax = ax;
    registers.bx = console;
    registers.cx = cx;
    registers.ds = at.segment;
    registers.dx = at.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers;
}

void ThroughDos(const ShortStr& text) { Dos(uint16_t(pc::dos::kWriteHandle << 8), text.Chars(), text.Length()); }

void DosLine() {
    static const char name[] = "CON";
    platform::Registers open = Dos(uint16_t(pc::dos::kOpen << 8 | pc::dos::access::kWrite), name);
    if (open.carry()) {
        ConWriteLn("CON does not open");
        return;
    }
    console = open.ax;
    ThroughDos("first line\r\nHide B:\\A.TXT (Y/N)? ");
    SayCursor();
    ScrGoto(1, ScrRow());
    ScrFore(kWhite);
    ScrBack(kRed);
    ScrClearEol();
    ThroughDos("Hiding B:\\A.TXT\r\n");
    ScrGoto(1, 25);
    ScrFore(kYellow);
    ScrBack(kBlue);
    ScrWrite("bottom row, by Scr");
    ThroughDos("\r\nafter the scroll? ");
    SayCursor();
    ScrNormal();
    ScrWrite("Scr follows");
    Dos(uint16_t(pc::dos::kClose << 8));
}

void Keys(const ShortStr& countText) {
    for (int32_t i = StrToLong(countText); i > 0; --i) {
        ShortStr line = IntToStr(ScrReadKey());
        ConWriteLn(line.Append(ScrKeyPressed() ? " more" : " none waiting"));
    }
}

platform::FarPtr FarCell(uint8_t column, uint8_t row) {
    uint16_t segment = uint8_t(ScrMode) == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment
                                                                      : pc::video::kColourSegment;
    return platform::FarPtr{uint16_t(((row - 1) * pc::video::kColour80Columns + column - 1) * 2), segment};
}

uint16_t CellWord(char c, uint8_t fore, uint8_t back) {
    return uint16_t((fore | back << pc::video::attribute::kBackgroundShift) << 8 | uint8_t(c));
}

void FarWords() {
    ScrClear();
    ScrWrite("0123456789ABCDEFGHIJ");
    platform::CopyFarWords(FarCell(1, 3), FarCell(1, 1), 20);
    platform::CopyFarWords(FarCell(3, 3), FarCell(1, 3), 5);
    platform::CopyFarWords(FarCell(1, 4), FarCell(1, 1), 20);
    platform::CopyFarWords(FarCell(1, 4), FarCell(3, 4), 5);
    uint16_t saved[10];
    platform::CopyFarWords(platform::AddressOf(saved), FarCell(1, 1), 10);
    platform::CopyFarWords(FarCell(1, 5), platform::AddressOf(saved), 10);
    platform::CopyFarWords(FarCell(1, 6), FarCell(1, 1), 0);
    platform::FillFarWords(FarCell(1, 6), CellWord('Z', kWhite, kRed), 0);
    platform::FillFarWords(FarCell(1, 2), CellWord('A', kYellow, kBlue), pc::video::kColour80Columns);
    for (uint8_t row = 1; row <= 6; ++row) {
        ShortStr text;
        for (uint8_t column = 1; column <= pc::video::kColour80Columns; ++column) text.Append(char(platform::PeekByte(FarCell(column, row))));
        ConWriteLn(ShortStr("row ").Append(IntToStr(row)).Append(" [").Append(TrimBlanks(text)).Append("]"));
    }
}

constexpr platform::FarPtr kTickCount{pc::bios::kTimerTicks, pc::bios::kDataSegment};

uint32_t TicksSince(uint32_t start) {
    uint32_t current = platform::PeekDword(kTickCount);
    return current >= start ? current - start : current + pc::timer::kTicksPerDay - start;
}

void Delays(const ShortStr& msText, const ShortStr& countText, bool show) {
    uint16_t ms = uint16_t(StrToLong(msText)), count = uint16_t(StrToLong(countText));
    uint32_t start = platform::PeekDword(kTickCount), edge;
    while ((edge = platform::PeekDword(kTickCount)) == start) {
    }
    start = edge;
    for (uint16_t i = 0; i < count; ++i) ScrDelay(ms);
    uint32_t ticks = TicksSince(start);
    // The hundredths of a tick they should take: 1.8207 a millisecond.
    uint32_t due = uint32_t(ms) * count * 18207 / 10000;
    uint32_t least = due * 99 / 10000, most = (due * 110 + 9999) / 10000 + 2;
    ShortStr line = IntToStr(count);
    line.Append(" delays of ").Append(IntToStr(ms)).Append(" ms: ");
    if (ticks >= least && ticks <= most) line.Append("within ");
    else line.Append(IntToStr(ticks)).Append(" ticks, not ");
    line.Append(IntToStr(least)).Append(" to ").Append(IntToStr(most)).Append(" ticks");
    ConWriteLn(line);
    if (show) ConWriteLn(ShortStr("ticks ").Append(IntToStr(ticks)));
}

}  // namespace

void ProgramMain() {
    ScrStart();
    ConOutStart();
    ShortStr what = runtime::ParamStr(1);
    if (what == "WINDOW") Window();
    else if (what == "CONTROL") Control();
    else if (what == "ATTR") Attributes();
    else if (what == "DOSLINE") DosLine();
    else if (what == "KEYS") Keys(runtime::ParamStr(2));
    else if (what == "FAR") FarWords();
    else if (what == "DELAY") Delays(runtime::ParamStr(2), runtime::ParamStr(3), runtime::ParamStr(4) == "SHOW");
    else ConWriteLn("SCRPROBE WINDOW|CONTROL|ATTR|DOSLINE|KEYS n|FAR|DELAY n k [SHOW]");
}
