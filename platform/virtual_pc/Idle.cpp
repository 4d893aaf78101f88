// Giving the processor back: DOS's idle call (28h), which DOS's own handler
// returns from at once, and an idle host a test installs, as a power
// manager is: it halts until the next timer tick on DOS's idle call and,
// where it takes the release call of multitasking hosts (2Fh AX = 1680h),
// there too, answering AL 0. The machine counts both calls wherever they go.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

void VirtualPc::InstallDosIdle() {
    const FarPtr dosIdle{uint16_t(pc::interrupt::kDosIdle * layout::kEntrySpacing), layout::kDos};
    AttachService(dosIdle, [](Registers&) {});
    SetVector(pc::interrupt::kDosIdle, dosIdle);
}

void VirtualPc::InstallIdleHost(IdleHost host) {
    const FarPtr code{0x0000, uint16_t(layout::kDriverArea + 0x80)};  // its own, below the program
    const FarPtr idleEntry = code, multiplexEntry{0x0010, code.segment};
    const FarPtr previousIdle = Vector(pc::interrupt::kDosIdle), previousMultiplex = Vector(pc::interrupt::kMultiplex);
    auto passOn = [this](FarPtr previous, Registers& r) {
        auto service = services_.find(Linear(previous));
        if (service == services_.end()) throw RigError("the idle host passes a call on to " + Address(previous) +
                                                       ", where no handler is");
        service->second(r);
    };
    AttachService(idleEntry, [this, passOn, previousIdle](Registers& r) {
        PassToNextTick();
        passOn(previousIdle, r);
    });
    SetVector(pc::interrupt::kDosIdle, idleEntry);
    if (host != IdleHost::TakesTheRelease) return;
    AttachService(multiplexEntry, [this, passOn, previousMultiplex](Registers& r) {
        if (r.ax != pc::idle::kReleaseTimeSlice) return passOn(previousMultiplex, r);
        PassToNextTick();
        r.setAl(pc::idle::kReleased);
    });
    SetVector(pc::interrupt::kMultiplex, multiplexEntry);
}

}  // namespace vpc
