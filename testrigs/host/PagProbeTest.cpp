// PAGPROBE against expanded memory managers neither emulator has.
#include <string>

#include "Machine.h"
#include "base/Version.h"

void Main_PAGPROBE();

namespace {

class PagProbeTest : public MachineTest {};

struct EmsCase {
    const char* situation;
    const char* name;  // the device name in the manager's header; nullptr: none
    uint16_t freePages;
    const char* arguments;
    int exitCode;
};

const EmsCase kCases[] = {
    {"1024 KB free, nothing asked", "EMMXXXX0", 64, "", 1},
    {"1024 KB free, all of it asked", "EMMXXXX0", 64, " 1024", 1},
    {"1024 KB free, one KB more asked", "EMMXXXX0", 64, " 1025", 0},
    {"leading zeros", "EMMXXXX0", 64, " 0064", 1},
    {"every page allocated, nothing asked", "EMMXXXX0", 0, " 0", 0},
    {"a name in lower case is another device", "emmxxxx0", 64, "", 0},
    {"a name one letter off", "EMMXXXX1", 64, "", 0},
    {"no manager at all", nullptr, 0, "", 0},
    {"the second parameter is ignored", "EMMXXXX0", 64, " 64 abc", 1},
    {"4096 pages: more KB than 16 bits hold", "EMMXXXX0", 4096, " 65535", 1},
    {"above 65535 KB: no manager can have it", "EMMXXXX0", 4096, " 65536", 0},
    {"a number past 32 bits", "EMMXXXX0", 64, " 99999999999", 0},
};

TEST_F(PagProbeTest, ExitCodeSaysWhetherEnoughExpandedMemoryIsFree) {
    for (const EmsCase& ems : kCases) {
        vpc::VirtualPc fresh;
        if (ems.name != nullptr) fresh.InstallEms(ems.freePages, 4096, ems.name);
        EXPECT_EQ(fresh.Run(Main_PAGPROBE, ems.arguments), ems.exitCode) << ems.situation;
        EXPECT_EQ(fresh.StdOutBytes(), "") << ems.situation;
    }
}

TEST_F(PagProbeTest, ABadParameterIsReportedWithoutAManager) {
    EXPECT_EQ(RunProgram(Main_PAGPROBE, " 64K"), 0);
    EXPECT_EQ(Output(),
              "Velquor - PagProbe - Version " VELQUOR_VERSION "\r\n"
              "Velquor utilities for DOS - free to copy and share\r\n"
              "\r\n"
              "Invalid parameter - 64K\r\n");
}

}  // namespace
