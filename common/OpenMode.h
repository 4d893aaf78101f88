// The DOS sharing mode a tool opens its existing files with. DOS 2 knows no
// sharing, so there only the access code is kept.
#pragma once

#include "runtime/Runtime.h"  // OpenMode itself belongs to the file layer

namespace OpenAccess {
constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 1;
constexpr uint8_t kReadWrite = 2;
}  // namespace OpenAccess
namespace OpenShare {
constexpr uint8_t kCompatibility = 0;
constexpr uint8_t kDenyAll = 1;
constexpr uint8_t kDenyWrite = 2;
constexpr uint8_t kDenyRead = 3;
constexpr uint8_t kDenyNone = 4;
}  // namespace OpenShare

void SaveOpenMode();  // start-up step
void SetOpenMode(uint8_t accessCode, uint8_t shareCode);
void RestoreOpenMode();
