// The pick list on the virtual PC: its pages as the user sees them, the
// keys and clicks that move through it, dragging the selection bar with its
// pauses timed on the machine's clock, the results it leaves, NoHelpBox, and
// what Done puts back.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DialogRig.h"
#include "Keys.h"
#include "runtime/Heap.h"
#include "screen/PickList.h"

namespace {

using namespace pc::video;
namespace scan = pc::keyboard::scan;

constexpr uint8_t Attr(uint8_t fore, uint8_t back) { return uint8_t(back << attribute::kBackgroundShift | fore); }
const std::map<uint8_t, char> kLegend = {
    // S: the selection bar, and a button's frame.
    {Attr(colour::kWhite, colour::kBlue), 'b'},   {Attr(colour::kWhite, colour::kCyan), 'S'},
    {Attr(colour::kWhite, colour::kBlack), 'r'},  {Attr(colour::kBlue, colour::kGreen), 'g'},
    {Attr(colour::kWhite, colour::kGreen), 'o'},  {Attr(colour::kYellow, colour::kBlue), 'y'},
    {Attr(colour::kLightGrey, colour::kBlack), '.'}, {Attr(colour::kWhite, colour::kRed), 'a'},
    {Attr(colour::kBlack, colour::kCyan), 'c'},
};

constexpr uint16_t Extended(uint8_t scanCode) { return key::Word(scanCode, 0); }
const uint16_t kUp = Extended(scan::kUp), kDown = Extended(scan::kDown), kPgUp = Extended(scan::kPageUp),
               kPgDn = Extended(scan::kPageDown), kHome = Extended(scan::kHome), kEnd = Extended(scan::kEnd);

std::string ItemText(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "Topic %02d", n);
    return text;
}

// A list of `items` in the box (15, 3)-(60, 21): 12 rows a page, the rows at
// columns 30-44 of rows 5-16, the control lines on rows 18 and 20.
struct ListRun {
    int items = 20;
    uint16_t start = 0;    // SetStart, when not 0
    bool data = false;     // every odd item gets the data string "data N"
    HelpProcedure help = nullptr;
    // The virtual PC takes a program's first look at the tick count, with
    // no time passed before it, for a wait on the next tick; a moment of
    // timer reads first keeps a timed test's first pause to its own length.
    bool clockRunning = false;
    uint16_t pickIndex = 0xFFFF;
    std::string pickText = "?", pickData = "?";
};

void RunList(DialogRig& rig, ListRun& run) {
    rig.Run([&] {
        if (run.clockRunning) ScrDelay(1);
        PickList* list = PickList::Init(0, 3, 0, 21, "Topics", run.help);
        for (int i = 1; i <= run.items; ++i) {
            list->AddItem(ItemText(i).c_str());
            if (run.data && i % 2 == 1) list->SetItemData(("data " + std::to_string(i)).c_str());
        }
        if (run.start != 0) list->SetStart(run.start);
        list->Run();
        run.pickIndex = PickIndex;
        run.pickText = std::string(PickText.Chars(), PickText.Length());
        run.pickData = std::string(PickData.Chars(), PickData.Length());
        list->Done();
    });
}

// The box, rows 3-21 and columns 15-60, as each page shows it.
TEST(PickListTest, APageShowsItsRowsTheMarkerInTheFrameAndOnlyTheControlsThatApply) {
    struct Case {
        const char* name;
        int items;
        std::vector<uint16_t> keys;
        const char* screen;
        const char* attributes;
    } cases[] = {
        {"the first of two pages", 20, {},
             "╓───Topics───────────────────────────────────╖\n"
             "║             ┌───────────────┐              ║\n"
             "║             │ Topic 01      │              ║\n"
             "║             │ Topic 02      │              ║\n"
             "║             │ Topic 03      │              ║\n"
             "║             │ Topic 04      │              ║\n"
             "║             │ Topic 05      │              ║\n"
             "║             │ Topic 06      │              ║\n"
             "║             │ Topic 07      │              ║\n"
             "║             │ Topic 08      │              ║\n"
             "║             │ Topic 09      │              ║\n"
             "║             │ Topic 10      │              ║\n"
             "║             │ Topic 11      │              ║\n"
             "║             │ Topic 12      │              ║\n"
             "║             └─────[More...]─┘              ║\n"
             "║         PgUp   Home    Ok    Cancel        ║\n"
             "║                                            ║\n"
             "║         PgDn   End    Help   ↑   ↓         ║\n"
             "╚════════════════════════════════════════════╝\n",
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbSSSSSSSSSSSSSSSbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbyyyyyyyyybbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbggggggbggggggboooooobggggggggbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbggggggbggggggbggggggbgggbgggbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"},
        {"the last page", 20, {kPgDn},
             "╓───Topics───────────────────────────────────╖\n"
             "║             ┌───────────────┐              ║\n"
             "║             │ Topic 13      │              ║\n"
             "║             │ Topic 14      │              ║\n"
             "║             │ Topic 15      │              ║\n"
             "║             │ Topic 16      │              ║\n"
             "║             │ Topic 17      │              ║\n"
             "║             │ Topic 18      │              ║\n"
             "║             │ Topic 19      │              ║\n"
             "║             │ Topic 20      │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             └─[End of List]─┘              ║\n"
             "║         PgUp   Home    Ok    Cancel        ║\n"
             "║                                            ║\n"
             "║         PgDn   End    Help   ↑   ↓         ║\n"
             "╚════════════════════════════════════════════╝\n",
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbSSSSSSSSSSSSSSSbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbyyyyyyyyyyyyybbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbggggggbggggggboooooobggggggggbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbggggggbggggggbggggggbgggbgggbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"},
        {"a list shorter than a page", 5, {},
             "╓───Topics───────────────────────────────────╖\n"
             "║             ┌───────────────┐              ║\n"
             "║             │ Topic 01      │              ║\n"
             "║             │ Topic 02      │              ║\n"
             "║             │ Topic 03      │              ║\n"
             "║             │ Topic 04      │              ║\n"
             "║             │ Topic 05      │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             │               │              ║\n"
             "║             └───────────────┘              ║\n"
             "║            Home    Ok    Cancel            ║\n"
             "║                                            ║\n"
             "║            End    Help   ↑   ↓             ║\n"
             "╚════════════════════════════════════════════╝\n",
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbSSSSSSSSSSSSSSSbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbggggggboooooobggggggggbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbggggggbggggggbgggbgggbbbbbbbbbbbbb\n"
             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        for (uint16_t k : c.keys) rig.Type(k);
        std::string screen, attributes;
        rig.Look(screen, 3, 21, 15, 60);
        rig.LookAttributes(attributes, kLegend, 3, 21, 15, 60);
        rig.Type(key::kEsc);
        ListRun run;
        run.items = c.items;
        RunList(rig, run);
        EXPECT_EQ(screen, c.screen);
        EXPECT_EQ(attributes, c.attributes);
    }
}

TEST(PickListTest, F1WithoutAHelpProcedureShowsNoHelpBoxOverTheListWithOneOkButton) {
    DialogRig rig;
    std::string screen, attributes, afterwards;
    rig.Type(key::kF1);
    rig.Look(screen, 7, 18, 19, 56);
    rig.LookAttributes(attributes, kLegend, 7, 18, 19, 56);
    rig.Type(key::kEnter);
    rig.Look(afterwards, 7, 18, 19, 56);
    rig.Type(kDown);
    rig.Type(key::kEnter);
    ListRun run;
    RunList(rig, run);
    EXPECT_EQ(screen,
              "          │ Topic 03      │           \n"
              "   ╓───Help───────────────────────╖   \n"
              "   ║                              ║   \n"
              "   ║   Sorry, no help available   ║   \n"
              "   ║                              ║   \n"
              "   ║          ╔══════════╗        ║   \n"
              "   ║          ║    OK    ║        ║   \n"
              "   ║          ╚══════════╝        ║   \n"
              "   ║                              ║   \n"
              "   ╚══════════════════════════════╝   \n"
              "          └─────[More...]─┘           \n"
              "      PgUp   Home    Ok    Cancel     \n");
    EXPECT_EQ(attributes,
              "bbbbbbbbbbbrrrrrrrrrrrrrrrbbbbbbbbbbbb\n"
              "bbbaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbb\n"
              "bb.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbb\n"
              "bb.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbb\n"
              "bb.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbb\n"
              "bb.aaaaaaaaaaaSSSSSSSSSSSSaaaaaaaaabbb\n"
              "bb.aaaaaaaaaa.ScrrrrrrrrcSaaaaaaaaabbb\n"
              "bb.aaaaaaaaaa.SSSSSSSSSSSSaaaaaaaaabbb\n"
              "bb.aaaaaaaaaa............aaaaaaaaaabbb\n"
              "bb.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbb\n"
              "bb................................bbbb\n"
              "bbbbbggggggbggggggboooooobggggggggbbbb\n");
    EXPECT_EQ(afterwards,
              "          │ Topic 03      │           \n"
              "          │ Topic 04      │           \n"
              "          │ Topic 05      │           \n"
              "          │ Topic 06      │           \n"
              "          │ Topic 07      │           \n"
              "          │ Topic 08      │           \n"
              "          │ Topic 09      │           \n"
              "          │ Topic 10      │           \n"
              "          │ Topic 11      │           \n"
              "          │ Topic 12      │           \n"
              "          └─────[More...]─┘           \n"
              "      PgUp   Home    Ok    Cancel     \n")
        << "the list as it was under the box";
    EXPECT_EQ(run.pickIndex, 2) << "the list went on after the help";
}

std::vector<uint8_t> helpCalls;
void RecordHelp(uint8_t argument) { helpCalls.push_back(argument); }

std::vector<uint16_t> Times(int n, uint16_t key) { return std::vector<uint16_t>(size_t(n), key); }
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 20 items, 12 rows a page; the keys, then what is chosen.
TEST(PickListTest, KeysMoveThroughRowsAndPagesAndEnterOrEscEndsIt) {
    const std::vector<uint16_t> kEnter = {key::kEnter}, kEsc = {key::kEsc};
    struct Case {
        const char* name;
        uint16_t start;
        std::vector<uint16_t> keys;
        uint16_t index;  // PickIndex; 0: given up
    } cases[] = {
        {"Enter at once chooses the first", 0, kEnter, 1},
        {"Down three times", 0, Times(3, kDown) + kEnter, 4},
        {"Up on the first item does nothing", 0, std::vector<uint16_t>{kUp, kDown} + kEnter, 2},
        {"Down on the last row scrolls by one", 0, Times(12, kDown) + std::vector<uint16_t>{kHome} + kEnter, 2},
        {"Up on row 1 scrolls back by one", 0, Times(12, kDown) + std::vector<uint16_t>{kHome, kUp} + kEnter, 1},
        {"Down stops at the last item", 0, Times(25, kDown) + kEnter, 20},
        {"PgDn keeps the row", 0, std::vector<uint16_t>{kDown, kDown, kPgDn} + kEnter, 15},
        {"PgDn to a shorter page keeps to its rows", 0, Times(10, kDown) + std::vector<uint16_t>{kPgDn} + kEnter, 20},
        {"PgDn on the last page does nothing", 0, std::vector<uint16_t>{kPgDn, kPgDn} + kEnter, 13},
        {"PgUp returns to the first page", 0, std::vector<uint16_t>{kPgDn, kPgUp} + kEnter, 1},
        {"PgUp on the first page does nothing", 0, std::vector<uint16_t>{kDown, kPgUp} + kEnter, 2},
        {"SetStart 13 opens page 2 on its first row", 13, kEnter, 13},
        {"SetStart 12 stays on page 1", 12, kEnter, 12},
        {"SetStart 20", 20, kEnter, 20},
        {"SetStart above the count leaves the start", 21, kEnter, 1},
        {"Home goes to the top of the page", 15, std::vector<uint16_t>{kHome} + kEnter, 13},
        {"Home, Home goes to the first item", 15, std::vector<uint16_t>{kHome, kHome} + kEnter, 1},
        {"End goes to the page's last row", 0, std::vector<uint16_t>{kEnd} + kEnter, 12},
        {"End, End shows the last item alone", 0, std::vector<uint16_t>{kEnd, kEnd} + kEnter, 20},
        {"End, End, then Up scrolls back by one", 0, std::vector<uint16_t>{kEnd, kEnd, kUp} + kEnter, 19},
        {"End on the last page", 13, std::vector<uint16_t>{kEnd, kEnd} + kEnter, 20},
        {"Esc", 0, kEsc, 0},
        {"Esc after moving", 0, std::vector<uint16_t>{kPgDn, kDown} + kEsc, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        for (uint16_t k : c.keys) rig.Type(k);
        ListRun run;
        run.start = c.start;
        RunList(rig, run);
        EXPECT_EQ(run.pickIndex, c.index);
        EXPECT_EQ(run.pickText, c.index == 0 ? "" : ItemText(c.index));
        EXPECT_EQ(run.pickData, "");
    }
}

TEST(PickListTest, ResultsCarryTheDataStringOnlyWhereTheChosenItemHasOne) {
    struct Case {
        std::vector<uint16_t> keys;
        uint16_t index;
        const char* text;
        const char* data;
    } cases[] = {
        {{key::kEnter}, 1, "Topic 01", "data 1"},
        {{kDown, key::kEnter}, 2, "Topic 02", ""},
        {{kPgDn, key::kEnter}, 13, "Topic 13", "data 13"},
        {{key::kEsc}, 0, "", ""},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        for (uint16_t k : c.keys) rig.Type(k);
        ListRun run;
        run.data = true;
        RunList(rig, run);
        EXPECT_EQ(run.pickIndex, c.index) << c.text;
        EXPECT_EQ(run.pickText, c.text);
        EXPECT_EQ(run.pickData, c.data) << c.text;
    }
}

TEST(PickListTest, AnEmptyListReturnsAtOnceAndF1CallsTheHelpProcedureWithZero) {
    // No step given: it must not wait. The box says "Please Wait..." (row
    // 11, from column 30) until Run, which clears it.
    DialogRig empty;
    std::string waiting, cleared;
    uint16_t index = 0xFFFF;
    empty.Run([&] {
        PickList* list = PickList::Init(0, 3, 0, 21, "Topics", nullptr);
        waiting = screen_text::Rows(empty.machine, 11, 11, 16, 59);
        list->Run();
        index = PickIndex;
        cleared = screen_text::Rows(empty.machine, 11, 11, 16, 59);
        list->Done();
    });
    EXPECT_EQ(waiting, "              Please Wait...                \n");
    EXPECT_EQ(cleared, std::string(44, ' ') + "\n");
    EXPECT_EQ(index, 0);

    helpCalls.clear();
    DialogRig rig;
    for (uint16_t k : {key::kF1, kDown, key::kF1, key::kEnter}) rig.Type(k);
    ListRun run;
    run.help = RecordHelp;
    RunList(rig, run);
    EXPECT_EQ(helpCalls, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(run.pickIndex, 2);
}

// Where the labels are: row 18 " PgUp " 24-29, " Home " 31-36, "  Ok  "
// 38-43, " Cancel " 45-52; row 20 " PgDn " 24-29, " End  " 31-36, " Help "
// 38-43, the up arrow 45-47, the down arrow 49-51.
struct Cell {
    uint16_t column, row;
};
constexpr Cell kPgUpLabel{24, 18}, kHomeLabel{36, 18}, kOkLabel{40, 18}, kCancelLabel{52, 18};
constexpr Cell kPgDnLabel{29, 20}, kEndLabel{31, 20}, kHelpLabel{41, 20}, kUpLabel{46, 20}, kDownLabel{49, 20};
Cell ListRow(uint16_t row) { return Cell{35, uint16_t(4 + row)}; }

TEST(PickListTest, AClickOnARowSelectsItAndOneOnALabelActsAsItsKey) {
    enum class Act { Click, RightClick, Key, EnterOver };
    struct Step {
        Act act;
        Cell at;
        uint16_t key = 0;
    };
    auto click = [](Cell at) { return Step{Act::Click, at}; };
    auto press = [](uint16_t k) { return Step{Act::Key, {}, k}; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint16_t index;
        size_t helpCalls = 0;
    } cases[] = {
        {"a row selects, Enter chooses", {click(ListRow(3)), press(key::kEnter)}, 3},
        {"the last row of the page", {click(ListRow(12)), press(kDown), press(key::kEnter)}, 13},
        {"Ok", {click(kOkLabel)}, 1},
        {"Cancel", {click(kCancelLabel)}, 0},
        {"PgDn, then Ok", {click(kPgDnLabel), click(kOkLabel)}, 13},
        {"PgDn, PgUp, Ok", {click(kPgDnLabel), click(kPgUpLabel), click(kOkLabel)}, 1},
        {"End", {click(kEndLabel), press(key::kEnter)}, 12},
        {"Home", {press(kDown), press(kDown), click(kHomeLabel), press(key::kEnter)}, 1},
        {"the arrows", {click(kDownLabel), click(kDownLabel), click(kUpLabel), press(key::kEnter)}, 2},
        {"Help keeps the list open", {click(kHelpLabel), press(kDown), press(key::kEnter)}, 2, 1},
        {"a right click is Esc", {press(kDown), {Act::RightClick, ListRow(5)}}, 0},
        {"between labels, nothing", {click({30, 18}), click({44, 20}), press(key::kEnter)}, 1},
        {"on the frame, nothing", {click(ListRow(0)), click({29, 8}), press(key::kEnter)}, 1},
        {"a blank row of the last page, nothing", {click(kPgDnLabel), click(ListRow(10)), press(key::kEnter)}, 13},
        {"Enter over Cancel is still Enter", {press(kDown), {Act::EnterOver, kCancelLabel}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helpCalls.clear();
        DialogRig rig;
        for (const Step& step : c.steps) {
            switch (step.act) {
                case Act::Click: rig.Click(step.at.column, step.at.row); break;
                case Act::RightClick: rig.RightClick(step.at.column, step.at.row); break;
                case Act::Key: rig.Type(step.key); break;
                case Act::EnterOver:
                    rig.Then([&rig, step] {
                        rig.MoveTo(step.at.column, step.at.row, 0);
                        rig.machine.TypeKeys({key::kEnter});
                    });
            }
        }
        ListRun run;
        run.help = RecordHelp;
        RunList(rig, run);
        EXPECT_EQ(run.pickIndex, c.index);
        EXPECT_EQ(helpCalls.size(), c.helpCalls);
    }
}

// The left button goes down on the selected row and the pointer moves, held,
// to another row. A watched row of the list is noted, with the machine's
// time, each time it changes; after so many changes the button is let go.
TEST(PickListTest, DraggingTheBarOntoTheFrameScrollsWithPausesOf300200And100MsThenAtFullSpeed) {
    struct Case {
        const char* name;
        uint16_t start;
        std::vector<uint16_t> keysBefore;
        uint16_t pressRow;
        Cell dragTo;
        uint16_t watchRow;  // of the list
        int changes;        // 0: let go at the next poll
        std::vector<int> pausesMs;
        uint16_t index;
    } cases[] = {
        {"onto the frame row above", 13, {}, 1, ListRow(0), 1, 5, {300, 200, 100, 0}, 8},
        {"onto the frame row below", 0, {kEnd}, 12, ListRow(13), 12, 5, {300, 200, 100, 0}, 17},
        {"down within the list, no pauses", 0, {}, 1, ListRow(4), 4, 1, {}, 4},
        {"up within the list, no pauses", 4, {}, 4, ListRow(1), 1, 1, {}, 1},
        {"off the list's columns, nothing", 0, {}, 1, {60, 7}, 0, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        for (uint16_t k : c.keysBefore) rig.Type(k);
        std::vector<uint64_t> changedAt;
        std::string watched;
        auto row = [&] {
            uint8_t r = uint8_t(ListRow(c.watchRow).row);
            return screen_text::Rows(rig.machine, r, r, 30, 44) +
                   screen_text::Attributes(rig.machine, kLegend, r, r, 30, 44);
        };
        uint64_t pressedAt = 0;
        rig.Then([&] {
            rig.Press(35, ListRow(c.pressRow).row);
            rig.MoveTo(c.dragTo.column, c.dragTo.row, pc::mouse::kButtonLeft);
            pressedAt = rig.machine.Microseconds();
            if (c.changes == 0) return;
            rig.releasing = 0;
            watched = row();
            rig.placingWatcher = [&] {
                if (int(changedAt.size()) == c.changes || row() == watched) return;
                watched = row();
                changedAt.push_back(rig.machine.Microseconds());
                if (int(changedAt.size()) == c.changes)
                    rig.machine.MoveMouse(pc::mouse::kEventLeftReleased, 0, rig.pointerX, rig.pointerY);
            };
        });
        rig.Type(key::kEnter);
        ListRun run;
        run.start = c.start;
        run.clockRunning = true;
        RunList(rig, run);
        ASSERT_EQ(int(changedAt.size()), c.changes);
        std::vector<int> pauses;
        for (size_t i = 1; i < changedAt.size(); ++i) {
            uint64_t microseconds = changedAt[i] - changedAt[i - 1];
            pauses.push_back(int((microseconds + 500) / 1000));
            EXPECT_NEAR(double(microseconds), pauses.back() * 1000.0, 100.0) << "pause " << i;
        }
        EXPECT_EQ(pauses, c.pausesMs);
        if (!changedAt.empty()) {
            EXPECT_LT(changedAt[0] - pressedAt, 1000u) << "the first step comes at once";
        }
        EXPECT_EQ(run.pickIndex, c.index);
    }
}

// The bar held still, or dragged against the list's end, is a wait for the
// pointer: each turn gives the processor back, asks nothing of the keyboard
// and draws nothing.
TEST(PickListTest, TheBarHeldStillOrAgainstTheEndGivesTheProcessorBackUntilLetGo) {
    struct Case {
        const char* name;
        int items;
        uint16_t start, pressRow;
        Cell heldAt;
        uint16_t index;
    } cases[] = {
        {"held still on the bar", 20, 2, 2, ListRow(2), 2},
        {"on the frame above the first item", 20, 1, 1, ListRow(0), 1},
        {"on the frame below the last item", 24, 24, 12, ListRow(13), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        std::string before, during;
        uint32_t idleAtPress = 0, heldTurns = 0;
        rig.Then([&] {
            rig.Press(35, ListRow(c.pressRow).row);
            rig.MoveTo(c.heldAt.column, c.heldAt.row, pc::mouse::kButtonLeft);
            rig.releasing = 0;  // held on, whatever is drawn
            before = screen_text::Rows(rig.machine, 3, 21);
            idleAtPress = rig.machine.DosIdleCalls();
            rig.machine.WatchGiveBacks([&] {
                // The press's own turn gives back once, then the drag's begin.
                if (rig.machine.DosIdleCalls() < idleAtPress + 2 || heldTurns == 3) return;
                ++heldTurns;
                during = screen_text::Rows(rig.machine, 3, 21);
                if (heldTurns == 3) rig.machine.MoveMouse(pc::mouse::kEventLeftReleased, 0, rig.pointerX, rig.pointerY);
            });
        });
        rig.Type(key::kEnter);
        ListRun run;
        run.items = c.items;
        run.start = c.start;
        RunList(rig, run);
        EXPECT_EQ(heldTurns, 3u);
        EXPECT_EQ(during, before);
        EXPECT_EQ(run.pickIndex, c.index);
    }
}

// The zones set while a page shows: rows first, with keys 255 downwards,
// then the labels from the next zone on.
TEST(PickListTest, ZonesAreTheRowsThenTheLabels) {
    auto zonesNow = [] {
        std::vector<uint8_t> table(kHotZoneBytes);
        SaveHotZones(table.data());
        std::string text;
        for (size_t i = 0; i < kHotZoneCount; ++i) {
            const uint8_t* z = &table[i * sizeof(HotZone)];
            if (z[0] == 0 && z[1] == 0 && z[2] == 0 && z[3] == 0) break;
            text += std::to_string(z[0]) + "-" + std::to_string(z[1]) + "," + std::to_string(z[2]) +
                    (z[2] == z[3] ? "" : "-" + std::to_string(z[3])) + ":" + std::to_string(z[4]) + " ";
        }
        return text;
    };
    const std::string kLabels = "24-29,18:201 31-36,18:199 38-43,18:13 45-52,18:27 "
                                "24-29,20:209 31-36,20:207 38-43,20:187 45-47,20:200 49-51,20:208 ";
    std::string first, last;
    DialogRig rig;
    rig.Then([&] { first = zonesNow(); });
    rig.Type(kPgDn);
    rig.Then([&] { last = zonesNow(); });
    rig.Type(key::kEsc);
    ListRun run;
    RunList(rig, run);
    std::string rows;
    for (int i = 1; i <= 12; ++i) {
        rows += "30-44," + std::to_string(4 + i) + ":" + std::to_string(256 - i) + " ";
        if (i == 8) {
            EXPECT_EQ(last, rows + kLabels);
        }
    }
    EXPECT_EQ(first, rows + kLabels);
}

TEST(PickListTest, ItemsAndDataOfferedBelow10240FreeBytesAreDropped) {
    DialogRig rig;
    // 32 KB of heap, all of it in reach of near pointers, where items live.
    rig.machine.SetMemoryTop(vpc::layout::kHeapStart + 0x0800);
    rig.Type(kEnd);
    rig.Type(kEnd);
    rig.Type(key::kEnter);
    uint16_t count = 0, index = 0;
    uint32_t freeAfterAdding = 0;
    std::string text, data = "?";
    rig.Run([&] {
        PickList* list = PickList::Init(0, 3, 0, 21, "Topics", nullptr);
        list->AddItem("Topic 01");
        list->SetItemData("first");
        // Exactly 10240 bytes in the largest block: the next item still
        // comes in, and takes them below the limit.
        while (runtime::LargestNearBlock() > 10240) {
            uint32_t over = runtime::LargestNearBlock() - 10240;
            runtime::NearAllocate(uint16_t(over > 0xFFF0 ? 0xFFF0 : over));
        }
        list->AddItem("Topic 02");
        freeAfterAdding = runtime::LargestNearBlock();
        list->SetItemData("dropped");
        list->AddItem("Topic 03");
        count = list->ItemCount;
        list->Run();
        index = PickIndex;
        text = std::string(PickText.Chars(), PickText.Length());
        data = std::string(PickData.Chars(), PickData.Length());
        list->Done();
    });
    EXPECT_LT(freeAfterAdding, 10240u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(text, "Topic 02");
    EXPECT_EQ(data, "");
}

// What the program around the list holds before Init, and again after Done.
TEST(PickListTest, DoneLeavesScreenColoursCursorZonesEnterPickingAndPointerAsInitFoundThem) {
    struct Case {
        const char* name;
        bool pointerShown, cursorShown, enterPicksZone;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"pointer and cursor shown", true, true, true, {kDown, key::kEnter}},
        {"both hidden, Enter picking off", false, false, false, {key::kEsc}},
        {"through NoHelpBox", true, true, true, {key::kF1, key::kEnter, key::kEnter}},
        {"through NoHelpBox, pointer hidden", false, true, true, {key::kF1, key::kEnter, key::kEsc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        bool enterPickingDuring = true;
        rig.Then([&] { enterPickingDuring = EnterPicksZone; });
        for (uint16_t k : c.keys) rig.Type(k);
        Surroundings before, after;
        bool enterPickingAfterRun = !c.enterPicksZone;
        int16_t levelAfterRun = 99;
        rig.Run([&] {
            MouseInit();
            if (c.pointerShown) MouseShow();
            EnterPicksZone = c.enterPicksZone;
            FillDesktop();
            if (c.cursorShown) NormalCursor();
            else HideCursor();
            UseNormal(colour::kYellow, colour::kMagenta);
            ScrWindow(3, 2, 40, 12);
            ScrGoto(7, 4);
            SetHotZone(1, 1, 4, 1, 1, 'q');
            before = Take(rig.machine);
            PickList* list = PickList::Init(0, 3, 0, 21, "Topics", nullptr);
            for (int i = 1; i <= 20; ++i) list->AddItem(ItemText(i).c_str());
            list->Run();
            enterPickingAfterRun = EnterPicksZone;
            levelAfterRun = MouseLevel;
            list->Done();
            after = Take(rig.machine);
        });
        EXPECT_EQ(after, before);
        EXPECT_FALSE(enterPickingDuring);
        EXPECT_EQ(enterPickingAfterRun, c.enterPicksZone) << "Run puts it back";
        EXPECT_EQ(levelAfterRun, -1) << "Run leaves the pointer hidden for Done";
    }
}

TEST(PickListTest, ZeroCoordinatesTakeTheDefaultsTheRightAndBottomOnesFromTheFinalLeftAndTop) {
    struct Case {
        uint8_t x1, y1, x2, y2;
        uint8_t boxX1, boxY1, boxX2, boxY2, rowsPerPage;
    } cases[] = {
        {0, 0, 0, 0, 15, 4, 60, 21, 11},
        {20, 6, 0, 0, 20, 6, 65, 23, 11},
        {0, 2, 70, 0, 15, 2, 70, 19, 11},
        {5, 3, 75, 24, 5, 3, 75, 24, 15},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        uint8_t box[5] = {};
        std::string corner;
        rig.Run([&] {
            PickList* list = PickList::Init(c.x1, c.y1, c.x2, c.y2, "T", nullptr);
            const uint8_t seen[5] = {list->X1, list->Y1, list->X2, list->Y2, list->RowsPerPage};
            std::copy(std::begin(seen), std::end(seen), box);
            corner = screen_text::Rows(rig.machine, list->Y1, list->Y1, list->X1, list->X1);
            list->Done();
        });
        const uint8_t expected[5] = {c.boxX1, c.boxY1, c.boxX2, c.boxY2, c.rowsPerPage};
        EXPECT_TRUE(std::equal(std::begin(box), std::end(box), std::begin(expected)))
            << int(c.x1) << "," << int(c.y1) << "," << int(c.x2) << "," << int(c.y2) << " gave " << int(box[0])
            << "," << int(box[1]) << "," << int(box[2]) << "," << int(box[3]) << " rows " << int(box[4]);
        EXPECT_EQ(corner, "╓\n");
    }
}

}  // namespace
