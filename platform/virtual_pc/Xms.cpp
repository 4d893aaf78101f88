// The multiplex interrupt (2Fh), where nothing answers but an XMS driver a
// test installs: its installation check, its entry point, and there its
// query of free memory.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

namespace {
const FarPtr kXmsEntry{0x0200, layout::kDriverArea + 0x40};
}

void VirtualPc::InstallMultiplex() {
    AttachService(BiosEntry(pc::interrupt::kMultiplex), [this](Registers& r) {
        if (!xmsInstalled_) return;  // nobody claims the call: the registers stay
        if (r.ax == pc::xms::kInstallCheck) {
            r.setAl(pc::xms::kInstalled);
        } else if (r.ax == pc::xms::kGetEntry) {
            r.es = kXmsEntry.segment;
            r.bx = kXmsEntry.offset;
        }
    });
    SetVector(pc::interrupt::kMultiplex, BiosEntry(pc::interrupt::kMultiplex));
}

void VirtualPc::InstallXms(uint16_t largestFreeKb, uint16_t totalFreeKb) {
    xmsInstalled_ = true;
    AttachService(kXmsEntry, [largestFreeKb, totalFreeKb](Registers& r) {
        if (r.ah() != pc::xms::kQueryFree) throw RigError("XMS function " + Hex(r.ah(), 2) + "h is not provided");
        r.ax = largestFreeKb;
        r.dx = totalFreeKb;
        r.bx = uint16_t(r.bx & 0xFF00);  // BL 0: no error
    });
}

}  // namespace vpc
