#include "common/OpenMode.h"

#include "common/DosVer.h"

uint8_t OpenMode = kOpenModeAtStart;

namespace {

uint8_t savedOpenMode;

}  // namespace

void SaveOpenMode() { savedOpenMode = OpenMode; }

void SetOpenMode(uint8_t accessCode, uint8_t shareCode) {
    OpenMode = AskDosMajor() >= pc::dos::kThreeMajor ? uint8_t(accessCode | shareCode << OpenShare::kShift) : accessCode;
}

void RestoreOpenMode() { OpenMode = savedOpenMode; }
