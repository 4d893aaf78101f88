// MIRRIX source [dest] [switches]: copies a file or a wild-card set of files
// where the destination is missing or older (or on request larger, or
// always), through a temporary file. ERRORLEVEL 1 when a file was copied,
// 0 when none was, 99 when the user aborted.
#include "tools/mirrix/Mirrix.h"

#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/DosVer.h"
#include "common/FilePath.h"
#include "common/OpenMode.h"
#include "common/ToolFrame.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

bool OptDirOfInput, OptMustExist, OptForce, OptFlag, OptPause, OptPauseOnError, OptSizeLarger, OptTest;
ShortStr FlagAttr;
SortKey SortOrder;
uint16_t ExitCode;
ShortStr InSpec, OutSpec, InName, OutName;
bool OutSpecIsDirectory;

namespace {

constexpr char Banner[] = "Velquor - Mirrix - Version " VELQUOR_VERSION;
bool BannerShown;

constexpr const char* kHelp[] = {
    "Syntax:  MIRRIX source dest [/D][/E][/F][/F:nnn][/P][/PE]",
    "                             [/S][/SORT:[SIZE|DATE|NAME|EXT]",
    "                             [/TEST][/?]",
    "",
    "   /D          Directory of input file used for output file.",
    "   /E          Output file must already exist.",
    "   /F          Force copy operation regardless of dates.",
    "   /F:nnn      Issue Novell FLAG SRW before then FLAG nnn after",
    "               copy.",
    "   /P          Pause for confirmation before copying.",
    "   /PE         Pause after error.",
    "   /S          If dates match, copy if output file size>input file size.",
    "   /SORT:SIZE  Copy multiple files in size sequence.",
    "   /SORT:DATE  Copy multiple files in date sequence.",
    "   /SORT:NAME  Copy multiple files in name sequence.",
    "   /SORT:EXT   Copy multiple files in extension sequence.",
    "   /TEST       Test mode - don't perform actual copy or flagging.",
    "   /?          Display help message.",
};

void ReadOptions() {
    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        bool known = true;
        if (option == "S") OptSizeLarger = true;
        else if (option == "D") OptDirOfInput = true;
        else if (option == "E") OptMustExist = true;
        else if (option == "P") OptPause = true;
        else if (option == "F") OptForce = true;
        else if (option == "PE") OptPauseOnError = true;
        else if (option == "TEST") OptTest = true;
        else known = false;
        if (!known && option.Sub(1, 2) == "F:") {
            FlagAttr = option.Sub(3, 255);
            if (!FlagAttr.Empty()) {
                OptFlag = true;
                known = true;
            }
        }
        if (!known && option.Sub(1, 5) == "SORT:") {
            if (SortOrder != SortKey::None) ReportAndExit(true, "Only 1 /SORT: option is allowed");
            ShortStr word = option.Sub(6, 255);
            known = true;
            if (word == "SIZE") SortOrder = SortKey::Size;
            else if (word == "DATE") SortOrder = SortKey::Date;
            else if (word == "NAME") SortOrder = SortKey::Name;
            else if (word == "EXT") SortOrder = SortKey::Ext;
            else known = false;
        }
        if (!known && option == "?") ReportAndExit(true, ShortStr());
        if (!known) ReportAndExit(true, ShortStr("Invalid option switch: /").Append(option));
    }
}

constexpr char kIsDevice[] = " is a device, not a file";

bool HasWildCards(const ShortStr& name) { return name.Find('*') != 0 || name.Find('?') != 0; }

// The current directory of the current drive, as a full path.
ShortStr CurrentDirectory() {
    uint8_t drive = dosfile::CurrentDrive();
    ShortStr path;
    static_cast<void>(dosfile::CurrentDirectory(0, path));  // the current drive always has one
    ShortStr full;
    full.Append(char('A' + drive)).Append(":\\").Append(path);
    return full;
}

void SelectFiles() {
    InSpec = CmdParam(1);
    if (IsDirectory(InSpec)) InSpec = JoinPath(InSpec, "*.*");
    if (!FileListBuild(InSpec, dosfile::attr::kArchive))
        ReportAndExit(false, "Insufficient memory to list all matching files");
    if (FileListCount() == 0)
        ReportAndExit(false, ShortStr("No files matching input filespec \"").Append(InSpec).Append('"'));
    // A device would be read or written without end (CON waits for keys, NUL
    // never ends); a wild-card search never finds one.
    if (!HasWildCards(InSpec) && IsFoundDevice(InSpec, FileListAttr(1)))
        ReportAndExit(false, ShortStr("Input ").Append(InSpec).Append(kIsDevice));
    OutSpec = CmdParamCount() == 1 ? CurrentDirectory() : LocateFile(CmdParam(2));
    if (HasWildCards(OutSpec)) ReportAndExit(true, "Wild-cards not allowed for output file name");
    if (IsCharacterDevice(OutSpec)) ReportAndExit(false, ShortStr("Output ").Append(OutSpec).Append(kIsDevice));
    OutSpecIsDirectory = IsDirectory(OutSpec);
    if (SortOrder != SortKey::None) FileListSort(SortOrder);
}

}  // namespace

void ShowBanner() {
    if (BannerShown) return;
    ConWriteLn(Banner);
    ConWriteLn(NoticeLine);
    if (OptTest) ConWriteLn("*** Test Mode Active ***");
    ConWriteLn();
    BannerShown = true;
}

void ReportAndExit(bool showSyntax, const ShortStr& message) {
    ShowBanner();
    if (!message.Empty()) ConWriteLn(message);
    if (showSyntax)
        for (const char* line : kHelp) ConWriteLn(line);
    if (OptPauseOnError && !message.Empty()) {
        ConWriteLn();
        ConWrite("Press any key...");
        ScrReadKey();
    }
    runtime::ExitProgram(ExitCode);
}

void ProgramMain() {
    CmdLineStart();
    InitProgramPath();
    SaveOpenMode();
    DosVerStart();
    ScrStart();
    ConOutStart();

    if (!DosVersionSupported()) ReportAndExit(false, kDosVersionRequired);
    ReadOptions();
    if (CmdParamCount() < 1) ReportAndExit(true, "Input file name missing");
    if (CmdParamCount() > 2) ReportAndExit(true, "Too many parameters specified");
    SelectFiles();
    if (OptTest) ShowBanner();
    for (int16_t i = 1; i <= FileListCount(); ++i) CopyEntry(i);
    runtime::ExitProgram(ExitCode);
}
