// Apart from the rest of the seam, so that only a program that installs the
// mouse event handler links the entry and the handler.
#include "platform/Platform.h"

extern "C" char DosMouseEventEntry[];

namespace platform {

FarPtr MouseEventEntry() {
    uint16_t code;
    asm("movw %%cs, %0" : "=r"(code));
    return FarPtr{uint16_t(uint32_t(DosMouseEventEntry)), code};
}

}  // namespace platform
