// VOLSCAN: its figures as text, and whole runs on the virtual PC.
#include "Machine.h"
#include "tools/volscan/FigureText.h"

#include <string>

void Main_VOLSCAN();

namespace {

using volscan::kBackupMedia;

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

TEST(VolScanFigures, GroupThousandsFillsElevenCharactersAndGrowsPastThem) {
    const struct {
        uint32_t x;
        const char* text;
    } cases[] = {
        {0, "          0"},
        {512, "        512"},
        {999, "        999"},
        {1000, "      1,000"},
        {2048, "      2,048"},
        {21309440, " 21,309,440"},
        {999999999, "999,999,999"},
        {1073741824, "1,073,741,824"},
        {4294967295u, "4,294,967,295"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(volscan::GroupThousands(c.x)), c.text) << c.x;
}

// A tenth's half goes up: 0.25K reads 0.3K, where C's printf would say 0.2.
TEST(VolScanFigures, SizeKOrMSwitchesToMAbove1024KAndRoundsHalvesUp) {
    const struct {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "   0.0K"},
        {255, "   0.2K"},
        {256, "   0.3K"},
        {768, "   0.8K"},
        {1048575, "1024.0K"},
        {1048576, "1024.0K"},
        {1049600, "   1.0M"},
        {1310719, "   1.2M"},
        {1310720, "   1.3M"},  // 640 clusters of 2,048 bytes: 1.25M exactly
        {1457664, "   1.4M"},
        {2359296, "   2.3M"},  // 2.25M exactly
        {21309440, "  20.3M"},
        {4294967295u, "4096.0M"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(volscan::SizeKOrM(c.bytes)), c.text) << c.bytes;
}

TEST(VolScanFigures, PercentOfTotalHasOneDecimalInFiveCharacters) {
    const struct {
        uint32_t x, total;
        const char* text;
    } cases[] = {
        {100, 100, " [100.0%]"},
        {577, 1000, " [ 57.7%]"},
        {0, 2048, " [  0.0%]"},
        {0, 0, " [  0.0%]"},
        {1, 3, " [ 33.3%]"},
        {2, 3, " [ 66.7%]"},
        {1, 2000, " [  0.1%]"},     // 0.05 exactly
        {1, 2001, " [  0.0%]"},
        {1999, 2000, " [100.0%]"},  // 99.95 exactly
        {2147483648u, 4294967295u, " [ 50.0%]"},
        {4294967295u, 4294967295u, " [100.0%]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(volscan::PercentOfTotal(c.x, c.total)), c.text) << c.x << " of " << c.total;
}

TEST(VolScanFigures, BackupMediaAreCountedUpFromTheExactQuotient) {
    const struct {
        uint32_t usedBytes;
        uint32_t needed[5];  // 360K, 1.2M, 1.4M, 40M, 60M
    } cases[] = {
        {0, {0, 0, 0, 0, 0}},
        {368640, {1, 1, 1, 1, 1}},
        {370688, {2, 1, 1, 1, 1}},
        {6291456, {18, 5, 5, 1, 1}},
        {6291457, {18, 6, 5, 1, 1}},
        {12288000, {34, 10, 9, 1, 1}},
        {37748736, {103, 30, 25, 1, 1}},
        {37748737, {103, 31, 26, 1, 1}},
        {62914560, {171, 50, 42, 2, 1}},
        {62914561, {171, 51, 42, 2, 2}},
        {4294967295u, {11651, 3414, 2845, 103, 69}},
    };
    for (const auto& c : cases)
        for (int medium = 0; medium < 5; ++medium)
            EXPECT_EQ(volscan::MediaNeeded(c.usedBytes, kBackupMedia[medium]), c.needed[medium])
                << c.usedBytes << " on " << kBackupMedia[medium].label;
}

}  // namespace
