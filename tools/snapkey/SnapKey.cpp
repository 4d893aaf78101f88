// SNAPKEY [ON|OFF]: shows, enables or disables the print-screen key through
// the BIOS print-screen status byte. Every path ends with exit code 0.
#include "base/Version.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"

namespace {

constexpr char Banner[] = "Velquor - SnapKey - Version " VELQUOR_VERSION;

// While the byte says a print-screen is in progress, the BIOS ignores the key.
constexpr platform::FarPtr PrintScreenStatus{0, pc::bios::kPrintScreenStatusSegment};

void ShowPrintScreenState() {
    switch (platform::PeekByte(PrintScreenStatus)) {
        case pc::bios::kPrintScreenReady: ConWriteLn("ON (enabled)."); break;
        case pc::bios::kPrintScreenBusy: ConWriteLn("OFF (disabled)."); break;
        default: break;  // a value this tool does not name: nothing, not even a line end
    }
}

void ShowSyntax() {
    ConWriteLn("Syntax:  SNAPKEY ON|OFF");
    ConWriteLn();
    ConWriteLn("   ON         Enable print-screen key.");
    ConWriteLn("   OFF        Disable print-screen key.");
}

}  // namespace

void ProgramMain() {
    DosVerStart();
    ConOutStart();

    WriteBannerLines(Banner);
    if (!DosVersionSupported()) {
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }

    uint8_t count = runtime::ParamCount();
    if (count == 0) {
        ConWrite("Print-screen currently ");
        ShowPrintScreenState();
        runtime::ExitProgram(0);
    }
    if (count > 1) {
        ConWriteLn("Too many parameters specified");
        runtime::ExitProgram(0);
    }

    ShortStr choice = UpperStr(runtime::ParamStr(1));
    uint8_t newStatus;
    if (choice == "ON") newStatus = pc::bios::kPrintScreenReady;
    else if (choice == "OFF") newStatus = pc::bios::kPrintScreenBusy;
    else {
        ShowSyntax();
        runtime::ExitProgram(0);
    }

    ConWrite("Print-screen was ");
    ShowPrintScreenState();
    platform::PokeByte(PrintScreenStatus, newStatus);
    ConWrite("Changed to ");
    ShowPrintScreenState();
    runtime::ExitProgram(0);
}
