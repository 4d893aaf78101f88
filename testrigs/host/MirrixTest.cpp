// MIRRIX on the virtual PC: its checks, the copy rules, every fault of the
// copy with what it leaves on the disk, the questions, the flagging and a
// directory of two thousand files.
#include <functional>
#include <string>

#include "Keys.h"
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_MIRRIX();

namespace {

namespace dos = pc::dos;

using vpc::PackedTime;
using vpc::attr::kArchive;
using vpc::attr::kHidden;
using vpc::attr::kReadOnly;
using vpc::attr::kSystem;

const std::string kBanner =
    "Velquor - Mirrix - Version " VELQUOR_VERSION "\r\nVelquor utilities for DOS - free to copy and share\r\n\r\n";
const std::string kTestBanner =
    "Velquor - Mirrix - Version " VELQUOR_VERSION "\r\nVelquor utilities for DOS - free to copy and share\r\n"
    "*** Test Mode Active ***\r\n\r\n";
const std::string kHelp =
    "Syntax:  MIRRIX source dest [/D][/E][/F][/F:nnn][/P][/PE]\r\n"
    "                             [/S][/SORT:[SIZE|DATE|NAME|EXT]\r\n"
    "                             [/TEST][/?]\r\n"
    "\r\n"
    "   /D          Directory of input file used for output file.\r\n"
    "   /E          Output file must already exist.\r\n"
    "   /F          Force copy operation regardless of dates.\r\n"
    "   /F:nnn      Issue Novell FLAG SRW before then FLAG nnn after\r\n"
    "               copy.\r\n"
    "   /P          Pause for confirmation before copying.\r\n"
    "   /PE         Pause after error.\r\n"
    "   /S          If dates match, copy if output file size>input file size.\r\n"
    "   /SORT:SIZE  Copy multiple files in size sequence.\r\n"
    "   /SORT:DATE  Copy multiple files in date sequence.\r\n"
    "   /SORT:NAME  Copy multiple files in name sequence.\r\n"
    "   /SORT:EXT   Copy multiple files in extension sequence.\r\n"
    "   /TEST       Test mode - don't perform actual copy or flagging.\r\n"
    "   /?          Display help message.\r\n";

const uint32_t kOld = PackedTime(2020, 1, 1, 8, 0, 0);
const uint32_t kNew = PackedTime(2024, 5, 1, 10, 20, 30);

uint16_t Key(char c) { return uint8_t(c); }
using key::kCtrlC, key::kEsc, key::kF1;

// A search for one output by its name, as against the destination's read.
bool IsLookup(const std::pair<uint8_t, std::string>& call, const std::string& namePrefix) {
    return call.first == dos::kFindFirst && call.second.rfind(namePrefix, 0) == 0 &&
           call.second.find_first_of("?*") == std::string::npos;
}

class MirrixTest : public MachineTest {
protected:
    MirrixTest() {
        machine.Files().AddDirectory("C:\\SRC");
        machine.Files().AddDirectory("C:\\DST");
        machine.Files().SetCurrentDirectory('C', "\\SRC");
    }
    int Mirrix(const std::string& tail) { return RunProgram(Main_MIRRIX, " " + tail); }
    void Source(const char* name, const std::string& bytes, uint32_t time = kNew, uint8_t attributes = kArchive) {
        machine.Files().AddFile(std::string("C:\\SRC\\") + name, bytes, attributes, time);
    }
    void Dest(const char* name, const std::string& bytes, uint32_t time = kOld, uint8_t attributes = kArchive) {
        machine.Files().AddFile(std::string("C:\\DST\\") + name, bytes, attributes, time);
    }
    std::string Bytes(const std::string& name) { return machine.Files().Info(name).bytes; }
};

TEST_F(MirrixTest, ArgumentErrorsShowTheBannerOnceTheMessageAndTheHelp) {
    struct Case {
        const char* tail;
        std::string output;
    } cases[] = {
        {"", kBanner + "Input file name missing\r\n" + kHelp},
        {"/TEST /X", kTestBanner + "Invalid option switch: /X\r\n" + kHelp},
        {"/X /TEST", kBanner + "Invalid option switch: /X\r\n" + kHelp},
        {"/?", kBanner + kHelp},
        {"/? /PE", kBanner + kHelp},
        {"a b c", kBanner + "Too many parameters specified\r\n" + kHelp},
        {"a /SORT:SIZE /SORT:DATE", kBanner + "Only 1 /SORT: option is allowed\r\n" + kHelp},
        {"a /SORT:TIME", kBanner + "Invalid option switch: /SORT:TIME\r\n" + kHelp},
        {"a /F:", kBanner + "Invalid option switch: /F:\r\n" + kHelp},
        {"/d/e/pe/p/s/f/f:ro/sort:ext/test", kTestBanner + "Input file name missing\r\n" + kHelp +
                                                  "\r\nPress any key..."},
        {"*.XYZ", kBanner + "No files matching input filespec \"*.XYZ\"\r\n"},
        {"C:\\SRC", kBanner + "No files matching input filespec \"C:\\SRC\\*.*\"\r\n"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddDirectory("C:\\SRC");
        fresh.TypeKeys({Key('x')});
        EXPECT_EQ(fresh.Run(Main_MIRRIX, std::string(" ") + c.tail), 0) << c.tail;
        EXPECT_EQ(fresh.StdOutBytes(), c.output) << c.tail;
    }
}

TEST_F(MirrixTest, PauseOnErrorWaitsForAKeyAfterAMessage) {
    machine.TypeKeys({kF1});
    EXPECT_EQ(Mirrix("a b c /pe"), 0);
    EXPECT_EQ(Output(), kBanner + "Too many parameters specified\r\n" + kHelp + "\r\nPress any key...");
}

TEST_F(MirrixTest, OldDosIsRefusedBeforeTheOptionsAreRead) {
    machine.SetDosVersion(2, 0);
    EXPECT_EQ(Mirrix("/pe"), 0);
    EXPECT_EQ(Output(), kBanner + "DOS version 2.10 or later required\r\n");
}

// The decision, shown by test mode: (input stamp and size, output), the line.
TEST_F(MirrixTest, TheRulesDecideByDateTimeSizeAndOptions) {
    const uint32_t same = kNew, twoSecondsLater = PackedTime(2024, 5, 1, 10, 20, 32);
    struct Case {
        const char* options;
        uint32_t inTime;
        bool outExists;
        uint32_t outTime;
        size_t inSize, outSize;
        std::string lines;
    } cases[] = {
        {"", kNew, false, 0, 10, 0,
         "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because input file is newer)\r\n"},
        {"/E", kNew, false, 0, 10, 0, "(C:\\SRC\\A.DAT skipped because output doesn't exist)\r\n"},
        {"", kOld, true, kNew, 10, 10, "(C:\\SRC\\A.DAT skipped because no match on criteria)\r\n"},
        {"/F", kOld, true, kNew, 10, 10,
         "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because force option)\r\n"},
        {"/S", same, true, same, 10, 11,
         "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because dates match and output size larger)\r\n"},
        {"", same, true, same, 10, 11, "(C:\\SRC\\A.DAT skipped because no match on criteria)\r\n"},
        {"/S", same, true, same, 11, 10, "(C:\\SRC\\A.DAT skipped because no match on criteria)\r\n"},
        {"", twoSecondsLater, true, same, 10, 10,
         "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because input file is newer)\r\n"},
        {"/E", kNew, true, kOld, 10, 10,
         "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because input file is newer)\r\n"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\A.DAT", std::string(c.inSize, 'i'), kArchive, c.inTime);
        if (c.outExists) fresh.Files().AddFile("C:\\DST\\A.DAT", std::string(c.outSize, 'o'), kArchive, c.outTime);
        else fresh.Files().AddDirectory("C:\\DST");
        EXPECT_EQ(fresh.Run(Main_MIRRIX, std::string(" C:\\SRC\\A.DAT C:\\DST /TEST ") + c.options), 0);
        EXPECT_EQ(fresh.StdOutBytes(), kTestBanner + c.lines) << c.options;
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\A.DAT"), c.outExists) << "test mode writes nothing";
    }
}

TEST_F(MirrixTest, ACopyIsSilentButForItsLineAndEndsWithErrorlevel1) {
    Source("NEW.DAT", "new");
    Source("UPD.DAT", "updated");
    Source("SAME.DAT", "same", kOld);
    Dest("UPD.DAT", "old", kOld, kArchive | kReadOnly | kHidden);
    machine.Files().AddFile("C:\\DST\\UPD.DAT", "old", kArchive, kOld);
    Dest("SAME.DAT", "same", kOld);
    EXPECT_EQ(Mirrix("*.DAT C:\\DST"), 1);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\NEW.DAT to C:\\DST\\NEW.DAT\r\n"
                        "Updating C:\\SRC\\UPD.DAT to C:\\DST\\UPD.DAT\r\n");
    EXPECT_EQ(Bytes("C:\\DST\\UPD.DAT"), "updated");
    EXPECT_EQ(machine.Files().Info("C:\\DST\\NEW.DAT").time, kNew);
    EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0);
    EXPECT_EQ(Mirrix("*.DAT C:\\DST"), 0) << "a second run finds everything up to date";
    EXPECT_EQ(Output(), "");
}

TEST_F(MirrixTest, NamesComeFromTheSourceTheDestinationAndD) {
    machine.Files().AddFile("C:\\DATA\\X.DBF", "x", kArchive, kNew);
    machine.Files().AddDrive('D', vpc::DriveSetup{});
    machine.Files().AddDirectory("D:\\DATA");
    machine.Files().AddDirectory("D:\\BACKUP");
    struct Case {
        const char* tail;
        const char* line;
    } cases[] = {
        {"C:\\DATA\\*.DBF D:\\ /D /TEST", "Copying C:\\DATA\\X.DBF to D:\\DATA\\X.DBF\r\n"},
        {"C:\\DATA D:\\BACKUP /TEST", "Copying C:\\DATA\\X.DBF to D:\\BACKUP\\X.DBF\r\n"},
        {"C:\\DATA\\X.DBF D:\\BACKUP\\Y.OLD /TEST", "Copying C:\\DATA\\X.DBF to D:\\BACKUP\\Y.OLD\r\n"},
        {"C:\\DATA\\X.DBF D:\\BACKUP\\Y.OLD /D /TEST", "Copying C:\\DATA\\X.DBF to D:\\DATA\\Y.OLD\r\n"},
        {"..\\DATA\\X.DBF D: /TEST", "Copying C:\\DATA\\X.DBF to D:\\X.DBF\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mirrix(c.tail), 0);
        EXPECT_EQ(Output(), kTestBanner + c.line + "(Copied because input file is newer)\r\n") << c.tail;
    }
}

TEST_F(MirrixTest, EveryFileMeetsItselfWithOneParameterInItsOwnDirectory) {
    Source("A.TXT", "a");
    Source("B.TXT", "b");
    Source("H.TXT", "h", kNew, kHidden);
    EXPECT_EQ(Mirrix("*.TXT"), 0);
    EXPECT_EQ(Output(), "File C:\\SRC\\A.TXT cannot be copied onto itself\r\n"
                        "File C:\\SRC\\B.TXT cannot be copied onto itself\r\n");
    EXPECT_EQ(Mirrix("H.TXT"), 0);
    EXPECT_EQ(Output(), kBanner + "No files matching input filespec \"H.TXT\"\r\n");
}

TEST_F(MirrixTest, SortOrdersPutEntriesInSequence) {
    Source("B.TXT", "22", PackedTime(2021, 1, 1));
    Source("C", "1", PackedTime(2023, 1, 1));
    Source("A.TXT", "4444", PackedTime(2022, 1, 1));
    Source("D.BAT", "1", PackedTime(2021, 1, 1));
    struct Case {
        const char* sort;
        const char* order;
    } cases[] = {{"", "BCAD"}, {"/SORT:NAME", "ABCD"}, {"/SORT:EXT", "CDAB"},
                 {"/SORT:DATE", "BDAC"}, {"/SORT:SIZE", "CDBA"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mirrix(std::string("*.* C:\\DST /TEST ") + c.sort), 0);
        std::string order, out = Output();
        for (size_t at = out.find("Copying C:\\SRC\\"); at != std::string::npos; at = out.find("Copying C:\\SRC\\", at + 1))
            order += out[at + 15];
        EXPECT_EQ(order, c.order) << c.sort;
    }
}

TEST_F(MirrixTest, OutputLookupErrorsEndTheRun) {
    Source("A.DAT", "a");
    Source("B.DAT", "b");
    EXPECT_EQ(Mirrix("A.DAT C:\\NODIR\\A.DAT"), 0);
    EXPECT_EQ(Output(), kBanner + "Output directory for C:\\NODIR\\A.DAT not found\r\n");
    EXPECT_EQ(Mirrix("C:\\SRC\\*.DAT C:\\DST\\*.*"), 0);
    EXPECT_EQ(Output(), kBanner + "Wild-cards not allowed for output file name\r\n" + kHelp);
    // An output that is there already is looked up before its copy.
    Dest("B.DAT", "old");
    machine.Files().FailCall(dos::kFindFirst, dos::kErrorAccessDenied, "DST\\B.DAT");
    EXPECT_EQ(Mirrix("*.DAT C:\\DST"), 1) << "the first file was copied";
    EXPECT_EQ(Output(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n" + kBanner +
                            "Access to output directory for C:\\DST\\B.DAT denied\r\n");
    machine.Files().FailCall(dos::kFindFirst, dos::kErrorFailOnCritical, "DST\\A.DAT");
    machine.Files().AddFile("C:\\SRC\\A.DAT", "a", kArchive, PackedTime(2025, 1, 1));
    EXPECT_EQ(Mirrix("*.DAT C:\\DST"), 0);
    EXPECT_EQ(Output(), kBanner + "Error 83 accessing output file C:\\DST\\A.DAT\r\n");
}

// The destination's names, read at the first missing output, stand in for
// the lookups of the outputs they lack. What happens to the directory after
// that is met by the copy itself: a directory gone or barred ends the run
// with the lookup's words, a full one fails only that copy.
TEST_F(MirrixTest, ADirectoryThatChangesAfterItsNamesWereReadIsStillReported) {
    struct Case {
        const char* what;
        std::function<void(vpc::VirtualPc&)> meanwhile;
        std::string report;  // after the lines of A.DAT and B.DAT
        bool cCopied;
    } cases[] = {
        {"removed",
         [](vpc::VirtualPc& pc) {
             pc.Files().ChangeAtCall(dos::kCreateNew, [&pc] {
                 pc.Files().Remove("C:\\DST\\A.DAT");
                 pc.Files().Remove("C:\\DST");
             }, "FILESPEC", 2);
         },
         kBanner + "Output directory for C:\\DST\\B.DAT not found\r\n", false},
        {"barred",
         [](vpc::VirtualPc& pc) {
             pc.Files().FailCall(dos::kCreateNew, dos::kErrorAccessDenied, "FILESPEC", 2);
             pc.Files().FailCall(dos::kFindFirst, dos::kErrorAccessDenied, "DST\\B.DAT");
         },
         kBanner + "Access to output directory for C:\\DST\\B.DAT denied\r\n", false},
        {"full",
         [](vpc::VirtualPc& pc) { pc.Files().FailCall(dos::kCreateNew, dos::kErrorAccessDenied, "FILESPEC", 2); },
         "Copy failed - Output file open error\r\nCopying C:\\SRC\\C.DAT to C:\\DST\\C.DAT\r\n", true},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddDirectory("C:\\SRC");
        fresh.Files().AddDirectory("C:\\DST");
        fresh.Files().SetCurrentDirectory('C', "\\SRC");
        for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) fresh.Files().AddFile(std::string("C:\\SRC\\") + name, name);
        c.meanwhile(fresh);
        EXPECT_EQ(fresh.Run(Main_MIRRIX, " *.DAT C:\\DST"), 1) << c.what;
        EXPECT_EQ(fresh.StdOutBytes(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                                       "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n" + c.report)
            << c.what;
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\B.DAT")) << c.what;
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$")) << c.what;
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\C.DAT"), c.cCopied) << c.what;
    }
}

// The destination's read stands in for the lookup of a missing output only
// where it can be trusted to and the copy follows at once; every other run
// looks each output it will copy up in its turn.
TEST_F(MirrixTest, TheDestinationsNamesStandInOnlyWhereTheyAreSure) {
    constexpr uint16_t kCopyBufferParagraphs = 65520 / 16;
    // The one output there and up to date, then more names than the read is
    // worth, all of them let through by the outputs' own pattern (??.DAT).
    std::vector<std::string> manyNames = {"H2.DAT"};
    for (int n = 0; n < 300; ++n) manyNames.push_back(std::string{char('J' + n / 26), char('A' + n % 26)} + ".DAT");
    struct Case {
        const char* what;
        const char* options;
        std::vector<std::string> there;  // in C:\DST beforehand
        uint16_t heapParagraphs;         // 0: all memory
        int lookups;                     // of the four outputs, and of the first copy's stamp read back
        int exit;
        uint32_t thereTime = kOld;
    } cases[] = {
        {"an empty destination", "", {}, 0, 1, 1},
        {"an output there already", "", {"H2.DAT"}, 0, 2, 1},
        {"more names than files left", "", {"X1", "X2", "X3", "X4"}, 0, 1, 1},
        // The read stops, and keeps what it found.
        {"a directory far larger than the files left", "", manyNames, 0, 4, 1, kNew},
        {"a name some countries fold", "", {"F\x82.DAT"}, 0, 5, 1},
        // Past the copy's buffer and what the run holds already (the command
        // line, the list), short of the table's few paragraphs.
        {"heap for the copy's buffer only", "", {}, kCopyBufferParagraphs + 44, 5, 1},
        {"test mode", "/TEST", {}, 0, 4, 0},
        // Left alone from the read: no output was there.
        {"outputs that must exist", "/E", {}, 0, 0, 0},
        // Every copy waits for the user: even the one up to date is looked up in its turn.
        {"asked before each copy", "/P", {"H2.DAT"}, 0, 5, 1, kNew},
        {"flagged", "/F:RO", {}, 0, 5, 1},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddDirectory("C:\\SRC");
        fresh.Files().AddDirectory("C:\\DST");
        fresh.Files().SetCurrentDirectory('C', "\\SRC");
        for (const char* name : {"F0.DAT", "G1.DAT", "H2.DAT", "I3.DAT"})
            fresh.Files().AddFile(std::string("C:\\SRC\\") + name, "new", kArchive, kNew);
        for (const std::string& name : c.there) fresh.Files().AddFile("C:\\DST\\" + name, "old", kArchive, c.thereTime);
        if (c.heapParagraphs != 0) fresh.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + c.heapParagraphs));
        fresh.TypeKeys({Key('y'), Key('y'), Key('y'), Key('y')});
        EXPECT_EQ(fresh.Run(Main_MIRRIX, std::string(" *.DAT C:\\DST ") + c.options), c.exit) << c.what;
        int lookups = 0;
        for (const auto& call : fresh.Files().Calls())
            lookups += IsLookup(call, "C:\\DST\\");
        EXPECT_EQ(lookups, c.lookups) << c.what;
        if (c.exit == 1) {
            EXPECT_EQ(fresh.Files().Info("C:\\DST\\I3.DAT").bytes, "new") << c.what;
        }
    }
}

// Another station makes the output after the destination's names were read:
// the copy fails where it would have replaced that file, and leaves it be.
TEST_F(MirrixTest, AnOutputMadeMeanwhileByOthersIsNeverReplaced) {
    struct Case {
        uint8_t service;  // the call just before which the other file appears
        uint8_t dosMajor;
    } cases[] = {{dos::kCreateNew, 3}, {dos::kRename, 3}, {dos::kCreate, 2}, {dos::kRename, 2}};
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.SetDosVersion(c.dosMajor, c.dosMajor == 2 ? 10 : 30);
        fresh.Files().AddDirectory("C:\\SRC");
        fresh.Files().AddDirectory("C:\\DST");
        fresh.Files().SetCurrentDirectory('C', "\\SRC");
        for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) fresh.Files().AddFile(std::string("C:\\SRC\\") + name, "new", kArchive, kNew);
        fresh.Files().ChangeAtCall(c.service, [&fresh] {
            fresh.Files().AddFile("C:\\DST\\B.DAT", "theirs", kArchive, kOld);
        }, "FILESPEC", 2);
        std::string label = "before " + std::to_string(c.service) + " on DOS " + std::to_string(c.dosMajor);
        EXPECT_EQ(fresh.Run(Main_MIRRIX, " *.DAT C:\\DST"), 1) << label;
        EXPECT_EQ(fresh.StdOutBytes(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                                       "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n"
                                       "Copy failed - Could not rename temporary file\r\n"
                                       "Copying C:\\SRC\\C.DAT to C:\\DST\\C.DAT\r\n")
            << label;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\B.DAT").bytes, "theirs") << label;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\C.DAT").bytes, "new") << label;
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$")) << label;
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << label;
    }
}

// The destination is read once, before the first output; what that read
// shows decides what is left alone, with no search of its own. Another
// station then changes the directory, just before B's turn: a file that
// will be replaced is looked up fresh and the fresh look decides; what the
// read showed up to date stays as it is.
TEST_F(MirrixTest, UpToDateDecisionsComeFromTheDirectoryReadAndReplacementsFromAFreshLook) {
    const uint32_t kLater = PackedTime(2025, 1, 1, 9, 0, 0);
    struct Case {
        const char* options;
        std::string output;
        int exit;
        const char* dBytes;  // what C:\DST\D.DAT holds afterwards
    } cases[] = {
        {"",
         "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
         "Copying C:\\SRC\\D.DAT to C:\\DST\\D.DAT\r\n"
         "Copying C:\\SRC\\E.DAT to C:\\DST\\E.DAT\r\n"
         "Copy failed - Could not rename temporary file\r\n",
         1, "new"},
        {"/TEST",
         kTestBanner +
             "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n(Copied because input file is newer)\r\n"
             "(C:\\SRC\\B.DAT skipped because no match on criteria)\r\n"
             "(C:\\SRC\\C.DAT skipped because no match on criteria)\r\n"
             "Copying C:\\SRC\\D.DAT to C:\\DST\\D.DAT\r\n(Copied because input file is newer)\r\n"
             "(C:\\SRC\\E.DAT skipped because no match on criteria)\r\n",
         0, nullptr},
        {"/E /TEST",
         kTestBanner + "(C:\\SRC\\A.DAT skipped because output doesn't exist)\r\n"
                       "(C:\\SRC\\B.DAT skipped because no match on criteria)\r\n"
                       "(C:\\SRC\\C.DAT skipped because no match on criteria)\r\n"
                       "(C:\\SRC\\D.DAT skipped because output doesn't exist)\r\n"
                       "(C:\\SRC\\E.DAT skipped because output doesn't exist)\r\n",
         0, nullptr},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddDirectory("C:\\SRC");
        fresh.Files().AddDirectory("C:\\DST");
        fresh.Files().SetCurrentDirectory('C', "\\SRC");
        for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"})
            fresh.Files().AddFile(std::string("C:\\SRC\\") + name, "new", kArchive, kNew);
        fresh.Files().AddFile("C:\\DST\\B.DAT", "old", kArchive, kOld);
        fresh.Files().AddFile("C:\\DST\\C.DAT", "same", kArchive, kNew);
        fresh.Files().AddFile("C:\\DST\\D.DAT", "old", kArchive, kOld);
        fresh.Files().ChangeAtCall(dos::kFindFirst, [&fresh, kLater] {
            fresh.Files().AddFile("C:\\DST\\B.DAT", "theirs", kArchive, kLater);   // changed
            fresh.Files().AddFile("C:\\DST\\C.DAT", "older", kArchive, kOld);      // changed
            fresh.Files().Remove("C:\\DST\\D.DAT");                                // removed
            fresh.Files().AddFile("C:\\DST\\E.DAT", "theirs", kArchive, kLater);   // added
        }, "DST\\B.DAT");
        EXPECT_EQ(fresh.Run(Main_MIRRIX, std::string(" *.DAT C:\\DST /SORT:NAME ") + c.options), c.exit) << c.options;
        EXPECT_EQ(fresh.StdOutBytes(), c.output) << c.options;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\B.DAT").bytes, "theirs") << c.options;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\C.DAT").bytes, "older") << c.options;
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\D.DAT"), c.dBytes != nullptr) << c.options;
        if (c.dBytes != nullptr) {
            EXPECT_EQ(fresh.Files().Info("C:\\DST\\D.DAT").bytes, c.dBytes) << c.options;
        }
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\E.DAT").bytes, "theirs") << c.options;
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$")) << c.options;
        int lookups = 0;
        for (const auto& call : fresh.Files().Calls())
            lookups += call.first == dos::kFindFirst && (call.second == "C:\\DST\\C.DAT" || call.second == "C:\\DST\\E.DAT");
        EXPECT_EQ(lookups, std::string(c.options) == "/E /TEST" ? 0 : 1) << c.options << ": E's only, before its copy or after it failed";
    }
}

// Short of memory, the read keeps what the heap holds beside a copy's buffer:
// the files it covers need no search, the rest are looked up as ever.
TEST_F(MirrixTest, ATableCutShortByMemoryCoversWhatFitsAndTheRestIsLookedUp) {
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.DBF", i);
        Source(name, "new");
        if (i % 3 == 0) Dest(name, "same", kNew);
    }
    machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + 65520 / 16 + 1700));
    EXPECT_EQ(Mirrix("*.DBF C:\\DST"), 1);
    EXPECT_EQ(Output().find("failed"), std::string::npos);
    EXPECT_EQ(machine.Files().List("C:\\DST").size(), 600u);
    EXPECT_EQ(Bytes("C:\\DST\\F0000.DBF"), "same");
    EXPECT_EQ(Bytes("C:\\DST\\F0599.DBF"), "new");
    int lookups = 0;
    for (const auto& call : machine.Files().Calls())
        lookups += IsLookup(call, "C:\\DST\\F");
    EXPECT_GT(lookups, 0) << "the table could not hold all 600";
    EXPECT_LT(lookups, 600) << "the table held none";
}

// For every fault the copy can meet: the line, the ERRORLEVEL, and the disk.
TEST_F(MirrixTest, EachFaultOfTheCopyIsReportedAndCostsNoFile) {
    struct Case {
        uint8_t service;
        const char* nameHas;
        int nth;
        uint16_t dosError;
        std::string report;
        const char* outputAfter;  // the bytes of C:\DST\A.DAT afterwards; nullptr when gone
        bool temporaryKept;
        bool dosTwo = false;  // DOS 2 reopens the copy for its stamp; later ones stamp the writing handle
    } cases[] = {
        {dos::kOpen, "SRC\\A.DAT", 1, dos::kErrorAccessDenied, "Copy failed - Input file open error\r\n", "old", false},
        {dos::kCreateNew, "FILESPEC", 1, dos::kErrorAccessDenied, "Copy failed - Output file open error\r\n", "old", false},
        {dos::kReadHandle, "SRC\\A.DAT", 1, dos::kErrorReadFault, "Copy failed - Input file read error\r\n", "old", false},
        {dos::kWriteHandle, "FILESPEC", 1, 0, "Copy failed - Output file write error\r\n", "old", false},
        {dos::kWriteHandle, "FILESPEC", 1, dos::kErrorWriteFault, "Copy failed - Output file write error\r\n", "old", false},
        {dos::kOpen, "FILESPEC", 1, dos::kErrorTooManyOpenFiles, "Copy failed - Could not set output file time\r\n", "old", false, true},
        {dos::kFileTime, "FILESPEC", 1, dos::kErrorAccessDenied, "Copy failed - Could not set output file time\r\n", "old", false},
        // The close writes DOS's last buffers: a copy whose close failed is no copy.
        {dos::kClose, "FILESPEC", 1, dos::kErrorWriteFault, "Copy failed - Output file write error\r\n", "old", false},
        {dos::kClose, "FILESPEC", 1, dos::kErrorWriteFault, "Copy failed - Output file write error\r\n", "old", false, true},
        {dos::kDelete, "DST\\A.DAT", 1, dos::kErrorAccessDenied, "Copy failed - Could not rename temporary file\r\n", "old", false},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\A.DAT", "new", kArchive, kNew);
        fresh.Files().AddFile("C:\\SRC\\B.DAT", "bbb", kArchive, kNew);
        fresh.Files().AddFile("C:\\DST\\A.DAT", "old", kArchive, kOld);
        if (c.dosTwo) fresh.SetDosVersion(2, 10);
        fresh.Files().FailCall(c.service, c.dosError, c.nameHas, c.nth, 1);
        std::string label = "fault at " + std::to_string(c.service) + " " + c.nameHas;
        EXPECT_EQ(fresh.Run(Main_MIRRIX, " C:\\SRC\\*.DAT C:\\DST"), 1) << label << ": B.DAT was copied";
        EXPECT_EQ(fresh.StdOutBytes(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n" + c.report +
                                             "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n")
            << label;
        EXPECT_EQ(fresh.Files().Info("C:\\SRC\\A.DAT").bytes, "new") << label;
        if (c.outputAfter != nullptr) EXPECT_EQ(fresh.Files().Info("C:\\DST\\A.DAT").bytes, c.outputAfter) << label;
        else EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\A.DAT")) << label;
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$"), c.temporaryKept) << label;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\B.DAT").bytes, "bbb") << label;
        // The virtual PC keeps a handle whose close failed open.
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), c.service == dos::kClose ? 1 : 0) << label;
    }
}

// The old output is gone and the new copy could not take its name: the copy
// stays where it is, and no later copy into that directory overwrites it.
TEST_F(MirrixTest, ACopyThatCouldNotBeRenamedIsKeptAndNamed) {
    Source("A.DAT", "new");
    Source("B.DAT", "bbb");
    Dest("A.DAT", "old");
    machine.Files().FailCall(dos::kRename, dos::kErrorAccessDenied, "FILESPEC");
    EXPECT_EQ(Mirrix("*.DAT C:\\DST"), 0);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "Copy failed - Could not rename temporary file\r\n"
                        "New copy kept as C:\\DST\\FILESPEC.$$$\r\n"
                        "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n"
                        "Copy failed - Temporary file FILESPEC.$$$ already exists\r\n");
    EXPECT_EQ(Bytes("C:\\DST\\FILESPEC.$$$"), "new");
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\A.DAT"));
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\B.DAT"));
    EXPECT_EQ(Bytes("C:\\SRC\\A.DAT"), "new");
}

// What an earlier run kept, or a file of the user's that happens to have the
// temporary file's name: no copy is made through it, onto it or from it.
TEST_F(MirrixTest, TheTemporaryFilesNameIsNeverAUsersFileLost) {
    struct Case {
        const char* tail;
        std::string output;
    } cases[] = {
        {"A.DAT C:\\DST", "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                          "Copy failed - Temporary file FILESPEC.$$$ already exists\r\n"},
        {"C:\\DST\\FILESPEC.$$$ C:\\DST\\A.DAT /F", "Updating C:\\DST\\FILESPEC.$$$ to C:\\DST\\A.DAT\r\n"
                                                  "Copy failed - FILESPEC.$$$ is reserved for the temporary file\r\n"},
        {"A.DAT C:\\DST\\FILESPEC.$$$ /F", "Updating C:\\SRC\\A.DAT to C:\\DST\\FILESPEC.$$$\r\n"
                                         "Copy failed - FILESPEC.$$$ is reserved for the temporary file\r\n"},
        {"A.DAT C:\\DST\\filespec.$$$xy /F", "Updating C:\\SRC\\A.DAT to C:\\DST\\FILESPEC.$$$XY\r\n"
                                           "Copy failed - FILESPEC.$$$ is reserved for the temporary file\r\n"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\A.DAT", "new", kArchive, kNew);
        fresh.Files().AddFile("C:\\DST\\A.DAT", "old", kArchive, kOld);
        fresh.Files().AddFile("C:\\DST\\FILESPEC.$$$", "kept", kArchive, kOld);
        fresh.Files().SetCurrentDirectory('C', "\\SRC");
        EXPECT_EQ(fresh.Run(Main_MIRRIX, std::string(" ") + c.tail), 0) << c.tail;
        EXPECT_EQ(fresh.StdOutBytes(), c.output) << c.tail;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\A.DAT").bytes, "old") << c.tail;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\FILESPEC.$$$").bytes, "kept") << c.tail;
        EXPECT_EQ(fresh.Files().List("C:\\DST").size(), 2u) << c.tail;
    }
}

// A hidden or system output is looked at as any other: the rules decide, and
// a copy keeps its bits.
TEST_F(MirrixTest, HiddenAndSystemOutputsCountAndKeepTheirBits) {
    Source("NEW.DAT", "new", kNew);
    Source("OLD.DAT", "old source", kOld);
    Source("SYS.DAT", "sys", kNew);
    Dest("NEW.DAT", "older output", kOld, kArchive | kHidden);
    Dest("OLD.DAT", "newer output", kNew, kHidden);
    Dest("SYS.DAT", "older output", kOld, kSystem | kHidden);
    EXPECT_EQ(Mirrix("*.DAT C:\\DST /TEST /E /SORT:NAME"), 0);
    EXPECT_EQ(Output(), kTestBanner +
                            "Updating C:\\SRC\\NEW.DAT to C:\\DST\\NEW.DAT\r\n(Copied because input file is newer)\r\n"
                            "(C:\\SRC\\OLD.DAT skipped because no match on criteria)\r\n"
                            "Updating C:\\SRC\\SYS.DAT to C:\\DST\\SYS.DAT\r\n(Copied because input file is newer)\r\n");
    EXPECT_EQ(Mirrix("*.DAT C:\\DST /SORT:NAME"), 1);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\NEW.DAT to C:\\DST\\NEW.DAT\r\n"
                        "Updating C:\\SRC\\SYS.DAT to C:\\DST\\SYS.DAT\r\n");
    EXPECT_EQ(Bytes("C:\\DST\\NEW.DAT"), "new");
    EXPECT_EQ(machine.Files().Info("C:\\DST\\NEW.DAT").attributes, kArchive | kHidden);
    EXPECT_EQ(Bytes("C:\\DST\\OLD.DAT"), "newer output");
    EXPECT_EQ(machine.Files().Info("C:\\DST\\OLD.DAT").attributes, kHidden);
    EXPECT_EQ(Bytes("C:\\DST\\SYS.DAT"), "sys");
    EXPECT_EQ(machine.Files().Info("C:\\DST\\SYS.DAT").attributes, kArchive | kHidden | kSystem);
    EXPECT_EQ(machine.Files().Info("C:\\DST\\SYS.DAT").time, kNew);
}

// DOSBox's DOS answers done to a time stamp or an attribute and keeps
// neither. A copy without its stamp is still a copy, and named; one that
// would drop a hidden output's bits fails, and the old output stays.
TEST_F(MirrixTest, AStampOrBitsThatDosOnlySaysItSetAreReadBackAndNamed) {
    Source("A.DAT", "a");
    Source("B.DAT", "b");
    machine.Files().Pretend(dos::kFileTime);
    EXPECT_EQ(Mirrix("*.DAT C:\\DST /SORT:NAME"), 1);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "DOS did not make the change it reported on C:\\DST\\A.DAT\r\n"
                        "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n"
                        "DOS did not make the change it reported on C:\\DST\\B.DAT\r\n");
    EXPECT_EQ(Bytes("C:\\DST\\B.DAT"), "b");

    vpc::VirtualPc fresh;
    fresh.Files().AddFile("C:\\SRC\\H.DAT", "new", kArchive, kNew);
    fresh.Files().AddFile("C:\\DST\\H.DAT", "old", kArchive | kHidden, kOld);
    fresh.Files().Pretend(dos::kAttributes);
    EXPECT_EQ(fresh.Run(Main_MIRRIX, " C:\\SRC\\H.DAT C:\\DST"), 0);
    EXPECT_EQ(fresh.StdOutBytes(), "Updating C:\\SRC\\H.DAT to C:\\DST\\H.DAT\r\n"
                                   "Copy failed - DOS did not make the change it reported\r\n");
    EXPECT_EQ(fresh.Files().Info("C:\\DST\\H.DAT").bytes, "old");
}

// With BREAK ON, DOS may notice a Ctrl-C at the delete of the old output or
// at the rename: the new copy takes the output's name before the run ends.
TEST_F(MirrixTest, ACtrlBreakAtTheDeleteOrRenameEndsWith255WithTheOutputInPlace) {
    for (uint8_t service : {dos::kDelete, dos::kRename}) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\A.DAT", "new", kArchive, kNew);
        fresh.Files().AddFile("C:\\SRC\\B.DAT", "bbb", kArchive, kNew);
        fresh.Files().AddFile("C:\\DST\\A.DAT", "old", kArchive, kOld);
        fresh.Files().BreakAtCall(service);
        EXPECT_EQ(fresh.Run(Main_MIRRIX, " C:\\SRC\\*.DAT C:\\DST /SORT:NAME"), 255) << int(service);
        EXPECT_EQ(fresh.StdOutBytes(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n") << int(service);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\A.DAT").bytes, "new") << int(service);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\A.DAT").time, kNew) << int(service);
        EXPECT_EQ(fresh.Files().List("C:\\DST"), std::vector<std::string>{"A.DAT"}) << int(service);
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << int(service);
    }
}

// A Ctrl-C that DOS notices during the copy ends the run with 255 and takes
// the part-written temporary file along: the old output stays, and the next
// run copies into that directory as if nothing had happened.
TEST_F(MirrixTest, ACtrlBreakDuringTheCopyLeavesNothingInTheNextRunsWay) {
    for (uint8_t service : {dos::kReadHandle, dos::kWriteHandle}) {
        vpc::VirtualPc machine;
        machine.Files().AddFile("C:\\SRC\\A.DAT", "new", kArchive, kNew);
        machine.Files().AddFile("C:\\DST\\A.DAT", "old", kArchive, kOld);
        machine.Files().BreakAtCall(service, service == dos::kWriteHandle ? "FILESPEC" : "SRC\\A.DAT");
        EXPECT_EQ(machine.Run(Main_MIRRIX, " C:\\SRC\\A.DAT C:\\DST"), 255) << int(service);
        EXPECT_EQ(machine.StdOutBytes(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n") << int(service);
        EXPECT_EQ(machine.Files().Info("C:\\DST\\A.DAT").bytes, "old") << int(service);
        EXPECT_EQ(machine.Files().Info("C:\\DST\\A.DAT").time, kOld) << int(service);
        EXPECT_EQ(machine.Files().List("C:\\DST"), std::vector<std::string>{"A.DAT"}) << int(service);

        EXPECT_EQ(machine.Run(Main_MIRRIX, " C:\\SRC\\A.DAT C:\\DST"), 1) << int(service);
        EXPECT_EQ(machine.StdOutBytes(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n") << int(service);
        EXPECT_EQ(machine.Files().Info("C:\\DST\\A.DAT").bytes, "new") << int(service);
    }
}

// A device is read or written without end: it is refused before the copy.
TEST_F(MirrixTest, ADeviceIsNeitherSourceNorOutput) {
    Source("A.DAT", "a");
    struct Case {
        const char* tail;
        const char* message;
    } cases[] = {
        {"CON C:\\DST\\Z.TXT", "Input CON is a device, not a file"},
        {"nul C:\\DST\\Z.TXT /TEST", "Input nul is a device, not a file"},
        {"C:\\DST\\CON.TXT C:\\DST", "Input C:\\DST\\CON.TXT is a device, not a file"},
        {"A.DAT NUL", "Output C:\\SRC\\NUL is a device, not a file"},
        {"*.DAT C:\\DST\\PRN.TXT", "Output C:\\DST\\PRN.TXT is a device, not a file"},
        {"A.DAT clock$ /F", "Output C:\\SRC\\CLOCK$ is a device, not a file"},
    };
    for (uint8_t major : {uint8_t(5), uint8_t(2)}) {
        machine.SetDosVersion(major, 10);
        for (const Case& c : cases) {
            EXPECT_EQ(Mirrix(c.tail), 0) << c.tail;
            std::string banner = std::string(c.tail).find("/TEST") != std::string::npos ? kTestBanner : kBanner;
            EXPECT_EQ(Output(), banner + c.message + "\r\n") << c.tail << " on DOS " << int(major);
            EXPECT_TRUE(machine.Files().List("C:\\DST").empty()) << c.tail;
            EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0) << c.tail;
        }
    }
}

// DOS cuts each part of a name to 8.3: A.TXTXX is A.TXT.
TEST_F(MirrixTest, ANameThatDosCutsIsSeenAsTheSameFile) {
    Dest("A.TXT", "a");
    for (uint8_t major : {uint8_t(5), uint8_t(2)}) {
        machine.SetDosVersion(major, 10);
        for (const char* tail : {"C:\\DST\\A.TXT C:\\DST\\A.TXTXX /F", "c:\\dst\\a.txtxx C:\\DST\\A.TXT /F",
                                 "C:\\DST\\A.TXT C:\\SRC\\..\\DST\\A.TXT /F"}) {
            EXPECT_EQ(Mirrix(tail), 0) << tail;
            EXPECT_EQ(Output(), "File C:\\DST\\A.TXT cannot be copied onto itself\r\n") << tail << " on DOS " << int(major);
            EXPECT_EQ(Bytes("C:\\DST\\A.TXT"), "a");
        }
    }
}

TEST_F(MirrixTest, AReadOnlyOutputCannotBeReplacedAndStays) {
    Source("A.DAT", "new");
    Dest("A.DAT", "old", kOld, kArchive | kReadOnly);
    EXPECT_EQ(Mirrix("A.DAT C:\\DST"), 0);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "Copy failed - Could not rename temporary file\r\n");
    EXPECT_EQ(Bytes("C:\\DST\\A.DAT"), "old");
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\FILESPEC.$$$"));
}

// The lookup passes over a subdirectory of the output's name as it would
// pass over any entry it is not looking for; the copy then cannot take its place.
TEST_F(MirrixTest, ASubdirectoryInTheOutputsPlaceIsLeftAsItIs) {
    Source("A.DAT", "new");
    machine.Files().AddDirectory("C:\\DST\\A.DAT");
    machine.Files().AddFile("C:\\DST\\A.DAT\\IN.TXT", "in");
    EXPECT_EQ(Mirrix("A.DAT C:\\DST"), 0);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "Copy failed - Could not rename temporary file\r\n");
    EXPECT_EQ(machine.Files().List("C:\\DST\\A.DAT"), std::vector<std::string>{"IN.TXT"});
    EXPECT_EQ(machine.Files().List("C:\\DST"), std::vector<std::string>{"A.DAT"});
}

TEST_F(MirrixTest, AFileThatWontFitIsPassedOverOrAskedAbout) {
    machine.Files().AddDrive('A', vpc::DriveSetup{true, true, false, 512, 2, 10});  // 10 KB
    Source("BIG.DAT", std::string(20000, 'b'));
    Source("SMALL.DAT", "s");
    EXPECT_EQ(Mirrix("*.DAT A:\\"), 1);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\BIG.DAT to A:\\BIG.DAT\r\nFile won't fit on destination - "
                        "Copying C:\\SRC\\SMALL.DAT to A:\\SMALL.DAT\r\n");
    machine.Files().AddFile("A:\\SMALL.DAT", "s", kArchive, kNew);
    // Keys typed before the question are thrown away; R looks at the space again.
    machine.TypeKeys({Key('a')});
    machine.TypeLateKeys({kEsc, Key('r'), Key('b')});
    EXPECT_EQ(Mirrix("*.DAT A:\\ /PE"), 0);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\BIG.DAT to A:\\BIG.DAT\r\n"
                        "File won't fit on destination - Abort, Bypass or Recopy (A/B/R):  Recopy\r\n"
                        "Recopying C:\\SRC\\BIG.DAT to A:\\BIG.DAT\r\n"
                        "File won't fit on destination - Abort, Bypass or Recopy (A/B/R):  Bypass\r\n"
                        "Bypassed C:\\SRC\\BIG.DAT\r\n");
}

// A FAT32 drive D: of 5.7 GB. Sizes of 2 GB and more are no negative
// numbers, and the free space is the true one: FAT32's call, where DOS has
// it, since the older one stops at 2 GB.
class MirrixBigFileTest : public MirrixTest {
protected:
    MirrixBigFileTest() {
        vpc::DriveSetup fat32;
        fat32.sectorsPerCluster = 8;
        fat32.totalClusters = 1400000;
        machine.Files().AddDrive('D', fat32);
        machine.Files().AddDirectory("D:\\OUT");
    }
    static constexpr uint32_t kHuge = 2300000001u, kHuger = 3500000000u;
};

TEST_F(MirrixBigFileTest, A2GbFileIsCheckedAgainstTheTrueFreeSpaceAndWontFitAtOnceWhereItDoesNot) {
    const uint32_t kCluster = 4096;
    const struct {
        const char* what;
        uint8_t dosMajor, dosMinor;
        uint32_t freeBytes;
        bool copied;
    } cases[] = {
        {"1.98 GB free, FAT32's call", 7, 10, 2126008320u, false},
        {"3 GB free, FAT32's call", 7, 10, 3221225472u, true},
        // The older call is all such a DOS has: it says 2 GB.
        {"3 GB free, the older call", 6, 22, 3221225472u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.SetDosVersion(c.dosMajor, c.dosMinor);
        vpc::FileSystem& files = machine.Files();
        if (files.Exists("D:\\OUT\\HUGE.DAT")) files.Remove("D:\\OUT\\HUGE.DAT");
        files.AddBigFile("D:\\HUGE.DAT", kHuge, kArchive, kNew);
        files.SetFreeClusters('D', c.freeBytes / kCluster);
        size_t callsBefore = files.Calls().size();
        EXPECT_EQ(Mirrix("D:\\HUGE.DAT D:\\OUT\\"), c.copied ? 1 : 0);
        if (c.copied) {
            EXPECT_EQ(Output(), "Copying D:\\HUGE.DAT to D:\\OUT\\HUGE.DAT\r\n");
            EXPECT_EQ(files.Info("D:\\OUT\\HUGE.DAT").size, kHuge);
            continue;
        }
        EXPECT_EQ(Output(), "Copying D:\\HUGE.DAT to D:\\OUT\\HUGE.DAT\r\nFile won't fit on destination - ");
        EXPECT_EQ(files.List("D:\\OUT"), std::vector<std::string>{});
        for (size_t i = callsBefore; i < files.Calls().size(); ++i)
            EXPECT_NE(files.Calls()[i].first, dos::kCreate) << "nothing is written where it cannot fit";
    }
}

TEST_F(MirrixBigFileTest, SizesOf2GbAndMoreSortAndDecideAsTheLargest) {
    vpc::FileSystem& files = machine.Files();
    files.AddDirectory("D:\\SRC");
    files.AddBigFile("D:\\SRC\\A.DAT", kHuger, kArchive, kNew);
    files.AddBigFile("D:\\SRC\\B.DAT", kHuge, kArchive, kNew);
    files.AddFile("D:\\SRC\\C.DAT", std::string(1000, 'c'), kArchive, kNew);
    EXPECT_EQ(Mirrix("D:\\SRC\\*.DAT D:\\OUT /TEST /SORT:SIZE"), 0);
    EXPECT_EQ(Output(), kTestBanner +
                            "Copying D:\\SRC\\C.DAT to D:\\OUT\\C.DAT\r\n(Copied because input file is newer)\r\n"
                            "Copying D:\\SRC\\B.DAT to D:\\OUT\\B.DAT\r\n(Copied because input file is newer)\r\n"
                            "Copying D:\\SRC\\A.DAT to D:\\OUT\\A.DAT\r\n(Copied because input file is newer)\r\n");
    // /S: the same stamps; the larger output is copied over.
    files.AddBigFile("D:\\OUT\\A.DAT", kHuge, kArchive, kNew);   // smaller than its input
    files.AddBigFile("D:\\OUT\\B.DAT", kHuger, kArchive, kNew);  // larger
    files.AddBigFile("D:\\OUT\\C.DAT", kHuge, kArchive, kNew);   // larger
    EXPECT_EQ(Mirrix("D:\\SRC\\*.DAT D:\\OUT /TEST /S"), 0);
    EXPECT_EQ(Output(), kTestBanner +
                            "(D:\\SRC\\A.DAT skipped because no match on criteria)\r\n"
                            "Updating D:\\SRC\\B.DAT to D:\\OUT\\B.DAT\r\n"
                            "(Copied because dates match and output size larger)\r\n"
                            "Updating D:\\SRC\\C.DAT to D:\\OUT\\C.DAT\r\n"
                            "(Copied because dates match and output size larger)\r\n");
}

TEST_F(MirrixTest, AbortAtTheRecoveryQuestionEndsWith99AndKeepsWhatWasCopied) {
    Source("A.DAT", "a");
    Source("B.DAT", "b");
    machine.Files().FailCall(dos::kOpen, dos::kErrorAccessDenied, "SRC\\B.DAT");
    for (uint16_t key : {Key('a'), kCtrlC}) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\A.DAT", "a", kArchive, kNew);
        fresh.Files().AddFile("C:\\SRC\\B.DAT", "b", kArchive, kNew);
        fresh.Files().AddDirectory("C:\\DST");
        fresh.Files().FailCall(dos::kOpen, dos::kErrorAccessDenied, "SRC\\B.DAT");
        fresh.TypeLateKeys({key});
        EXPECT_EQ(fresh.Run(Main_MIRRIX, " C:\\SRC\\*.DAT C:\\DST /PE"), 99);
        EXPECT_EQ(fresh.StdOutBytes(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                                         "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n"
                                         "Copy failed - Input file open error\r\n"
                                         "Abort, Bypass or Recopy (A/B/R):  Abort\r\n*** Program aborted ***\r\n");
        EXPECT_TRUE(fresh.Files().Exists("C:\\DST\\A.DAT"));
    }
}

TEST_F(MirrixTest, BypassPassesTheFileOverAndRecopyTriesAgain) {
    Source("A.DAT", "a");
    machine.Files().FailCall(dos::kOpen, dos::kErrorAccessDenied, "SRC\\A.DAT");
    machine.TypeLateKeys({Key('r')});
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /PE"), 1);
    EXPECT_EQ(Output(), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\nCopy failed - Input file open error\r\n"
                        "Abort, Bypass or Recopy (A/B/R):  Recopy\r\nRecopying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n");
    machine.Files().FailCall(dos::kOpen, dos::kErrorAccessDenied, "SRC\\A.DAT");
    machine.Files().AddFile("C:\\SRC\\A.DAT", "a2", kArchive, PackedTime(2025, 1, 1));
    machine.TypeLateKeys({Key('b')});
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /PE"), 0);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\nCopy failed - Input file open error\r\n"
                        "Abort, Bypass or Recopy (A/B/R):  Bypass\r\nBypassed C:\\SRC\\A.DAT\r\n");
}

TEST_F(MirrixTest, TheConfirmQuestionTakesYAndNInAnyCaseAndEscAsNo) {
    Source("A.DAT", "a");
    Source("B.DAT", "b");
    Source("C.DAT", "c");
    machine.TypeKeys({kF1, Key('x'), Key('y'), Key('n'), kEsc});
    EXPECT_EQ(Mirrix("*.DAT C:\\DST /P"), 1);
    EXPECT_EQ(Output(), "Update C:\\SRC\\A.DAT to C:\\DST\\A.DAT? Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "Update C:\\SRC\\B.DAT to C:\\DST\\B.DAT?  No \r\n"
                        "Update C:\\SRC\\C.DAT to C:\\DST\\C.DAT?  No \r\n");
    EXPECT_TRUE(machine.Files().Exists("C:\\DST\\A.DAT"));
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\B.DAT"));
    // The yes wiped the question from the screen: the copying line stands alone.
    EXPECT_EQ(machine.ScreenRow(1).substr(0, 44), "Copying C:\\SRC\\A.DAT to C:\\DST\\A.DAT        ");
}

TEST_F(MirrixTest, CtrlCAtTheConfirmQuestionEndsWith99) {
    Source("A.DAT", "a");
    machine.TypeKeys({kCtrlC});
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /P"), 99);
    EXPECT_EQ(Output(), "Update C:\\SRC\\A.DAT to C:\\DST\\A.DAT?  No\r\n*** Program aborted ***\r\n");
}

TEST_F(MirrixTest, TestModeReportsTheFlaggingOfAnExistingOutputOnly) {
    Source("A.DAT", "a");
    Source("B.DAT", "b");
    Dest("A.DAT", "old");
    EXPECT_EQ(Mirrix("*.DAT C:\\DST /F:ro /TEST"), 0);
    EXPECT_EQ(Output(), kTestBanner +
                            "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                            "Flagging C:\\DST\\A.DAT to SRW\r\n"
                            "Flagging C:\\DST\\A.DAT to RO\r\n"
                            "(Copied because input file is newer)\r\n"
                            "Copying C:\\SRC\\B.DAT to C:\\DST\\B.DAT\r\n"
                            "(Copied because input file is newer)\r\n");
    EXPECT_TRUE(machine.ChildRuns().empty());
}

TEST_F(MirrixTest, FlagRunsBeforeAndAfterTheCopyAndAFailureIsOnlyReported) {
    Source("A.DAT", "a");
    Dest("A.DAT", "old");
    machine.SetProgramPath("C:\\VQ\\MIRRIX.EXE");
    machine.AddProgram("C:\\VQ\\FLAG.EXE", [](const vpc::ChildRun& run) {
        return vpc::ChildEnd{uint8_t(run.tail.find("RO") != std::string::npos ? 3 : 0)};
    });
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /F:RO"), 1);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\nFlag to RO failed - rc=0/3\r\n");
    ASSERT_EQ(machine.ChildRuns().size(), 2u);
    EXPECT_EQ(machine.ChildRuns()[0].tail, "C:\\DST\\A.DAT SRW");
    EXPECT_EQ(machine.ChildRuns()[1].tail, "C:\\DST\\A.DAT RO");
    EXPECT_EQ(machine.ChildRuns()[0].program, "C:\\VQ\\FLAG.EXE");
    EXPECT_EQ(Bytes("C:\\DST\\A.DAT"), "a");
}

TEST_F(MirrixTest, AFlagThatCannotBeFoundFailsWithError2) {
    Source("A.DAT", "a");
    Dest("A.DAT", "old");
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /F:RO"), 1);
    EXPECT_EQ(Output(), "Updating C:\\SRC\\A.DAT to C:\\DST\\A.DAT\r\n"
                        "Flag to SRW failed - rc=2/0\r\nFlag to RO failed - rc=2/0\r\n");
}

TEST_F(MirrixTest, TheChildGetsAllMemoryAboveTheHeapTop) {
    Source("A.DAT", "a");
    Dest("A.DAT", "old");
    machine.AddProgram("C:\\SRC\\FLAG.EXE", [](const vpc::ChildRun&) { return vpc::ChildEnd{}; });
    EXPECT_EQ(Mirrix("A.DAT C:\\DST /F:RO"), 1);
    ASSERT_EQ(machine.ChildRuns().size(), 2u);
    // All of the heap but what is in use: the command line's nodes and the list.
    uint16_t wholeHeap = vpc::layout::kConventionalTop - vpc::layout::kHeapStart;
    EXPECT_GE(machine.ChildRuns()[0].freeParagraphs, wholeHeap - 64);
    EXPECT_FALSE(machine.ChildRuns()[0].runtimeVectorsInPlace);
}

// The DOS calls that look a name up in a directory: on FAT each reads the
// directory from its start, so in a directory of thousands of files they
// are what a run costs. A find next only steps on to the next entry.
struct DirectoryWork {
    int searches = 0;
    int steps = 0;
    int trueNames = 0;  // DOS's own full form of a name, for "onto itself"
};

DirectoryWork DirectoryCalls(vpc::VirtualPc& machine) {
    using namespace pc::dos;
    DirectoryWork work;
    for (const auto& call : machine.Files().Calls()) {
        for (uint8_t service : {kFindFirst, kOpen, kCreate, kCreateNew, kDelete, kRename, kAttributes})
            work.searches += call.first == service;
        work.steps += call.first == kFindNext;
        work.trueNames += call.first == kTrueName;
    }
    return work;
}

std::string CallList(vpc::VirtualPc& machine) {
    std::string list;
    char service[8];
    for (const auto& call : machine.Files().Calls()) {
        std::snprintf(service, sizeof service, "%02X ", call.first);
        list += service + call.second + "\n";
    }
    return list;
}

// What one more file costs, as the difference between runs on two, three and
// five files: a change that asks DOS again about a file fails here at once.
TEST_F(MirrixTest, EachFileCostsOnlyTheDirectorySearchesItNeeds) {
    struct Case {
        const char* what;
        const char* destination;
        bool outputExists;
        uint32_t outputTime;
        DirectoryWork perFile;
    } cases[] = {
        // The source's open, the temporary file's create and the rename; the
        // stamp goes on through the writing handle. The destination's read
        // stands in for the output's lookup; the listing steps once.
        // Where the first input and output differ, so do all the others.
        {"copied", "C:\\DST", false, 0, {3, 1, 0}},
        // ... the output's fresh lookup and its delete before the rename; the
        // destination's read steps once more.
        {"updated", "C:\\DST", true, kOld, {5, 2, 0}},
        // Decided from the listing and the destination's read alone.
        {"up to date", "C:\\DST", true, kNew, {0, 2, 0}},
        // With /D the name taken from the destination directory may itself
        // be a subdirectory there: that one question stays. The output
        // directory follows the input's, so each output is looked up and
        // each pair of names compared.
        {"copied with /D", "D:\\ /D", false, 0, {5, 1, 2}},
    };
    for (const Case& c : cases) {
        DirectoryWork work[6];
        std::string calls;
        for (int files : {2, 3, 5}) {
            vpc::VirtualPc fresh;
            fresh.Files().AddDirectory("C:\\SRC");
            fresh.Files().AddDirectory("C:\\DST");
            fresh.Files().AddDrive('D', vpc::DriveSetup{});
            fresh.Files().AddDirectory("D:\\SRC");
            fresh.Files().SetCurrentDirectory('C', "\\SRC");
            for (int n = 0; n < files; ++n) {
                std::string name = "F" + std::to_string(n) + ".DAT";
                fresh.Files().AddFile("C:\\SRC\\" + name, "new", kArchive, kNew);
                if (c.outputExists) fresh.Files().AddFile("C:\\DST\\" + name, "old", kArchive, c.outputTime);
            }
            int exit = fresh.Run(Main_MIRRIX, std::string(" *.DAT ") + c.destination);
            EXPECT_EQ(exit, c.outputTime == kNew ? 0 : 1) << c.what;
            work[files] = DirectoryCalls(fresh);
            if (files == 2) calls = CallList(fresh);
        }
        EXPECT_EQ(work[3].searches - work[2].searches, c.perFile.searches) << c.what << "; two files' run:\n" << calls;
        EXPECT_EQ(work[5].searches - work[3].searches, 2 * c.perFile.searches) << c.what;
        EXPECT_EQ(work[3].steps - work[2].steps, c.perFile.steps) << c.what << "; two files' run:\n" << calls;
        EXPECT_EQ(work[5].steps - work[3].steps, 2 * c.perFile.steps) << c.what;
        EXPECT_EQ(work[3].trueNames - work[2].trueNames, c.perFile.trueNames) << c.what;
        EXPECT_EQ(work[5].trueNames - work[3].trueNames, 2 * c.perFile.trueNames) << c.what;
    }
}

TEST_F(MirrixTest, TwoThousandFilesFitIn550KilobytesAndAreAllCopied) {
    for (int i = 0; i < 2000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.DBF", 1999 - i);
        Source(name, "x");
    }
    // 550 KB free above the program's data and stack.
    machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + 550 * 64));
    EXPECT_EQ(Mirrix("*.DBF C:\\DST /SORT:NAME"), 1);
    EXPECT_EQ(machine.Files().List("C:\\DST").size(), 2000u);
    EXPECT_EQ(machine.Files().List("C:\\DST").front(), "F0000000.DBF") << "copied in name order";
}

// More outputs than the table has buckets: every one that was there is found
// in the read and looked up again (and updated), every other one is not.
TEST_F(MirrixTest, AmongAThousandNamesEachOutputThereIsStillLookedUp) {
    for (int i = 0; i < 1200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.DBF", i);
        Source(name, "new");
        if (i % 2 == 1) Dest(name, "old");
    }
    EXPECT_EQ(Mirrix("*.DBF C:\\DST"), 1);
    std::string out = Output();
    int updated = 0, copied = 0;
    for (size_t at = out.find("Updating "); at != std::string::npos; at = out.find("Updating ", at + 1)) ++updated;
    for (size_t at = out.find("Copying "); at != std::string::npos; at = out.find("Copying ", at + 1)) ++copied;
    EXPECT_EQ(updated, 600);
    EXPECT_EQ(copied, 600);
    EXPECT_EQ(out.find("failed"), std::string::npos);
    int lookups = 0;
    for (const auto& call : machine.Files().Calls())
        lookups += IsLookup(call, "C:\\DST\\F");
    EXPECT_EQ(lookups, 601) << "each output that was there, fresh before its copy, and the first copy's stamp";
    EXPECT_EQ(Bytes("C:\\DST\\F0001199.DBF"), "new");
}

TEST_F(MirrixTest, AListThatOutgrowsMemoryStopsBeforeAnyCopy) {
    for (int i = 0; i < 300; ++i) Source(("F" + std::to_string(i) + ".DBF").c_str(), "x");
    machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + 0x100));  // 4 KB of heap
    EXPECT_EQ(Mirrix("*.DBF C:\\DST"), 0);
    EXPECT_EQ(Output(), kBanner + "Insufficient memory to list all matching files\r\n");
    EXPECT_TRUE(machine.Files().List("C:\\DST").empty());
}

}  // namespace
