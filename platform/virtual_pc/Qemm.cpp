// The QEMM memory manager, as far as a program sees it without asking it
// anything: the character device QEMM386$ that DOS opens.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"

namespace vpc {

void VirtualPc::InstallQemm() { files_->AddDevice(pc::qemm::kDeviceName); }

}  // namespace vpc
