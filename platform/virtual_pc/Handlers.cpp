// The handlers of the three vectors the run time takes over (division fault
// 00h, Ctrl-Break 23h, critical error 24h): the system's, and stand-ins for
// the run time's own.
#include "platform/virtual_pc/VirtualPc.h"

#include <string>
#include <utility>

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::Registers;

// What the system's handlers would do, no test can answer.
void VirtualPc::InstallSystemHandlers() {
    const std::pair<uint8_t, std::string> systemHandlers[] = {
        {pc::interrupt::kDivideError, "the system's handler for interrupt 00h was reached"},
        {pc::interrupt::kCtrlBreak,
         "Ctrl-Break with the system's handler: the program would end without its exit steps"},
        {pc::interrupt::kCriticalError, "a critical error with the system's handler: DOS would ask Abort, Retry, Fail"},
    };
    for (const auto& [number, why] : systemHandlers) {
        AttachService(BiosEntry(number), [why = why](Registers&) { throw RigError(why); });
        SetVector(number, BiosEntry(number));
    }
}

// Stand-ins for the run time's handler code in platform/dos/Start.S, at the
// addresses the seam gives for it: each does what its routine there does.
void VirtualPc::InstallRuntimeHandlers() {
    using platform::Handler;
    AttachService(platform::HandlerAddress(Handler::DivideError), [](Registers&) {
        RuntimeDivideError(0);  // the virtual PC has no code addresses
    });
    // What DosMouseEventEntry does with the driver's registers; they go
    // back to the driver as they came.
    AttachService(platform::MouseEventEntry(), [](Registers& r) {
        const Registers driver = r;
        MouseEventHandler(driver.ax, driver.bx, driver.cx, driver.dx);
        r = driver;
    });
    // Returns while breaks are held, and DOS carries on.
    AttachService(platform::HandlerAddress(Handler::CtrlBreak), [](Registers&) { RuntimeCtrlBreak(); });
    AttachService(platform::HandlerAddress(Handler::CriticalError), [this](Registers& r) {
        const bool answersFail = dosMajor_ > pc::dos::kFailFirstMajor ||
                                 (dosMajor_ == pc::dos::kFailFirstMajor && dosMinor_ >= pc::dos::kFailFirstMinor);
        if ((r.ah() & pc::dos::kCriticalFailAllowed) == 0 || !answersFail) throw LeavesDos{};
        criticalCode_ = uint8_t(r.di);
        criticalFailed_ = true;
        r.setAl(pc::dos::kCriticalAnswerFail);
    });
}

}  // namespace vpc
