// SHREDIX filename [/NC] [/ND] [/DOD] [/?]: overwrites every byte of one file
// in place (with /DOD seven times, then reads the last pattern back), cuts
// it to nothing and deletes it. Asks first unless /NC.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/DosVer.h"
#include "common/FilePath.h"
#include "common/NumberText.h"
#include "common/OpenMode.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

namespace {

constexpr char Banner[] = "Velquor - Shredix - Version " VELQUOR_VERSION;
constexpr uint16_t kWipeBufferSize = 1024;
constexpr uint8_t kDodFinalPattern = 246;

ShortStr WipeTarget;
bool AskConfirm = true;
bool EraseAfter = true;
bool DodWipe;
bool BannerShown;
uint8_t WipeBuffer[kWipeBufferSize];

void ShowBanner() {
    if (BannerShown) return;
    WriteBannerLines(Banner);
    BannerShown = true;
}

void ShowLine(const ShortStr& text) {
    ShowBanner();
    ConWriteLn(text);
}

void ShowText(const ShortStr& text) {
    ShowBanner();
    ConWrite(text);
}

[[noreturn]] void ReportAndExit(bool ShowSyntax, const ShortStr& message) {
    ShowBanner();
    if (!message.Empty()) ConWriteLn(message);
    if (ShowSyntax) {
        ConWriteLn();
        ConWriteLn("Syntax:  SHREDIX filename [/NC][/ND][/DOD] [/?]");
        ConWriteLn();
        ConWriteLn("   /NC        No confirmation required before wiping file.");
        ConWriteLn("   /ND        No deletion of file (just wiping).");
        ConWriteLn("   /DOD       Use Department of Defense wiping standard.");
        ConWriteLn("   /?         Display help message.");
    }
    runtime::ExitProgram(1);
}

// `before`, then the target's name in double quotes.
ShortStr Named(const char* before) {
    ShortStr text(before);
    text.Append('"').Append(WipeTarget).Append('"');
    return text;
}

// Closed before the message, which may itself end the tool (a Ctrl-Break, a
// full standard output).
[[noreturn]] void CloseAndExit(uint16_t handle, const ShortStr& message) {
    static_cast<void>(dosfile::Close(handle));  // the run fails with the message either way
    ShowLine(message);
    runtime::ExitProgram(1);
}

// Denying all other opens keeps another program from reading or writing
// the file while a pass is at it (DOS 3 and later).
bool OpenTarget(uint16_t& handle) {
    SetOpenMode(OpenAccess::kReadWrite, OpenShare::kDenyAll);
    uint16_t result = dosfile::Open(WipeTarget, handle);
    RestoreOpenMode();
    return result == 0;
}

void OverwritePass(uint8_t pattern) {
    uint16_t handle;
    if (!OpenTarget(handle)) ReportAndExit(false, Named("Error opening file "));
    for (uint16_t i = 0; i < kWipeBufferSize; ++i) WipeBuffer[i] = pattern;
    // The size comes from the directory, not from a seek to the end and back:
    // DOSBox's image driver drops the first write after that, leaving the
    // first sector as it was.
    dosfile::FindRecord entry;
    if (dosfile::FindFirst(WipeTarget, dosfile::attr::kArchive, entry) != 0)
        CloseAndExit(handle, Named("Error writing file "));
    uint32_t size = entry.size, position = 0;
    while (position < size) {
        uint32_t left = size - position;
        uint16_t count = left < kWipeBufferSize ? uint16_t(left) : kWipeBufferSize;
        uint16_t written;
        // Fewer bytes than asked leave old contents behind.
        if (dosfile::Write(handle, platform::AddressOf(WipeBuffer), count, written) != 0 || written != count)
            CloseAndExit(handle, Named("Error writing file "));
        position += written;
    }
    // DOS may write its last buffers only now; if that fails the bytes on the
    // disk are still the old ones.
    if (dosfile::Close(handle) != 0) ReportAndExit(false, Named("Error writing file "));
}

void VerifyPass(uint8_t pattern) {
    uint16_t handle;
    if (!OpenTarget(handle)) ReportAndExit(false, Named("Error opening file ").Append(" for verification"));
    uint16_t done;
    do {
        if (dosfile::Read(handle, platform::AddressOf(WipeBuffer), kWipeBufferSize, done) != 0)
            CloseAndExit(handle, Named("Error reading file "));
        for (uint16_t i = 0; i < done; ++i)
            if (WipeBuffer[i] != pattern) CloseAndExit(handle, "Verification failed");
    } while (done == kWipeBufferSize);
    dosfile::CloseUnwritten(handle);
}

bool Confirmed() {
    for (;;) {
        // An extended key reads as none of the answers: its scan code is
        // dropped with its zero, so Shift-F6 ("Y"), Alt-2 ("y") and Alt-F7
        // ("n") do not answer.
        uint8_t key = ScrReadAnswer(ExtendedKey::NoAnswer);
        if (key == 'Y') return true;
        if (key == 'N' || key == pc::keyboard::kCtrlC || key == pc::keyboard::kEscape) return false;
    }
}

// Cut to nothing first, the deleted entry keeps neither a size nor a first
// cluster for an undelete tool to follow. False where DOS answered done to
// the cut or the delete and did not make it, as read back.
bool Erase() {
    uint16_t handle;
    // The delete's own error is the one reported.
    if (dosfile::Create(WipeTarget, handle) == 0) static_cast<void>(dosfile::Close(handle));
    dosfile::FindRecord entry;
    bool uncut = dosfile::FindFirst(WipeTarget, dosfile::attr::kArchive, entry) == 0 && entry.size != 0;
    DeleteFile(WipeTarget);
    return FileIoResult != 0 || (!uncut && !FileExists(WipeTarget));
}

}  // namespace

void ProgramMain() {
    DosVerStart();
    CmdLineStart();
    SaveOpenMode();
    InitProgramPath();
    ConOutStart();

    if (!DosVersionSupported()) {
        ShowLine(kDosVersionRequired);
        runtime::ExitProgram(0);
    }

    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        if (option == "NC") AskConfirm = false;
        else if (option == "ND") EraseAfter = false;
        else if (option == "DOD") DodWipe = true;
        else if (option == "?") ReportAndExit(true, ShortStr());
        else ReportAndExit(true, ShortStr("Invalid command line option \"/").Append(option).Append('"'));
    }

    if (CmdParamCount() == 0) ReportAndExit(false, "File name missing");
    if (CmdParamCount() > 1) ReportAndExit(false, "Too many parameters specified");
    WipeTarget = UpperStr(CmdParam(1));
    if (WipeTarget.Find('*') != 0 || WipeTarget.Find('?') != 0)
        ReportAndExit(false, "Wildcards not allowed in file name");
    if (!FileExists(WipeTarget)) ReportAndExit(false, Named("File ").Append(" not found"));
    // DOS finds a device's name as a file: wiping NUL or CON would report a
    // wipe that never happened.
    if (IsFoundDevice(WipeTarget, FileFoundAttributes)) ReportAndExit(false, Named("File ").Append(" is a device, not a file"));

    if (AskConfirm) {
        ShortStr prompt = Named("Shredix file ");
        if (DodWipe) prompt.Append(" using DOD specification");
        ShowText(prompt.Append("? "));
        if (!Confirmed()) {
            ConWriteLn("NO");
            ConWriteLn("Shredix ignored");
            runtime::ExitProgram(0);
        }
        ConWriteLn("YES");
    }

    ShowLine(Named("Wiping file "));
    if (DodWipe) {
        for (int16_t k = 1; k <= 3; ++k) {
            ShowLine(ShortStr("    pass ").Append(IntToStr(k)).Append(" of DOD spec"));
            OverwritePass(255);
            OverwritePass(0);
        }
        ShowLine("   final pass and verification");
        OverwritePass(kDodFinalPattern);
        VerifyPass(kDodFinalPattern);
    } else {
        OverwritePass(0);
    }

    ShowText("File wiped");
    if (EraseAfter) {
        bool made = Erase();
        // A file DOS would not delete is still there: say so rather than "erased".
        if (FileIoResult != 0) {
            ConWriteLn();
            ReportAndExit(false, Named("Error erasing file "));
        }
        if (!made) {
            ConWriteLn();
            ReportAndExit(false, ShortStr(ChangeNotMade).Append(" on ").Append(WipeTarget));
        }
        ConWrite(" and erased");
    }
    ConWriteLn();
    runtime::ExitProgram(0);
}
