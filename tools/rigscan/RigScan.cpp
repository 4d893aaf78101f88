// RIGSCAN [/P] [/?]: a one-screen report of the machine: model, processor
// and coprocessor, DOS and ROM date, DESQview and QEMM, memory, video,
// drives, ports, game adapter and mouse. /P then waits for a key or a mouse
// button. Exit code 0, or 1 after a command-line error.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/Multitasker.h"
#include "common/NumberText.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"
#include "tools/rigscan/CpuIdent.h"
#include "tools/rigscan/Equipment.h"
#include "tools/rigscan/MemoryInfo.h"

namespace {

constexpr char Banner[] = "Velquor - RigScan - Version " VELQUOR_VERSION;
constexpr uint8_t kCommandLineError = 1;

bool PauseWanted;

// Indexed by the video mode; 4 to 6 are graphics modes and have no name.
const char* const kModeNames[] = {"BW40", "CO40", "BW80", "CO80", "", "", "", "MONO"};
constexpr uint8_t kNamedModes = 8;

ShortStr Pluralize(uint16_t n, const char* text) {
    ShortStr result(text);
    if (n != 1) result.Append('s');
    return result;
}

ShortStr Number(uint32_t n) { return IntToStr(int32_t(n)); }

void WriteCountLine(uint16_t n, const char* what, const char* end) {
    ConWriteLn(Number(n).Append(Pluralize(n, what)).Append(end));
}

const char* ModelText(uint8_t id) {
    namespace model = pc::bios::model;
    switch (id) {
        case model::kPc: return "an IBM PC";
        case model::kPcXt: return "an IBM PC/XT";
        case model::kPcJr: return "an IBM PC/jr";
        case model::kPcAt: return "an IBM PC/AT";
        case model::kPcXtEnhanced: return "an IBM PC/XT enhanced";
        case model::kPcXt286: return "an IBM PC/XT 286";
        case model::kPcConvertible: return "an IBM PC convertible";
        default: return "an unknown type";
    }
}

void CheckCommandLine() {
    if (CmdSwitchCount() == 0) return;
    if (CmdSwitchCount() > 1) {
        ConWriteLn("Too many command-line options specified");
        runtime::ExitProgram(kCommandLineError);
    }
    ShortStr option = CmdSwitch(1);
    if (option == "?") {
        ConWriteLn("Syntax:  RIGSCAN [/P][/?]");
        ConWriteLn();
        ConWriteLn("   /P         Pause after displaying configuration.");
        ConWriteLn("   /?         Display help message.");
        runtime::ExitProgram(0);
    }
    if (option == "P") {
        PauseWanted = true;
        return;
    }
    ConWriteLn(ShortStr("Invalid command-line option \"").Append(option).Append('"'));
    runtime::ExitProgram(kCommandLineError);
}

void Gather() {
    DetectMouse();
    ReadRom();
    DetectConventional();
    ReadEquipment();
    CountSerialPorts();
    CountHardDisks();
    CountJoysticks();
    DetectEms();
    DetectExtended();
}

void ReportMachine() {
    ConWrite(ShortStr("Machine-id (").Append(HexDigits(MachineIdByte, 2)).Append("h) indicates this is "));
    ConWrite(ModelText(MachineIdByte));
    ConWriteLn(" or compatible.");
    ConWriteLn(ShortStr("Main processor is an ").Append(CpuName()).Append('.'));
    ShortStr fpu = FpuName();
    if (fpu != "None") ConWriteLn(ShortStr("Co processor is an ").Append(fpu).Append('.'));
    ConWriteLn(ShortStr("DOS Version ")
                   .Append(Number(DosMajor))
                   .Append('.')
                   .Append(Number(DosMinor))
                   .Append(" - ROM BIOS dated ")
                   .Append(BiosDateText));
    if (DvPresent)
        ConWrite(ShortStr("DesqView version ")
                     .Append(Number(DvMajor))
                     .Append('.')
                     .Append(Number(DvMinor))
                     .Append(" is active.  "));
    bool qemm = QemmActive();
    if (qemm) ConWrite("QEMM is active.");
    if (DvPresent || QemmActive()) ConWriteLn();
    ConWriteLn();
}

void ReportMemory() {
    ConWriteLn(Number(ConvInstalledKb)
                   .Append(" KB of conventional memory installed - ")
                   .Append(Number(ConvAvailableKb))
                   .Append(" KB available."));
    if (XmsPresent)
        ConWriteLn(Number(ExtTotalKb)
                       .Append(" KB of extended memory installed - ")
                       .Append(Number(ExtFreeKb))
                       .Append(" KB available (XMS driver present)"));
    else if (ExtFreeKb > 0)
        ConWriteLn(Number(ExtFreeKb).Append(" KB of extended memory available."));
    if (EmsTotalPages > 0)
        ConWriteLn(Number(uint32_t(EmsTotalPages) * pc::ems::kPageKilobytes)
                       .Append(" KB of EMS memory installed - ")
                       .Append(Number(uint32_t(EmsFreePages) * pc::ems::kPageKilobytes))
                       .Append(" KB available."));
    ConWriteLn();
}

void ReportVideo() {
    if (VgaPresent) ConWriteLn("Video Graphics Array (VGA) supported.");
    if (EgaPresent) ConWriteLn("Enhanced Graphics Adapter (EGA) supported.");
    ConWrite(MonoAdapter ? "Monochrome Display Adapter supported (mode "
                         : "Color/Graphics Display Adapter supported (mode ");
    ConWrite(Number(ScrMode));
    // With more than 25 rows the number is 256 more; the low byte still
    // names the mode.
    uint8_t mode = uint8_t(ScrMode);
    if (mode < kNamedModes) ConWrite(ShortStr("=").Append(kModeNames[mode]));
    ConWriteLn(").");
    ConWriteLn();
}

void ReportEquipment() {
    if (HardDiskCount > 0) WriteCountLine(HardDiskCount, " Hard disk drive", ".");
    if (FloppyCount > 0) WriteCountLine(FloppyCount, " Floppy diskette drive", ".");
    if (ParallelCount > 0) WriteCountLine(ParallelCount, " Parallel port", ".");
    if (SerialCount > 0) WriteCountLine(SerialCount, " RS-232 serial port", ".");
    if (EquipFpuBit) ConWriteLn("Math Co-Processor installed.");
    if (JoystickCount > 0) WriteCountLine(JoystickCount, " Joystick", " on Game Adapter.");
    if (MousePresent) {
        ConWrite(ShortStr("Mouse-compatible pointing device (")
                     .Append(MouseTypeText)
                     .Append(", ")
                     .Append(Number(MouseButtons))
                     .Append(" button, "));
        if (MouseIrq != 0)
            ConWriteLn(ShortStr("IRQ ").Append(Number(MouseIrq)).Append(")."));
        else
            ConWriteLn("MCA)");
        ConWriteLn(ShortStr("Mouse driver is version ")
                       .Append(Number(MouseVerMajor))
                       .Append('.')
                       .Append(Number(MouseVerMinor))
                       .Append('.'));
    }
}

// A button already held when the prompt appears does not count: it has to
// be let go and pressed again.
void Pause() {
    ConWriteLn();
    ConWrite("Press any key ");
    if (MousePresent) {
        PollMouseButton();
        MouseClicked = false;
        ConWrite("or mouse button ");
    }
    ConWrite("to continue...");
    for (;;) {
        if (MousePresent) PollMouseButton();
        if (ScrKeyPressed() || MouseClicked) break;
        ReleaseTimeSlice();
    }
    if (ScrKeyPressed()) ScrReadKey();
    ConWriteLn();
}

}  // namespace

void ProgramMain() {
    CpuIdentify();
    DosVerStart();
    CmdLineStart();
    DvStart();
    ScrStart();
    WinBoxInit();
    ConOutStart();

    WriteBannerLines(Banner);
    if (!DosVersionSupported()) {
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }
    CheckCommandLine();

    Gather();
    ReportMachine();
    ReportMemory();
    ReportVideo();
    ReportEquipment();
    if (PauseWanted) Pause();
    runtime::ExitProgram(0);
}
