// VOLSCAN: its figures as text, and whole runs on the virtual PC.
#include "Machine.h"
#include "base/Version.h"
#include "tools/volscan/FigureText.h"

#include <string>

void Main_VOLSCAN();

namespace {

using volscan::kBackupMedia;

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

TEST(VolScanFigures, GroupThousandsFillsElevenCharactersAndGrowsPastThem) {
    const struct {
        uint64_t x;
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
        {4394344448u, "4,394,344,448"},
        {17592186044415u, "17,592,186,044,415"},  // 2^44 - 1: FAT32's most
    };
    for (const auto& c : cases) EXPECT_EQ(Text(volscan::GroupThousands(c.x)), c.text) << c.x;
}

// A tenth's half goes up: 0.25K reads 0.3K, where C's printf would say 0.2.
TEST(VolScanFigures, SizeKOrMSwitchesToMAbove1024KAndRoundsHalvesUp) {
    const struct {
        uint64_t bytes;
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
        {4394344448u, "4190.8M"},
        {17592186044416u, "16777216.0M"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(volscan::SizeKOrM(c.bytes)), c.text) << c.bytes;
}

TEST(VolScanFigures, PercentOfTotalHasOneDecimalInFiveCharacters) {
    const struct {
        uint64_t x, total;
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
        {2300010496u, 4394344448u, " [ 52.3%]"},
        {4294967296u, 8589934593u, " [ 50.0%]"},  // 49.99999... of a total past 2^33
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(volscan::PercentOfTotal(c.x, c.total)), c.text) << c.x << " of " << c.total;
}

TEST(VolScanFigures, BackupMediaAreCountedUpFromTheExactQuotient) {
    const struct {
        uint64_t usedBytes;
        uint64_t needed[5];  // 360K, 1.2M, 1.4M, 40M, 60M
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
        {2300010496u, {6240, 1828, 1524, 55, 37}},
        {17592186044416u, {47721859, 13981014, 11650845, 419431, 279621}},
    };
    for (const auto& c : cases)
        for (int medium = 0; medium < 5; ++medium)
            EXPECT_EQ(volscan::MediaNeeded(c.usedBytes, kBackupMedia[medium]), c.needed[medium])
                << c.usedBytes << " on " << kBackupMedia[medium].label;
}

// --- Whole runs

const char kBanner[] =
    "Velquor - VolScan - Version " VELQUOR_VERSION "\r\n"
    "Velquor utilities for DOS - free to copy and share\r\n"
    "\r\n";

class VolScanTest : public MachineTest {
protected:
    void SetUp() override {
        vpc::DriveSetup floppy;
        floppy.removable = true;
        floppy.sectorsPerCluster = 1;
        floppy.totalClusters = 2847;
        machine.Files().AddDrive('A', floppy);
        floppy.ready = false;
        machine.Files().AddDrive('B', floppy);
    }
    // The output after the banner, which every run starts with.
    std::string Run(const std::string& tail) {
        EXPECT_EQ(RunProgram(Main_VOLSCAN, tail), 0) << tail;
        std::string out = Output();
        EXPECT_EQ(out.compare(0, sizeof kBanner - 1, kBanner), 0) << out;
        return out.substr(std::min(out.size(), sizeof kBanner - 1));
    }
    std::string Heading(const std::string& tail) {
        std::string out = Run(tail);
        return out.substr(0, out.find("\r\n"));
    }
};

TEST_F(VolScanTest, TheReportOfTheCurrentDrive) {
    vpc::DriveSetup c;
    c.totalClusters = 10405;
    c.usedClusters = 6000;
    machine.Files().AddDrive('C', c);
    EXPECT_EQ(Run(""),
              "Allocation information for fixed current drive C:\r\n"
              "Total bytes per sector:             512\r\n"
              "Total sectors per cluster:            4\r\n"
              "Total bytes per cluster:          2,048\r\n"
              "\r\n"
              "Total clusters:                  10,405\r\n"
              "Used clusters:                    6,000\r\n"
              "Available clusters:               4,405\r\n"
              "\r\n"
              "Total bytes:                 21,309,440 -   20.3M [100.0%]\r\n"
              "Used bytes:                  12,288,000 -   11.7M [ 57.7%]\r\n"
              "Available bytes:              9,021,440 -    8.6M [ 42.3%]\r\n"
              "\r\n"
              "360K backup disks required:           34 (estimated)\r\n"
              "1.2M backup disks required:           10 (estimated)\r\n"
              "1.4M backup disks required:            9 (estimated)\r\n"
              "40M backup tapes required:             1 (estimated)\r\n"
              "60M backup tapes required:             1 (estimated)\r\n"
              "\r\n");
}

TEST_F(VolScanTest, AnEmptyDiskUsesNothingAndNeedsNoBackupMedia) {
    std::string out = Run(" A:");
    EXPECT_NE(out.find("Used clusters:                        0\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Used bytes:                           0 -    0.0K [  0.0%]\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n"
                       "360K backup disks required:            0 (estimated)\r\n"
                       "1.2M backup disks required:            0 (estimated)\r\n"
                       "1.4M backup disks required:            0 (estimated)\r\n"
                       "40M backup tapes required:             0 (estimated)\r\n"
                       "60M backup tapes required:             0 (estimated)\r\n"
                       "\r\n"),
              std::string::npos)
        << out;
}

TEST_F(VolScanTest, ADiskOfTwoGigabytesKeepsEveryDigitAndRoundsItsHalvesUp) {
    vpc::DriveSetup big;
    big.sectorsPerCluster = 64;
    big.totalClusters = 65000;
    big.usedClusters = 1000;
    machine.Files().AddDrive('D', big);
    std::string out = Run(" D:");
    EXPECT_NE(out.find("Total bytes:                2,129,920,000 - 2031.3M [100.0%]\r\n"
                       "Used bytes:                  32,768,000 -   31.3M [  1.5%]\r\n"
                       "Available bytes:            2,097,152,000 - 2000.0M [ 98.5%]\r\n"),
              std::string::npos)
        << out;
}

// The older call stops at 65,535 clusters and 2 GB (as FreeDOS answers it:
// 65,525 of 32 KB); where DOS has FAT32's call the report is true.
TEST_F(VolScanTest, AFat32DiskOfFourGigabytesIsShownWholeWhereDosHasFat32sCallAndCappedWhereNot) {
    vpc::DriveSetup fat32;
    fat32.sectorsPerCluster = 8;
    fat32.totalClusters = 1072837;
    machine.Files().AddDrive('D', fat32);
    machine.Files().AddBigFile("D:\\HUGE.DAT", 2300000001u);
    const struct {
        uint8_t dosMajor, dosMinor;
        const char* figures;
    } cases[] = {
        {7, 10,
         "Total bytes per sector:             512\r\n"
         "Total sectors per cluster:            8\r\n"
         "Total bytes per cluster:          4,096\r\n"
         "\r\n"
         "Total clusters:               1,072,837\r\n"
         "Used clusters:                  561,524\r\n"
         "Available clusters:             511,313\r\n"
         "\r\n"
         "Total bytes:                4,394,340,352 - 4190.8M [100.0%]\r\n"
         "Used bytes:                 2,300,002,304 - 2193.5M [ 52.3%]\r\n"
         "Available bytes:            2,094,338,048 - 1997.3M [ 47.7%]\r\n"
         "\r\n"
         "360K backup disks required:        6,240 (estimated)\r\n"
         "1.2M backup disks required:        1,828 (estimated)\r\n"
         "1.4M backup disks required:        1,524 (estimated)\r\n"
         "40M backup tapes required:            55 (estimated)\r\n"
         "60M backup tapes required:            37 (estimated)\r\n"},
        {6, 22,
         "Total bytes per sector:             512\r\n"
         "Total sectors per cluster:           64\r\n"
         "Total bytes per cluster:         32,768\r\n"
         "\r\n"
         "Total clusters:                  65,525\r\n"
         "Used clusters:                    1,611\r\n"
         "Available clusters:              63,914\r\n"
         "\r\n"
         "Total bytes:                2,147,123,200 - 2047.7M [100.0%]\r\n"
         "Used bytes:                  52,789,248 -   50.3M [  2.5%]\r\n"
         "Available bytes:            2,094,333,952 - 1997.3M [ 97.5%]\r\n"
         "\r\n"
         "360K backup disks required:          144 (estimated)\r\n"
         "1.2M backup disks required:           42 (estimated)\r\n"
         "1.4M backup disks required:           35 (estimated)\r\n"
         "40M backup tapes required:             2 (estimated)\r\n"
         "60M backup tapes required:             1 (estimated)\r\n"},
    };
    for (const auto& c : cases) {
        machine.SetDosVersion(c.dosMajor, c.dosMinor);
        EXPECT_EQ(Run(" D:"), std::string("Allocation information for fixed drive D:\r\n") + c.figures + "\r\n")
            << "DOS " << int(c.dosMajor) << "." << int(c.dosMinor);
        // FAT32's call names the drive by its root: the current one's letter.
        machine.Files().SetCurrentDrive('D');
        EXPECT_EQ(Run(""), std::string("Allocation information for fixed current drive D:\r\n") + c.figures + "\r\n")
            << "DOS " << int(c.dosMajor) << "." << int(c.dosMinor);
        machine.Files().SetCurrentDrive('C');
    }
}

TEST_F(VolScanTest, TheHeadingNamesTheKindAndTheDrive) {
    EXPECT_EQ(Heading(""), "Allocation information for fixed current drive C:");
    EXPECT_EQ(Heading(" c:"), "Allocation information for fixed drive C:");
    EXPECT_EQ(Heading(" a:"), "Allocation information for removable drive A:");
    machine.Files().SetCurrentDrive('A');
    EXPECT_EQ(Heading(""), "Allocation information for removable current drive A:");
    // DOS 2 cannot tell removable from fixed.
    machine.SetDosVersion(2, 10);
    EXPECT_EQ(Heading(" C:"), "Allocation information for (undetermined) drive C:");
}

TEST_F(VolScanTest, EveryMisuseEndsAfterOneLineWithExitCodeZero) {
    const char kArgumentError[] = "Command-line parameter, if present, must specify a disk drive.\r\n";
    const struct {
        const char* tail;
        std::string output;
    } cases[] = {
        {" /?",
         "Syntax:  VOLSCAN [dr:][/?]\r\n"
         "\r\n"
         "   dr:        Drive whose configuration is to be displayed.\r\n"
         "   /?         Display help message.\r\n"},
        {" /? X", kArgumentError},
        {" -?", kArgumentError},
        {" A", kArgumentError},
        {" A:\\", kArgumentError},
        {" AB:", kArgumentError},
        {"\tC:\tD:", kArgumentError},
        {" 1:", "Invalid drive - 1:\r\n"},
        {" Q:", "Invalid drive or drive not ready - Q:\r\n"},
        {" b:", "Invalid drive or drive not ready - B:\r\n"},  // no diskette: no prompt either
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.tail), c.output) << c.tail;
}

TEST_F(VolScanTest, ACurrentDriveThatIsNotReadyLeavesTheDriveTextEmpty) {
    machine.Files().SetCurrentDrive('B');
    EXPECT_EQ(Run(""), "Invalid drive or drive not ready - \r\n");
}

TEST_F(VolScanTest, DosBefore210IsRefusedFirst) {
    machine.SetDosVersion(2, 1);
    EXPECT_EQ(Run(" AB:"), "DOS version 2.10 or later required\r\n");
}

}  // namespace
