// DESQview, found once at start-up, and the call through which a waiting
// loop hands it the rest of its time slice.
#pragma once

#include "base/Types.h"

extern bool DvPresent;
extern uint16_t DvVersion;  // major in the high byte, minor in the low; 0 when absent
extern uint8_t DvMajor;
extern uint8_t DvMinor;

void DvStart();  // start-up step
// For every pass of a waiting loop that goes on waiting; nothing outside
// DESQview.
void DvPause();
// For every pass of a waiting loop that goes on waiting: the processor
// given back in each form a host may answer (DESQview's pause, the release
// call of multitasking hosts, else DOS's idle call). Only after the start-up
// steps: it asks DosVer whether DOS has a multiplex interrupt.
void ReleaseTimeSlice();
