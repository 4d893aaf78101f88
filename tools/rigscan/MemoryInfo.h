// RIGSCAN's memory figures and the resident managers it names: conventional
// memory, extended memory from the BIOS or an XMS driver, expanded memory of
// an EMS manager, QEMM. Each is a plain query; none reports a failure.
#pragma once

#include "base/Types.h"

extern uint16_t ConvInstalledKb;  // the BIOS's memory size
extern uint16_t ConvAvailableKb;  // the program's DOS block, whole KB
extern bool XmsPresent;
extern uint16_t ExtTotalKb;       // the XMS driver's total free; 0 without one
extern uint16_t ExtFreeKb;        // its largest free block, else the BIOS's figure
extern uint16_t EmsTotalPages;
extern uint16_t EmsFreePages;

void DetectConventional();
void DetectExtended();  // needs CpuClass
void DetectEms();
bool QemmActive();      // asks again at every call
