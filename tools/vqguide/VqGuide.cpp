// VQGUIDE [topic] [/NX] [/?]: the suite's help viewer. Draws a start page,
// then opens the viewer at once by typing F1 (and, without a topic, T for
// the topic list) into the BIOS keyboard queue. Exit code 0 in every case.
#include "base/Version.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/DosVer.h"
#include "common/FilePath.h"
#include "common/Multitasker.h"
#include "common/OpenMode.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"
#include "screen/ButtonBar.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/PickList.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"
#include "tools/vqguide/HelpView.h"

namespace {

constexpr char Banner[] = "Velquor - VQguide - Version " VELQUOR_VERSION;
constexpr char kHelpFileName[] = "VQGUIDE.HLP";

constexpr char kMainTopic[] = "Main";
constexpr Rect kSavedScreen{1, 1, 80, 25};  // the first 25 rows, however many the screen has
constexpr uint8_t kBannerColumn = 12;
constexpr uint8_t kBannerWidth = 57;
constexpr uint8_t kBannerRow = 2;
constexpr Rect kStartBox{10, 9, 70, 15};
constexpr char kHelpLetter = 'H';
constexpr char kCancelLetter = 'C';
// Any scan code will do: the viewer reads the character.
constexpr uint8_t kStuffedScanCode = pc::keyboard::scan::kEscape;

ShortStr HelpFileName;
ShortStr StartTopic;

void ViewerHelp(uint8_t) { helpview::ShowHelp(HelpFileName, StartTopic, 0, 0, 0, 0); }

platform::FarPtr BiosData(uint16_t offset) { return platform::FarPtr{offset, pc::bios::kDataSegment}; }

// The queue's words that StuffKeys filled: from `stuffedFrom` up to, not
// including, `stuffedTo`.
uint16_t stuffedFrom;
uint16_t stuffedTo;
runtime::ExitProc previousExitStep;

// Keys of ours that the viewer never read are not the next program's: those
// it was about to read, and those behind keys typed ahead that it left.
void DropStuffedKeys() {
    runtime::ExitStep = previousExitStep;
    uint16_t head = platform::PeekWord(BiosData(pc::bios::kKeyboardHead));
    bool ahead = stuffedFrom <= stuffedTo ? head >= stuffedFrom && head < stuffedTo
                                          : head >= stuffedFrom || head < stuffedTo;
    if (ahead) platform::PokeWord(BiosData(pc::bios::kKeyboardHead), stuffedTo);
    else if (head != stuffedTo && platform::PeekWord(BiosData(pc::bios::kKeyboardTail)) == stuffedTo)
        platform::PokeWord(BiosData(pc::bios::kKeyboardTail), stuffedFrom);
}

// Into the BIOS keyboard queue, as if typed. A key that would fill the last
// free word is dropped: the tail would then equal the head, which the BIOS
// reads as an empty queue, and every key typed ahead would be lost.
void StuffKeys(const char* text) {
    for (; *text != '\0'; ++text) {
        uint16_t tail = platform::PeekWord(BiosData(pc::bios::kKeyboardTail));
        uint16_t next = uint16_t(tail + 2);
        if (next >= pc::bios::kKeyboardBufferEnd) next = pc::bios::kKeyboardBufferStart;
        if (next == platform::PeekWord(BiosData(pc::bios::kKeyboardHead))) return;
        platform::PokeByte(BiosData(tail), uint8_t(*text));
        platform::PokeByte(BiosData(uint16_t(tail + 1)), kStuffedScanCode);
        platform::PokeWord(BiosData(pc::bios::kKeyboardTail), next);
    }
}

[[noreturn]] void ShowSyntaxAndExit() {
    ConWrite(
        "\r\n"
        "Syntax:  VQGUIDE [topic] [/?]\r\n"
        "\r\n"
        "   topic      Starting topic for help.\r\n"
        "   /NX        No Exploding boxes.\r\n"
        "   /?         Display help message.\r\n");
    runtime::ExitProgram(0);
}

// Switches in order; the first that is not NX ends the program, so the
// ones after it are never looked at.
void CheckOptions() {
    for (int16_t i = 1; i <= CmdSwitchCount(); ++i) {
        ShortStr option = CmdSwitch(i);
        if (option == "NX") {
            ExplodeBoxes = false;
            continue;
        }
        if (option != "?") ConWriteLn(ShortStr("Invalid option: /").Append(option));
        ShowSyntaxAndExit();
    }
}

}  // namespace

void ProgramMain() {
    ScrStart();
    DosVerStart();
    CmdLineStart();
    ColourInit();
    CursorInit();
    WinBoxInit();
    WinBoxClosesAtExit();
    SaveOpenMode();
    InitProgramPath();
    DvStart();
    KeyInInit();
    MouseInStartup();
    ClearPick();
    ConOutStart();

    ConWriteLn(Banner);
    ConWriteLn(NoticeLine);
    if (!DosVersionSupported()) {
        ConWriteLn();
        ConWriteLn(kDosVersionRequired);
        runtime::ExitProgram(0);
    }
    ExplodeBoxes = true;
    CheckOptions();

    HelpFileName = kHelpFileName;
    StartTopic = CmdParamCount() > 0 ? UpperStr(CmdParam(1)) : ShortStr(kMainTopic);
    // Nothing is drawn before this: without the file the screen stays as it was.
    // The viewer's own search, so that the two never disagree about a hidden
    // or system copy found before a good one.
    if (!IsFileEntry(LocateFile(HelpFileName))) {
        ConWriteLn(ShortStr("File ").Append(HelpFileName).Append(" not found."));
        runtime::ExitProgram(0);
    }

    // Without room for what the start page covers, the screen could not be
    // put back: nothing is drawn.
    if (!RoomToSave(kSavedScreen)) runtime::RunError(runtime::error::kHeapOverflow);
    HideCursor();
    SaveRegion(kSavedScreen);
    ScrClear();
    // NormalPair becomes the desktop's colours where the screen shows colour.
    constexpr ColourPair kKept{kNoColour, kNoColour};
    ColourScheme(ColourPair{uint8_t(DesktopAttr & pc::video::attribute::kForeground),
                            uint8_t(DesktopAttr >> pc::video::attribute::kBackgroundShift)},
                 kKept, kKept, kKept);
    UseNormal(kNoColour, kNoColour);
    FillDesktop();
    ScrGoto(kBannerColumn, kBannerRow);
    ScrWrite(CenterText(Banner, kBannerWidth));
    ScrGoto(kBannerColumn, kBannerRow + 1);
    ScrWrite(CenterText(NoticeLine, kBannerWidth));

    UseBright(pc::video::colour::kWhite, pc::video::colour::kCyan);
    ShortStr title("Press F1 or click \"HELP\" for help on \"");
    OpenBox(kStartBox, title.Append(StartTopic).Append('"'));
    ScrClear();

    // The start page's bar takes F1 as its first key and opens the viewer;
    // the viewer takes T as its first and opens the topic list.
    constexpr char kF1[] = {char(keystroke::kF1), '\0'};
    stuffedFrom = platform::PeekWord(BiosData(pc::bios::kKeyboardTail));
    StuffKeys(kF1);
    if (CmdParamCount() == 0) StuffKeys("T");
    stuffedTo = platform::PeekWord(BiosData(pc::bios::kKeyboardTail));
    previousExitStep = runtime::ExitStep;
    runtime::ExitStep = DropStuffedKeys;

    ButtonBar* bar = ButtonBar::Init(ShortStr(), kHelpLetter);
    bar->SetHelp(ViewerHelp, 0, keystroke::kF1);
    bar->AddButton("Cancel", kCancelLetter, keystroke::kEsc);
    bar->Run();
    ButtonBar::Free(bar);

    RestoreRegion();
    RestoreRegion();
    NormalCursor();
    runtime::ExitProgram(0);
}
