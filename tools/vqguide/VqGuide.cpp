// VQGUIDE [topic] [/NX] [/?]: the suite's help viewer. Draws a start page,
// then opens the viewer at once by typing F1 (and, without a topic, T for
// the topic list) into the BIOS keyboard queue. Exit code 0 in every case.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/FilePath.h"
#include "common/Multitasker.h"
#include "common/OpenMode.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "runtime/Runtime.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

namespace {

constexpr char Banner[] = "Velquor - VQguide - Version " VELQUOR_VERSION;
constexpr char kHelpFileName[] = "VQGUIDE.HLP";

ShortStr HelpFileName;
ShortStr StartTopic;

[[noreturn]] void ShowSyntaxAndExit() {
    ConWriteLn();
    ConWriteLn("Syntax:  VQGUIDE [topic] [/?]");
    ConWriteLn();
    ConWriteLn("   topic      Starting topic for help.");
    ConWriteLn("   /NX        No Exploding boxes.");
    ConWriteLn("   /?         Display help message.");
    runtime::ExitProgram(0);
}

// Switches in order; the first that is not NX ends the program, so the
// ones after it are never looked at.
void CheckOptions() {
    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        if (option == "NX") {
            ExplodeBoxes = false;
            continue;
        }
        if (option != "?") ConWriteLn(ShortStr("Invalid option: /").Append(option));
        ShowSyntaxAndExit();
    }
}

}  // namespace

void ProgramMain() {
    ScrStart();
    DosVerStart();
    CmdLineStart();
    ColourInit();
    CursorInit();
    WinBoxInit();
    SaveOpenMode();
    InitProgramPath();
    DvStart();
    KeyInInit();
    MouseInStartup();
    ConOutStart();

    ConWriteLn(Banner);
    ConWriteLn(NoticeLine);
    if (!DosVersionSupported()) {
        ConWriteLn();
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }
    ExplodeBoxes = true;
    CheckOptions();

    HelpFileName = kHelpFileName;
    StartTopic = CmdParamCount() > 0 ? UpperStr(CmdParam(1)) : ShortStr("Main");
    // Nothing is drawn before this: without the file the screen stays as it was.
    if (!FileExistsOnPath(HelpFileName)) {
        ConWriteLn(ShortStr("File ").Append(HelpFileName).Append(" not found."));
        runtime::ExitProgram(0);
    }
    // The start page and the viewer follow once the dialogs are in the tree.
    runtime::ExitProgram(0);
}
