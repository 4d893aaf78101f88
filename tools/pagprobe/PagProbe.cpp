// PAGPROBE [kb] [/?]: exit code 1 when an expanded memory manager has free
// pages and at least kb KB free, else 0. Silent unless misused.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace {

constexpr char Banner[] = "Velquor - PagProbe - Version " VELQUOR_VERSION;
constexpr uint16_t kLargestKB = 65535;

bool EmsPresent;
uint16_t EmsFreePages;
uint16_t EmsFreeKB;
uint16_t RequiredKB;
// A request above 65535 KB, more than any manager can report free.
bool RequestBeyondAnyManager;

[[noreturn]] void ReportAndExit(const ShortStr& message) {
    WriteBannerLines(Banner);
    ConWriteLn(message);
    runtime::ExitProgram(0);
}

// The manager registers as a device: its name stands in the header at the
// start of the segment that holds its interrupt 67h handler.
void DetectEms() {
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kGetVector << 8 | pc::interrupt::kExpandedMemory);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    for (uint16_t i = 0; i < pc::ems::kDeviceNameLength; ++i)
        if (platform::PeekByte(platform::FarPtr{uint16_t(pc::ems::kDeviceNameOffset + i), registers.es}) !=
            uint8_t(pc::ems::kDeviceName[i]))
            return;
    EmsPresent = true;
    registers = platform::Registers{};
    registers.ax = uint16_t(pc::ems::kGetPageCounts << 8);
    platform::CallInterrupt(pc::interrupt::kExpandedMemory, registers);
    EmsFreePages = registers.bx;
    // 4096 pages or more would not fit 16 bits as KB; they are more than any
    // request can ask for.
    uint32_t kilobytes = uint32_t(EmsFreePages) * pc::ems::kPageKilobytes;
    EmsFreeKB = kilobytes > kLargestKB ? kLargestKB : uint16_t(kilobytes);
}

// `digits` holds only 0-9: whether its value passes 65535.
bool BeyondWord(const ShortStr& digits) {
    uint32_t value = 0;
    for (uint16_t i = 1; i <= digits.Length(); ++i) {
        value = value * 10 + uint32_t(digits[i] - '0');
        if (value > kLargestKB) return true;
    }
    return false;
}

uint16_t ExitCode() {
    if (!EmsPresent || EmsFreeKB == 0) return 0;
    if (RequestBeyondAnyManager) return 0;
    if (RequiredKB == 0) return 1;
    return EmsFreeKB >= RequiredKB ? 1 : 0;
}

}  // namespace

void ProgramMain() {
    DosVerStart();
    CmdLineStart();
    ConOutStart();

    if (!DosVersionSupported()) ReportAndExit(kDosVersionRequired);

    if (CmdSwitchCount() != 0) {
        if (CmdSwitchCount() == 1 && CmdSwitch(1) == "?") ReportAndExit("Syntax:  PAGPROBE  kb");
        ReportAndExit(ShortStr("Invalid option - /").Append(CmdSwitch(1)));
    }

    DetectEms();

    if (CmdParamCount() >= 1) {
        ShortStr kb = TrimBlanks(CmdParam(1));
        if (!IsValidAs(kb, 'W')) ReportAndExit(ShortStr("Invalid parameter - ").Append(kb));
        RequestBeyondAnyManager = BeyondWord(kb);
        RequiredKB = uint16_t(StrToLong(kb));
    }

    runtime::ExitProgram(ExitCode());
}
