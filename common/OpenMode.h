// The open-mode byte the file layer hands DOS when it opens an existing file,
// and the DOS sharing mode a tool sets in it. DOS 2 knows no sharing, so
// there only the access code is kept.
#pragma once

#include "platform/Pc.h"

namespace OpenAccess = pc::dos::access;
namespace OpenShare = pc::dos::share;

// Access code in bits 0-2, sharing code in bits 4-6. Read and write,
// compatibility mode, as the program is loaded.
extern uint8_t OpenMode;
constexpr uint8_t kOpenModeAtStart = OpenAccess::kReadWrite | OpenShare::kCompatibility << OpenShare::kShift;

void SaveOpenMode();  // start-up step
void SetOpenMode(uint8_t accessCode, uint8_t shareCode);
void RestoreOpenMode();
