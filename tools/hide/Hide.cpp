// HIDE filespec [filespec ...] [/U] [/L] [/P] [/S] [/?]: sets or clears the
// hidden attribute of the files (or, with /S, the subdirectories) that match
// each filespec, or only lists them. Exit code 0, or 99 after an abort at a
// question.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/DosVer.h"
#include "common/FarList.h"
#include "common/FilePath.h"
#include "common/NumberText.h"
#include "common/ToolFrame.h"
#include "platform/Platform.h"
#include "runtime/Heap.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

namespace {

constexpr char Banner[] = "Velquor - Hide - Version " VELQUOR_VERSION;

// Never system files.
constexpr uint8_t kSearchAttributes =
    dosfile::attr::kReadOnly | dosfile::attr::kHidden | dosfile::attr::kDirectory | dosfile::attr::kArchive;
constexpr uint16_t kAbortExitCode = 99;
using pc::keyboard::kCtrlC;
using pc::keyboard::kEscape;

// The heap must still hold an entry with the longest name: its link and a
// whole ShortStr.
constexpr uint32_t kEntryRoom = 260;

bool OptSubdirs;
bool OptListOnly;
bool OptUnhide;
bool OptPrompt;
ShortStr AttrErrorText;
FarList entries;  // each record the name as a ShortStr cut to its length

const char* KindWord() { return OptSubdirs ? "Subdirectory " : ""; }

[[noreturn]] void ReportAndExit(const ShortStr& message) {
    if (!message.Empty()) ConWriteLn(message);
    ConWriteLn();
    ConWriteLn("Syntax:  HIDE filespec [filespec[...]] [/U][/L][/P][/S][/?]");
    ConWriteLn();
    ConWriteLn("   filespec   Wild-card file name.  Normal files");
    ConWriteLn("              matching the filespec will be changed to");
    ConWriteLn("              hidden files.");
    ConWriteLn("   /U         Unhide files matching the filespec");
    ConWriteLn("   /L         Only List file names matching selection criteria.");
    ConWriteLn("   /P         Prompt for confirmation before changing any files.");
    ConWriteLn("   /S         Process Sub-directory files instead of normal files.");
    ConWriteLn("   /?         Display help message.");
    runtime::ExitProgram(0);
}

void AppendEntry(const ShortStr& name) {
    uint16_t bytes = uint16_t(name.Length() + 1);
    platform::CopyFar(FarListRecord(FarListAppend(entries, bytes)), platform::AddressOf(&name), bytes);
}

uint16_t NameBytes(platform::FarPtr name) { return uint16_t(platform::PeekByte(name) + 1); }

ShortStr EntryName(uint16_t entry) {
    ShortStr name;
    platform::FarPtr record = FarListRecord(entry);
    platform::CopyFar(platform::AddressOf(&name), record, NameBytes(record));
    return name;
}

bool PassesModeTest(uint8_t attributes) {
    bool hidden = (attributes & dosfile::attr::kHidden) != 0;
    bool directory = (attributes & dosfile::attr::kDirectory) != 0;
    return hidden == OptUnhide && directory == OptSubdirs;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int16_t CollectMatches(const ShortStr& filespec) {
    ShortStr directory = ExpandPath(filespec);
    while (directory.Last() != '\\') directory.SetLength(uint8_t(directory.Length() - 1));

    int16_t count = 0;
    dosfile::FindRecord record;
    for (uint16_t result = dosfile::FindFirst(filespec, kSearchAttributes, record); result == 0;
         result = dosfile::FindNext(record)) {
        if (!PassesModeTest(record.attributes) || IsDotEntry(record.name)) continue;
        if (runtime::LargestFreeBlock() <= kEntryRoom) {
            ConWriteLn("Insufficient memory to process all requested files.\r\n"
                       "Use wildcards to reduce the number of selected files.");
            runtime::ExitProgram(0);
        }
        ShortStr name = directory;
        name.Append(record.name);
        AppendEntry(name);
        ++count;
    }
    return count;
}

void SetAttrErrorText(uint16_t dosError) {
    switch (dosError) {
        case 0: AttrErrorText = ShortStr(); break;
        case dosfile::error::kFileNotFound: AttrErrorText = "File not found"; break;
        case dosfile::error::kPathNotFound: AttrErrorText = "Path not found"; break;
        case dosfile::error::kAccessDenied: AttrErrorText = "Access denied"; break;
        default: AttrErrorText = ShortStr("Unexpected error code: ").Append(IntToStr(dosError));
    }
}

// DOS refuses the directory bit in a set-attribute call; a subdirectory
// stays one without it.
void ChangeAttributes(const ShortStr& name, uint16_t setBits) {
    uint16_t attributes;
    uint16_t result = dosfile::GetAttributes(name, attributes);
    if (result == 0) {
        attributes = uint16_t((attributes & ~(dosfile::attr::kHidden | dosfile::attr::kDirectory)) | setBits);
        result = dosfile::SetAttributes(name, attributes);
    }
    // Read back: DOSBox's DOS answers done and changes nothing.
    if (result == 0) result = dosfile::GetAttributes(name, attributes);
    SetAttrErrorText(result);
    if (result == 0 && (attributes & dosfile::attr::kHidden) != setBits) AttrErrorText = ChangeNotMade;
}

void HideFile(const ShortStr& name) { ChangeAttributes(name, dosfile::attr::kHidden); }
void UnhideFile(const ShortStr& name) { ChangeAttributes(name, 0); }

bool AskYesNo(const ShortStr& question, const char* textForNo) {
    ConWrite(question);
    uint8_t key;
    do {
        // An extended key's scan code counts as a key of its own: Alt-F7
        // (6Eh, "n") answers no.
        key = ScrReadAnswer(ExtendedKey::ScanCodeIsAKey);
    } while (key != 'Y' && key != 'N' && key != kEscape && key != kCtrlC);
    if (key == 'N' && textForNo[0] != '\0') {
        ConWrite(textForNo);
        ConWriteLn();
    }
    if (key == kEscape || key == kCtrlC) {
        ConWrite(key == kCtrlC ? "^C" : "<ESC>");
        ConWriteLn();
        ConWriteLn("Program aborted.");
        runtime::ExitProgram(kAbortExitCode);
    }
    // Wipes the question from the screen, so that the result line takes its place.
    ScrGoto(1, ScrRow());
    ScrClearEol();
    return key == 'Y';
}

void HandleFilespec(const ShortStr& filespec) {
    ConWriteLn();
    if (CollectMatches(filespec) == 0)
        ConWriteLn(ShortStr("No ").Append(KindWord()).Append("matching filespec - ").Append(filespec));

    for (uint16_t entry = entries.first; entry != 0; entry = FarListNext(entry)) {
        ShortStr name = EntryName(entry);
        bool answer = true;
        if (OptPrompt && !OptListOnly) {
            ShortStr question(OptUnhide ? "Un" : "");
            question.Append("Hide ").Append(KindWord()).Append(name).Append("? ");
            answer = AskYesNo(question, "... No Change");
        }
        if (OptListOnly) {
            ConWriteLn(ShortStr(KindWord()).Append(name).Append(" - no change"));
        } else if (answer) {
            if (OptUnhide) UnhideFile(name);
            else HideFile(name);
            if (AttrErrorText.Empty()) {
                ConWrite(ShortStr(KindWord()).Append(name).Append(" changed to "));
                if (OptUnhide) ConWrite("un");
                ConWrite("hidden.");
                ConWriteLn();
            } else {
                ConWriteLn(ShortStr(AttrErrorText).Append(" on ").Append(KindWord()).Append(name));
            }
        }
    }
    FarListFree(entries, NameBytes);
}

}  // namespace

void ProgramMain() {
    CmdLineStart();
    DosVerStart();
    ScrStart();
    ConOutStart();

    ConWriteLn(Banner);
    ConWriteLn(NoticeLine);
    if (!DosVersionSupported()) {
        ConWriteLn();
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }

    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        if (option == "S") OptSubdirs = true;
        else if (option == "L") OptListOnly = true;
        else if (option == "U") OptUnhide = true;
        else if (option == "P") OptPrompt = true;
        else if (option == "?") ReportAndExit(ShortStr());
        else ReportAndExit("Invalid option specified");
    }
    if (CmdParamCount() == 0) ReportAndExit("No parameters specified");

    for (int16_t i = 1; i <= CmdParamCount(); ++i) HandleFilespec(CmdParam(i));
    runtime::ExitProgram(0);
}
