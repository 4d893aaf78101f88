// A Microsoft-compatible mouse driver (interrupt 33h): reset, pointer
// show and hide, button state, version and the program's event handler, as
// a test sets them and moves the pointer.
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
                pointerLevel_ = -1;
                mouseHandler_ = FarPtr{0, 0};
                mouseHandlerEvents_ = 0;
                break;
            case pc::mouse::kShowPointer:
                if (pointerLevel_ < 0) ++pointerLevel_;
                break;
            case pc::mouse::kHidePointer: --pointerLevel_; break;
            case pc::mouse::kButtonState: {
                size_t last = mouse_.buttonStates.size() - 1;
                r.bx = uint16_t(mouse_.buttonStates[mouseStatesRead_ < last ? mouseStatesRead_ : last] | mouseButtons_);
                ++mouseStatesRead_;
                r.cx = mouseX_;
                r.dx = mouseY_;
                break;
            }
            case pc::mouse::kSetEventHandler:
                mouseHandler_ = FarPtr{r.dx, r.es};
                mouseHandlerEvents_ = r.cx;
                break;
            case pc::mouse::kVersion:
                r.bx = uint16_t(mouse_.versionMajor << 8 | mouse_.versionMinor);
                r.cx = uint16_t(mouse_.type << 8 | mouse_.irq);
                break;
            default: throw RigError("mouse service " + Hex(r.ax, 4) + "h is not provided");
        }
    });
    SetVector(pc::interrupt::kMouse, entry);
}

void VirtualPc::MoveMouse(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y) {
    mouseX_ = x;
    mouseY_ = y;
    mouseButtons_ = buttons;
    uint16_t reported = uint16_t(events & mouseHandlerEvents_);
    if (reported == 0 || (mouseHandler_.segment == 0 && mouseHandler_.offset == 0)) return;
    MouseEventCall call{reported, buttons, x, y};
    if (interruptsHeld_) {
        heldMouseEvents_.push_back(call);
        return;
    }
    CallMouseHandler(call);
}

void VirtualPc::CallMouseHandler(const MouseEventCall& call) {
    Registers r{};
    r.ax = call.events;
    r.bx = call.buttons;
    r.cx = call.x;
    r.dx = call.y;
    const Registers before = r;
    CallFar(mouseHandler_, r);
    if (r.ax != before.ax || r.bx != before.bx || r.cx != before.cx || r.dx != before.dx)
        throw RigError("the mouse event handler did not give the driver its registers back");
}

uint16_t VirtualPc::HoldInterrupts() {
    uint16_t flags = interruptsHeld_ ? 0 : pc::flags::kInterrupts;
    interruptsHeld_ = true;
    ++interruptHolds_;
    return flags;
}

void VirtualPc::ResumeInterrupts(uint16_t heldFlags) {
    if ((heldFlags & pc::flags::kInterrupts) == 0) return;
    interruptsHeld_ = false;
    while (!heldMouseEvents_.empty()) {
        MouseEventCall call = heldMouseEvents_.front();
        heldMouseEvents_.pop_front();
        CallMouseHandler(call);
    }
}

}  // namespace vpc
