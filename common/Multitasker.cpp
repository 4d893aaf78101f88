#include "common/Multitasker.h"

#include "common/DosVer.h"
#include "platform/Pc.h"
#include "platform/Platform.h"

bool DvPresent;
uint16_t DvVersion;
uint8_t DvMajor;
uint8_t DvMinor;

void DvStart() {
    // An impossible date, which plain DOS refuses and leaves the clock alone;
    // DESQview takes it as its presence call.
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kSetDate << 8 | pc::desqview::kPresenceAl);
    registers.cx = pc::desqview::kPresenceCx;
    registers.dx = pc::desqview::kPresenceDx;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    DvPresent = registers.al() != pc::dos::kSetDateRefused;
    if (!DvPresent) {
        DvVersion = 0;
        DvMajor = 0;
        DvMinor = 0;
        return;
    }
    uint16_t version = registers.bx;
    // Version 2.00 answers with its bytes the other way round.
    if (version == pc::desqview::kVersion2Swapped) version = uint16_t(version << 8 | version >> 8);
    DvVersion = version;
    DvMajor = uint8_t(version >> 8);
    DvMinor = uint8_t(version);
}

void DvPause() {
    if (!DvPresent) return;
    platform::Registers registers{};
    registers.ax = pc::desqview::kGiveUpTimeSlice;
    platform::CallInterrupt(pc::interrupt::kSystemServices, registers);
}

void ReleaseTimeSlice() {
    DvPause();
    // DOS's idle call takes nothing in: it gets the registers as they come.
    platform::Registers registers{};
    // A host that took the release has given the processor away already:
    // DOS's idle call as well would make a halting handler wait twice.
    if (DosMajor >= pc::dos::kThreeMajor) {
        registers.ax = pc::idle::kReleaseTimeSlice;
        platform::CallInterrupt(pc::interrupt::kMultiplex, registers);
        if (registers.al() == pc::idle::kReleased) return;
    }
    platform::CallInterrupt(pc::interrupt::kDosIdle, registers);
}
