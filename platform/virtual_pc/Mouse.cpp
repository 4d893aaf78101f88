// A Microsoft-compatible mouse driver (interrupt 33h): reset, button state
// and version, as a test sets them.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

void VirtualPc::InstallMouse(const MouseSetup& setup) {
    if (setup.buttonStates.empty()) throw RigError("a mouse needs a button state");
    mouse_ = setup;
    mouseStatesRead_ = 0;
    // The driver's entry lies in its own code, not the BIOS's.
    const FarPtr entry{0x0100, layout::kDriverArea + 0x40};
    Byte(entry.segment, entry.offset) = pc::opcode::kJumpShort;  // as a driver's entry starts: anything but IRET
    AttachService(entry, [this](Registers& r) {
        ++mouseCalls_;
        switch (r.ax) {
            case pc::mouse::kReset:
                r.ax = mouse_.answersReset ? pc::mouse::kInstalled : 0;
                r.bx = mouse_.buttons;
                break;
            case pc::mouse::kButtonState: {
                size_t last = mouse_.buttonStates.size() - 1;
                r.bx = mouse_.buttonStates[mouseStatesRead_ < last ? mouseStatesRead_ : last];
                ++mouseStatesRead_;
                r.cx = 320;
                r.dx = 100;
                break;
            }
            case pc::mouse::kVersion:
                r.bx = uint16_t(mouse_.versionMajor << 8 | mouse_.versionMinor);
                r.cx = uint16_t(mouse_.type << 8 | mouse_.irq);
                break;
            default: throw RigError("mouse service " + Hex(r.ax, 4) + "h is not provided");
        }
    });
    SetVector(pc::interrupt::kMouse, entry);
}

}  // namespace vpc
