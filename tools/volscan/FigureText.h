// VOLSCAN's figures as text. The report's quotients are ratios of whole
// numbers, so they are worked out exactly in integers and every rounding is
// decided without floating-point error.
#pragma once

#include "base/ShortStr.h"

namespace volscan {

// whole + remainder / divisor, exactly. A FAT32 disk holds more than 2^32
// bytes, so the figures are 64-bit.
struct Ratio {
    uint64_t whole;
    uint64_t remainder;
    uint64_t divisor;
};

// a * b / divisor; a * b must stay below 2^64.
Ratio Divide(uint64_t a, uint32_t b, uint64_t divisor);
uint64_t RoundUp(const Ratio& x);

// In 11 characters with blanks on the left, a comma between groups of three
// digits; 1,000,000,000 and more take more room.
ShortStr GroupThousands(uint64_t x);
// "   1.4M", "1024.0K": K up to 1,048,576 bytes, M above.
ShortStr SizeKOrM(uint64_t bytes);
// " [ 57.7%]"; 0 when total is 0.
ShortStr PercentOfTotal(uint64_t x, uint64_t total);

// A capacity that is not a whole number of bytes is given as `bytes` for
// `media` of them: 1.2M disks hold 6,291,456 bytes in 5.
struct BackupMedium {
    const char* label;
    uint32_t bytes;
    uint8_t media;
};
constexpr uint8_t kBackupMediaCount = 5;
extern const BackupMedium kBackupMedia[kBackupMediaCount];

// RoundUp(usedBytes / capacity).
uint64_t MediaNeeded(uint64_t usedBytes, const BackupMedium& medium);

}  // namespace volscan
