// SHREDIX on the virtual PC: what it prints, what it leaves of the file, the
// DOS calls each pass makes, and every way a pass can fail.
#include <algorithm>
#include <string>
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_SHREDIX();

namespace {

namespace dos = pc::dos;

using vpc::attr::kArchive;
using vpc::attr::kHidden;
using vpc::attr::kReadOnly;
using vpc::attr::kSystem;

using dos::kClose;
using dos::kCreate;
using dos::kDelete;
using dos::kErrorAccessDenied;
using dos::kErrorCrc;
using dos::kFindFirst;
using dos::kOpen;
constexpr uint8_t kRead = dos::kReadHandle;
constexpr uint8_t kWrite = dos::kWriteHandle;

const std::string kBanner =
    "Velquor - Shredix - Version " VELQUOR_VERSION "\r\n"
    "Velquor utilities for DOS - free to copy and share\r\n"
    "\r\n";
const std::string kSyntax =
    "Syntax:  SHREDIX filename [/NC][/ND][/DOD] [/?]\r\n"
    "\r\n"
    "   /NC        No confirmation required before wiping file.\r\n"
    "   /ND        No deletion of file (just wiping).\r\n"
    "   /DOD       Use Department of Defense wiping standard.\r\n"
    "   /?         Display help message.\r\n";
const std::string kDodPasses =
    "    pass 1 of DOD spec\r\n"
    "    pass 2 of DOD spec\r\n"
    "    pass 3 of DOD spec\r\n"
    "   final pass and verification\r\n";

using key::kAlt2, key::kAltF7, key::kCtrl2, key::kCtrlC, key::kEnter, key::kEsc, key::kLowerN, key::kLowerY, key::kN,
    key::kShiftF6, key::kSpace, key::kX, key::kY;

class ShredixTest : public MachineTest {
protected:
    ShredixTest() {
        machine.Files().AddFile("C:\\DATA.TXT", Text(1500));
        machine.Files().AddFile("C:\\HIDDEN.TXT", "h", kArchive | kHidden);
        machine.Files().AddFile("C:\\SYSTEM.TXT", "s", kArchive | kSystem);
        machine.Files().AddFile("C:\\RO.TXT", "keep", kArchive | kReadOnly);
        machine.Files().AddDirectory("C:\\SUB");
    }
    static std::string Text(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
        return bytes;
    }
    std::string Contents(const char* name) { return machine.Files().Info(name).bytes; }
    int Count(uint8_t service, const std::string& nameHas) {
        int n = 0;
        for (const auto& [called, name] : machine.Files().Calls())
            if (called == service && name.find(nameHas) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(ShredixTest, CommandLineMistakesAreReportedInTheirOrder) {
    struct Case {
        const char* arguments;
        std::string after;  // what follows the banner lines
    } cases[] = {
        {"", "File name missing\r\n"},
        {" /nc /nd /dod", "File name missing\r\n"},
        {" /?", "\r\n" + kSyntax},
        {" DATA.TXT /NC /? /X", "\r\n" + kSyntax},
        {" /X", "Invalid command line option \"/X\"\r\n\r\n" + kSyntax},
        {" a b /nc/dodd", "Invalid command line option \"/DODD\"\r\n\r\n" + kSyntax},
        {" DATA.TXT /", "Invalid command line option \"/\"\r\n\r\n" + kSyntax},
        {" DATA.TXT RO.TXT", "Too many parameters specified\r\n"},
        {" *.txt", "Wildcards not allowed in file name\r\n"},
        {" DATA.TX?", "Wildcards not allowed in file name\r\n"},
        {" missing.txt", "File \"MISSING.TXT\" not found\r\n"},
        {" hidden.txt", "File \"HIDDEN.TXT\" not found\r\n"},
        {" system.txt /NC", "File \"SYSTEM.TXT\" not found\r\n"},
        {" C:\\SUB", "File \"C:\\SUB\" not found\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunProgram(Main_SHREDIX, c.arguments), 1) << c.arguments;
        EXPECT_EQ(Output(), kBanner + c.after) << c.arguments;
    }
    EXPECT_EQ(Count(kOpen, ""), 0);
    EXPECT_EQ(Contents("C:\\HIDDEN.TXT"), "h");
}

// DOS finds a device's name as a file, in any directory and with any
// extension: nothing is written to it and nothing is reported wiped.
TEST_F(ShredixTest, ADeviceIsRefusedBeforeTheQuestion) {
    for (uint8_t major : {uint8_t(5), uint8_t(2)}) {
        for (const char* name : {"NUL", "con", "CLOCK$", "PRN.TXT", "C:\\SUB\\AUX.DAT"}) {
            vpc::VirtualPc fresh;
            fresh.SetDosVersion(major, 10);
            fresh.Files().AddDirectory("C:\\SUB");
            fresh.SetStdOut(vpc::StdOut::File);
            fresh.TypeKeys({kY});
            EXPECT_EQ(fresh.Run(Main_SHREDIX, std::string(" ") + name + " /ND"), 1) << name;
            std::string upper;
            for (const char* c = name; *c; ++c) upper += char(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
            EXPECT_EQ(fresh.StdOutBytes(), kBanner + "File \"" + upper + "\" is a device, not a file\r\n")
                << name << " on DOS " << int(major);
            EXPECT_EQ(fresh.ScreenRow(1).substr(0, 10), std::string(10, ' ')) << "nothing written to CON";
            EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << name;
        }
    }
}

TEST_F(ShredixTest, TheVersionGateComesFirstAndDos210Passes) {
    machine.SetDosVersion(2, 1);
    EXPECT_EQ(RunProgram(Main_SHREDIX, " /X"), 0);
    EXPECT_EQ(Output(), kBanner + "DOS version 2.10 or later required\r\n");
    machine.SetDosVersion(2, 10);
    EXPECT_EQ(RunProgram(Main_SHREDIX, " data.txt /nc /nd"), 0);
    EXPECT_EQ(Contents("C:\\DATA.TXT"), std::string(1500, '\0'));
}

TEST_F(ShredixTest, AConfirmedRunOverwritesCutsAndDeletes) {
    machine.TypeKeys({kY});
    EXPECT_EQ(RunProgram(Main_SHREDIX, " data.txt"), 0);
    EXPECT_EQ(Output(), kBanner +
                            "Shredix file \"DATA.TXT\"? YES\r\n"
                            "Wiping file \"DATA.TXT\"\r\n"
                            "File wiped and erased\r\n");
    EXPECT_FALSE(machine.Files().Exists("C:\\DATA.TXT"));
    std::vector<uint8_t> services;
    for (const auto& [service, name] : machine.Files().Calls())
        if (name == "C:\\DATA.TXT") services.push_back(service);
    // The size comes from the directory entry: no seek on the handle that writes.
    // The cut and the delete are each read back.
    EXPECT_EQ(services, (std::vector<uint8_t>{kFindFirst, kOpen, kFindFirst, kWrite, kWrite, kClose, kCreate, kClose,
                                              kFindFirst, kDelete, kFindFirst}));
    EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0);
}

TEST_F(ShredixTest, WithoutDeletionTheFileKeepsItsSizeAndTheLastPattern) {
    EXPECT_EQ(RunProgram(Main_SHREDIX, " DATA.TXT /NC /ND"), 0);
    EXPECT_EQ(Output(), kBanner + "Wiping file \"DATA.TXT\"\r\nFile wiped\r\n");
    EXPECT_EQ(Contents("C:\\DATA.TXT"), std::string(1500, '\0'));

    machine.TypeKeys({kLowerY});
    EXPECT_EQ(RunProgram(Main_SHREDIX, " DATA.TXT /ND /DOD"), 0);
    EXPECT_EQ(Output(), kBanner +
                            "Shredix file \"DATA.TXT\" using DOD specification? YES\r\n"
                            "Wiping file \"DATA.TXT\"\r\n" +
                            kDodPasses + "File wiped\r\n");
    EXPECT_EQ(Contents("C:\\DATA.TXT"), std::string(1500, char(246)));
}

TEST_F(ShredixTest, DodOverwritesSevenTimesInItsOrder) {
    // Pass n failing leaves the pattern of pass n - 1 (one write per pass).
    const char kPatterns[] = {char(255), 0, char(255), 0, char(255), 0};
    for (int failing = 2; failing <= 7; ++failing) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\ONE.TXT", "one write");
        fresh.Files().FailCall(kWrite, kErrorAccessDenied, "ONE.TXT", failing);
        EXPECT_EQ(fresh.Run(Main_SHREDIX, " one.txt /nc /dod"), 1);
        EXPECT_EQ(fresh.Files().Info("C:\\ONE.TXT").bytes, std::string(9, kPatterns[failing - 2])) << failing;
    }
}

TEST_F(ShredixTest, EveryByteIsOverwrittenAndNoneBeyondTheEnd) {
    struct Case {
        size_t size;
        int writesPerPass;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {65536, 64}, {65636, 65}};
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\F.BIN", Text(c.size));
        EXPECT_EQ(fresh.Run(Main_SHREDIX, " F.BIN /NC /ND /DOD"), 0) << c.size;
        EXPECT_EQ(fresh.Files().Info("C:\\F.BIN").bytes, std::string(c.size, char(246))) << c.size;
        int writes = 0;
        for (const auto& [service, name] : fresh.Files().Calls()) writes += service == kWrite && name == "C:\\F.BIN";
        EXPECT_EQ(writes, 7 * c.writesPerPass) << c.size;
    }
}

// Sizes are unsigned 32-bit: a file of 2 GB and more on a FAT32 drive is
// overwritten to its last byte like any other.
TEST_F(ShredixTest, AFileOfMoreThan2GbIsOverwrittenToItsLastByte) {
    vpc::DriveSetup fat32;
    fat32.sectorsPerCluster = 8;
    fat32.totalClusters = 1100000;
    machine.Files().AddDrive('D', fat32);
    const uint32_t size = 2147483649u;  // 2^31 + 1: one write of a byte at the end
    machine.Files().AddBigFile("D:\\BIG.DAT", size);
    EXPECT_EQ(RunProgram(Main_SHREDIX, " D:\\BIG.DAT /NC /ND"), 0);
    EXPECT_EQ(Output(), kBanner + "Wiping file \"D:\\BIG.DAT\"\r\nFile wiped\r\n");
    EXPECT_EQ(machine.Files().Info("D:\\BIG.DAT").size, size);
    EXPECT_EQ(Count(kWrite, "BIG.DAT"), 2097153);
}

// A DOS that answers done to the cut or the delete and does not make it
// (the virtual PC's stand-in for DOSBox's way with attributes and stamps):
// read back, it is named instead of "erased".
TEST_F(ShredixTest, ACutOrDeleteThatDosOnlySaysItMadeIsNotReportedErased) {
    const struct {
        uint8_t service;
        bool gone;
    } cases[] = {{kCreate, true}, {kDelete, false}};
    for (const auto& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\DATA.TXT", Text(1500));
        fresh.Files().Pretend(c.service);
        EXPECT_EQ(fresh.Run(Main_SHREDIX, " data.txt /nc"), 1) << int(c.service);
        EXPECT_EQ(fresh.StdOutBytes(), kBanner +
                                           "Wiping file \"DATA.TXT\"\r\n"
                                           "File wiped\r\n"
                                           "DOS did not make the change it reported on DATA.TXT\r\n")
            << int(c.service);
        EXPECT_EQ(fresh.Files().Exists("C:\\DATA.TXT"), !c.gone) << int(c.service);
    }
}

TEST_F(ShredixTest, AnEmptyFileIsErasedWithoutAWrite) {
    machine.Files().AddFile("C:\\EMPTY", "");
    EXPECT_EQ(RunProgram(Main_SHREDIX, " empty /nc"), 0);
    EXPECT_EQ(Output(), kBanner + "Wiping file \"EMPTY\"\r\nFile wiped and erased\r\n");
    EXPECT_FALSE(machine.Files().Exists("C:\\EMPTY"));
    EXPECT_EQ(Count(kWrite, "EMPTY"), 0);
}

TEST_F(ShredixTest, AFileDosWouldNotDeleteIsNotReportedErased) {
    machine.Files().AddFile("C:\\KEPT.TXT", Text(10));
    machine.Files().FailCall(kDelete, kErrorAccessDenied, "KEPT.TXT");
    EXPECT_EQ(RunProgram(Main_SHREDIX, " kept.txt /nc"), 1);
    EXPECT_EQ(Output(), kBanner + "Wiping file \"KEPT.TXT\"\r\nFile wiped\r\nError erasing file \"KEPT.TXT\"\r\n");
    EXPECT_EQ(Contents("C:\\KEPT.TXT"), "") << "cut to nothing all the same";
}

TEST_F(ShredixTest, AReadOnlyFileIsFoundButCannotBeOpened) {
    EXPECT_EQ(RunProgram(Main_SHREDIX, " ro.txt /nc"), 1);
    EXPECT_EQ(Output(), kBanner + "Wiping file \"RO.TXT\"\r\nError opening file \"RO.TXT\"\r\n");
    EXPECT_EQ(Contents("C:\\RO.TXT"), "keep");
}

TEST_F(ShredixTest, AFailingPassStopsTheRunWithItsFileClosed) {
    struct Case {
        const char* situation;
        uint8_t service;
        uint16_t dosError;  // 0: a short write, or a read of other bytes
        int nth;
        const char* message;
    } cases[] = {
        {"a write fails", kWrite, kErrorAccessDenied, 4, "Error writing file \"DATA.TXT\""},
        {"a write writes less", kWrite, 0, 1, "Error writing file \"DATA.TXT\""},
        {"the size cannot be read from the directory", kFindFirst, kErrorCrc, 3, "Error writing file \"DATA.TXT\""},
        {"closing a pass fails", kClose, kErrorAccessDenied, 3, "Error writing file \"DATA.TXT\""},
        {"another program holds the file", kOpen, kErrorAccessDenied, 2, "Error opening file \"DATA.TXT\""},
        {"the verification cannot open", kOpen, kErrorAccessDenied, 8,
         "Error opening file \"DATA.TXT\" for verification"},
        {"the verification cannot read", kRead, kErrorCrc, 2, "Error reading file \"DATA.TXT\""},
        {"the disk gives other bytes back", kRead, 0, 2, "Verification failed"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\DATA.TXT", Text(1500));
        fresh.Files().FailCall(c.service, c.dosError, "DATA.TXT", c.nth, 100);
        EXPECT_EQ(fresh.Run(Main_SHREDIX, " DATA.TXT /NC /DOD"), 1) << c.situation;
        std::string output = fresh.StdOutBytes();
        std::string last = std::string(c.message) + "\r\n";
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), last.size())), last) << c.situation;
        // A close that failed is not tried again.
        if (c.service != kClose) {
            EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << c.situation;
        }
        EXPECT_TRUE(fresh.Files().Exists("C:\\DATA.TXT")) << c.situation;
    }
}

// The message of a failed pass may itself end the tool (Ctrl-Break, a full
// standard output): the file is closed by then.
TEST_F(ShredixTest, AFailedPassClosesItsFileBeforeItsMessage) {
    const std::string shown = kBanner + "Wiping file \"DATA.TXT\"\r\n";
    for (bool ctrlBreak : {true, false}) {
        for (uint8_t service : {kWrite, kRead}) {
            vpc::VirtualPc machine;
            machine.Files().AddFile("C:\\DATA.TXT", Text(1500));
            machine.Files().FailCall(service, kErrorCrc, "DATA.TXT", 1);
            // Three banner lines and the wiping line take seven writes, the pass lines eight.
            if (ctrlBreak) machine.CtrlBreakAtWrite(service == kRead ? 16 : 8);
            else machine.FailStdOutAfter(uint32_t(shown.size() + (service == kRead ? kDodPasses.size() : 0)), kErrorAccessDenied);
            int errorLevel = machine.Run(Main_SHREDIX, service == kRead ? " DATA.TXT /NC /DOD" : " DATA.TXT /NC");
            EXPECT_EQ(errorLevel, ctrlBreak ? 255 : kErrorAccessDenied) << ctrlBreak << service;
            EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0) << ctrlBreak << service;
        }
    }
}

TEST_F(ShredixTest, OnlyYOrNAnswerTheQuestion) {
    struct Case {
        std::vector<uint16_t> keys;
        bool yes;
    } cases[] = {
        {{kY}, true},
        {{kLowerY}, true},
        {{kN}, false},
        {{kLowerN}, false},
        {{kEsc}, false},
        {{kCtrlC}, false},
        {{kX, kEnter, kSpace, kLowerY}, true},
        {{kShiftF6, kAlt2, kCtrl2, kLowerN}, false},
        {{kAltF7, kY}, true},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\DATA.TXT", "secret");
        fresh.TypeKeys(c.keys);
        EXPECT_EQ(fresh.Run(Main_SHREDIX, " DATA.TXT /ND"), 0);
        std::string prompt = kBanner + "Shredix file \"DATA.TXT\"? ";
        EXPECT_EQ(fresh.StdOutBytes(), prompt + (c.yes ? "YES\r\nWiping file \"DATA.TXT\"\r\nFile wiped\r\n"
                                                         : "NO\r\nShredix ignored\r\n"))
            << c.keys.size() << " keys, last " << c.keys.back();
        EXPECT_EQ(fresh.Files().Info("C:\\DATA.TXT").bytes, c.yes ? std::string(6, '\0') : "secret");
    }
}

}  // namespace
