// Which processor and coprocessor the machine has, found once at start-up
// by probing the processor itself (platform::ProbeProcessor).
#pragma once

#include "base/ShortStr.h"

extern uint16_t CpuIdentWord;  // the probe's word: see pc::cpu
// 1 for the 8086 family (codes 0-5), 2 for the 80286 (6, 7), 3 for the
// 80386 (8, 9), 0 for codes the probe never gives.
extern uint8_t CpuClass;

void CpuIdentify();  // start-up step, before anything prints
ShortStr CpuName();  // "Intel 80386", "NEC V20", "Defective Intel 8088"
ShortStr FpuName();  // "80387"; exactly "None" without a coprocessor
