// The button bar on the virtual PC: how it looks in its box, what keys and
// clicks make of it, the help button that keeps it open, and what it leaves
// behind: screen, attribute, hot zones, Enter's zone picking, cursor and
// pointer as it found them.
#include <set>
#include <string>
#include <vector>

#include "DialogRig.h"
#include "GiveBack.h"
#include "Keys.h"
#include "common/DosVer.h"
#include "common/Multitasker.h"
#include "screen/ButtonBar.h"

namespace {

using namespace pc::video;
namespace scan = pc::keyboard::scan;

constexpr uint8_t Attr(uint8_t fore, uint8_t back) { return uint8_t(back << attribute::kBackgroundShift | fore); }
const std::map<uint8_t, char> kLegend = {
    {Attr(colour::kWhite, colour::kBlue), 'b'}, {Attr(colour::kWhite, colour::kCyan), 'f'},
    {Attr(colour::kBlack, colour::kCyan), 'c'}, {Attr(colour::kWhite, colour::kBlack), 'F'},
    {Attr(colour::kLightGrey, colour::kBlack), '.'}, {Attr(colour::kWhite, colour::kGreen), 'g'},
    {Attr(colour::kBlack, colour::kGreen), 'G'}};

constexpr uint16_t Key(uint8_t scanCode, char c) { return key::Word(scanCode, uint8_t(c)); }
constexpr uint16_t Extended(uint8_t scanCode) { return key::Word(scanCode, 0); }
const uint16_t kTab = Key(scan::kTab, '\t');
const uint16_t kShiftTab = Extended(scan::kTab);
const uint16_t kLeft = Extended(scan::kLeft);
const uint16_t kRight = Extended(scan::kRight);
const uint16_t kPgUp = Extended(scan::kPageUp);
const uint16_t kPgDn = Extended(scan::kPageDown);

// The box the bars run in: columns 11-71, rows 5-14; inside, 12-70 (59
// columns) and 6-13.
const Rect kBox{11, 5, 71, 14};

std::vector<uint8_t> helpCalls;
void RecordHelp(uint8_t argument) { helpCalls.push_back(argument); }

void OpenTheBox() {
    UseNormal(colour::kWhite, colour::kBlue);
    OpenBox(kBox, "Question");
    ScrWrite("Leave the program?");
}

TEST(ButtonBarTest, TwoButtonsShareTheWindowsWidthInFramesWithShadowsTheFocusedOneReversed) {
    DialogRig rig;
    std::string screen, attributes;
    rig.Look(screen, 4, 15, 10, 72);
    rig.LookAttributes(attributes, kLegend, 4, 15, 10, 72);
    rig.Type(key::kEnter);
    rig.Run([&] {
        OpenTheBox();
        ButtonBar* bar = ButtonBar::Init("OC", 'o');
        bar->Run();
        ButtonBar::Free(bar);
        RestoreRegion();
    });
    EXPECT_EQ(screen,
              "                                                               \n"
              " ╓───Question────────────────────────────────────────────────╖ \n"
              " ║Leave the program?                                         ║ \n"
              " ║                                                           ║ \n"
              " ║                                                           ║ \n"
              " ║                                                           ║ \n"
              " ║             ╔══════════╗            ╔══════════╗          ║ \n"
              " ║             ║    OK    ║            ║  CANCEL  ║          ║ \n"
              " ║             ╚══════════╝            ╚══════════╝          ║ \n"
              " ║                                                           ║ \n"
              " ╚═══════════════════════════════════════════════════════════╝ \n"
              "                                                               \n");
    EXPECT_EQ(attributes,
              "...............................................................\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbffffffffffffbbbbbbbbbbbbffffffffffffbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbb.fcFFFFFFFFcfbbbbbbbbbbb.fccccccccccfbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbb.ffffffffffffbbbbbbbbbbb.ffffffffffffbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbb............bbbbbbbbbbbb............bbbbbbbbbbbb.\n"
              ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.\n"
              "...............................................................\n");
}

// How a bar is built before it runs.
enum class Bar {
    OkCancel,         // "OC", focus O
    YesNoCancel,      // "YNC", focus as the case says
    YesNo,            // "yn" (lower case), focus N
    HelpCancel,       // "", focus H; SetHelp(.., 7, F1), then "Cancel" C Esc
    PagesAndTopics,   // "UDC", focus D; then "Topics" T 'T'
};

ButtonBar* Build(Bar kind, char focus) {
    switch (kind) {
        case Bar::OkCancel: return ButtonBar::Init("OC", focus);
        case Bar::YesNoCancel: return ButtonBar::Init("YNC", focus);
        case Bar::YesNo: return ButtonBar::Init("yn", focus);
        case Bar::HelpCancel: {
            ButtonBar* bar = ButtonBar::Init("", focus);
            bar->SetHelp(RecordHelp, 7, keystroke::kF1);
            bar->AddButton("Cancel", 'C', keystroke::kEsc);
            return bar;
        }
        case Bar::PagesAndTopics: {
            ButtonBar* bar = ButtonBar::Init("UDC", focus);
            bar->AddButton("Topics", 'T', 'T');
            return bar;
        }
    }
    return nullptr;
}

TEST(ButtonBarTest, KeysMoveTheFocusChooseAButtonOrEndTheDialog) {
    struct Case {
        const char* name;
        Bar bar;
        char focus;
        std::vector<uint16_t> keys;
        KeyStroke inputKey;
        int16_t focused;
        size_t helpCalls;
    } cases[] = {
        {"Enter on the focus", Bar::YesNoCancel, 'n', {key::kEnter}, 'N', 2, 0},
        {"Tab on the last wraps to the first", Bar::YesNoCancel, 'C', {kTab, key::kEnter}, 'Y', 1, 0},
        {"Shift-Tab on the first wraps to the last", Bar::YesNoCancel, 'Y', {kShiftTab, key::kEnter}, keystroke::kEsc, 3, 0},
        {"Right, Right, Left", Bar::YesNoCancel, 'Y', {kRight, kRight, kLeft, key::kEnter}, 'N', 2, 0},
        {"Left on the first wraps too", Bar::YesNoCancel, 'Y', {kLeft, key::kEnter}, keystroke::kEsc, 3, 0},
        {"Esc focuses C", Bar::YesNoCancel, 'Y', {key::kEsc}, keystroke::kEsc, 3, 0},
        {"Esc without C keeps the focus", Bar::YesNo, 'N', {key::kEsc}, keystroke::kEsc, 2, 0},
        {"a typed key equal to a button's", Bar::YesNo, 'N', {key::kLowerY}, 'Y', 1, 0},
        {"a default letter no button has", Bar::OkCancel, 'X', {key::kEnter, kTab, key::kEnter}, 'O', 1, 0},
        {"PgUp without U does nothing", Bar::OkCancel, 'O', {kPgUp, kPgDn, key::kEnter}, 'O', 1, 0},
        {"F1 without help does nothing", Bar::OkCancel, 'C', {key::kF1, key::kEnter}, keystroke::kEsc, 2, 0},
        {"F1 and Enter on Help keep it open", Bar::HelpCancel, 'H', {key::kF1, key::kEnter, key::kEsc}, keystroke::kEsc, 2, 2},
        {"Enter on Cancel after help", Bar::HelpCancel, 'h', {key::kF1, kTab, key::kEnter}, keystroke::kEsc, 2, 1},
        {"t types Topics", Bar::PagesAndTopics, 'D', {Key(scan::kT, 't')}, 'T', 4, 0},
        {"PgDn with D", Bar::PagesAndTopics, 'C', {kPgDn}, keystroke::kPgDn, 2, 0},
        {"PgUp with U", Bar::PagesAndTopics, 'D', {kPgUp}, keystroke::kPgUp, 1, 0},
        {"the letter U alone does nothing", Bar::PagesAndTopics, 'D', {Key(scan::kU, 'u'), key::kEnter}, keystroke::kPgDn, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helpCalls.clear();
        DialogRig rig;
        for (uint16_t k : c.keys) rig.Type(k);
        KeyStroke inputKey = 0;
        int16_t focused = -1;
        rig.Run([&] {
            OpenTheBox();
            ButtonBar* bar = Build(c.bar, c.focus);
            bar->Run();
            inputKey = InputKey;
            focused = bar->Focused;
            ButtonBar::Free(bar);
        });
        EXPECT_EQ(int(inputKey), int(c.inputKey));
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(helpCalls.size(), c.helpCalls);
        for (uint8_t argument : helpCalls) EXPECT_EQ(argument, 7);
    }
}

// OK's interior is columns 26-35 of row 11, CANCEL's 50-59; their frames
// are a column wider each side, from row 10 to 12.
TEST(ButtonBarTest, AClickChoosesTheButtonUnderItARightClickIsEscAndEnterMeansTheFocus) {
    enum class Act { Click, RightClick, Enter, Type };
    struct Step {
        Act act;
        uint16_t column, row;  // of the pointer
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        KeyStroke inputKey;
        int16_t focused;
    } cases[] = {
        {"a click on OK", {{Act::Click, 26, 11}}, 'O', 1},
        {"a click on CANCEL", {{Act::Click, 59, 11}}, keystroke::kEsc, 2},
        {"between the buttons, then on CANCEL", {{Act::Click, 40, 11}, {Act::Click, 55, 11}}, keystroke::kEsc, 2},
        {"on a frame, then on OK", {{Act::Click, 25, 11}, {Act::Click, 30, 10}, {Act::Click, 30, 11}}, 'O', 1},
        {"a right click anywhere", {{Act::RightClick, 5, 20}}, keystroke::kEsc, 2},
        {"Enter over CANCEL means the focus", {{Act::Enter, 55, 11}}, 'O', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        for (const Step& step : c.steps) {
            switch (step.act) {
                case Act::Click: rig.Click(step.column, step.row); break;
                case Act::RightClick: rig.RightClick(step.column, step.row); break;
                default:
                    rig.Then([&rig, step] {
                        rig.MoveTo(step.column, step.row, 0);
                        rig.machine.TypeKeys({key::kEnter});
                    });
            }
        }
        KeyStroke inputKey = 0;
        int16_t focused = -1;
        rig.Run([&] {
            OpenTheBox();
            ButtonBar* bar = ButtonBar::Init("OC", 'O');
            bar->Run();
            inputKey = InputKey;
            focused = bar->Focused;
            ButtonBar::Free(bar);
        });
        EXPECT_EQ(int(inputKey), int(c.inputKey));
        EXPECT_EQ(focused, c.focused);
    }
}

// A turn that finds nothing gives the processor back in every form the
// machine answers; one that takes a click or a key gives nothing.
TEST(ButtonBarTest, EveryTurnThatFindsNothingGivesTheProcessorBack) {
    for (const IdleMachine& idle : IdleMachines()) {
        SCOPED_TRACE(idle.name);
        DialogRig rig;
        idle.Prepare(rig.machine);
        TurnRecorder turns(rig.machine);
        for (int i = 0; i < 3; ++i) rig.Then([&] { turns.Poll(); });
        rig.Then([&] {
            turns.Poll();
            rig.Press(40, 11);  // between the buttons: taken, and nothing chosen
        });
        rig.Then([&] { turns.Poll(); });
        rig.Then([&] {
            turns.Poll();
            rig.machine.TypeKeys({key::kEnter});
        });
        KeyStroke inputKey = 0;
        rig.Run([&] {
            DosVerStart();
            DvStart();
            OpenTheBox();
            ButtonBar* bar = ButtonBar::Init("OC", 'O');
            bar->Run();
            inputKey = InputKey;
            ButtonBar::Free(bar);
        });
        EXPECT_EQ(int(inputKey), 'O');
        ASSERT_EQ(turns.Polls(), 6u);
        for (size_t turn = 0; turn < 5; ++turn) EXPECT_EQ(turns.Turn(turn), idle.perTurn) << "turn " << turn;
        EXPECT_EQ(GiveBacks::Counted(rig.machine),
                  turns.Turn(0) + turns.Turn(1) + turns.Turn(2) + turns.Turn(3) + turns.Turn(4))
            << "none for the Enter";
    }
}

TEST(ButtonBarTest, RunLeavesScreenAttributeZonesEnterPickingCursorAndPointerAsItFoundThem) {
    struct Case {
        const char* name;
        bool pointerShown, enterPicksZone;
        bool viaHelp;  // the dialog ends after its help procedure ran
    } cases[] = {
        {"pointer shown", true, true, false},
        {"pointer hidden, Enter picking off", false, false, false},
        {"after the help procedure", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        Surroundings before, after;
        bool enterPickingDuring = true;
        rig.Then([&] { enterPickingDuring = EnterPicksZone; });
        if (c.viaHelp) rig.Type(key::kF1);
        rig.Type(Key(scan::kTab, '\t'));
        rig.Type(key::kEnter);
        rig.Run([&] {
            MouseInit();
            if (c.pointerShown) MouseShow();
            EnterPicksZone = c.enterPicksZone;
            OpenTheBox();
            ScrGoto(5, 3);
            ScrAttr = Attr(colour::kYellow, colour::kRed);
            SetHotZone(1, 1, 4, 1, 1, 'q');
            SetHotZone(2, 10, 12, 2, 2, 'r');
            before = Take(rig.machine);
            ButtonBar* bar = Build(c.viaHelp ? Bar::HelpCancel : Bar::YesNoCancel, c.viaHelp ? 'H' : 'Y');
            bar->Run();
            after = Take(rig.machine);
            ButtonBar::Free(bar);
        });
        EXPECT_EQ(after, before);
        EXPECT_FALSE(enterPickingDuring);
    }
}

// "As it found them" is only as good as the look it compares: one cell in
// each of the 256 attributes must give 256 different looks.
TEST(ButtonBarTest, TheScreenAsItWasTellsEveryAttributeFromEveryOther) {
    DialogRig rig;
    std::set<std::string> looks;
    rig.Run([&] {
        for (int attribute = 0; attribute < 256; ++attribute) {
            rig.machine.Byte(kColourSegment, 1) = uint8_t(attribute);
            looks.insert(Take(rig.machine).attributes);
        }
    });
    EXPECT_EQ(looks.size(), 256u);
}

}  // namespace
