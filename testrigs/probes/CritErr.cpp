// CRITERR: meets a critical error on purpose (drive B: without a diskette)
// and shows what the program's DOS calls got back, so that a real kernel can
// show the run time's critical-error handler at work: no prompt, carry set,
// 150 plus the code for a handle service, FFFFh for an older one, and DOS
// still answering afterwards.
#include "common/ConOut.h"
#include "common/NumberText.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace {

platform::Registers CallDos(uint8_t service, uint8_t al, const void* name) {
    platform::FarPtr address = platform::AddressOf(name);
    platform::Registers registers{};
    registers.ax = uint16_t(service << 8 | al);
    registers.ds = address.segment;
    registers.dx = address.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers;
}

void Report(const char* what, const platform::Registers& registers) {
    ShortStr line(what);
    line.Append(": carry ").Append(registers.carry() ? "1" : "0").Append(", AX ").Append(HexDigits(registers.ax, 4));
    ConWriteLn(line);
}

}  // namespace

void ProgramMain() {
    ConOutStart();
    static const char handleName[] = "B:\\PROBE.TXT";
    Report("open handle", CallDos(0x3D, 0x00, handleName));
    // An unopened FCB for B:PROBE.TXT: drive 2, name and extension blank-padded.
    static char fcb[37] = "\x02PROBE   TXT";
    Report("open FCB", CallDos(0x0F, 0x00, fcb));
    platform::Registers drive = CallDos(pc::dos::kGetCurrentDrive, 0, handleName);
    ConWriteLn(ShortStr("current drive afterwards: ").Append(char('A' + drive.al())));
}
