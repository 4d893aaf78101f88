// VQGUIDE on the virtual PC, driven as a user would: keys and clicks given
// when the program next waits, its screens looked at meanwhile as text, and
// what it leaves behind.
#include <memory>
#include <string>
#include <vector>

#include "DialogRig.h"
#include "Keys.h"
#include "base/Version.h"
#include "platform/Pc.h"

// Runs a whole DOS help viewer inside a simulated PC and compares its screens, output and
// leftovers with expected text. A test writes a help file to the simulated disk, queues steps on
// the rig, and then calls Start, which runs the program to its end. Each poll of the keyboard
// takes the next step from the queue, so the steps act in the order they were queued, and the
// strings they fill are worth comparing once Start has returned. Tests that go through a table of
// cases mostly replace the rig for each case, so that files, keys and screen contents do not carry
// over.
void Main_VQGUIDE();

namespace {

namespace scan = pc::keyboard::scan;
using namespace pc::video;

// The word carries the scan code with a character byte of 0, which is how the PC's keyboard
// services report keys that have no character.
constexpr uint16_t Extended(uint8_t scanCode) { return key::Word(scanCode, 0); }
const uint16_t kPgUp = Extended(scan::kPageUp);
const uint16_t kPgDn = Extended(scan::kPageDown);
const uint16_t kT = key::Word(scan::kT, 't');
const uint16_t kTab = key::Word(scan::kTab, '\t');

// Each line gets its own CR LF, the last one included, so text appended to the result begins on a
// new line. The test that adds a topic to FiveTopics relies on this.
std::string HelpFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The newline is added here, so `row` must come without one. Callers that hold a finished row cut
// its last character off first.
std::string Repeated(const std::string& row, int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += row + "\n";
    return rows;
}

// Counts from 1, so a count of 3 gives stem1, stem2 and stem3. A count of 0 gives no lines at all,
// which the page test uses for an empty topic.
std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(stem + std::to_string(i));
    return lines;
}

// Packs both colours into the PC's one attribute byte, the foreground in the low bits and the
// background above it. White on blue, for instance, comes out as 0x1F.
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

// The fixture owns the simulated PC and the script of steps that drives it. googletest builds a
// new fixture for each test, so tests share nothing; the cases inside one test share the rig
// unless they call Fresh.
class VqGuideTest : public ::testing::Test {
protected:
    // Runs VQGUIDE with `tail`; the script feeds it at each wait.
    int Start(const std::string& tail, bool mouse = false) {
        // Both hooks have to be set before Run, because Run returns only when the program has
        // ended and the whole script is played from inside it.
        vpc::VirtualPc& machine = rig->machine;
        // With no mouse asked for, the machine stays as the test prepared it. The test of missing
        // drivers needs that, since it sets up its own vector or driver before calling Start.
        if (mouse) machine.InstallMouse({});
        machine.WatchKeyboardPolls([this] {
            rig->LetGo();
            // A program that polls with no steps left would wait for ever. The exception ends the
            // run and turns such a hang into a failed test.
            if (rig->script.empty()) throw vpc::RigError("VQGUIDE waits for input the script does not give");
            // The step is moved out and removed before it runs, so the queue is already in its
            // next state while the step works.
            std::function<void()> step = std::move(rig->script.front());
            rig->script.pop_front();
            step();
        });
        machine.WatchCursorPlacing([this] { rig->LetGo(); });
        int code = machine.Run(Main_VQGUIDE, tail);
        // Steps left over mean the program ended earlier than the test expected. This check does
        // not stop the test, so the exit code still reaches the caller and its own comparisons
        // follow.
        EXPECT_TRUE(rig->script.empty()) << rig->script.size() << " steps of the script were not taken";
        return code;
    }
    // The default path is the root of C:, where most tests let the program find the file. Tests
    // that change a file during a run or between runs remove the old one before they write it
    // again.
    void WriteHelp(const std::string& text, const std::string& name = "C:\\VQGUIDE.HLP") {
        rig->machine.Files().AddFile(name, text);
    }
    void Then(std::function<void()> step) { rig->Then(std::move(step)); }
    // `screen` is filled while Start runs, not by this call, so the string must outlive Start and
    // be compared after it. Rows count from 1 and both ends are included.
    void Look(std::string& screen, uint8_t top = 1, uint8_t bottom = 25) { rig->Look(screen, top, bottom); }
    void LookAttributes(std::string& screen, uint8_t top = 1, uint8_t bottom = 25) {
        // The legend turns each cell's attribute into one ASCII letter. A row of attributes is
        // therefore 80 bytes and a newline, and it can be indexed by column, unlike the text rows
        // with their multi-byte frame characters.
        rig->LookAttributes(screen, kLegend, top, bottom);
    }

    // A machine of its own for the next case of a table.
    void Fresh() {
        // Assigning the new rig directly would build it first and destroy the old one afterwards,
        // so the reset has to come before. References to the old machine or its files dangle from
        // here on, which is why tests take them after calling Fresh.
        rig.reset();  // the machine in use is the one made last
        rig = std::make_unique<DialogRig>();
    }

    // Held by pointer so that Fresh can destroy the rig and build another in the middle of a test.
    std::unique_ptr<DialogRig> rig = std::make_unique<DialogRig>();
};

// The shade character takes several bytes in UTF-8, so the row is built by appending it 80 times,
// and its size() is larger than 80. The row has no newline of its own.
const std::string kShadeRow = [] {
    std::string row;
    for (int i = 0; i < 80; ++i) row += "░";
    return row;
}();

// Tests compare the whole of standard output with this text, so a single extra message from the
// program would make them fail.
const std::string kBannerOutput =
    "Velquor - VQguide - Version " VELQUOR_VERSION "\r\nVelquor utilities for DOS - free to copy and share\r\n";

// MAIN has 20 lines: pages of lines 1-9, 10-18 and 19-20.
std::string FiveTopics() {
    // The first line is the signature, here with more words after it, and a line starting with a
    // dot opens a topic with its name and title. The order of the topics matters: tests count rows
    // in the topic list, where "Waiting for a time" is the third.
    std::vector<std::string> lines = {"\\\\HELPFILE// help for the tests", ".MAIN Main help screen"};
    for (const std::string& line : Numbered("Main line ", 20)) lines.push_back(line);
    lines.insert(lines.end(), {"", "", ".COPY Copying files", "How to copy.", ".CLOCK Waiting for a time", "Tick.",
                               ".DISK Disk figures", "Clusters.", ".ERRORLEVEL Exit codes", "Codes."});
    return HelpFile(lines);
}

// The viewer opens by itself at the start, so the start page can be looked at only after the first
// Esc. The second Esc ends the program.
TEST_F(VqGuideTest, TheStartPageShowsTheBannerLinesAndTheTopicWithHelpFocusedAndCancelBeside) {
    WriteHelp(FiveTopics());
    std::string screen, attributes;
    rig->Type(key::kEsc);  // closes the viewer that F1 opened
    Look(screen);
    LookAttributes(attributes);
    rig->Type(key::kEsc);
    // The topic is given in lower case and with a leading blank, as DOS passes a command tail. The
    // box title shows it as "COPY".
    EXPECT_EQ(Start(" copy"), 0);
    EXPECT_EQ(rig->machine.StdOutBytes(), kBannerOutput);
    // The rows add up to the 25 of the screen: 1 of shade, 2 of banner, 5 of shade, 7 of the box
    // and 10 of shade.
    EXPECT_EQ(screen,
              Repeated(kShadeRow, 1) +
              "░░░░░░░░░░░             Velquor - VQguide - Version " VELQUOR_VERSION "             ░░░░░░░░░░░░\n"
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
    // The colours tell what the text cannot: the eight F cells in the left button mark Help as
    // focused. The dots are the buttons' shadows, one column to the left and one row below, so a
    // button's first row has none beside it.
    std::string desktop(80, 'd');
    std::string box = std::string(9, 'd') + std::string(61, 'c') + std::string(10, 'd');
    EXPECT_EQ(attributes, Repeated(desktop, 8) + box + "\n" + box + "\n" +
                              "dddddddddccccccccccccccGGGGGGGGGGGGccccccccccccGGGGGGGGGGGGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc.GgFFFFFFFFgGccccccccccc.GggggggggggGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc.GGGGGGGGGGGGccccccccccc.GGGGGGGGGGGGcccccccccccdddddddddd\n"
                              "dddddddddccccccccccccc............cccccccccccc............ccccccccccccdddddddddd\n" +
                              box + "\n" + Repeated(desktop, 10));
}

// The text up to and including the quote before the topic takes 38 characters, which leaves 16 of
// the 54 for "INSTALLATION-GUI". The rest of the topic and the closing quote are lost.
TEST_F(VqGuideTest, ATitleLongerThanTheStartBoxIsCutTo54CharactersAndAMissingTopicShowsNoHelp) {
    WriteHelp(FiveTopics());
    std::string page, start;
    // This look comes before any key because the viewer is already open at the first wait. The
    // missing topic shows its message in an ordinary help page, with its end marker, and not in
    // the red error box.
    Look(page, 5, 15);
    rig->Type(key::kEsc);
    Look(start, 9, 9);
    rig->Type(key::kEsc);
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
    // Builds the one row that changes with the message. The message must be plain ASCII and fit
    // the 69 columns inside the frame, since the sizes are counted in bytes and the subtraction is
    // unsigned.
    std::string inside = message;
    // When the spare space is odd, the extra blank goes to the left. A message of 46 characters
    // leaves 23, so 12 blanks stand before it and 11 after.
    size_t before = (69 - inside.size() + 1) / 2;
    inside = std::string(before, ' ') + inside;
    inside.resize(69, ' ');
    // The first row is the desktop above the box. The last two belong to the start box, which
    // reaches two rows further down than the error box and shows below it.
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

// The three cases run one after another on the same machine, so each has to undo what the one
// before left on the disk and in the script.
TEST_F(VqGuideTest, FileProblemsShowTheirMessageWithThePathCutTo30InARedBoxThatOkCloses) {
    enum class Trouble { OpenRefused, WrongSignature, NoTopics };
    struct Case {
        const char* name;
        Trouble trouble;
        std::string message;
    } cases[] = {
        {"the open refused", Trouble::OpenRefused, "Error opening \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\""},
        {"a first word other than the signature", Trouble::WrongSignature,
         "File \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\" is not a valid help file"},
        // Else the topic list would come up empty and the viewer close at once.
        {"the signature and no header line", Trouble::NoTopics,
         "File \"C:...AMS\\UTILITIES\\VQGUIDE.HLP\" holds no topics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that failed may have left steps behind. They would be played in front of this
        // case's own steps and confuse its result.
        rig->script.clear();
        vpc::VirtualPc& machine = rig->machine;
        vpc::FileSystem& files = machine.Files();
        // The directory is long enough to force the cut. The full path of the help file has 41
        // characters; the message keeps the drive, puts three dots after it and ends with the last
        // 25 characters, which makes 30.
        const std::string programs = "C:\\VELQUOR\\PROGRAMS\\UTILITIES";
        if (!files.Exists(programs)) {
            files.AddDirectory("C:\\VELQUOR");
            files.AddDirectory("C:\\VELQUOR\\PROGRAMS");
            files.AddDirectory(programs);
        }
        // From the second case on, the file written by the case before is still there and has to
        // go before the new one is added.
        if (files.Exists(programs + "\\VQGUIDE.HLP")) files.Remove(programs + "\\VQGUIDE.HLP");
        machine.SetProgramPath(programs + "\\VQGUIDE.EXE");
        machine.SetEnvironment({"PATH=" + programs});
        // The wrong signature differs only in its last two characters, backslashes in place of
        // slashes. The file without topics has the right signature, followed by text that no
        // dotted header line introduces.
        std::string text = c.trouble == Trouble::WrongSignature ? HelpFile({"\\\\HELPFILE\\\\", ".MAIN Main"})
                           : c.trouble == Trouble::NoTopics     ? HelpFile({"\\\\HELPFILE//", "Text, but under no header."})
                                                                : FiveTopics();
        WriteHelp(text, programs + "\\VQGUIDE.HLP");
        if (c.trouble == Trouble::OpenRefused) files.FailCall(pc::dos::kOpen, pc::dos::kErrorAccessDenied, "VQGUIDE.HLP");
        std::string screen, attributes, after;
        Look(screen, 4, 15);
        LookAttributes(attributes, 5, 14);
        rig->Type(key::kEnter);  // OK: the viewer closes, the start page waits
        Look(after, 9, 9);
        rig->Type(key::kEsc);
        // With an empty tail the program falls back on its own topic, whose name the title shows
        // as "Main", not in capitals like a topic from the command line.
        EXPECT_EQ(Start(""), 0);
        EXPECT_EQ(screen, ErrorBox(c.message));
        // The top row of the box has no shadow beside it. The rows below have a dot one column to
        // the left, so `redSide` is the same row with its fourth letter replaced.
        std::string red = "ddddrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n";
        std::string redSide = "ddd." + red.substr(4);
        // Ten rows, 5 to 14: the top, three sides, four with the button and its shadow, the
        // bottom, and the box's own shadow. The cut at 80 drops the newline that Repeated adds
        // again.
        EXPECT_EQ(attributes, red + Repeated(redSide.substr(0, 80), 3) +
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr.ckFFFFFFFFkcrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr.ccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n"
                                  "ddd.rrrrrrrrrrrrrrrrrrrrrrrrrrrrr............rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrddddd\n" +
                                  redSide + "ddd.......................................................................dddddd\n");
        EXPECT_EQ(after, "░░░░░░░░░╓───Press F1 or click \"HELP\" for help on \"Main\"─────────────╖░░░░░░░░░░\n");
    }
}

// The start-up and the viewer search alike: a copy either finds is the one
// the user reads, hidden and system copies included.
TEST_F(VqGuideTest, AHiddenOrSystemCopyFoundFirstIsTheOneBothSearchesTakeAndTheViewerShows) {
    // In each case a topic of the same name stands in both files under different titles, so the
    // title on the screen tells which file was read.
    struct Case {
        const char* name;
        std::string directory;  // of the copy found first
        uint8_t attributes;
        // Puts a plain copy in a directory on PATH, where a search that skips hidden or system
        // files would end up. Without it, such a search would find nothing.
        bool goodCopyOnPath;
    } cases[] = {
        {"hidden, in the current directory", "C:\\WORK", vpc::attr::kHidden, true},
        {"system, in the current directory, the only one", "C:\\WORK", vpc::attr::kSystem, false},
        {"hidden, in the program's directory", "C:\\VQ", vpc::attr::kHidden | vpc::attr::kReadOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        vpc::VirtualPc& machine = rig->machine;
        vpc::FileSystem& files = machine.Files();
        for (const char* directory : {"C:\\WORK", "C:\\VQ", "C:\\DOCS"}) files.AddDirectory(directory);
        // The current directory, the program's directory and the one on PATH are kept apart. In
        // the last case the current directory holds no copy, so the program's own directory must
        // be tried before PATH.
        files.SetCurrentDirectory('C', "\\WORK");
        machine.SetProgramPath("C:\\VQ\\VQGUIDE.EXE");
        machine.SetEnvironment({"PATH=C:\\DOCS"});
        if (c.goodCopyOnPath) WriteHelp(HelpFile({"\\\\HELPFILE//", ".COPY The copy on PATH", "Text."}), "C:\\DOCS\\VQGUIDE.HLP");
        files.AddFile(c.directory + "\\VQGUIDE.HLP", HelpFile({"\\\\HELPFILE//", ".COPY The copy found first", "Text."}),
                      c.attributes);
        std::string title;
        Look(title, 5, 5);
        rig->Type(key::kEsc);
        rig->Type(key::kEsc);
        EXPECT_EQ(Start(" copy"), 0);
        // Nothing but the banner was printed, so the start-up did not report the file as missing.
        EXPECT_EQ(machine.StdOutBytes(), kBannerOutput);
        EXPECT_NE(title.find("The copy found first"), std::string::npos) << title;
    }
}

// MAIN's 20 lines make pages of 9, 9 and 2. The test walks past the end and back, to show that the
// extra PgDn changes nothing and that a single PgUp then leads to the second page.
TEST_F(VqGuideTest, AHelpPageHoldsNineLinesAndMoreThenTheLastPageSaysEndOfHelpWithCancelFocused) {
    WriteHelp(FiveTopics());
    std::string first, firstAttributes, second, third, thirdButtons, pastTheEnd, backAgain;
    // Rows 5 to 21 take in the whole help box and the row below it. That last row is plain desktop
    // in the text and shows the box's shadow only in the attributes.
    Look(first, 5, 21);
    LookAttributes(firstAttributes, 5, 21);
    rig->Type(kPgDn);
    Look(second, 6, 15);
    rig->Type(kPgDn);
    Look(third, 6, 15);
    LookAttributes(thirdButtons, 17, 17);
    rig->Type(kPgDn);  // nothing further
    Look(pastTheEnd, 6, 15);
    rig->Type(kPgUp);
    Look(backAgain, 6, 15);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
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
    // The F cells lie in the second button, so PgDn has the focus while there is more to read. On
    // the last page the focus is in the third, CANCEL.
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
        // 27 columns of margin and 42 of text fill the 69 columns inside the frame.
        text.resize(42, ' ');
        second_expected += "░░░░║                           " + text + "║░░░░░\n";
    }
    EXPECT_EQ(second, second_expected + "░░░░║                                                          [More...]  ║░░░░░\n");
    std::string blank = "░░░░║                                                                     ║░░░░░\n";
    // Two lines, seven blank rows and the marker fill rows 6 to 15. Here the newline is cut off by
    // size, because the frame characters take several bytes and a cut at 80 would fall inside the
    // row.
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
    // No key comes first: without a topic the program opens the list itself. The first and last of
    // these rows show the help page still standing around the list box.
    Look(list, 6, 19);
    LookAttributes(listAttributes, 7, 19);
    rig->Type(key::kF1);
    Look(help, 7, 17);
    LookAttributes(helpAttributes, 8, 17);
    // Enter has to close the list's help box and nothing else. The look after it must give the
    // same rows as the first one, so whatever the box covered is put back.
    rig->Type(key::kEnter);  // OK
    Look(afterHelp, 6, 19);
    rig->Type(key::kEsc);  // the list, and with it the viewer
    Look(start, 9, 9);
    rig->Type(key::kEsc);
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
    // In the list, white on black is the colour of the topics not selected, though the same letter
    // F marks a focused button elsewhere. The selected topic is the row of 21 c cells, starting at
    // offset 26.
    std::string rows = "ddd.ydddddddd.ddddddddddddFFFFFFFFFFFFFFFFFFFFFdddddddddddddddddddddddddddyddddd\n";
    std::string plain = "ddd.ydddddddd.ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddyddddd\n";
    // Thirteen rows, 7 to 19. The labels under the list are blue on green, and Ok alone is white
    // on green.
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
    // The help box's focused OK button shows as F cells again, and the shadow of the box falls on
    // the list beneath it.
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

// Two moves down from the first topic lead to the third. The second move and the Enter are typed
// in one step, together with the change to the file.
TEST_F(VqGuideTest, ATopicChosenInTheListIsReadAndShownAndTheListReopensAtIt) {
    WriteHelp(FiveTopics());
    std::string clock, again, againAttributes;
    const uint16_t kDown = Extended(scan::kDown);
    rig->Type(kDown);
    Then([&] {
        rig->machine.TypeKeys({kDown, key::kEnter});
        // Read afresh: the file as it is now.
        rig->machine.Files().Remove("C:\\VQGUIDE.HLP");
        std::string text = FiveTopics();
        WriteHelp(text.replace(text.find("Tick."), 5, "Tick.\r\nTicking."));
    });
    Look(clock, 5, 8);
    rig->Type(kT);
    Look(again, 9, 13);
    LookAttributes(againAttributes, 9, 13);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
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
    // A row of attributes is 81 bytes with its newline, so 81 * 2 skips rows 9 and 10 and reaches
    // row 11, the third topic. Offset 26 and length 21 are the inside of the list.
    EXPECT_EQ(againAttributes.substr(81 * 2 + 26, 21), std::string(21, 'c')) << againAttributes;
}

// 50 topics, one with a title too long for the box: the box widens to
// columns 5-70 and its items are cut to 60 characters.
std::string FiftyTopics() {
    std::vector<std::string> lines = {"\\\\HELPFILE//"};
    for (int i = 1; i <= 50; ++i) {
        std::string title = "Topic " + std::to_string(i);
        // The finished title has 64 characters. The list shows 59 of them, which with the blank in
        // front makes the 60 of an item.
        if (i == 7) title += " with a title long enough to widen the list box of topics";
        lines.insert(lines.end(), {".T" + std::to_string(i) + " " + title, "Text of topic " + std::to_string(i)});
    }
    return HelpFile(lines);
}

// Builds rows 6 to 17 of the screen: eleven topics starting at `first`, blank rows once `last` is
// passed, and the lower edge with its marker.
std::string ListPage(int first, int last, const std::string& marker) {
    std::string rows;
    for (int i = first; i < first + 11; ++i) {
        std::string text = i > last ? "" : i == 7 ? "Topic 7 with a title long enough to widen the list box of t" : "Topic " + std::to_string(i);
        text.resize(61, ' ');
        // The list covers the help page up to column 70, and the right end of the page still shows
        // beside it. On the tenth row that is the tail of "[End of Help]", hence the "p]".
        rows += "░░░░║│ " + text + "│║" + (i == first + 9 ? "p]  " : "    ") + "║░░░░░\n";
    }
    std::string edge;
    // The edge is 62 columns between its corners: dashes, the marker and one more dash.
    // "[More...]" has 9 characters, so 52 dashes go before it.
    for (size_t i = 0; i < 62 - marker.size() - 1; ++i) edge += "─";
    return rows + "░░░░║└" + edge + marker + "─┘║    ║░░░░░\n";
}

// End and Home work in two stages: first to the edge of the page, and from there to the end of the
// list. That is why End is typed twice before the last page is looked at.
TEST_F(VqGuideTest, ALongListPagesWithMoreAndEndOfListAndHomeAndEndGoToThePageThenTheList) {
    WriteHelp(FiftyTopics());
    const uint16_t kEnd = Extended(scan::kEnd), kHome = Extended(scan::kHome);
    std::string frame, first, lastOnly, second, firstAgain, labels, selected;
    Look(frame, 4, 5);
    Look(first, 6, 17);
    Look(labels, 18, 20);
    rig->Type(kEnd);
    LookAttributes(selected, 16, 16);
    rig->Type(kEnd);
    Look(lastOnly, 6, 17);
    // The last page holds one topic, so the selection is already on its first row and a single
    // Home goes to the top of the list. PgDn then moves on by eleven, to topic 12.
    rig->Type(kHome);
    rig->Type(kPgDn);
    Look(second, 6, 17);
    rig->Type(kPgUp);
    Look(firstAgain, 6, 17);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    // The wide list box starts one row above the help box and covers its left part, leaving the
    // help box's right corner visible.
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
// Each page's first line and the marker below it, PgDn after PgDn.
TEST_F(VqGuideTest, PagesFollowTheTopicsLengthUpToItsFirst101Lines) {
    struct Case {
        int lines;
        std::vector<std::string> pageStarts;  // the last page's marker says End of Help
    } cases[] = {
        {9, {"Line 1"}},
        {10, {"Line 1", "Line 10"}},
        {150, {"Line 1", "Line 10", "Line 19", "Line 28", "Line 37", "Line 46", "Line 55", "Line 64", "Line 73",
               "Line 82", "Line 91", "Line 100"}},
        {0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines");
        Fresh();
        std::vector<std::string> lines = {"\\\\HELPFILE//", ".MAIN Main"};
        for (const std::string& line : Numbered("Line ", c.lines)) lines.push_back(line);
        // The empty line and the line of blanks before the next header must not count as text. If
        // they did, the topic of 9 lines would have 11 and get a second page.
        lines.insert(lines.end(), {"", "   ", ".NEXT Next", "Not MAIN's."});
        WriteHelp(HelpFile(lines));
        // One entry more than there are pages, for the look taken after PgDn was pressed on the
        // last page.
        std::vector<std::string> firsts(c.pageStarts.size() + 1), markers(c.pageStarts.size() + 1);
        for (size_t page = 0; page <= c.pageStarts.size(); ++page) {
            // `page` is captured by value because the steps run inside Start, when the loop is
            // long over. The vectors are captured by reference and outlive the run.
            Then([&, page] {
                // ScreenRow gives one byte for each cell, so offset 5 and length 69 are exactly
                // the inside of the help box.
                std::string row = rig->machine.ScreenRow(6).substr(5, 69);
                // A row of nothing but blanks is taken whole, and the next line then strips it to
                // an empty string, as the case without lines expects.
                firsts[page] = row.substr(row.find_first_not_of(' ') == std::string::npos ? 0 : row.find_first_not_of(' '));
                while (!firsts[page].empty() && firsts[page].back() == ' ') firsts[page].pop_back();
                // The 13 columns are as wide as "[End of Help]". The shorter "[More...]" ends in
                // the same column, so it comes with four blanks in front.
                markers[page] = rig->machine.ScreenRow(15).substr(59, 13);
                rig->machine.TypeKeys({kPgDn});
            });
        }
        rig->Type(key::kEsc);
        rig->Type(key::kEsc);
        EXPECT_EQ(Start(" main"), 0);
        for (size_t page = 0; page < c.pageStarts.size(); ++page) {
            EXPECT_EQ(firsts[page], c.pageStarts[page]) << "page " << page + 1;
            bool last = page + 1 == c.pageStarts.size();
            EXPECT_EQ(markers[page], last ? "[End of Help]" : "    [More...]") << "page " << page + 1;
        }
        // The look after the last PgDn must show the same first line as the last page did.
        EXPECT_EQ(firsts.back(), c.pageStarts.back()) << "PgDn on the last page stays there";
    }
}

// The longest line sets the margin for the whole topic. With 90 characters there is no room for a
// margin, so the short line starts in the first column as well.
TEST_F(VqGuideTest, LinesLongerThanTheBoxStartInColumnOneAndStopAtItsEdgeAndTheBlockSharesTheirMargin) {
    std::string ninety;
    for (int i = 0; i < 9; ++i) ninety += "0123456789";
    WriteHelp(HelpFile({"\\\\HELPFILE//", ".LONG Long lines", ninety, "\tshort"}));
    std::string page;
    Look(page, 6, 8);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
    EXPECT_EQ(Start(" long"), 0);
    // The first 69 of the 90 digits are shown and the others are dropped, not wrapped to the next
    // row. The tab takes a single cell and is not expanded.
    EXPECT_EQ(page, "░░░░║" + ninety.substr(0, 69) + "║░░░░░\n" +
                        "░░░░║¿short                                                               ║░░░░░\n"
                        "░░░░║                                                                     ║░░░░░\n")
        << "a tab is a character like any other";
}

// The help box's top row with its title.
std::string HelpBoxTop(const std::string& title) {
    std::string row = "░░░░╓───" + title;
    // The box is 71 columns wide. The corner and three dashes before the title and the corner at
    // the end take 5, so a title of 16 characters is followed by 50 dashes. The title has to be
    // ASCII and no longer than 66 characters, or the unsigned count wraps.
    for (size_t i = 0; i < 71 - 5 - title.size(); ++i) row += "─";
    return row + "╖░░░░░\n";
}

// Row 5 is enough to tell the screens apart: it is the top of the help box while the viewer is
// open, and plain shade on the start page.
TEST_F(VqGuideTest, KeysOnTheHelpPageAndTheStartPage) {
    struct Case {
        const char* name;
        const char* tail;
        std::vector<uint16_t> keys;  // each when the program next waits
        std::string row5;            // then; empty: the last key ended the program
        std::vector<uint16_t> closing;
    } cases[] = {
        {"F1 on a help page does nothing", " main", {key::kF1}, HelpBoxTop("Main help screen"), {key::kEsc, key::kEsc}},
        {"Tab to CANCEL and Enter closes the viewer", " main", {kTab, key::kEnter}, kShadeRow + "\n", {key::kEsc}},
        {"Enter on Help opens the viewer again on the start topic", " copy", {key::kEsc, key::kEnter},
         HelpBoxTop("Copying files"), {key::kEsc, key::kEsc}},
        {"T opens the list, Esc there closes the viewer", " copy", {kT, key::kEsc}, kShadeRow + "\n", {key::kEsc}},
        {"Tab to Cancel and Enter on the start page ends the program", " copy", {key::kEsc, kTab, key::kEnter}, "", {}},
        {"Esc on the start page ends the program", " copy", {key::kEsc, key::kEsc}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        WriteHelp(FiveTopics());
        for (uint16_t k : c.keys) rig->Type(k);
        std::string row;
        // When the keys have already ended the program there is no further wait, and a look queued
        // here would be left over and make Start report it.
        if (!c.row5.empty()) Look(row, 5, 5);
        for (uint16_t k : c.closing) rig->Type(k);
        EXPECT_EQ(Start(c.tail), 0);
        EXPECT_EQ(row, c.row5);
    }
}

// One run goes through list, help page and start page by mouse alone. The coordinates are column,
// then row, and depend on where the boxes stand, so a change of layout has to be followed here.
TEST_F(VqGuideTest, TheMouseClicksButtonsRowsAndLabelsAndARightClickIsEsc) {
    WriteHelp(FiveTopics());
    std::string chosen, reopened, start, main, second;
    rig->Click(30, 11);  // the list's third row: selected, not chosen
    rig->Click(36, 15);  // "  Ok  "
    Look(chosen, 5, 5);
    rig->Click(64, 17);  // Topics
    rig->LookAttributes(reopened, kLegend, 11, 11);
    // Row 3 lies above both the list and the help box, so a right click counts as Esc wherever the
    // pointer is. As with Esc in the list, the viewer closes too.
    rig->RightClick(40, 3);
    Look(start, 5, 5);
    rig->Click(29, 12);  // Help
    Look(main, 5, 5);
    rig->Click(32, 17);  // PgDn
    Look(second, 6, 6);
    rig->Click(48, 17);  // CANCEL
    // This ends the program, so no step may follow it.
    rig->Click(53, 12);  // Cancel
    EXPECT_EQ(Start("", true), 0);
    EXPECT_EQ(chosen, HelpBoxTop("Waiting for a time"));
    // The looked-at text is row 11 alone, so no rows have to be skipped before offset 26.
    EXPECT_EQ(reopened.substr(26, 21), std::string(21, 'c')) << "the list opens at the topic shown";
    EXPECT_EQ(start, kShadeRow + "\n");
    EXPECT_EQ(main, HelpBoxTop("Main help screen"));
    EXPECT_EQ(second, "░░░░║                           Main line 10                              ║░░░░░\n");
    // The program has to undo each showing of the pointer and remove its handler before it ends.
    // The driver stays in memory and would otherwise go on calling code that is gone.
    EXPECT_EQ(rig->machine.MousePointerLevel(), -1) << "the pointer hidden again, as the driver started";
    EXPECT_EQ(rig->machine.MouseHandler().segment, 0) << "no event handler left with the driver";
}

// There are three ways to have no mouse: a null vector, a vector to a routine that returns at
// once, and a driver that does not answer the reset. In each of them the keyboard must still lead
// to the second topic.
TEST_F(VqGuideTest, WithoutAMouseDriverKeysDoEverything) {
    enum class Driver { VectorNull, VectorAtAnIret, NoMouseAnswer };
    for (Driver driver : {Driver::VectorNull, Driver::VectorAtAnIret, Driver::NoMouseAnswer}) {
        SCOPED_TRACE(int(driver));
        Fresh();
        vpc::VirtualPc& machine = rig->machine;
        WriteHelp(FiveTopics());
        if (driver == Driver::VectorNull) machine.SetVector(pc::interrupt::kMouse, platform::FarPtr{0, 0});
        if (driver == Driver::VectorAtAnIret) {
            // The one instruction at 0050:0100 returns from the interrupt straight away. FarPtr
            // takes the offset first, while Byte takes the segment first.
            machine.Byte(0x0050, 0x0100) = pc::opcode::kIret;
            machine.SetVector(pc::interrupt::kMouse, platform::FarPtr{0x0100, 0x0050});
        }
        if (driver == Driver::NoMouseAnswer) {
            vpc::MouseSetup none;
            none.answersReset = false;
            machine.InstallMouse(none);
        }
        std::string chosen;
        const uint16_t kDown = Extended(scan::kDown);
        rig->Type(kDown);
        rig->Type(key::kEnter);
        Look(chosen, 5, 5);
        rig->Type(key::kEsc);
        rig->Type(key::kEsc);
        EXPECT_EQ(Start(""), 0);
        EXPECT_EQ(chosen, HelpBoxTop("Copying files"));
        // With the first two vectors no mouse call may be made, so the program has to examine the
        // vector before it uses it. In the third case the unanswered reset must be the last call.
        EXPECT_EQ(machine.MouseCalls(), driver == Driver::NoMouseAnswer ? 1u : 0u) << "only the reset, once";
    }
}

TEST_F(VqGuideTest, TheGreyPgDnPagesWithAndWithoutTheEnhancedKeyboardServices) {
    // The separate PgDn key has the same scan code as the one on the number pad but a prefix where
    // the character would be. The program must treat the two alike.
    const uint16_t kGreyPgDn = key::Word(scan::kPageDown, pc::keyboard::kEnhancedPrefix);
    for (bool enhanced : {true, false})
        for (uint16_t pageDown : {kPgDn, kGreyPgDn}) {
            SCOPED_TRACE(std::string(enhanced ? "enhanced, " : "classic, ") + (pageDown == kPgDn ? "pad" : "grey"));
            Fresh();
            rig->machine.SetEnhancedKeyboard(enhanced);
            WriteHelp(FiveTopics());
            std::string second;
            rig->Type(pageDown);
            Look(second, 6, 6);
            rig->Type(key::kEsc);
            rig->Type(key::kEsc);
            EXPECT_EQ(Start(" main"), 0);
            EXPECT_EQ(second, "░░░░║                           Main line 10                              ║░░░░░\n");
        }
}

// The keyboard queue holds 15 keys. With 14 typed ahead F1 still fits and
// T is dropped: the viewer shows MAIN, not the list. With 15 neither is
// stored and the keys typed ahead all arrive: the last, Esc, ends the
// program on its start page.
TEST_F(VqGuideTest, KeysTypedAheadAreKeptAndWhatDoesNotFitBehindThemIsDropped) {
    const uint16_t kRight = Extended(scan::kRight);
    std::vector<uint16_t> fourteen(14, kRight);
    WriteHelp(FiveTopics());
    // The keys are typed before Start, so they are in the queue when the program adds its own
    // behind them.
    rig->machine.TypeKeys(fourteen);
    std::string page;
    // Row 7 settles it: the list would have its top edge there, while the help page has its second
    // line.
    Look(page, 7, 7);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    EXPECT_EQ(page, "░░░░║                           Main line 2                               ║░░░░░\n");

    Fresh();
    WriteHelp(FiveTopics());
    std::vector<uint16_t> fifteen = fourteen;
    fifteen.push_back(key::kEsc);
    // With the queue full, the Esc in fifteenth place ends the program before it has to wait. One
    // poll beyond the typed keys would throw, because the script is empty.
    rig->machine.TypeKeys(fifteen);
    EXPECT_EQ(Start(""), 0) << "no wait for a key: the script is empty";
    EXPECT_EQ(rig->machine.StdOutBytes(), kBannerOutput);
}

// F1 and T go behind the keys typed ahead; a program ended by those keys
// takes its own two back and leaves the user's.
TEST_F(VqGuideTest, KeysItTypedForItselfAndNeverReadAreTakenBackTheUsersStay) {
    struct Case {
        std::vector<uint16_t> typed;
        std::vector<uint16_t> left;
    };
    // In the second case the queue holds Esc, X, F1 and T. The program reads the Esc and ends, and
    // of the other three only the X may remain.
    const Case cases[] = {
        {{key::kEsc}, {}},
        {{key::kEsc, key::kX}, {key::kX}},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteHelp(FiveTopics());
        rig->machine.TypeKeys(c.typed);
        EXPECT_EQ(Start(""), 0);
        vpc::VirtualPc& machine = rig->machine;
        // Reads a 16-bit word of the BIOS data area, low byte first, as the PC stores it.
        auto word = [&machine](uint16_t offset) {
            return uint16_t(machine.Byte(pc::bios::kDataSegment, offset) |
                            machine.Byte(pc::bios::kDataSegment, uint16_t(offset + 1)) << 8);
        };
        std::vector<uint16_t> left;
        // Walks the BIOS keyboard ring from the head to the tail; when the two are equal the queue
        // is empty. The end offset lies just past the last word, so reaching it leads back to the
        // start of the buffer.
        for (uint16_t at = word(pc::bios::kKeyboardHead); at != word(pc::bios::kKeyboardTail);
             at = at + 2 == pc::bios::kKeyboardBufferEnd ? pc::bios::kKeyboardBufferStart : uint16_t(at + 2))
            left.push_back(word(at));
        EXPECT_EQ(left, c.left) << c.typed.size() << " typed";
    }
}

// What the screen held before the run: a character and an attribute that
// change from cell to cell, rows 1-`rows` but for an empty row where the
// cursor stands.
void FillScreen(vpc::VirtualPc& machine, uint8_t rows, uint8_t cursorRow) {
    for (uint16_t row = 1; row <= rows; ++row)
        for (uint16_t column = 1; column <= 80; ++column) {
            // Each cell is two bytes, the character and then its attribute, in rows of 80. Row 2,
            // column 1 is therefore at offset 160.
            uint16_t cell = uint16_t(((row - 1) * 80 + column - 1) * 2);
            bool blank = row == cursorRow;
            machine.Byte(kColourSegment, cell) = blank ? ' ' : uint8_t('A' + (row + column) % 26);
            // Neighbouring cells differ in both bytes, so a picture put back one column off would
            // be noticed. The attribute stays below 128, which leaves the top bit clear.
            machine.Byte(kColourSegment, uint16_t(cell + 1)) = blank ? attribute::kNormal : uint8_t((row * 7 + column) % 128);
        }
    // The BIOS keeps the cursor's column in the first byte and its row in the second, both counted
    // from 0. Row 20 is stored as 19.
    machine.Byte(pc::bios::kDataSegment, kBiosCursor) = 0;
    machine.Byte(pc::bios::kDataSegment, kBiosCursor + 1) = uint8_t(cursorRow - 1);
}

// The screen is recorded before the run and compared after it. On 50 rows the desktop covers the
// whole screen, but the rows from 26 down are expected to keep it, since just the first 25 are put
// back.
TEST_F(VqGuideTest, TheScreenTheCursorAndItsShapeAreAsFoundAfterwardsAndOnFiftyRowsOnlyTheFirst25ComeBack) {
    for (uint8_t rows : {25, 50}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Fresh();
        vpc::VirtualPc& machine = rig->machine;
        machine.SetVideo(kColour80, rows);
        machine.SetStdOut(vpc::StdOut::File);  // the banner lines stay off the screen
        FillScreen(machine, rows, 20);
        platform::Registers shape{};
        shape.setAh(kSetCursorType);
        // The start and end lines of the cursor go in the two halves of CX, here 11 and 12. The
        // same value is expected after the program has ended.
        shape.cx = 0x0B0C;
        machine.CallInterrupt(pc::interrupt::kVideo, shape);
        std::vector<std::string> before, beforeAttributes;
        for (uint8_t row = 1; row <= rows; ++row) {
            before.push_back(machine.ScreenRow(row));
            beforeAttributes.push_back(machine.ScreenAttributes(row));
        }
        WriteHelp(FiveTopics());
        std::string lastRow, lastAttributes;
        rig->Type(key::kEsc);
        Look(lastRow, rows, rows);
        rig->LookAttributes(lastAttributes, kLegend, rows, rows);
        rig->Type(key::kEsc);
        EXPECT_EQ(Start(" copy"), 0);
        EXPECT_EQ(lastRow, kShadeRow + "\n") << "the desktop fills every row";
        EXPECT_EQ(lastAttributes, std::string(80, 'd') + "\n");
        for (uint8_t row = 1; row <= rows; ++row) {
            // Rows within the first 25 must match the recorded cells in both text and colour. The
            // later rows are compared with the desktop pattern instead.
            if (row <= 25) {
                EXPECT_EQ(machine.ScreenRow(row), before[row - 1]) << "row " << int(row);
                EXPECT_EQ(machine.ScreenAttributes(row), beforeAttributes[row - 1]) << "row " << int(row);
            } else {
                EXPECT_EQ(screen_text::Rows(machine, row, row), kShadeRow + "\n") << "row " << int(row);
            }
        }
        EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, kBiosCursor), 0);
        EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, kBiosCursor + 1), 19);
        EXPECT_EQ(machine.CursorShape(), 0x0B0C);
    }
}

// The index is read once a viewing: a topic added to the file meanwhile
// shows only once the viewer is opened again.
TEST_F(VqGuideTest, TheTopicListIsReadOnceAViewingAndAfreshTheNextTime) {
    WriteHelp(FiveTopics());
    // The new header goes behind the last line of FiveTopics, which ends with a line break, and so
    // becomes a sixth topic.
    auto addTopic = [this] {
        rig->machine.Files().Remove("C:\\VQGUIDE.HLP");
        WriteHelp(FiveTopics() + ".LATE Added meanwhile\r\nLate.\r\n");
    };
    std::string sameViewing, nextViewing;
    // The list is already on the screen at the first wait, so its titles were read before the file
    // changes. The Enter then chooses the first topic, which is read from the new file.
    Then([&] {
        addTopic();
        rig->machine.TypeKeys({key::kEnter});  // MAIN again, read afresh
    });
    rig->Type(kT);
    Look(sameViewing, 13, 13);
    rig->Type(key::kEsc);  // the viewer closes
    rig->Type(key::kEnter);  // Help: a new viewing
    // The viewer opened from the start page shows MAIN without the list, so T has to be typed this
    // time.
    rig->Type(kT);
    Look(nextViewing, 13, 13);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    // Row 13 is the last of five topics in the old list. With six topics it is again the last, so
    // the list must have grown upwards by a row.
    EXPECT_EQ(sameViewing, "░░░░║         ║          │ Exit codes          │           ║              ║░░░░░\n");
    EXPECT_EQ(nextViewing, "░░░░║         ║          │ Added meanwhile     │           ║              ║░░░░░\n");
}

// The topic index is read through a second open of the file; when that one
// fails the program ends with the run time's report of the DOS error.
TEST_F(VqGuideTest, AFileThatCannotBeOpenedForTheTopicListEndsTheProgramWithARunTimeError) {
    WriteHelp(FiveTopics());
    // The final argument lets the first matching open through and makes the second one fail, so
    // MAIN can still be read and the failure falls on the index.
    rig->machine.Files().FailCall(pc::dos::kOpen, pc::dos::kErrorAccessDenied, "VQGUIDE.HLP", 2);
    // No steps are queued, since the program ends before it first waits. The DOS error number 5 is
    // both the exit code and the number in the message.
    EXPECT_EQ(Start(""), pc::dos::kErrorAccessDenied);
    std::string output = rig->machine.StdOutBytes();
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // output begins. It is an ASSERT because the length check below makes no sense without that
    // beginning.
    ASSERT_EQ(output.rfind(kBannerOutput + "Runtime error 5 at ", 0), 0u) << output;
    // The address changes with where the code is loaded, so only its length is checked, four
    // digits on either side of the colon.
    EXPECT_EQ(output.size(), kBannerOutput.size() + std::string("Runtime error 5 at SSSS:OOOO.\r\n").size()) << output;
}

// The list holds the first 101 of 120 topics, all of them in the near heap
// beside the index and the saved screens.
TEST_F(VqGuideTest, AListOf120TopicsHoldsTheFirst101) {
    std::vector<std::string> lines = {"\\\\HELPFILE//"};
    for (int i = 1; i <= 120; ++i) lines.insert(lines.end(), {".T" + std::to_string(i) + " Topic " + std::to_string(i), "Text"});
    WriteHelp(HelpFile(lines));
    const uint16_t kEnd = Extended(scan::kEnd);
    std::string last;
    // The first End selects the last row of the page, and the second goes to a page holding just
    // the last topic kept. That topic therefore stands in row 6.
    rig->Type(kEnd);
    rig->Type(kEnd);
    Look(last, 6, 6);
    rig->Type(key::kEsc);
    rig->Type(key::kEsc);
    EXPECT_EQ(Start(""), 0);
    // Both frame lines are part of the text searched for, so a longer number or a cut title would
    // not match.
    EXPECT_NE(last.find("│ Topic 101     │"), std::string::npos) << last << "End, End: the page of the last entry kept";
}
}  // namespace
