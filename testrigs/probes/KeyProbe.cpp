// KEYPROBE what: the screen library's keyboard and mouse input on a real
// machine, each code on a line of its own:
//   ENHANCED  whether the BIOS has the enhanced keyboard services
//   READ n    n codes of KeyRead (an extended key: 0, then its scan code),
//             each with whether KeyWaiting sees another after it
//   INPUT n   n KeyStroke codes of GetInput, looped on as a dialog does,
//             with the InputState it gave (1 key, 2 mouse)
#include "common/ConOut.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "runtime/ProgramArgs.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/Scr.h"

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
        for (; count > 0; --count) {
            do GetInput();
            while (InputState == kInputNone);
            ConWriteLn(IntToStr(InputKey).Append(InputState == kInputKey ? " key" : " mouse"));
        }
    } else {
        ConWriteLn("KEYPROBE ENHANCED|READ n|INPUT n");
    }
}
