// The open-mode byte the file layer hands DOS when it opens an existing file,
// and the DOS sharing mode a tool sets in it. DOS 2 knows no sharing, so
// there only the access code is kept.
#pragma once

#include "base/Types.h"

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

// Access code in bits 0-2, sharing code in bits 4-6. Read and write,
// compatibility mode, as the program is loaded.
extern uint8_t OpenMode;
constexpr uint8_t kOpenModeAtStart = 2;

void SaveOpenMode();  // start-up step
void SetOpenMode(uint8_t accessCode, uint8_t shareCode);
void RestoreOpenMode();
