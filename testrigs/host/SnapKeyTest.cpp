// SNAPKEY on the virtual PC: what it writes and the BIOS byte it leaves.
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_SNAPKEY();

namespace {

class SnapKeyTest : public MachineTest {
protected:
    uint8_t& PrintScreenStatus() { return machine.Byte(pc::bios::kPrintScreenStatusSegment, 0); }
};

const char kBanner[] =
    "Velquor - SnapKey - Version " VELQUOR_VERSION "\r\n"
    "Velquor utilities for DOS - free to copy and share\r\n"
    "\r\n";

TEST_F(SnapKeyTest, OffSetsTheStatusByteAndReportsBothStates) {
    PrintScreenStatus() = pc::bios::kPrintScreenReady;
    EXPECT_EQ(RunProgram(Main_SNAPKEY, " OFF"), 0);
    EXPECT_EQ(Output(), std::string(kBanner) + "Print-screen was ON (enabled).\r\nChanged to OFF (disabled).\r\n");
    EXPECT_EQ(PrintScreenStatus(), pc::bios::kPrintScreenBusy);
}

TEST_F(SnapKeyTest, AnUnnamedStatusPrintsNoStateAndNoLineEnd) {
    PrintScreenStatus() = pc::bios::kPrintScreenError;
    RunProgram(Main_SNAPKEY, "");
    EXPECT_EQ(Output(), std::string(kBanner) + "Print-screen currently ");
    RunProgram(Main_SNAPKEY, " ON");
    EXPECT_EQ(Output(), std::string(kBanner) + "Print-screen was Changed to ON (enabled).\r\n");
    EXPECT_EQ(PrintScreenStatus(), pc::bios::kPrintScreenReady);
}

TEST_F(SnapKeyTest, WordsAreSplitAtEveryControlCharacter) {
    PrintScreenStatus() = pc::bios::kPrintScreenReady;
    RunProgram(Main_SNAPKEY, "\toFf\x1A");
    EXPECT_EQ(PrintScreenStatus(), pc::bios::kPrintScreenBusy);
    RunProgram(Main_SNAPKEY, " ON\x01OFF");
    EXPECT_EQ(Output(), std::string(kBanner) + "Too many parameters specified\r\n");
    EXPECT_EQ(PrintScreenStatus(), pc::bios::kPrintScreenBusy);
}

TEST_F(SnapKeyTest, TheChosenValueIsWrittenEvenWhenAlreadyThere) {
    // A write the tool skipped would leave a byte the BIOS changed in between.
    PrintScreenStatus() = pc::bios::kPrintScreenBusy;
    RunProgram(Main_SNAPKEY, " off");
    EXPECT_EQ(Output(), std::string(kBanner) + "Print-screen was OFF (disabled).\r\nChanged to OFF (disabled).\r\n");
}

}  // namespace
