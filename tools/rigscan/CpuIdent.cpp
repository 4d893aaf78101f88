#include "tools/rigscan/CpuIdent.h"

#include "platform/Pc.h"
#include "platform/Platform.h"

uint16_t CpuIdentWord;
uint8_t CpuClass;

namespace {

constexpr uint8_t kFirstUnknownCode = 10;

// Indexed by the processor code.
const char* const kCpuNames[] = {"8088",  "8086",  "V20",   "V30",   "80188", "80186",
                                 "80286", "80286", "80386", "80386"};
const uint8_t kCpuClasses[] = {1, 1, 1, 1, 1, 1, 2, 2, 3, 3};
const char* const kFpuNames[] = {"None", "8087", "80287", "80387"};
constexpr uint8_t kCoprocessorShift = 4;

// Anything the word holds from 80h up puts "Defective " in front: in
// practice the single-step bit, since the probe sets no Weitek bit.
constexpr uint16_t kDefectiveFrom = 0x80;

}  // namespace

void CpuIdentify() {
    CpuIdentWord = platform::ProbeProcessor();
    uint8_t code = uint8_t(CpuIdentWord & pc::cpu::kProcessorMask);
    CpuClass = code < kFirstUnknownCode ? kCpuClasses[code] : 0;
}

ShortStr CpuName() {
    uint8_t code = uint8_t(CpuIdentWord & pc::cpu::kProcessorMask);
    ShortStr name;
    if (CpuIdentWord >= kDefectiveFrom) name.Append("Defective ");
    if (code >= kFirstUnknownCode) return name.Append("Unknown");
    name.Append(code == pc::cpu::kV20 || code == pc::cpu::kV30 ? "NEC " : "Intel ");
    return name.Append(kCpuNames[code]);
}

ShortStr FpuName() {
    return ShortStr(kFpuNames[(CpuIdentWord & pc::cpu::kCoprocessorMask) >> kCoprocessorShift]);
}
