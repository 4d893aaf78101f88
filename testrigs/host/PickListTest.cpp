// The pick list on the virtual PC: its pages as the user sees them, the
// keys and clicks that move through it, dragging the selection bar with its
// pauses timed on the machine's clock, the results it leaves, NoHelpBox, and
// what Done puts back.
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
    {Attr(colour::kWhite, colour::kBlue), 'b'},   {Attr(colour::kWhite, colour::kCyan), 'S'},  // bar or frame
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
    uint16_t pickIndex = 0xFFFF;
    std::string pickText = "?", pickData = "?";
};

void RunList(DialogRig& rig, ListRun& run) {
    rig.Run([&] {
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

}  // namespace
