// KEYPROBE what: the screen library's keyboard and mouse input on a real
// machine, each code on a line of its own:
//   ENHANCED  whether the BIOS has the enhanced keyboard services
//   READ n    n codes of KeyRead (an extended key: 0, then its scan code),
//             each with whether KeyWaiting sees another after it
//   INPUT n   n KeyStroke codes of GetInput, looped on as a dialog does,
//             with the InputState it gave (1 key, 2 mouse); "GetInput
//             waits" on the screen first, for a rig that types meanwhile
//   ZONES n   the same, with three hot zones set and drawn on the screen in
//             the letters of their keys (A: row 1, columns 1-10; B: rows
//             24-25, columns 71-80, drawn in row 24; PgDn: rows 12-14,
//             columns 40-41, drawn as P), leaving out the codes 0 (a click
//             outside every zone)
//   BAR       a box with a YES, NO, CANCEL bar (NO focused) run on the keys
//             typed: the key that ended it and the button chosen
//   PICK      a pick list of 20 topics, the odd ones with data, run on the
//             keys typed: PickIndex, PickText and PickData
#include "common/ConOut.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "runtime/ProgramArgs.h"
#include "screen/ButtonBar.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/PickList.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

namespace {

void Bar() {
    UseNormal(15, 1);
    OpenShadowBox(Rect{11, 5, 71, 14}, "Question");
    ScrWrite("Leave the program?");
    ButtonBar* bar = ButtonBar::Init("YNC", 'N');
    bar->Run();
    ShortStr line = IntToStr(InputKey);
    line.Append(" ").Append(IntToStr(bar->Focused));
    ButtonBar::Free(bar);
    RestoreRegion();
    ConWriteLn(line);
}

void Pick() {
    PickList* list = PickList::Init(0, 3, 0, 21, "Topics", nullptr);
    for (int16_t i = 1; i <= 20; ++i) {
        list->AddItem(ShortStr("Topic ").Append(IntToStrZero(i, 2)));
        if (i % 2 == 1) list->SetItemData(ShortStr("data ").Append(IntToStr(i)));
    }
    list->Run();
    list->Done();
    ShortStr line = IntToStr(PickIndex);
    ConWriteLn(line.Append(" [").Append(PickText).Append("] [").Append(PickData).Append("]"));
}

}  // namespace

void ProgramMain() {
    ScrStart();
    DvStart();
    KeyInInit();
    MouseInStartup();
    ConOutStart();
    ShortStr what = runtime::ParamStr(1);
    int32_t count = StrToLong(runtime::ParamStr(2));
    if (what == "ENHANCED") {
        ConWriteLn(EnhancedKeyboard() ? "enhanced" : "classic");
    } else if (what == "READ") {
        for (; count > 0; --count) {
            ShortStr line = IntToStr(KeyRead());
            ConWriteLn(line.Append(KeyWaiting() ? " more" : " none waiting"));
        }
    } else if (what == "INPUT") {
        MouseInit();
        ScrWrite("GetInput waits");
        for (; count > 0; --count) {
            do GetInput();
            while (InputState == kInputNone);
            ConWriteLn(IntToStr(InputKey).Append(InputState == kInputKey ? " key" : " mouse"));
        }
    } else if (what == "BAR" || what == "PICK") {
        ColourInit();
        CursorInit();
        WinBoxInit();
        if (what == "BAR") Bar();
        else Pick();
    } else if (what == "ZONES") {
        MouseInit();
        SetHotZone(1, 1, 10, 1, 1, 'A');
        SetHotZone(2, 71, 80, 24, 25, 'B');
        SetHotZone(3, 40, 41, 12, 14, keystroke::kPgDn);
        ScrGoto(1, 1);
        ScrWrite("AAAAAAAAAA");
        ScrGoto(71, 24);
        ScrWrite("BBBBBBBBBB");
        for (uint8_t row = 12; row <= 14; ++row) {
            ScrGoto(40, row);
            ScrWrite("PP");
        }
        while (count > 0) {
            do GetInput();
            while (InputState == kInputNone);
            if (InputKey == 0) continue;
            ConWriteLn(IntToStr(InputKey).Append(InputState == kInputKey ? " key" : " mouse"));
            --count;
        }
    } else {
        ConWriteLn("KEYPROBE ENHANCED|READ n|INPUT n|ZONES n|BAR|PICK");
    }
}
