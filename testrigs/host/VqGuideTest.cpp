// VQGUIDE on the virtual PC, driven as a user would: keys and clicks given
// when the program next waits, its screens looked at meanwhile as text, and
// what it leaves behind.
#include <string>
#include <vector>

#include "DialogRig.h"
#include "Keys.h"
#include "platform/Pc.h"

void Main_VQGUIDE();

namespace {

namespace scan = pc::keyboard::scan;
using namespace pc::video;

constexpr uint16_t Extended(uint8_t scanCode) { return key::Word(scanCode, 0); }
const uint16_t kPgUp = Extended(scan::kPageUp);
const uint16_t kPgDn = Extended(scan::kPageDown);
const uint16_t kT = key::Word(scan::kT, 't');

std::string HelpFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string Repeated(const std::string& row, int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += row + "\n";
    return rows;
}

std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(stem + std::to_string(i));
    return lines;
}

constexpr uint8_t Attr(uint8_t fore, uint8_t back) { return uint8_t(back << attribute::kBackgroundShift | fore); }
// One letter a cell's attribute: the desktop and the help text white on
// blue, the help box's frame yellow on blue, the start box white on cyan,
// buttons in green (in the cyan start box) or cyan, their captions black on
// them, the focused one white on black; shadows grey on black.
const std::map<uint8_t, char> kLegend = {
    {Attr(colour::kLightGrey, colour::kBlack), '.'}, {Attr(colour::kWhite, colour::kBlue), 'd'},
    {Attr(colour::kYellow, colour::kBlue), 'y'},     {Attr(colour::kWhite, colour::kCyan), 'c'},
    {Attr(colour::kBlack, colour::kCyan), 'k'},      {Attr(colour::kWhite, colour::kGreen), 'G'},
    {Attr(colour::kBlack, colour::kGreen), 'g'},     {Attr(colour::kWhite, colour::kBlack), 'F'},
    {Attr(colour::kYellow, colour::kRed), 'r'},      {Attr(colour::kBlue, colour::kGreen), 'b'},
    {Attr(colour::kYellow, colour::kBlack), 'Y'}};

class VqGuideTest : public ::testing::Test {
protected:
    // Runs VQGUIDE with `tail`; the script feeds it at each wait.
    int Start(const std::string& tail, bool mouse = false) {
        vpc::VirtualPc& machine = rig.machine;
        if (mouse) machine.InstallMouse({});
        machine.WatchKeyboardPolls([this] {
            rig.LetGo();
            if (rig.script.empty()) throw vpc::RigError("VQGUIDE waits for input the script does not give");
            std::function<void()> step = std::move(rig.script.front());
            rig.script.pop_front();
            step();
        });
        machine.WatchCursorPlacing([this] { rig.LetGo(); });
        int code = machine.Run(Main_VQGUIDE, tail);
        EXPECT_TRUE(rig.script.empty()) << rig.script.size() << " steps of the script were not taken";
        return code;
    }
    void WriteHelp(const std::string& text, const std::string& name = "C:\\VQGUIDE.HLP") {
        rig.machine.Files().AddFile(name, text);
    }
    void Then(std::function<void()> step) { rig.Then(std::move(step)); }
    void Look(std::string& screen, uint8_t top = 1, uint8_t bottom = 25) { rig.Look(screen, top, bottom); }
    void LookAttributes(std::string& screen, uint8_t top = 1, uint8_t bottom = 25) {
        rig.LookAttributes(screen, kLegend, top, bottom);
    }

    DialogRig rig;
};

const std::string kShadeRow = [] {
    std::string row;
    for (int i = 0; i < 80; ++i) row += "░";
    return row;
}();

const std::string kBannerOutput =
    "Velquor - VQguide - Version 1.0\r\nVelquor utilities for DOS - free to copy and share\r\n";

// MAIN has 20 lines: pages of lines 1-9, 10-18 and 19-20.
std::string FiveTopics() {
    std::vector<std::string> lines = {"\\\\HELPFILE// help for the tests", ".MAIN Main help screen"};
    for (const std::string& line : Numbered("Main line ", 20)) lines.push_back(line);
    lines.insert(lines.end(), {"", "", ".COPY Copying files", "How to copy.", ".CLOCK Waiting for a time", "Tick.",
                               ".DISK Disk figures", "Clusters.", ".ERRORLEVEL Exit codes", "Codes."});
    return HelpFile(lines);
}

TEST_F(VqGuideTest, TheStartPageShowsTheBannerLinesAndTheTopicWithHelpFocusedAndCancelBeside) {
    WriteHelp(FiveTopics());
    std::string screen, attributes;
    rig.Type(key::kEsc);  // closes the viewer that F1 opened
    Look(screen);
    LookAttributes(attributes);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(" copy"), 0);
    EXPECT_EQ(rig.machine.StdOutBytes(), kBannerOutput);
    EXPECT_EQ(screen,
              Repeated(kShadeRow, 1) +
              "░░░░░░░░░░░             Velquor - VQguide - Version 1.0             ░░░░░░░░░░░░\n"
              "░░░░░░░░░░░    Velquor utilities for DOS - free to copy and share   ░░░░░░░░░░░░\n" +
              Repeated(kShadeRow, 5) +
              "░░░░░░░░░╓───Press F1 or click \"HELP\" for help on \"COPY\"─────────────╖░░░░░░░░░░\n"
              "░░░░░░░░░║                                                           ║░░░░░░░░░░\n"
              "░░░░░░░░░║             ╔══════════╗            ╔══════════╗          ║░░░░░░░░░░\n"
              "░░░░░░░░░║             ║   Help   ║            ║  Cancel  ║          ║░░░░░░░░░░\n"
              "░░░░░░░░░║             ╚══════════╝            ╚══════════╝          ║░░░░░░░░░░\n"
              "░░░░░░░░░║                                                           ║░░░░░░░░░░\n"
              "░░░░░░░░░╚═══════════════════════════════════════════════════════════╝░░░░░░░░░░\n" +
              Repeated(kShadeRow, 10));
    std::string desktop(80, 'd');
    std::string box = std::string(9, 'd') + std::string(61, 'c') + std::string(10, 'd');
    EXPECT_EQ(attributes, Repeated(desktop, 8) + box + "\n" + box + "\n" +
                              "dddddddddccccccccccccccGGGGGGGGGGGGccccccccccccGGGGGGGGGGGGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc.GgFFFFFFFFgGccccccccccc.GggggggggggGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc.GGGGGGGGGGGGccccccccccc.GGGGGGGGGGGGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc............cccccccccccc............ccccccccccccdddddddddd\n" +
                              box + "\n" + Repeated(desktop, 10));
}

TEST_F(VqGuideTest, ATitleLongerThanTheStartBoxIsCutTo54CharactersAndAMissingTopicShowsNoHelp) {
    WriteHelp(FiveTopics());
    std::string page, start;
    Look(page, 5, 15);
    rig.Type(key::kEsc);
    Look(start, 9, 9);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(" installation-guide"), 0);
    EXPECT_EQ(start, "░░░░░░░░░╓───Press F1 or click \"HELP\" for help on \"INSTALLATION-GUI──╖░░░░░░░░░░\n");
    EXPECT_EQ(page,
              "░░░░╓───No Help───────────────────────────────────────────────────────────╖░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║            No help found on topic \"INSTALLATION-GUIDE\"              ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░║                                                      [End of Help]  ║░░░░░\n");
}
// The box a message of ShowHelp's takes, over the start page (rows 4-15).
std::string ErrorBox(const std::string& message) {
    std::string inside = message;
    size_t before = (69 - inside.size() + 1) / 2;
    inside = std::string(before, ' ') + inside;
    inside.resize(69, ' ');
    return kShadeRow + "\n" +
           "░░░░╓───Error─────────────────────────────────────────────────────────────╖░░░░░\n"
           "░░░░║                                                                     ║░░░░░\n"
           "░░░░║" + inside + "║░░░░░\n"
           "░░░░║                                                                     ║░░░░░\n"
           "░░░░║                             ╔══════════╗                            ║░░░░░\n"
           "░░░░║                             ║    OK    ║                            ║░░░░░\n"
           "░░░░║                             ╚══════════╝                            ║░░░░░\n"
           "░░░░║                                                                     ║░░░░░\n"
           "░░░░╚═════════════════════════════════════════════════════════════════════╝░░░░░\n"
           "░░░░░░░░░║                                                           ║░░░░░░░░░░\n"
           "░░░░░░░░░╚═══════════════════════════════════════════════════════════╝░░░░░░░░░░\n";
}

TEST_F(VqGuideTest, FileProblemsShowTheirMessageWithThePathCutTo30InARedBoxThatOkCloses) {
    // The help file is found along PATH; ShowHelp looks in the program's
    // own directory first, where a hidden copy is no file for it.
    enum class Trouble { HiddenCopyFirst, OpenRefused, WrongSignature };
    struct Case {
        const char* name;
        Trouble trouble;
        std::string message;
    } cases[] = {
        {"a hidden copy in the program's directory", Trouble::HiddenCopyFirst,
         "Help file \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\" not found"},
        {"the open refused", Trouble::OpenRefused, "Error opening \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\""},
        {"a first word other than the signature", Trouble::WrongSignature,
         "File \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\" is not a valid help file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.script.clear();
        vpc::VirtualPc& machine = rig.machine;
        vpc::FileSystem& files = machine.Files();
        const std::string programs = "C:\\VELQUOR\\PROGRAMS\\UTILITIES";
        if (!files.Exists(programs)) {
            files.AddDirectory("C:\\VELQUOR");
            files.AddDirectory("C:\\VELQUOR\\PROGRAMS");
            files.AddDirectory(programs);
            files.AddDirectory("C:\\DOCS");
        }
        for (const std::string& name : {programs + "\\VQGUIDE.HLP", std::string("C:\\DOCS\\VQGUIDE.HLP")})
            if (files.Exists(name)) files.Remove(name);
        machine.SetProgramPath(programs + "\\VQGUIDE.EXE");
        if (c.trouble == Trouble::HiddenCopyFirst) {
            machine.SetEnvironment({"PATH=C:\\DOCS"});
            WriteHelp(FiveTopics(), "C:\\DOCS\\VQGUIDE.HLP");
            files.AddFile(programs + "\\VQGUIDE.HLP", FiveTopics(), vpc::attr::kHidden);
        } else {
            machine.SetEnvironment({"PATH=" + programs});
            WriteHelp(c.trouble == Trouble::WrongSignature ? HelpFile({"\\\\HELPFILE\\\\", ".MAIN Main"}) : FiveTopics(),
                      programs + "\\VQGUIDE.HLP");
            if (c.trouble == Trouble::OpenRefused)
                files.FailCall(pc::dos::kOpen, pc::dos::kErrorAccessDenied, "VQGUIDE.HLP");
        }
        std::string screen, attributes, after;
        Look(screen, 4, 15);
        LookAttributes(attributes, 5, 14);
        rig.Type(key::kEnter);  // OK: the viewer closes, the start page waits
        Look(after, 9, 9);
        rig.Type(key::kEsc);
        EXPECT_EQ(Start(""), 0);
        EXPECT_EQ(screen, ErrorBox(c.message));
        std::string red = "ddddrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n";
        std::string redSide = "ddd." + red.substr(4);
        EXPECT_EQ(attributes, red + Repeated(redSide.substr(0, 80), 3) +
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr.ckFFFFFFFFkcrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr.ccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr............rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n" +
                                  redSide + "ddd.......................................................................dddddd\n");
        EXPECT_EQ(after, "░░░░░░░░░╓───Press F1 or click \"HELP\" for help on \"Main\"─────────────╖░░░░░░░░░░\n");
    }
}

TEST_F(VqGuideTest, AHelpPageHoldsNineLinesAndMoreThenTheLastPageSaysEndOfHelpWithCancelFocused) {
    WriteHelp(FiveTopics());
    std::string first, firstAttributes, second, third, thirdButtons, pastTheEnd, backAgain;
    Look(first, 5, 21);
    LookAttributes(firstAttributes, 5, 21);
    rig.Type(kPgDn);
    Look(second, 6, 15);
    rig.Type(kPgDn);
    Look(third, 6, 15);
    LookAttributes(thirdButtons, 17, 17);
    rig.Type(kPgDn);  // nothing further
    Look(pastTheEnd, 6, 15);
    rig.Type(kPgUp);
    Look(backAgain, 6, 15);
    rig.Type(key::kEsc);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(" main"), 0);
    EXPECT_EQ(first,
              "░░░░╓───Main help screen──────────────────────────────────────────────────╖░░░░░\n"
              "░░░░║                           Main line 1                               ║░░░░░\n"
              "░░░░║                           Main line 2                               ║░░░░░\n"
              "░░░░║                           Main line 3                               ║░░░░░\n"
              "░░░░║                           Main line 4                               ║░░░░░\n"
              "░░░░║                           Main line 5                               ║░░░░░\n"
              "░░░░║                           Main line 6                               ║░░░░░\n"
              "░░░░║                           Main line 7                               ║░░░░░\n"
              "░░░░║                           Main line 8                               ║░░░░░\n"
              "░░░░║                           Main line 9                               ║░░░░░\n"
              "░░░░║                                                          [More...]  ║░░░░░\n"
              "░░░░║     ╔══════════╗    ╔══════════╗    ╔══════════╗    ╔══════════╗    ║░░░░░\n"
              "░░░░║     ║   PgUp   ║    ║   PgDn   ║    ║  CANCEL  ║    ║  Topics  ║    ║░░░░░\n"
              "░░░░║     ╚══════════╝    ╚══════════╝    ╚══════════╝    ╚══════════╝    ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n"
              "░░░░╚═════════════════════════════════════════════════════════════════════╝░░░░░\n" +
                  kShadeRow + "\n");
    std::string side = "ddd.ydddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddyddddd\n";
    EXPECT_EQ(firstAttributes,
              "ddddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyddddd\n" + Repeated(side.substr(0, 80), 10) +
                  "ddd.ydddddccccccccccccddddccccccccccccddddccccccccccccddddccccccccccccddddyddddd\n"
                  "ddd.ydddd.ckkkkkkkkkkcddd.ckFFFFFFFFkcddd.ckkkkkkkkkkcddd.ckkkkkkkkkkcddddyddddd\n"
                  "ddd.ydddd.ccccccccccccddd.ccccccccccccddd.ccccccccccccddd.ccccccccccccddddyddddd\n"
                  "ddd.ydddd............dddd............dddd............dddd............dddddyddddd\n"
                  "ddd.yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyddddd\n"
                  "ddd.......................................................................dddddd\n");
    std::string second_expected;
    for (int line = 10; line <= 18; ++line) {
        std::string text = "Main line " + std::to_string(line);
        text.resize(42, ' ');
        second_expected += "░░░░║                           " + text + "║░░░░░\n";
    }
    EXPECT_EQ(second, second_expected + "░░░░║                                                          [More...]  ║░░░░░\n");
    std::string blank = "░░░░║                                                                     ║░░░░░\n";
    std::string last = "░░░░║                           Main line 19                              ║░░░░░\n"
                       "░░░░║                           Main line 20                              ║░░░░░\n" +
                       Repeated(blank.substr(0, blank.size() - 1), 7) +
                       "░░░░║                                                      [End of Help]  ║░░░░░\n";
    EXPECT_EQ(third, last);
    EXPECT_EQ(thirdButtons, "ddd.ydddd.ckkkkkkkkkkcddd.ckkkkkkkkkkcddd.ckFFFFFFFFkcddd.ckkkkkkkkkkcddddyddddd\n")
        << "CANCEL has the focus once the end is shown";
    EXPECT_EQ(pastTheEnd, last);
    EXPECT_EQ(backAgain, second);
}
TEST_F(VqGuideTest, WithoutATopicTheListOpensOverMainShrunkToFiveRowsAndF1ShowsItsHelp) {
    WriteHelp(FiveTopics());
    std::string list, listAttributes, help, helpAttributes, afterHelp, start;
    Look(list, 6, 19);
    LookAttributes(listAttributes, 7, 19);
    rig.Type(key::kF1);
    Look(help, 7, 17);
    LookAttributes(helpAttributes, 8, 17);
    rig.Type(key::kEnter);  // OK
    Look(afterHelp, 6, 19);
    rig.Type(key::kEsc);  // the list, and with it the viewer
    Look(start, 9, 9);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    const std::string kList =
        "░░░░║                           Main line 1                               ║░░░░░\n"
        "░░░░║         ╓───Help Topics──────────────────────────────╖              ║░░░░░\n"
        "░░░░║         ║          ┌─────────────────────┐           ║              ║░░░░░\n"
        "░░░░║         ║          │ Main help screen    │           ║              ║░░░░░\n"
        "░░░░║         ║          │ Copying files       │           ║              ║░░░░░\n"
        "░░░░║         ║          │ Waiting for a time  │           ║              ║░░░░░\n"
        "░░░░║         ║          │ Disk figures        │           ║              ║░░░░░\n"
        "░░░░║         ║          │ Exit codes          │           ║              ║░░░░░\n"
        "░░░░║         ║          └─────────────────────┘           ║              ║░░░░░\n"
        "░░░░║         ║            Home    Ok    Cancel            ║   [More...]  ║░░░░░\n"
        "░░░░║         ║                                            ║              ║░░░░░\n"
        "░░░░║         ║            End    Help   ↑   ↓             ║              ║░░░░░\n"
        "░░░░║         ╚════════════════════════════════════════════╝              ║░░░░░\n"
        "░░░░║                                                                     ║░░░░░\n";
    EXPECT_EQ(list, kList) << "the box (15, 7, 60, 18): no separator, no marker, no PgUp or PgDn";
    std::string rows = "ddd.ydddddddd.ddddddddddddFFFFFFFFFFFFFFFFFFFFFdddddddddddddddddddddddddddyddddd\n";
    std::string plain = "ddd.ydddddddd.ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddyddddd\n";
    EXPECT_EQ(listAttributes,
              "ddd.ydddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddyddddd\n" + plain +
                  "ddd.ydddddddd.ddddddddddddcccccccccccccccccccccdddddddddddddddddddddddddddyddddd\n" + rows + rows +
                  rows + rows + plain +
                  "ddd.ydddddddd.ddddddddddddbbbbbbdGGGGGGdbbbbbbbbddddddddddddddddddddddddddyddddd\n" + plain +
                  "ddd.ydddddddd.ddddddddddddbbbbbbdbbbbbbdbbbdbbbdddddddddddddddddddddddddddyddddd\n" + plain +
                  "ddd.ydddddddd..............................................dddddddddddddddyddddd\n");
    EXPECT_EQ(help,
              "░░░░║         ╓───Help Topics──────────────────────────────╖              ║░░░░░\n"
              "░░░░║         ║    ╓───Help Topic List Help───────────╖    ║              ║░░░░░\n"
              "░░░░║         ║    ║                                  ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║   Select a topic from the list   ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║                                  ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║            ╔══════════╗          ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║            ║    OK    ║          ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║            ╚══════════╝          ║    ║              ║░░░░░\n"
              "░░░░║         ║    ║                                  ║    ║   [More...]  ║░░░░░\n"
              "░░░░║         ║    ╚══════════════════════════════════╝    ║              ║░░░░░\n"
              "░░░░║         ║            End    Help   ↑   ↓             ║              ║░░░░░\n");
    std::string green = "ddd.ydddddddd.dddd.GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGdddddddddddddddddddyddddd\n";
    EXPECT_EQ(helpAttributes,
              "ddd.ydddddddd.dddddGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGdddddddddddddddddddyddddd\n" + green + green + green +
                  "ddd.ydddddddd.dddd.GGGGGGGGGGGGGccccccccccccGGGGGGGGGGGdddddddddddddddddddyddddd\n"
                  "ddd.ydddddddd.dddd.GGGGGGGGGGGG.ckFFFFFFFFkcGGGGGGGGGGGdddddddddddddddddddyddddd\n"
                  "ddd.ydddddddd.dddd.GGGGGGGGGGGG.ccccccccccccGGGGGGGGGGGdddddddddddddddddddyddddd\n"
                  "ddd.ydddddddd.dddd.GGGGGGGGGGGG............GGGGGGGGGGGGdddddddddddddddddddyddddd\n" + green +
                  "ddd.ydddddddd.dddd....................................ddddddddddddddddddddyddddd\n");
    EXPECT_EQ(afterHelp, kList);
    EXPECT_EQ(start, "░░░░░░░░░╓───Press F1 or click \"HELP\" for help on \"Main\"─────────────╖░░░░░░░░░░\n")
        << "Esc in the list closes the viewer";
}

TEST_F(VqGuideTest, ATopicChosenInTheListIsReadAndShownAndTheListReopensAtIt) {
    WriteHelp(FiveTopics());
    std::string clock, again, againAttributes;
    const uint16_t kDown = Extended(scan::kDown);
    rig.Type(kDown);
    Then([&] {
        rig.machine.TypeKeys({kDown, key::kEnter});
        // Read afresh: the file as it is now.
        rig.machine.Files().Remove("C:\\VQGUIDE.HLP");
        std::string text = FiveTopics();
        WriteHelp(text.replace(text.find("Tick."), 5, "Tick.\r\nTicking."));
    });
    Look(clock, 5, 8);
    rig.Type(kT);
    Look(again, 9, 13);
    LookAttributes(againAttributes, 9, 13);
    rig.Type(key::kEsc);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    EXPECT_EQ(clock,
              "░░░░╓───Waiting for a time────────────────────────────────────────────────╖░░░░░\n"
              "░░░░║                             Tick.                                   ║░░░░░\n"
              "░░░░║                             Ticking.                                ║░░░░░\n"
              "░░░░║                                                                     ║░░░░░\n");
    EXPECT_EQ(again,
              "░░░░║         ║          │ Main help screen    │           ║              ║░░░░░\n"
              "░░░░║         ║          │ Copying files       │           ║              ║░░░░░\n"
              "░░░░║         ║          │ Waiting for a time  │           ║              ║░░░░░\n"
              "░░░░║         ║          │ Disk figures        │           ║              ║░░░░░\n"
              "░░░░║         ║          │ Exit codes          │           ║              ║░░░░░\n");
    EXPECT_EQ(againAttributes.substr(81 * 2 + 26, 21), std::string(21, 'c')) << againAttributes;
}

// 50 topics, one with a title too long for the box: the box widens to
// columns 5-70 and its items are cut to 60 characters.
std::string FiftyTopics() {
    std::vector<std::string> lines = {"\\\\HELPFILE//"};
    for (int i = 1; i <= 50; ++i) {
        std::string title = "Topic " + std::to_string(i);
        if (i == 7) title += " with a title long enough to widen the list box of topics";
        lines.insert(lines.end(), {".T" + std::to_string(i) + " " + title, "Text of topic " + std::to_string(i)});
    }
    return HelpFile(lines);
}

std::string ListPage(int first, int last, const std::string& marker) {
    std::string rows;
    for (int i = first; i < first + 11; ++i) {
        std::string text = i > last ? "" : i == 7 ? "Topic 7 with a title long enough to widen the list box of t" : "Topic " + std::to_string(i);
        text.resize(61, ' ');
        rows += "░░░░║│ " + text + "│║" + (i == first + 9 ? "p]  " : "    ") + "║░░░░░\n";
    }
    std::string edge;
    for (size_t i = 0; i < 62 - marker.size() - 1; ++i) edge += "─";
    return rows + "░░░░║└" + edge + marker + "─┘║    ║░░░░░\n";
}

TEST_F(VqGuideTest, ALongListPagesWithMoreAndEndOfListAndHomeAndEndGoToThePageThenTheList) {
    WriteHelp(FiftyTopics());
    const uint16_t kEnd = Extended(scan::kEnd), kHome = Extended(scan::kHome);
    std::string frame, first, lastOnly, second, firstAgain, labels, selected;
    Look(frame, 4, 5);
    Look(first, 6, 17);
    Look(labels, 18, 20);
    rig.Type(kEnd);
    LookAttributes(selected, 16, 16);
    rig.Type(kEnd);
    Look(lastOnly, 6, 17);
    rig.Type(kHome);
    rig.Type(kPgDn);
    Look(second, 6, 17);
    rig.Type(kPgUp);
    Look(firstAgain, 6, 17);
    rig.Type(key::kEsc);
    rig.Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    EXPECT_EQ(frame,
              "░░░░╓───Help Topics──────────────────────────────────────────────────╖░░░░░░░░░░\n"
              "░░░░║┌──────────────────────────────────────────────────────────────┐║────╖░░░░░\n");
    EXPECT_EQ(first, ListPage(1, 50, "[More...]"));
    EXPECT_EQ(labels,
              "░░░░║                   PgUp   Home    Ok    Cancel                  ║    ║░░░░░\n"
              "░░░░║                                                                ║    ║░░░░░\n"
              "░░░░║                   PgDn   End    Help   ↑   ↓                   ║════╝░░░░░\n");
    EXPECT_EQ(selected, "ddd.ddccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccddddddyddddd\n")
        << "End selects the page's last row";
    EXPECT_EQ(lastOnly, ListPage(50, 50, "[End of List]")) << "End again: a page of the last topic alone";
    EXPECT_EQ(second, ListPage(12, 50, "[More...]")) << "Home from row 1 went to the first topic";
    EXPECT_EQ(firstAgain, ListPage(1, 50, "[More...]"));
}
//@@TESTS@@
}  // namespace
