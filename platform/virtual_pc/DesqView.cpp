// DESQview as a program under it sees it: the presence call, a set-date with
// CX:DX "DESQ", answered with its version; and the give-up-time-slice call
// through interrupt 15h, which it takes and returns from at once (the
// machine counts those calls wherever they go).
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

void VirtualPc::InstallDesqView(uint16_t version) {
    desqView_ = true;
    desqViewVersion_ = version;
    FarPtr previous = Vector(pc::interrupt::kSystemServices);
    const FarPtr entry{0x0000, uint16_t(layout::kDriverArea + 0x70)};  // its own code, below the program
    // The other services of interrupt 15h go on to whoever had the vector.
    AttachService(entry, [this, previous](Registers& r) {
        if (r.ax == pc::desqview::kGiveUpTimeSlice) return;
        auto service = services_.find(Linear(previous));
        if (service == services_.end())
            throw RigError("interrupt 15h service " + Hex(r.ax, 4) + "h passed on by DESQview to " +
                           Address(previous) + ", where no handler is");
        service->second(r);
    });
    SetVector(pc::interrupt::kSystemServices, entry);
}

bool VirtualPc::DesqViewPresence(Registers& r) {
    if (!desqView_ || r.al() != pc::desqview::kPresenceAl || r.cx != pc::desqview::kPresenceCx ||
        r.dx != pc::desqview::kPresenceDx)
        return false;
    r.setAl(0);
    r.bx = desqViewVersion_;
    return true;
}

}  // namespace vpc
