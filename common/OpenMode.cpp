#include "common/OpenMode.h"

#include "common/DosVer.h"

namespace {

uint8_t savedOpenMode;

}  // namespace

void SaveOpenMode() { savedOpenMode = runtime::OpenMode; }

void SetOpenMode(uint8_t accessCode, uint8_t shareCode) {
    runtime::OpenMode = AskDosMajor() >= 3 ? uint8_t(accessCode + 16 * shareCode) : accessCode;
}

void RestoreOpenMode() { runtime::OpenMode = savedOpenMode; }
