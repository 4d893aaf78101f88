// FilePath on the virtual PC's disks: expansion, the search order of
// LocateFile, the path helpers' corner cases, and the copy engine's promise
// that a failure never costs the user a file.
#include <string>

#include "Machine.h"
#include "platform/Pc.h"
#include "common/FilePath.h"
#include "runtime/Heap.h"

namespace {

namespace dos = pc::dos;

using vpc::attr::kArchive;
using vpc::attr::kHidden;
using vpc::attr::kReadOnly;
using vpc::attr::kSystem;

class FilePathTest : public MachineTest {
protected:
    FilePathTest() {
        machine.Files().AddDrive('A', vpc::DriveSetup{true, true, false, 512, 1, 2847, 0, 224});
        machine.Files().AddDirectory("C:\\WORK\\SUB");
        machine.Files().AddDirectory("A:\\DOCS");
        machine.Files().SetCurrentDirectory('C', "\\WORK");
        machine.Files().SetCurrentDirectory('A', "\\DOCS");
    }
    // Runs `body` as a program and gives back what it returned, as text.
    std::string Run(std::function<ShortStr()> body) {
        std::string result;
        RunProgram([&] {
            InitProgramPath();
            ShortStr text = body();
            result.assign(text.Chars(), text.Length());
        });
        return result;
    }
};

ShortStr S(const char* text) { return ShortStr(text); }

TEST_F(FilePathTest, ExpansionPutsDriveAndDirectoryInFrontAndResolvesDots) {
    struct Case {
        const char* name;
        const char* expanded;
    } cases[] = {
        {"report.txt", "C:\\WORK\\REPORT.TXT"},
        {"..\\x.txt", "C:\\X.TXT"},
        {".\\sub\\..\\y", "C:\\WORK\\Y"},
        {"\\a\\b\\", "C:\\A\\B\\"},
        {"a:name.txt", "A:\\DOCS\\NAME.TXT"},
        {"A:", "A:\\DOCS\\"},
        {"C:\\..\\..", "C:\\"},
        {"c:/data/x", "C:\\DATA\\X"},
        {".", "C:\\WORK"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run([&] { return ExpandPath(S(c.name)); }), c.expanded) << c.name;
}

TEST_F(FilePathTest, PathHelpersTakeNamesApartAsDosDoes) {
    struct Case {
        std::function<ShortStr()> call;
        const char* result;
    } cases[] = {
        {[] { return PathDir(S("NAME.TXT")); }, ""},
        {[] { return PathDir(S("A:NAME.TXT")); }, "A:\\DOCS\\"},
        {[] { return PathDir(S("C:\\WORK\\SUB")); }, "C:\\WORK\\SUB\\"},  // a directory splits with an empty name
        {[] { return PathDir(S("\\NAME")); }, "C:\\"},
        {[] { return PathName(S("c:\\data\\report.txt")); }, "REPORT"},
        {[] { return PathExt(S("c:\\data\\report.txt")); }, ".TXT"},
        {[] { return PathExt(S("c:\\data.old\\report")); }, ""},
        {[] { return JoinPath(S("C:"), S("NAME.TXT")); }, "C:NAME.TXT"},
        {[] { return JoinPath(S("C:\\DATA\\"), S("NAME.TXT")); }, "C:\\DATA\\NAME.TXT"},
        {[] { return JoinPath(S(""), S("NAME.TXT")); }, "NAME.TXT"},
        {[] { return ShortenPath(S("  C:\\SHORT.TXT  "), 30); }, "C:\\SHORT.TXT"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Run(cases[i].call), cases[i].result) << "case " << i;
}

TEST_F(FilePathTest, ShortenPathKeepsTheDriveAndTheLastCharacters) {
    std::string path = "C:\\" + std::string(33, 'D') + "\\X.TXT";  // 42 characters
    std::string shortened = Run([&] { return ShortenPath(ShortStr(path.c_str()), 30); });
    EXPECT_EQ(shortened, "C:..." + path.substr(path.size() - 25));
}

TEST_F(FilePathTest, DirectoriesAreRootsBareDrivesAndRealDirectories) {
    machine.Files().AddDrive('B', vpc::DriveSetup{true, false});  // no diskette
    machine.Files().AddFile("C:\\WORK\\FILE.TXT", "x");
    struct Case {
        const char* path;
        bool directory;
    } cases[] = {{"B:\\", true}, {"C:", true}, {"C:\\WORK\\", true}, {"C:\\WORK", true}, {"SUB", true},
                 {"  SUB  ", true}, {"FILE.TXT", false}, {"NOWHERE", false}, {"", false}, {"B:\\X", false}};
    for (const Case& c : cases) {
        bool answer = false;
        RunProgram([&] { answer = IsDirectory(S(c.path)); });
        EXPECT_EQ(answer, c.directory) << c.path;
    }
}

TEST_F(FilePathTest, FileExistsSeesOrdinaryAndReadOnlyFilesOnly) {
    machine.Files().AddFile("C:\\WORK\\PLAIN.TXT", "");
    machine.Files().AddFile("C:\\WORK\\RO.TXT", "", kReadOnly);
    machine.Files().AddFile("C:\\WORK\\HIDDEN.TXT", "", kHidden);
    machine.Files().AddFile("C:\\TOOLS\\ONPATH.TXT", "");
    machine.SetEnvironment({"PATH=C:\\DOS;C:\\TOOLS"});
    bool plain, readOnly, hidden, directory, empty, onPath, nowhere;
    RunProgram([&] {
        plain = FileExists(S("PLAIN.TXT"));
        readOnly = FileExists(S("RO.TXT"));
        hidden = FileExists(S("HIDDEN.TXT"));
        directory = FileExists(S("SUB"));
        empty = FileExists(S(""));
        onPath = FileExistsOnPath(S("ONPATH.TXT"));
        nowhere = FileExistsOnPath(S("NOWHERE.TXT"));
    });
    EXPECT_TRUE(plain);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(hidden);
    EXPECT_FALSE(directory);
    EXPECT_FALSE(empty);
    EXPECT_TRUE(onPath);
    EXPECT_FALSE(nowhere);
}

TEST_F(FilePathTest, FileExistsOnPathWithNoPathTriesTheNameAsGivenOnceMore) {
    machine.SetEnvironment({});
    bool found = true;
    RunProgram([&] { found = FileExistsOnPath(S("FLAG.EXE")); });
    EXPECT_FALSE(found);
    // Two searches for the name as given: FileExists, then the empty directory.
    int searches = 0;
    for (const auto& call : machine.Files().Calls()) searches += call.first == dos::kFindFirst;
    EXPECT_EQ(searches, 2);
}

TEST_F(FilePathTest, LocateFileLooksAsGivenThenDpathThenTheProgramsDirectoryThenPath) {
    machine.SetProgramPath("C:\\VQ\\MIRRIX.EXE");
    machine.SetEnvironment({"PATH=C:\\PUBLIC;C:\\DOS", "DPATH=C:\\DATA"});
    auto locate = [&] { return Run([] { return LocateFile(S("FLAG.EXE")); }); };
    EXPECT_EQ(locate(), "C:\\WORK\\FLAG.EXE") << "found nowhere: expanded in the current directory";
    machine.Files().AddFile("C:\\DOS\\FLAG.EXE", "MZ");
    EXPECT_EQ(locate(), "C:\\DOS\\FLAG.EXE");
    machine.Files().AddFile("C:\\PUBLIC\\FLAG.EXE", "MZ", kHidden);  // hidden files count
    EXPECT_EQ(locate(), "C:\\PUBLIC\\FLAG.EXE");
    machine.Files().AddFile("C:\\VQ\\FLAG.EXE", "MZ");
    EXPECT_EQ(locate(), "C:\\VQ\\FLAG.EXE");
    machine.Files().AddFile("C:\\DATA\\FLAG.EXE", "MZ");
    EXPECT_EQ(locate(), "C:\\DATA\\FLAG.EXE");
    machine.Files().AddFile("C:\\WORK\\FLAG.EXE", "MZ");
    EXPECT_EQ(locate(), "C:\\WORK\\FLAG.EXE");
    EXPECT_EQ(Run([] { return LocateFile(S("SUB")); }), "C:\\WORK\\SUB") << "a directory is its expansion";
}

TEST_F(FilePathTest, ProgramPathIsEmptyOnDos2) {
    machine.SetProgramPath("C:\\VQ\\MIRRIX.EXE");
    EXPECT_EQ(Run([] { return ProgramPath; }), "C:\\VQ\\MIRRIX.EXE");
    machine.SetDosVersion(2, 11);
    EXPECT_EQ(Run([] { return ProgramPath; }), "");
}

// --- The copy engine

TEST_F(FilePathTest, TrueNamesAreTheNamesDosReallyUses) {
    struct Case {
        const char* name;
        const char* trueName;
    } cases[] = {
        {"a.txtxx", "C:\\WORK\\A.TXT"},
        {"C:\\work\\LONGERNAME.TEXT", "C:\\WORK\\LONGERNA.TEX"},
        {"..\\Work\\sub\\..\\a.txt", "C:\\WORK\\A.TXT"},
        {"a:x", "A:\\DOCS\\X"},
        {"C:\\DIRECTORYX\\F.ABCD", "C:\\DIRECTOR\\F.ABC"},
    };
    for (uint8_t major : {uint8_t(5), uint8_t(2)}) {
        machine.SetDosVersion(major, 10);
        for (const Case& c : cases)
            EXPECT_EQ(Run([&] { return TrueName(S(c.name)); }), c.trueName) << c.name << " on DOS " << int(major);
    }
}

TEST_F(FilePathTest, DevicesAreFoundUnderTheirNamesAnywhere) {
    machine.Files().AddFile("C:\\WORK\\FILE.TXT", "x", kArchive | kHidden);
    struct Case {
        const char* name;
        bool device;
    } cases[] = {
        {"CON", true}, {"nul", true}, {"PRN.TXT", true}, {"C:\\WORK\\SUB\\CLOCK$", true}, {"A:COM1.X", true},
        {"FILE.TXT", false}, {"MISSING.TXT", false}, {"SUB", false}, {"C:\\", false}, {"CONSOLE", false},
    };
    for (const Case& c : cases) {
        bool device = true;
        RunProgram([&] {
            InitProgramPath();
            device = IsCharacterDevice(S(c.name));
        });
        EXPECT_EQ(device, c.device) << c.name;
        EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0) << c.name;
    }
}

class CopyFileTest : public MachineTest {
protected:
    CopyFileTest() {
        machine.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        machine.Files().AddDirectory("C:\\DST");
    }
    uint16_t Copy(const char* destination = "C:\\DST\\IN.DAT") {
        uint16_t result = 99;
        RunProgram([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S(destination));
            result = CopyResult;
            kept_.assign(CopyKeptName.Chars(), CopyKeptName.Length());
        });
        EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0);
        return result;
    }
    std::string input_ = std::string(70000, 'i') + "end";
    std::string kept_;
};

TEST_F(CopyFileTest, ACopyHasTheInputsBytesAndTimeStampAndNoTemporaryFileIsLeft) {
    machine.Files().AddFile("C:\\DST\\IN.DAT", "old", kReadOnly | kHidden);
    machine.Files().Info("C:\\DST\\IN.DAT");
    machine.Files().AddFile("C:\\DST\\IN.DAT", "old", kArchive | kHidden);
    EXPECT_EQ(Copy(), 0);
    vpc::FileInfo out = machine.Files().Info("C:\\DST\\IN.DAT");
    EXPECT_TRUE(out.bytes == input_);
    EXPECT_EQ(out.time, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
    EXPECT_EQ(out.attributes, kArchive) << "the new output carries no attributes of the old";
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\FILESPEC.$$$"));
    EXPECT_TRUE(machine.Files().Info("C:\\SRC\\IN.DAT").bytes == input_);
}

TEST_F(CopyFileTest, ReadsAreWholeBuffersAndTheStampComesAfterTheLastWrite) {
    machine.Files().AddFile("C:\\SRC\\IN.DAT", std::string(65520, 'x'));
    EXPECT_EQ(Copy(), 0);
    std::vector<uint8_t> services;
    for (const auto& call : machine.Files().Calls()) services.push_back(call.first);
    int reads = 0;
    for (uint8_t service : services) reads += service == dos::kReadHandle;
    EXPECT_EQ(reads, 2) << "one full read and one empty read";
    auto stamp = std::find(services.rbegin(), services.rend(), dos::kFileTime);  // setting it, the last of the two
    ASSERT_NE(stamp, services.rend());
    EXPECT_EQ(std::find(services.rbegin(), stamp, dos::kWriteHandle), stamp) << "no write after the stamp";
}

// A file of the temporary file's name is the user's: the copy is refused and
// every file stays as it was, whatever its attributes and the DOS version.
TEST_F(CopyFileTest, AFileOfTheTemporaryFilesNameIsNeverOverwritten) {
    struct Case {
        const char* situation;
        uint8_t dosMajor;
        const char* source;
        const char* destination;
        uint8_t temporaryAttributes;  // of a C:\DST\FILESPEC.$$$ there beforehand; 0: none there
        uint16_t result;
    } cases[] = {
        {"a file of that name", 5, "C:\\SRC\\IN.DAT", "C:\\DST\\IN.DAT", kArchive, copy_result::kTemporaryExists},
        {"a hidden one", 5, "C:\\SRC\\IN.DAT", "C:\\DST\\IN.DAT", kArchive | kHidden, copy_result::kTemporaryExists},
        {"on DOS 2, without create-new", 2, "C:\\SRC\\IN.DAT", "C:\\DST\\IN.DAT", kHidden,
         copy_result::kTemporaryExists},
        {"the source is that file", 5, "C:\\DST\\FILESPEC.$$$", "C:\\DST\\IN.DAT", kArchive,
         copy_result::kTemporaryName},
        {"the source is that file, on DOS 2", 2, "c:\\dst\\filespec.$$$", "C:\\DST\\IN.DAT", kArchive,
         copy_result::kTemporaryName},
        {"the output is that file", 5, "C:\\SRC\\IN.DAT", "C:\\DST\\FILESPEC.$$$", kArchive,
         copy_result::kTemporaryName},
        {"the output is that name, no file there", 5, "C:\\SRC\\IN.DAT", "C:\\DST\\filespec.$$$", 0,
         copy_result::kTemporaryName},
        {"the output is that name cut to 8.3", 5, "C:\\SRC\\IN.DAT", "C:\\DST\\FILESPECXX.$$$X", 0,
         copy_result::kTemporaryName},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.SetDosVersion(c.dosMajor, 10);
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddFile("C:\\DST\\IN.DAT", "old");
        if (c.temporaryAttributes != 0) fresh.Files().AddFile("C:\\DST\\FILESPEC.$$$", "mine", c.temporaryAttributes);
        uint16_t result = 99;
        fresh.Run([&] {
            InitProgramPath();
            CopyFile(S(c.source), S(c.destination));
            result = CopyResult;
        }, "");
        EXPECT_EQ(result, c.result) << c.situation;
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").bytes, "old") << c.situation;
        EXPECT_TRUE(fresh.Files().Info("C:\\SRC\\IN.DAT").bytes == input_) << c.situation;
        if (c.temporaryAttributes != 0) {
            EXPECT_EQ(fresh.Files().Info("C:\\DST\\FILESPEC.$$$").bytes, "mine") << c.situation;
            EXPECT_EQ(fresh.Files().Info("C:\\DST\\FILESPEC.$$$").attributes, c.temporaryAttributes) << c.situation;
        } else {
            EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$")) << c.situation;
        }
        EXPECT_EQ(fresh.Files().List("C:\\DST").size(), c.temporaryAttributes != 0 ? 2u : 1u) << c.situation;
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << c.situation;
    }
}

TEST_F(CopyFileTest, TheOldOutputsHiddenAndSystemBitsGoOnToTheCopy) {
    struct Case {
        uint8_t old;
        uint8_t copy;
    } cases[] = {
        {kArchive | kHidden, kArchive | kHidden},
        {kSystem, kArchive | kSystem},
        {kHidden | kSystem | kArchive, kHidden | kSystem | kArchive},
        {kArchive, kArchive},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", "new", kArchive | kReadOnly, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddFile("C:\\DST\\IN.DAT", "old", c.old);
        uint16_t result = 99;
        fresh.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"), DestinationFound::AFile, c.old);
            result = CopyResult;
        }, "");
        EXPECT_EQ(result, 0) << int(c.old);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").bytes, "new") << int(c.old);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").attributes, c.copy) << int(c.old);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").time, vpc::PackedTime(2024, 5, 1, 10, 20, 30)) << int(c.old);
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$"));
    }
}

// A DOS that cannot set the bits, or only says it did: the old output stays.
TEST_F(CopyFileTest, BitsThatDoNotTakeLeaveTheOldOutput) {
    for (uint16_t dosError : {uint16_t(5), uint16_t(0)}) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", "new", kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddFile("C:\\DST\\IN.DAT", "old", kArchive | kHidden);
        if (dosError != 0) fresh.Files().FailCall(dos::kAttributes, dosError, "FILESPEC", 1);
        else fresh.Files().FailCall(dos::kAttributes, dos::kErrorAccessDenied, "FILESPEC", 2);  // the set went through; reading back fails
        uint16_t result = 99;
        fresh.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"), DestinationFound::AFile, kArchive | kHidden);
            result = CopyResult;
        }, "");
        EXPECT_EQ(result, copy_result::kOutputAttributes);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").bytes, "old");
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").attributes, kArchive | kHidden);
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$"));
    }
}

// DOS notices a Ctrl-Break (BREAK ON) at the delete or the rename: the copy
// takes the output's name first, then the program ends as a break ends it.
TEST_F(CopyFileTest, ABreakBetweenTheDeleteAndTheRenameWaitsForTheRename) {
    for (uint8_t service : {dos::kDelete, dos::kRename}) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", "new", kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddFile("C:\\DST\\IN.DAT", "old");
        fresh.Files().BreakAtCall(service);
        bool returned = false;
        int code = fresh.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"));
            returned = true;
        }, "");
        EXPECT_EQ(code, 255) << int(service);
        EXPECT_FALSE(returned) << int(service);
        EXPECT_EQ(fresh.Files().Info("C:\\DST\\IN.DAT").bytes, "new") << int(service);
        EXPECT_FALSE(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$")) << int(service);
    }
}

// DOS notices a break (BREAK ON) at a call of the copy before the old output
// is deleted: the run ends, and the part-written temporary file goes with it,
// closed first, so that it cannot refuse the next copy into the directory.
TEST_F(CopyFileTest, ABreakBeforeTheDeleteTakesTheTemporaryFileAlong) {
    struct Case {
        uint8_t service;
        const char* nameHas;
        int nth;
        int handlesLeftOpen;  // the input's, while it is open: DOS closes it at the end
        bool dosTwo = false;  // DOS 2 reopens the copy for its stamp
    } cases[] = {
        {dos::kCreateNew, "FILESPEC", 1, 1},  // noticed before the create: nothing made
        {dos::kReadHandle, "SRC\\IN.DAT", 1, 1},
        {dos::kWriteHandle, "FILESPEC", 1, 1},
        {dos::kReadHandle, "SRC\\IN.DAT", 2, 1},
        {dos::kWriteHandle, "FILESPEC", 2, 1},
        {dos::kClose, "SRC\\IN.DAT", 1, 1},
        {dos::kClose, "FILESPEC", 1, 0},
        {dos::kOpen, "FILESPEC", 1, 0, true},
        {dos::kFileTime, "FILESPEC", 1, 0},
        {dos::kClose, "FILESPEC", 2, 0, true},
        {dos::kAttributes, "FILESPEC", 1, 0},  // the old output's hidden bit going on
        {dos::kAttributes, "FILESPEC", 2, 0},  // and read back
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        machine.Files().AddFile("C:\\DST\\IN.DAT", "old", kArchive | kHidden);
        if (c.dosTwo) machine.SetDosVersion(2, 10);
        machine.Files().BreakAtCall(c.service, c.nameHas, c.nth);
        bool returned = false;
        int code = machine.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"), DestinationFound::AFile, kArchive | kHidden);
            returned = true;
        }, "");
        std::string label = "break at " + std::to_string(c.service) + " " + c.nameHas + " " + std::to_string(c.nth);
        EXPECT_EQ(code, 255) << label;
        EXPECT_FALSE(returned) << label;
        EXPECT_EQ(machine.Files().List("C:\\DST"), std::vector<std::string>{"IN.DAT"}) << label;
        EXPECT_EQ(machine.Files().Info("C:\\DST\\IN.DAT").bytes, "old") << label;
        EXPECT_EQ(machine.Files().Info("C:\\DST\\IN.DAT").attributes, kArchive | kHidden) << label;
        EXPECT_EQ(machine.Files().HandlesLeftOpen(), c.handlesLeftOpen) << label;
    }
}

// Only a temporary file of the copy's own making goes when the run ends: not
// one that was there before (the copy refused it), nor the new copy kept
// under that name because the old output was gone and the rename failed.
TEST_F(CopyFileTest, ABreakAfterTheCopySparesAFileOfTheTemporaryNameThatItDoesNotOwn) {
    struct Case {
        const char* situation;
        bool thereBefore;
        uint16_t result;
        const char* temporaryBytes;  // nullptr: the input's
    } cases[] = {
        {"there before", true, copy_result::kTemporaryExists, "mine"},
        {"kept after a failed rename", false, copy_result::kRename, nullptr},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        machine.Files().AddFile("C:\\DST\\IN.DAT", "old");
        if (c.thereBefore) machine.Files().AddFile("C:\\DST\\FILESPEC.$$$", "mine");
        else machine.Files().FailCall(dos::kRename, dos::kErrorAccessDenied, "FILESPEC");
        uint16_t result = 99;
        int code = machine.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"));
            result = CopyResult;
            machine.CtrlBreak();
        }, "");
        EXPECT_EQ(code, 255) << c.situation;
        EXPECT_EQ(result, c.result) << c.situation;
        ASSERT_TRUE(machine.Files().Exists("C:\\DST\\FILESPEC.$$$")) << c.situation;
        EXPECT_TRUE(machine.Files().Info("C:\\DST\\FILESPEC.$$$").bytes ==
                    (c.temporaryBytes != nullptr ? std::string(c.temporaryBytes) : input_))
            << c.situation;
    }
}

// For every DOS call the engine makes: the result, and what is left on disk.
TEST_F(CopyFileTest, EveryFailureLeavesTheInputAndTheOldOutputOrTheNewCopy) {
    struct Case {
        uint8_t service;
        const char* nameHas;
        int nth;
        uint16_t dosError;
        uint16_t result;
        bool oldOutputStays;
        bool temporaryStays;
        bool dosTwo = false;  // DOS 2 reopens the copy for its stamp; later ones stamp the writing handle
    } cases[] = {
        {dos::kOpen, "IN.DAT", 1, dos::kErrorAccessDenied, copy_result::kInputOpen, true, false},
        {dos::kFileTime, "IN.DAT", 1, dos::kErrorInvalidFunction, copy_result::kInputOpen, true, false},  // a stamp that cannot be read
        {dos::kCreateNew, "FILESPEC", 1, dos::kErrorAccessDenied, copy_result::kOutputOpen, true, false},
        {dos::kReadHandle, "IN.DAT", 2, dos::kErrorReadFault, copy_result::kInputRead, true, false},
        {dos::kWriteHandle, "FILESPEC", 1, dos::kErrorWriteFault, copy_result::kOutputWrite, true, false},
        {dos::kWriteHandle, "FILESPEC", 2, 0, copy_result::kOutputWrite, true, false},  // a short write: disk full
        {dos::kOpen, "FILESPEC", 1, dos::kErrorTooManyOpenFiles, copy_result::kOutputTime, true, false, true},
        {dos::kFileTime, "FILESPEC", 1, dos::kErrorAccessDenied, copy_result::kOutputTime, true, false, true},
        {dos::kFileTime, "FILESPEC", 1, dos::kErrorAccessDenied, copy_result::kOutputTime, true, false},
        {dos::kDelete, "DST\\IN.DAT", 1, dos::kErrorAccessDenied, copy_result::kRename, true, false},  // old output could not be deleted
        {dos::kRename, "FILESPEC", 1, dos::kErrorAccessDenied, copy_result::kRename, false, true},   // deleted, then the rename failed
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddFile("C:\\DST\\IN.DAT", "old");
        if (c.dosTwo) fresh.SetDosVersion(2, 10);
        fresh.Files().FailCall(c.service, c.dosError, c.nameHas, c.nth, 100);
        uint16_t result = 99;
        std::string kept;
        fresh.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"));
            result = CopyResult;
            kept.assign(CopyKeptName.Chars(), CopyKeptName.Length());
        }, "");
        std::string label = "fault at " + std::to_string(c.service) + " " + c.nameHas;
        EXPECT_EQ(result, c.result) << label;
        EXPECT_TRUE(fresh.Files().Info("C:\\SRC\\IN.DAT").bytes == input_) << label;
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\IN.DAT"), c.oldOutputStays) << label;
        if (c.oldOutputStays) {
            EXPECT_TRUE(fresh.Files().Info("C:\\DST\\IN.DAT").bytes == "old") << label;
        }
        EXPECT_EQ(fresh.Files().Exists("C:\\DST\\FILESPEC.$$$"), c.temporaryStays) << label;
        if (c.temporaryStays) {
            EXPECT_TRUE(fresh.Files().Info("C:\\DST\\FILESPEC.$$$").bytes == input_) << label;
            EXPECT_EQ(kept, "C:\\DST\\FILESPEC.$$$");
        } else {
            EXPECT_EQ(kept, "") << label;
        }
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0) << label;
    }
}

// What the caller's own search found spares the copy a question about the
// destination's name, and a delete where nothing holds it.
TEST_F(CopyFileTest, WhatTheCallersSearchFoundSparesQuestionsAboutTheDestination) {
    struct Case {
        DestinationFound found;
        bool outputThere;
        int attributeQuestions, deletes;  // about C:\DST\IN.DAT
    } cases[] = {
        {DestinationFound::Unknown, true, 1, 1},
        {DestinationFound::Unknown, false, 1, 1},
        {DestinationFound::AFile, true, 0, 1},
        {DestinationFound::Nothing, false, 0, 0},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.Files().AddFile("C:\\SRC\\IN.DAT", input_, kArchive, vpc::PackedTime(2024, 5, 1, 10, 20, 30));
        fresh.Files().AddDirectory("C:\\DST");
        if (c.outputThere) fresh.Files().AddFile("C:\\DST\\IN.DAT", "old", kArchive | kHidden);
        uint16_t result = 99;
        fresh.Run([&] {
            InitProgramPath();
            CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"), c.found);
            result = CopyResult;
        }, "");
        std::string label = "found " + std::to_string(int(c.found)) + (c.outputThere ? ", output there" : "");
        int questions = 0, deletes = 0;
        for (const auto& [service, name] : fresh.Files().Calls()) {
            questions += service == pc::dos::kAttributes && name == "C:\\DST\\IN.DAT";
            deletes += service == pc::dos::kDelete;
        }
        EXPECT_EQ(result, 0) << label;
        EXPECT_EQ(questions, c.attributeQuestions) << label;
        EXPECT_EQ(deletes, c.deletes) << label;
        EXPECT_TRUE(fresh.Files().Info("C:\\DST\\IN.DAT").bytes == input_) << label;
        EXPECT_EQ(fresh.Files().List("C:\\DST"), std::vector<std::string>{"IN.DAT"}) << label;
    }
}

TEST_F(CopyFileTest, AReadOnlyOutputStaysAndTheCopyIsNotLeftBehind) {
    machine.Files().AddFile("C:\\DST\\IN.DAT", "old", kReadOnly | kArchive);
    EXPECT_EQ(Copy(), copy_result::kRename);
    EXPECT_EQ(machine.Files().Info("C:\\DST\\IN.DAT").bytes, "old");
    EXPECT_FALSE(machine.Files().Exists("C:\\DST\\FILESPEC.$$$"));
    EXPECT_EQ(kept_, "");
}

TEST_F(CopyFileTest, ADiskThatFillsUpLosesOnlyTheTemporaryFile) {
    machine.Files().AddDrive('A', vpc::DriveSetup{true, true, false, 512, 2, 40});  // 40 KB
    machine.Files().AddFile("A:\\IN.DAT", "old");
    EXPECT_EQ(Copy("A:\\IN.DAT"), copy_result::kOutputWrite);
    EXPECT_EQ(machine.Files().List("A:\\"), std::vector<std::string>{"IN.DAT"});
    EXPECT_EQ(machine.Files().Info("A:\\IN.DAT").bytes, "old");
}

TEST_F(CopyFileTest, TooLittleMemoryForTheBufferCreatesNothing) {
    uint16_t result = 0;
    RunProgram([&] {
        InitProgramPath();
        while (runtime::LargestFreeBlock() >= 65520) runtime::HeapAllocate(32768);
        CopyFile(S("C:\\SRC\\IN.DAT"), S("C:\\DST\\IN.DAT"));
        result = CopyResult;
    });
    EXPECT_EQ(result, copy_result::kBufferMemory);
    EXPECT_TRUE(machine.Files().List("C:\\DST").empty());
}

TEST_F(CopyFileTest, AZeroLengthInputGivesAZeroLengthOutputWithItsStamp) {
    machine.Files().AddFile("C:\\SRC\\IN.DAT", "", kArchive, vpc::PackedTime(1999, 12, 31, 23, 59, 58));
    EXPECT_EQ(Copy(), 0);
    EXPECT_EQ(machine.Files().Info("C:\\DST\\IN.DAT").bytes, "");
    EXPECT_EQ(machine.Files().Info("C:\\DST\\IN.DAT").time, vpc::PackedTime(1999, 12, 31, 23, 59, 58));
}

}  // namespace
