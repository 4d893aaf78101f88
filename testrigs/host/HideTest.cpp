// HIDE on the virtual PC's disks: its messages, the mode test that picks the
// entries, attribute errors, the questions, and 2,000 entries on the far heap.
#include <string>
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_HIDE();

namespace {

namespace dos = pc::dos;

using vpc::attr::kArchive;
using vpc::attr::kDirectory;
using vpc::attr::kHidden;
using vpc::attr::kReadOnly;
using vpc::attr::kSystem;

const std::string kBanner =
    "Velquor - Hide - Version " VELQUOR_VERSION "\r\n"
    "Velquor utilities for DOS - free to copy and share\r\n";
const std::string kSyntax =
    "\r\n"
    "Syntax:  HIDE filespec [filespec[...]] [/U][/L][/P][/S][/?]\r\n"
    "\r\n"
    "   filespec   Wild-card file name.  Normal files\r\n"
    "              matching the filespec will be changed to\r\n"
    "              hidden files.\r\n"
    "   /U         Unhide files matching the filespec\r\n"
    "   /L         Only List file names matching selection criteria.\r\n"
    "   /P         Prompt for confirmation before changing any files.\r\n"
    "   /S         Process Sub-directory files instead of normal files.\r\n"
    "   /?         Display help message.\r\n";
const std::string kOutOfMemory =
    "Insufficient memory to process all requested files.\r\n"
    "Use wildcards to reduce the number of selected files.\r\n";

// C:\WORK, the current directory: files of every kind and two subdirectories.
void AddWorkDirectory(vpc::VirtualPc& machine) {
    vpc::FileSystem& files = machine.Files();
    files.AddDirectory("C:\\WORK");
    files.AddFile("C:\\WORK\\A.BAK", "a");
    files.AddFile("C:\\WORK\\B.BAK", "b", kArchive | kHidden);
    files.AddFile("C:\\WORK\\C.BAK", "c", kReadOnly);
    files.AddFile("C:\\WORK\\D.BAK", "d", kSystem);
    files.AddFile("C:\\WORK\\X.TXT", "x");
    files.AddDirectory("C:\\WORK\\SUB");
    files.AddDirectory("C:\\WORK\\OLD", kDirectory | kHidden);
    files.SetCurrentDirectory('C', "\\WORK");
}

int AttributesIn(vpc::VirtualPc& machine, const std::string& name) {
    return machine.Files().Info("C:\\WORK\\" + name).attributes;
}

class HideTest : public MachineTest {
protected:
    HideTest() { AddWorkDirectory(machine); }
    int Attributes(const std::string& name) { return AttributesIn(machine, name); }
};

TEST_F(HideTest, HelpAndMisuseShowTheSyntaxAndEndWithZero) {
    struct Case {
        const char* arguments;
        std::string output;  // after the banner lines
    } cases[] = {
        {" /?", kSyntax},
        {"", "No parameters specified\r\n" + kSyntax},
        {" /U /L", "No parameters specified\r\n" + kSyntax},
        {" *.BAK /X", "Invalid option specified\r\n" + kSyntax},
        {" *.BAK/", "Invalid option specified\r\n" + kSyntax},
        {" /l /? /X", kSyntax},
        {" /X /?", "Invalid option specified\r\n" + kSyntax},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        EXPECT_EQ(fresh.Run(Main_HIDE, c.arguments), 0) << "HIDE" << c.arguments;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + c.output) << "HIDE" << c.arguments;
    }
}

TEST_F(HideTest, DosBefore210GetsTheGateAfterTheBanner) {
    machine.SetDosVersion(2, 1);
    EXPECT_EQ(RunProgram(Main_HIDE, " *.BAK"), 0);
    EXPECT_EQ(Output(), kBanner + "\r\nDOS version 2.10 or later required\r\n");
    EXPECT_EQ(Attributes("A.BAK"), kArchive);
}

TEST_F(HideTest, EachFilespecIsHandledAsTheModeTestPicksItsEntries) {
    struct Case {
        const char* arguments;
        const char* output;  // after the banner lines
    } cases[] = {
        {" *.BAK", "\r\nC:\\WORK\\A.BAK changed to hidden.\r\nC:\\WORK\\C.BAK changed to hidden.\r\n"},
        {" *.bak /U", "\r\nC:\\WORK\\B.BAK changed to unhidden.\r\n"},
        {" *.* /L", "\r\nC:\\WORK\\A.BAK - no change\r\nC:\\WORK\\C.BAK - no change\r\nC:\\WORK\\X.TXT - no change\r\n"},
        {" /P *.* /L", "\r\nC:\\WORK\\A.BAK - no change\r\nC:\\WORK\\C.BAK - no change\r\nC:\\WORK\\X.TXT - no change\r\n"},
        {" *.* /S", "\r\nSubdirectory C:\\WORK\\SUB changed to hidden.\r\n"},
        {" *.* /S /U /L", "\r\nSubdirectory C:\\WORK\\OLD - no change\r\n"},
        {" SUB", "\r\nNo matching filespec - SUB\r\n"},
        {" sub /S", "\r\nSubdirectory C:\\WORK\\SUB changed to hidden.\r\n"},
        {" D.BAK", "\r\nNo matching filespec - D.BAK\r\n"},
        {" X.* /S", "\r\nNo Subdirectory matching filespec - X.*\r\n"},
        {" \\NOPATH\\*.*", "\r\nNo matching filespec - \\NOPATH\\*.*\r\n"},
        {" ..\\*.*", "\r\nNo matching filespec - ..\\*.*\r\n"},
        {" B.BAK a.bak ..\\WORK\\X.TXT /U",
         "\r\nC:\\WORK\\B.BAK changed to unhidden.\r\n\r\nNo matching filespec - a.bak\r\n"
         "\r\nNo matching filespec - ..\\WORK\\X.TXT\r\n"},
        {" a.bak ..\\WORK\\X.TXT a.bak",
         "\r\nC:\\WORK\\A.BAK changed to hidden.\r\n\r\nC:\\WORK\\X.TXT changed to hidden.\r\n"
         "\r\nNo matching filespec - a.bak\r\n"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        AddWorkDirectory(fresh);
        EXPECT_EQ(fresh.Run(Main_HIDE, c.arguments), 0) << "HIDE" << c.arguments;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + c.output) << "HIDE" << c.arguments;
    }
}

TEST_F(HideTest, OnlyTheHiddenBitChangesAndListingChangesNothing) {
    RunProgram(Main_HIDE, " *.* /L");
    RunProgram(Main_HIDE, " *.* /S /U /L");
    EXPECT_EQ(Attributes("A.BAK"), kArchive);
    EXPECT_EQ(Attributes("OLD"), kDirectory | kHidden);

    RunProgram(Main_HIDE, " *.BAK");
    RunProgram(Main_HIDE, " SUB /S");
    EXPECT_EQ(Attributes("A.BAK"), kArchive | kHidden);
    EXPECT_EQ(Attributes("C.BAK"), kReadOnly | kHidden) << "a read-only file stays read-only";
    EXPECT_EQ(Attributes("D.BAK"), kSystem) << "a system file is never found";
    EXPECT_EQ(Attributes("SUB"), kDirectory | kHidden);

    RunProgram(Main_HIDE, " *.BAK /U");
    RunProgram(Main_HIDE, " OLD /S /U");
    EXPECT_EQ(Attributes("B.BAK"), kArchive);
    EXPECT_EQ(Attributes("C.BAK"), kReadOnly);
    EXPECT_EQ(Attributes("OLD"), kDirectory);
}

// DOSBox's DOS answers done to set-attribute and changes nothing: each change
// is read back, and one that did not take is named, as a failed call is.
TEST_F(HideTest, AChangeThatDosOnlySaysItMadeIsReadBackAndNamed) {
    const struct {
        const char* tail;
        const char* lines;
    } cases[] = {
        {" *.BAK",
         "DOS did not make the change it reported on C:\\WORK\\A.BAK\r\n"
         "DOS did not make the change it reported on C:\\WORK\\C.BAK\r\n"},
        {" *.BAK /U", "DOS did not make the change it reported on C:\\WORK\\B.BAK\r\n"},
        {" OLD /S /U", "DOS did not make the change it reported on Subdirectory C:\\WORK\\OLD\r\n"},
    };
    for (const auto& c : cases) {
        vpc::VirtualPc fresh;
        AddWorkDirectory(fresh);
        fresh.Files().Pretend(dos::kAttributes);
        EXPECT_EQ(fresh.Run(Main_HIDE, c.tail), 0) << c.tail;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + "\r\n" + c.lines) << c.tail;
    }
}

TEST_F(HideTest, AFailedAttributeCallIsReportedAndTheNextEntryFollows) {
    struct Case {
        uint16_t dosError;
        int nth;  // 1: reading the attributes, 2: writing them back, 3: reading them back
        const char* text;
        uint8_t after;
    } cases[] = {
        {dos::kErrorAccessDenied, 1, "Access denied", kArchive},
        {dos::kErrorAccessDenied, 2, "Access denied", kArchive},
        {dos::kErrorFileNotFound, 1, "File not found", kArchive},
        {dos::kErrorPathNotFound, 2, "Path not found", kArchive},
        {dos::kCriticalErrorBase + dos::kCriticalNotReady, 1, "Unexpected error code: 152", kArchive},
        {dos::kErrorAccessDenied, 3, "Access denied", kArchive | kHidden},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        AddWorkDirectory(fresh);
        fresh.Files().FailCall(dos::kAttributes, c.dosError, "A.BAK", c.nth);
        EXPECT_EQ(fresh.Run(Main_HIDE, " *.BAK"), 0);
        EXPECT_EQ(fresh.StdOutBytes(),
                  kBanner + "\r\n" + c.text + " on C:\\WORK\\A.BAK\r\nC:\\WORK\\C.BAK changed to hidden.\r\n")
            << c.text;
        EXPECT_EQ(AttributesIn(fresh, "A.BAK"), c.after) << c.text;
    }
    machine.Files().FailCall(dos::kAttributes, dos::kErrorAccessDenied, "SUB", 2);
    RunProgram(Main_HIDE, " SUB /S");
    EXPECT_EQ(Output(), kBanner + "\r\nAccess denied on Subdirectory C:\\WORK\\SUB\r\n");
}

TEST_F(HideTest, QuestionsTakeYesNoEscAndCtrlC) {
    struct Case {
        const char* arguments;
        std::vector<uint16_t> keys;
        std::string output;  // after the banner lines and the empty line
        int exitCode;
        int attributesOfA;
    } cases[] = {
        {" A.BAK X.TXT /P", {key::kY, key::kN},
         "Hide C:\\WORK\\A.BAK? C:\\WORK\\A.BAK changed to hidden.\r\n\r\nHide C:\\WORK\\X.TXT? ... No Change\r\n", 0,
         kArchive | kHidden},
        {" *.BAK /P", {key::kX, key::kF1, key::kLowerY, key::kAltF7},
         "Hide C:\\WORK\\A.BAK? C:\\WORK\\A.BAK changed to hidden.\r\nHide C:\\WORK\\C.BAK? ... No Change\r\n", 0,
         kArchive | kHidden},
        {" *.BAK /P", {key::kEsc}, "Hide C:\\WORK\\A.BAK? <ESC>\r\nProgram aborted.\r\n", 99, kArchive},
        {" *.BAK /P", {key::kY, key::kCtrlC},
         "Hide C:\\WORK\\A.BAK? C:\\WORK\\A.BAK changed to hidden.\r\nHide C:\\WORK\\C.BAK? ^C\r\nProgram aborted.\r\n",
         99, kArchive | kHidden},
        {" *.* /P /S /U", {key::kY},
         "UnHide Subdirectory C:\\WORK\\OLD? Subdirectory C:\\WORK\\OLD changed to unhidden.\r\n", 0, kArchive},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        AddWorkDirectory(fresh);
        fresh.TypeKeys(c.keys);
        EXPECT_EQ(fresh.Run(Main_HIDE, c.arguments), c.exitCode) << "HIDE" << c.arguments;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + "\r\n" + c.output) << "HIDE" << c.arguments;
        EXPECT_EQ(AttributesIn(fresh, "A.BAK"), c.attributesOfA) << "HIDE" << c.arguments;
    }
}

TEST_F(HideTest, AYesWipesTheQuestionFromItsScreenRow) {
    machine.TypeKeys({key::kY});
    RunProgram(Main_HIDE, " A.BAK /P");
    // Banner, notice, the filespec's empty line; then the question's row,
    // where the result now stands alone.
    const std::string result = "C:\\WORK\\A.BAK changed to hidden.";
    EXPECT_EQ(machine.ScreenRow(4), result + std::string(80 - result.size(), ' '));
    EXPECT_EQ(machine.ScreenRow(2).substr(0, 7), "Velquor") << "the rows above stay";
}

// 2,000 names of 43 characters each take 96,000 bytes as far heap blocks
// sized to them; at 260 bytes each they would not fit into 128 KB.
TEST_F(HideTest, TwoThousandEntriesFitIn550KBAndEvenIn128KB) {
    const std::string folder = "C:\\VELQUOR\\ARCHIVE\\YEAR2026\\MONTHLY";
    const std::string directory = folder + "\\";
    for (uint32_t freeKilobytes : {550u, 128u}) {
        vpc::VirtualPc fresh;
        fresh.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + freeKilobytes * 1024 / 16));
        fresh.Files().AddDirectory(folder);
        std::string expected = kBanner + "\r\n";
        for (int i = 1; i <= 2000; ++i) {
            std::string name = "F" + std::to_string(10000 + i).substr(1) + ".DAT";
            fresh.Files().AddFile(directory + name, "");
            expected += directory + name + " changed to hidden.\r\n";
        }
        EXPECT_EQ(fresh.Run(Main_HIDE, " \\velquor\\archive\\year2026\\monthly\\*.DAT"), 0);
        EXPECT_EQ(fresh.StdOutBytes(), expected) << freeKilobytes << " KB";
        for (const std::string& name : fresh.Files().List(folder))
            ASSERT_EQ(fresh.Files().Info(directory + name).attributes, kArchive | kHidden) << name;
    }
}

TEST_F(HideTest, RunningOutOfHeapEndsTheRunAndKeepsEarlierChanges) {
    for (int i = 1; i <= 40; ++i) machine.Files().AddFile("C:\\WORK\\LOG" + std::to_string(i) + ".DAT", "");
    // Room for the two parameters' nodes and a few entries only.
    machine.SetMemoryTop(vpc::layout::kHeapStart + 0x60);
    EXPECT_EQ(RunProgram(Main_HIDE, " A.BAK *.DAT"), 0);
    EXPECT_EQ(Output(), kBanner + "\r\nC:\\WORK\\A.BAK changed to hidden.\r\n\r\n" + kOutOfMemory);
    EXPECT_EQ(Attributes("A.BAK"), kArchive | kHidden);
    EXPECT_EQ(Attributes("LOG1.DAT"), kArchive);
}

}  // namespace
