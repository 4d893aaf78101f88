#include "tools/volscan/FigureText.h"

#include "common/TextHelpers.h"

namespace volscan {
namespace {

constexpr uint32_t kKilobyte = 1024;
constexpr uint32_t kMegabyte = 1024 * kKilobyte;

// Halves go up, away from zero, as the suite's Round does.
uint64_t RoundToNearest(const Ratio& x) {
    return x.whole + (x.remainder >= x.divisor - x.remainder ? 1 : 0);
}

ShortStr Digits(uint64_t x) {
    char reversed[20];
    uint8_t count = 0;
    do {
        Ratio tenth = Divide(x, 1, 10);
        reversed[count++] = char('0' + tenth.remainder);
        x = tenth.whole;
    } while (x != 0);
    ShortStr text;
    while (count != 0) text.Append(reversed[--count]);
    return text;
}

ShortStr PadLeft(const ShortStr& text, uint8_t width) {
    return RepeatChar(' ', int16_t(width - text.Length())).Append(text);
}

ShortStr OneDecimal(uint64_t tenths, uint8_t width) {
    Ratio units = Divide(tenths, 1, 10);
    ShortStr text = Digits(units.whole);
    text.Append('.').Append(char('0' + units.remainder));
    return PadLeft(text, width);
}

}  // namespace

Ratio Divide(uint64_t a, uint32_t b, uint64_t divisor) {
    // Long division a bit at a time keeps the helpers of a 64-bit division
    // out of the DOS build, which has no library of the compiler's.
    uint64_t low = a * b, remainder = 0, whole = 0;
    for (uint8_t bit = 0; bit < 64; ++bit) {
        remainder = remainder << 1 | low >> 63;
        low <<= 1;
        whole <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            whole |= 1;
        }
    }
    return Ratio{whole, remainder, divisor};
}

uint64_t RoundUp(const Ratio& x) { return x.whole + (x.remainder != 0 ? 1 : 0); }

ShortStr GroupThousands(uint64_t x) {
    ShortStr digits = Digits(x);
    ShortStr grouped;
    for (uint8_t i = 1; i <= digits.Length(); ++i) {
        if (i > 1 && (digits.Length() - i + 1) % 3 == 0) grouped.Append(',');
        grouped.Append(digits[i]);
    }
    return PadLeft(grouped, 11);
}

ShortStr SizeKOrM(uint64_t bytes) {
    bool megabytes = bytes > kMegabyte;
    ShortStr text = OneDecimal(RoundToNearest(Divide(bytes, 10, megabytes ? kMegabyte : kKilobyte)), 6);
    return text.Append(megabytes ? 'M' : 'K');
}

ShortStr PercentOfTotal(uint64_t x, uint64_t total) {
    uint64_t tenths = total == 0 ? 0 : RoundToNearest(Divide(x, 1000, total));
    return ShortStr(" [").Append(OneDecimal(tenths, 5)).Append("%]");
}

const BackupMedium kBackupMedia[kBackupMediaCount] = {
    {"360K backup disks required:  ", 360 * kKilobyte, 1},
    {"1.2M backup disks required:  ", 6 * kMegabyte, 5},
    {"1.4M backup disks required:  ", 36 * kMegabyte, 25},
    {"40M backup tapes required:   ", 40 * kMegabyte, 1},
    {"60M backup tapes required:   ", 60 * kMegabyte, 1},
};

uint64_t MediaNeeded(uint64_t usedBytes, const BackupMedium& medium) {
    return RoundUp(Divide(usedBytes, medium.media, medium.bytes));
}

}  // namespace volscan
