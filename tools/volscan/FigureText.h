// VOLSCAN's figures as text. The report's quotients are ratios of whole
// numbers, so they are worked out exactly in integers and every rounding is
// decided without floating-point error.
#pragma once

#include "base/ShortStr.h"

namespace volscan {

// whole + remainder / divisor, exactly.
struct Ratio {
    uint32_t whole;
    uint32_t remainder;
    uint32_t divisor;
};

// a * b / divisor; the whole part must stay below 2^32.
Ratio Divide(uint32_t a, uint32_t b, uint32_t divisor);
uint32_t RoundUp(const Ratio& x);

// In 11 characters with blanks on the left, a comma between groups of three
// digits; 1,000,000,000 and more take more room.
ShortStr GroupThousands(uint32_t x);
// "   1.4M", "1024.0K": K up to 1,048,576 bytes, M above.
ShortStr SizeKOrM(uint32_t bytes);
// " [ 57.7%]"; 0 when total is 0.
ShortStr PercentOfTotal(uint32_t x, uint32_t total);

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
uint32_t MediaNeeded(uint32_t usedBytes, const BackupMedium& medium);

}  // namespace volscan
