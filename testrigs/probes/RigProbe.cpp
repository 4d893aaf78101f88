// RIGPROBE: asks the machine directly what RIGSCAN reports, one raw answer a
// line, so that a case table can hold RIGSCAN's figures against the
// machine's own on a real DOS:
//   INT 12h AX, in KB; the program's block from its prefix, in KB
//   INT 15h AH=88h: carry and AX; INT 2Fh AX=4300h: AL
//   INT 11h AX; INT 13h AH=08h DL=80h: carry and DL
//   the ROM's date bytes and model byte
//   the serial ports' identification registers and the game port
//   the INT 33h vector: empty, an IRET, or a driver
#include "common/ConOut.h"
#include "common/NumberText.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kBytesInKb = 1024;

platform::Registers Call(uint8_t number, uint16_t ax, uint16_t dx = 0) {
    platform::Registers registers{};
    registers.ax = ax;
    registers.dx = dx;
    platform::CallInterrupt(number, registers);
    return registers;
}

ShortStr Hex2(uint16_t value) { return HexDigits(value, 2).Append('h'); }
ShortStr Hex4(uint16_t value) { return HexDigits(value, 4).Append('h'); }
const char* Carry(const platform::Registers& r) { return r.carry() ? "carry set" : "carry clear"; }

}  // namespace

void ProgramMain() {
    ConOutStart();
    ConWriteLn(ShortStr("INT 12h: ").Append(IntToStr(Call(pc::interrupt::kMemorySize, 0).ax)).Append(" KB"));
    uint16_t prefix = platform::Layout().prefixSegment;
    uint16_t top = platform::PeekWord(platform::FarPtr{pc::psp::kMemoryTop, prefix});
    ConWriteLn(ShortStr("Block: ").Append(IntToStr((uint32_t(uint16_t(top - prefix)) * pc::memory::kParagraphBytes) / kBytesInKb)).Append(" KB"));

    platform::Registers extended =
        Call(pc::interrupt::kSystemServices, uint16_t(pc::system::kExtendedMemorySize << 8));
    ConWriteLn(ShortStr("INT 15h AH=88h: ").Append(Carry(extended)).Append(", ").Append(IntToStr(extended.ax)).Append(" KB"));
    ConWriteLn(ShortStr("INT 2Fh AX=4300h: AL ").Append(Hex2(Call(pc::interrupt::kMultiplex, pc::xms::kInstallCheck).al())));

    ConWriteLn(ShortStr("INT 11h: ").Append(Hex4(Call(pc::interrupt::kEquipment, 0).ax)));
    platform::Registers disks = Call(pc::interrupt::kDisk, uint16_t(pc::disk::kGetParameters << 8), pc::disk::kFirstHardDisk);
    ConWriteLn(ShortStr("INT 13h AH=08h DL=80h: ").Append(Carry(disks)).Append(", DL ").Append(Hex2(uint8_t(disks.dx))));

    ShortStr rom("ROM: ");
    for (uint8_t i = 0; i < pc::bios::kRomDateLength; ++i)
        rom.Append(Hex2(platform::PeekByte(platform::FarPtr{uint16_t(pc::bios::kRomDate + i), pc::bios::kRomSegment})))
            .Append(' ');
    ConWriteLn(rom.Append("model ").Append(Hex2(platform::PeekByte(platform::FarPtr{pc::bios::kModelByte, pc::bios::kRomSegment}))));

    ShortStr ports("Ports 3FAh 2FAh 3EAh 2EAh:");
    const uint16_t serial[] = {pc::port::kCom1Identification, pc::port::kCom2Identification,
                               pc::port::kCom3Identification, pc::port::kCom4Identification};
    for (uint16_t port : serial)
        ports.Append(' ').Append(Hex2(platform::InPort(port)));
    ConWriteLn(ports);
    ConWriteLn(ShortStr("Port 201h: ").Append(Hex2(platform::InPort(pc::port::kGamePort))));

    platform::FarPtr mouse{platform::PeekWord(platform::FarPtr{pc::interrupt::kMouse * 4, 0}),
                           platform::PeekWord(platform::FarPtr{pc::interrupt::kMouse * 4 + 2, 0})};
    const char* driver = mouse.offset == 0 && mouse.segment == 0                 ? "empty"
                         : platform::PeekByte(mouse) == pc::opcode::kIret ? "an IRET"
                                                                                 : "a driver";
    ConWriteLn(ShortStr("INT 33h: ").Append(driver));
    runtime::ExitProgram(0);
}
