// WINPROBE what: windows, boxes, colours and the cursor on a real screen, for
// the rig's screen dump afterwards (the batch clears the screen first):
//   BOXES    the desktop, then boxes in both frame styles, a title cut to
//            the width less 7, a box at column 1 without a shadow, a box one
//            column wide, and a shadowed one opened growing
//   NEST     a shadowed box and a box over it, the inner one closed again,
//            the outer one written on where it left off
//   CLOSE    the same two boxes closed in reverse, and a close too many
//   COLOUR   words in the scheme's pairs, explicit colours, a pushed and
//            popped colour; the exit step blanks the rest of the last line
//   ADAPTER  the adapter flags and rows found at start-up
//   EXPLODE n  the start box opened growing and closed, n times
//   FLAT n   the same, opened at once (exploding off)
//   DESQVIEW the multitasker check: what it found, three pauses, and
//            whether DOS's date came through the presence call unchanged
// Where the cursor and window end up goes to standard output.
#include "common/ConOut.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/ProgramArgs.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

using namespace pc::video::colour;

namespace {

constexpr Rect kStartBox{10, 9, 70, 15};

void SayPlace() {
    ShortStr line("window ");
    line.Append(IntToStr((ScrWinMin & 0xFF) + 1)).Append(",").Append(IntToStr((ScrWinMin >> 8) + 1));
    line.Append("-").Append(IntToStr((ScrWinMax & 0xFF) + 1)).Append(",").Append(IntToStr((ScrWinMax >> 8) + 1));
    line.Append(" size ").Append(IntToStr(WinWidth)).Append("x").Append(IntToStr(WinHeight));
    line.Append(" cursor ").Append(IntToStr(ScrCol())).Append(",").Append(IntToStr(ScrRow()));
    line.Append(" open ").Append(IntToStr(OpenRegions));
    ConWriteLn(line);
}

void Boxes() {
    FillDesktop();
    ScrFore(kYellow);
    ScrBack(kBlue);
    FrameShadow({3, 2, 20, 6}, "Double");
    UseSingleFrame();
    ScrFore(kWhite);
    ScrBack(kRed);
    FrameShadow({25, 2, 34, 5}, "A long title");
    FrameShadow({1, 9, 12, 12}, "");
    DrawFrame({40, 2, 40, 5}, "");
    UseDoubleFrame();
    ScrFore(kBlack);
    ScrBack(kCyan);
    OpenShadowBox({45, 14, 75, 20}, "Grown");
    ScrWrite("inside");
    SayPlace();
}

void OpenBoth() {
    FillDesktop();
    SetWindow({3, 2, 78, 23});
    ScrGoto(7, 4);
    SayPlace();
    ScrFore(kYellow);
    ScrBack(kBlue);
    OpenShadowBox({10, 5, 50, 12}, "Outer");
    ScrWrite("outer text");
    UseSingleFrame();
    ScrFore(kWhite);
    ScrBack(kMagenta);
    OpenShadowBox({30, 9, 70, 16}, "Inner");
    ScrWriteLn("inner");
    SayPlace();
}

void Nest() {
    OpenBoth();
    RestoreRegion();
    SayPlace();
    ScrWrite(" more");
}

void Close() {
    OpenBoth();
    RestoreRegion();
    RestoreRegion();
    SayPlace();
    RestoreRegion();
    SayPlace();
}

void Colour() {
    ColourInit();
    CursorInit();
    ScrGoto(1, 2);
    UseNormal(kNoColour, kNoColour);
    ScrWrite("normal ");
    UseBright(kNoColour, kNoColour);
    ScrWrite("bright ");
    UseAlert(kNoColour, kNoColour);
    ScrWrite("alert ");
    UseReverse(kNoColour, kNoColour);
    ScrWrite("reverse ");
    PushColour();
    SetColour(kYellow, kBlue);
    ScrWrite("set ");
    PopColour();
    ScrWrite("popped ");
    ColourScheme({kWhite, kBlue}, {kNoColour, kNoColour}, {kNoColour, kNoColour}, {kNoColour, kNoColour});
    UseReverse(kNoColour, kNoColour);
    ScrWrite("new reverse");
    HideCursor();
    ScrGoto(12, 4);
    ScrWrite("left by the exit step");
    ScrGoto(12, 4);
}

void Adapter() {
    ShortStr line("EGA ");
    line.Append(EgaPresent ? "yes" : "no").Append(", VGA ").Append(VgaPresent ? "yes" : "no");
    line.Append(", rows ").Append(IntToStr(ScreenRows)).Append(", columns ").Append(IntToStr(ScreenCols));
    ConWriteLn(line);
}

void OpenAndClose(const ShortStr& countText, bool explode) {
    ExplodeBoxes = explode;
    for (int32_t i = StrToLong(countText); i > 0; --i) {
        OpenBox(kStartBox, "");
        RestoreRegion();
    }
}

uint32_t DosDate() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetDate);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return uint32_t(registers.cx) << 16 | registers.dx;
}

void DesqView() {
    uint32_t before = DosDate();
    DvStart();
    for (int i = 0; i < 3; ++i) DvPause();
    ShortStr line("DESQview ");
    line.Append(DvPresent ? "yes" : "no").Append(", version ").Append(IntToStr(DvMajor)).Append(".");
    line.Append(IntToStrZero(DvMinor, 2)).Append(DosDate() == before ? ", date kept" : ", date changed");
    ConWriteLn(line);
}

}  // namespace

void ProgramMain() {
    ScrStart();
    WinBoxInit();
    ConOutStart();
    ShortStr what = runtime::ParamStr(1);
    if (what == "BOXES") Boxes();
    else if (what == "NEST") Nest();
    else if (what == "CLOSE") Close();
    else if (what == "COLOUR") Colour();
    else if (what == "ADAPTER") Adapter();
    else if (what == "EXPLODE") OpenAndClose(runtime::ParamStr(2), true);
    else if (what == "FLAT") OpenAndClose(runtime::ParamStr(2), false);
    else if (what == "DESQVIEW") DesqView();
    else ConWriteLn("WINPROBE BOXES|NEST|CLOSE|COLOUR|ADAPTER|EXPLODE n|FLAT n|DESQVIEW");
}
