// The questions of /P and /PE, and the NetWare flagging of /F:nnn.
#include "common/ConOut.h"
#include "common/FilePath.h"
#include "common/NumberText.h"
#include "common/RunChild.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"
#include "tools/mirrix/Mirrix.h"

namespace {

using pc::keyboard::kCtrlC;
using pc::keyboard::kEscape;

[[noreturn]] void Abort(const char* answer) {
    ConWriteLn(answer);
    ConWriteLn("*** Program aborted ***");
    runtime::ExitProgram(kAbortExitCode);
}

}  // namespace

bool ConfirmUpdate() {
    ConWrite(ShortStr("Update ").Append(InName).Append(" to ").Append(OutName).Append("? "));
    for (;;) {
        // An extended key reads as none of the answers, whatever its scan code.
        uint8_t key = ScrReadAnswer(ExtendedKey::NoAnswer);
        if (key == kCtrlC) Abort(" No");
        if (key == 'Y') {
            ScrGoto(1, ScrRow());
            ScrClearEol();
            return true;
        }
        if (key == 'N' || key == kEscape) {
            ConWriteLn(" No ");
            return false;
        }
    }
}

void AskRecovery() {
    if (!OptPauseOnError) {
        CopyDone = true;
        return;
    }
    ConWrite("Abort, Bypass or Recopy (A/B/R): ");
    while (ScrKeyPressed()) ScrReadKey();
    for (;;) {
        // An extended key reads as none of the answers, whatever its scan code.
        uint8_t key = ScrReadAnswer(ExtendedKey::NoAnswer);
        if (key == 'A' || key == kCtrlC) Abort(" Abort");
        if (key == 'B') {
            ConWriteLn(" Bypass");
            ConWriteLn(ShortStr("Bypassed ").Append(InName));
            CopyDone = true;
            return;
        }
        if (key == 'R') {
            ConWriteLn(" Recopy");
            ConWriteLn(ShortStr("Recopying ").Append(InName).Append(" to ").Append(OutName));
            return;
        }
    }
}

void FlagOutput(const ShortStr& attr) {
    if (!OutExists) return;
    if (OptTest) {
        ConWriteLn(ShortStr("Flagging ").Append(OutName).Append(" to ").Append(attr));
        return;
    }
    ShortStr program = LocateFile("FLAG.EXE");
    RunChild(program, ShortStr(OutName).Append(' ').Append(attr));
    // A start that failed for memory is reported with the resize's error.
    uint16_t startError = ChildMemError != 0 ? ChildMemError : ChildStartError;
    uint16_t returnWord = startError == 0 ? ChildReturnWord() : 0;
    if (startError != 0 || returnWord != 0)
        ConWriteLn(ShortStr("Flag to ").Append(attr).Append(" failed - rc=").Append(IntToStr(startError)).Append('/').Append(
            IntToStr(returnWord)));
}
