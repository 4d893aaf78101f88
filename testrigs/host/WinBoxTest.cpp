// Windows and boxes on the virtual PC's screen: the adapter found at start-up,
// frames in both styles, titles, shadows, the growing box and the saved
// regions that closing a box puts back. Screens are shown as text: rows of
// characters, and rows of attributes as one letter a cell.
#include <string>
#include <vector>

#include "Machine.h"
#include "ScreenText.h"
#include "platform/Pc.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

namespace {

using namespace pc::video;
using vpc::Adapter;

TEST(WinBoxInitTest, TheAdapterDecidesTheFlagsTheRowsAndTheVideoBuffer) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows, junkRowsByte;  // junkRowsByte: what a pre-EGA BIOS leaves at 0040:0084
        bool ega, vga;
        uint16_t screenRows, videoSegment;
        uint8_t desktopAttr;
    } cases[] = {
        {Adapter::Mono, kMonochromeMode, 25, 0x31, false, false, 25, kMonochromeSegment, 0x0F},
        {Adapter::Cga, kColour80, 25, 0x31, false, false, 25, kColourSegment, 0x1F},
        {Adapter::Cga, 2, 25, 0, false, false, 25, kColourSegment, 0x0F},
        {Adapter::Ega, kColour80, 25, 0, true, false, 25, kColourSegment, 0x1F},
        {Adapter::Ega, kColour80, 43, 0, true, false, 43, kColourSegment, 0x1F},
        {Adapter::Ega, kMonochromeMode, 25, 0, true, false, 25, kMonochromeSegment, 0x0F},
        {Adapter::Vga, kColour80, 25, 0, true, true, 25, kColourSegment, 0x1F},
        {Adapter::Vga, kColour80, 50, 0, true, true, 50, kColourSegment, 0x1F},
        {Adapter::Vga, kMonochromeMode, 25, 0, true, true, 25, kMonochromeSegment, 0x0F},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.SetVideo(c.adapter, c.mode, c.rows);
        if (c.junkRowsByte != 0) machine.Byte(pc::bios::kDataSegment, kBiosRows) = c.junkRowsByte;
        bool ega = !c.ega, vga = !c.vga, explode = false;
        uint16_t rows = 0, cols = 0, regions = 1;
        platform::FarPtr buffer{1, 1};
        uint8_t desktopChar = 0, desktopAttr = 0, width = 0, height = 0, topLeft = 0;
        machine.Run([&] {
            ScrStart();
            WinBoxInit();
            ega = EgaPresent;
            vga = VgaPresent;
            rows = ScreenRows;
            cols = ScreenCols;
            buffer = VideoBuffer;
            desktopChar = DesktopChar;
            desktopAttr = DesktopAttr;
            explode = ExplodeBoxes;
            width = WinWidth;
            height = WinHeight;
            regions = OpenRegions;
            topLeft = FrameChars[frame::kTopLeft];
        }, "");
        std::string name = "adapter " + std::to_string(int(c.adapter)) + ", mode " + std::to_string(c.mode) + ", " +
                           std::to_string(c.rows) + " rows";
        EXPECT_EQ(ega, c.ega) << name;
        EXPECT_EQ(vga, c.vga) << name;
        EXPECT_EQ(rows, c.screenRows) << name;
        EXPECT_EQ(cols, 80) << name;
        EXPECT_EQ(buffer.segment, c.videoSegment) << name;
        EXPECT_EQ(buffer.offset, 0) << name;
        EXPECT_EQ(desktopChar, 176) << name;
        EXPECT_EQ(desktopAttr, c.desktopAttr) << name;
        EXPECT_TRUE(explode) << name;
        EXPECT_EQ(width, 80) << name;
        EXPECT_EQ(height, c.rows) << name << ": the console layer's window";
        EXPECT_EQ(regions, 0) << name;
        EXPECT_EQ(topLeft, 0xC9) << name << ": the double frame";
    }
}


constexpr uint8_t kYellowOnBlue = colour::kYellow | colour::kBlue << attribute::kBackgroundShift;
constexpr uint8_t kWhiteOnBlue = colour::kWhite | colour::kBlue << attribute::kBackgroundShift;
const std::map<uint8_t, char> kLegend = {{0x07, '.'}, {kYellowOnBlue, 'y'}, {kWhiteOnBlue, 'd'}};

class WinBoxTest : public MachineTest {
protected:
    // Runs `body` after the console layer's and WinBox's start-up steps.
    void WithBoxes(std::function<void()> body) {
        RunProgram([&] {
            ScrStart();
            WinBoxInit();
            body();
        });
    }
    std::string Rows(uint8_t top, uint8_t bottom, uint8_t left = 1, uint8_t right = 80) {
        return screen_text::Rows(machine, top, bottom, left, right);
    }
    std::string Attributes(uint8_t top, uint8_t bottom, uint8_t left = 1, uint8_t right = 80) {
        return screen_text::Attributes(machine, kLegend, top, bottom, left, right);
    }
};

// Where the console layer stands: its window, 1-based, and the cursor in it.
struct Place {
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t col = 0, row = 0, width = 0, height = 0;
    bool operator==(const Place& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && col == o.col && row == o.row &&
               width == o.width && height == o.height;
    }
};
std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "window (" << p.x1 << "," << p.y1 << "," << p.x2 << "," << p.y2 << ") " << int(p.width) << "x"
               << int(p.height) << ", cursor " << int(p.col) << "," << int(p.row);
}
Place Here() {
    Place p;
    p.x1 = uint16_t((ScrWinMin & 0xFF) + 1);
    p.y1 = uint16_t((ScrWinMin >> 8) + 1);
    p.x2 = uint16_t((ScrWinMax & 0xFF) + 1);
    p.y2 = uint16_t((ScrWinMax >> 8) + 1);
    p.col = ScrCol();
    p.row = ScrRow();
    p.width = WinWidth;
    p.height = WinHeight;
    return p;
}

TEST_F(WinBoxTest, FramesInBothStylesWithTitlesCutToTheWidthLessSeven) {
    Place inside;
    WithBoxes([&] {
        ScrAttr = kYellowOnBlue;
        DrawFrame({2, 2, 12, 5}, "");
        DrawFrame({15, 2, 25, 5}, "Title");  // width 11: four characters
        UseSingleFrame();
        DrawFrame({28, 2, 38, 4}, "");
        DrawFrame({41, 2, 47, 4}, "Title");  // width 7: none, the edge stays
        DrawFrame({50, 2, 50, 4}, "Title");  // one column wide
        DrawFrame({53, 2, 62, 3}, "Hi");
        UseDoubleFrame();
        DrawFrame({65, 2, 73, 4}, "ABCDEFGH");
        inside = Here();
    });
    EXPECT_EQ(Rows(1, 6),
              "                                                                                \n"
              " ╔═════════╗  ╓───Titl──╖  ┌─────────┐  ┌─────┐  ┌  ┌───Hi───┐  ╓───AB──╖       \n"
              " ║         ║  ║         ║  │         │  │     │  │  └────────┘  ║       ║       \n"
              " ║         ║  ║         ║  └─────────┘  └─────┘  └              ╚═══════╝       \n"
              " ╚═════════╝  ╚═════════╝                                                       \n"
              "                                                                                \n");
    EXPECT_EQ(Attributes(1, 6),
              "................................................................................\n"
              ".yyyyyyyyyyy..yyyyyyyyyyy..yyyyyyyyyyy..yyyyyyy..y..yyyyyyyyyy..yyyyyyyyy.......\n"
              ".y.........y..y.........y..y.........y..y.....y..y..yyyyyyyyyy..y.......y.......\n"
              ".y.........y..y.........y..yyyyyyyyyyy..yyyyyyy..y..............yyyyyyyyy.......\n"
              ".yyyyyyyyyyy..yyyyyyyyyyy.......................................................\n"
              "................................................................................\n")
        << "the interior is left as it was";
    EXPECT_EQ(inside, (Place{66, 3, 72, 3, 1, 1, 7, 1})) << "the last box's interior, cursor home";
}

// The screens the growing box passes through, rows 8 to 16, columns 8 to 72:
// each distinct one, as the screen looked whenever the cursor was placed.
std::vector<std::string> Explode(vpc::VirtualPc& machine, const Rect& box, bool explode) {
    std::vector<std::string> screens;
    machine.Run([&] {
        ScrStart();
        WinBoxInit();
        FillDesktop();
        ScrAttr = kYellowOnBlue;
        ExplodeBoxes = explode;
        machine.WatchCursorPlacing([&] {
            std::string now = screen_text::Rows(machine, 8, 16, 8, 72);
            if (screens.empty() || screens.back() != now) screens.push_back(now);
        });
        ExplodeFrame(box, "");
        machine.WatchCursorPlacing(nullptr);
    }, "");
    return screens;
}

// Where each top-left corner first showed: one a frame drawn.
std::string Corners(const std::vector<std::string>& screens) {
    std::string corners;
    std::vector<std::pair<size_t, size_t>> seen;
    for (const std::string& screen : screens) {
        size_t line = 0, start = 0;
        while (start < screen.size()) {
            size_t end = screen.find('\n', start);
            std::string row = screen.substr(start, end - start);
            for (size_t at = row.find("╔"); at != std::string::npos; at = row.find("╔", at + 1)) {
                // Columns count characters: each shown one is 3 bytes or 1.
                size_t column = 8;
                for (size_t i = 0; i < at;) {
                    i += (uint8_t(row[i]) >= 0xE0) ? 3 : 1;
                    ++column;
                }
                std::pair<size_t, size_t> place{column, 8 + line};
                bool known = false;
                for (auto& s : seen) known = known || s == place;
                if (!known) {
                    seen.push_back(place);
                    corners += "(" + std::to_string(column) + "," + std::to_string(8 + line) + ")";
                }
            }
            start = end + 1;
            ++line;
        }
    }
    return corners;
}

// Whether `wanted` appear among `screens` in this order.
bool InOrder(const std::vector<std::string>& screens, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& screen : screens)
        if (next < wanted.size() && screen == wanted[next]) ++next;
    return next == wanted.size();
}

TEST_F(WinBoxTest, TheStartBoxGrowsThroughThreeFramesFromHalfItsRightColumn) {
    std::vector<std::string> screens = Explode(machine, {10, 9, 70, 15}, true);
    EXPECT_EQ(Corners(screens), "(35,9)(25,9)(15,9)(10,9)") << "frames (35,9,35,9), (25,9,45,10), (15,9,55,11), then the box";
    const std::vector<std::string> frames = {
        // (35, 9, 35, 9): a box one cell big shows its bottom-left corner
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░╚░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n",
        // (25, 9, 45, 10)
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░╔═══════════════════╗░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░╚═══════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n",
        // (15, 9, 55, 11), its interior cleared
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░╔═══════════════════════════════════════╗░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░║                                       ║░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░╚═══════════════════════════════════════╝░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n",
        // (10, 9, 70, 15), the box
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
        "░░╔═══════════════════════════════════════════════════════════╗░░\n"
        "░░║                                                           ║░░\n"
        "░░║                                                           ║░░\n"
        "░░║                                                           ║░░\n"
        "░░║                                                           ║░░\n"
        "░░║                                                           ║░░\n"
        "░░╚═══════════════════════════════════════════════════════════╝░░\n"
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"};
    EXPECT_TRUE(InOrder(screens, frames));
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back(), frames.back());
    EXPECT_EQ(Attributes(8, 16, 8, 72),
              "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyydd\n"
              "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd\n")
        << "nothing outside the box changed";
}

TEST(ExplodeTest, ABoxRightOfHalfItsRightColumnOrWithExplodingOffOpensAtOnceCleared) {
    struct Case {
        Rect box;
        bool explode;
        std::string corners, last;
    } cases[] = {
        // Round(60 / 2) = 30 lies before column 40
        {{40, 10, 60, 13}, true, "(40,10)",
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╔═══════════════════╗░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║                   ║░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║                   ║░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╚═══════════════════╝░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"},
        {{10, 9, 70, 15}, false, "(10,9)",
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░╔═══════════════════════════════════════════════════════════╗░░\n"
         "░░║                                                           ║░░\n"
         "░░║                                                           ║░░\n"
         "░░║                                                           ║░░\n"
         "░░║                                                           ║░░\n"
         "░░║                                                           ║░░\n"
         "░░╚═══════════════════════════════════════════════════════════╝░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"},
        // Two rows: no interior to clear, and the frame stays; the column
        // and the row beyond it stay desktop.
        {{20, 12, 30, 13}, false, "(20,12)",
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░╔═════════╗░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░╚═════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        std::vector<std::string> screens = Explode(machine, c.box, c.explode);
        std::string name = "(" + std::to_string(c.box.x1) + "," + std::to_string(c.box.y1) + "," +
                           std::to_string(c.box.x2) + "," + std::to_string(c.box.y2) + ")";
        EXPECT_EQ(Corners(screens), c.corners) << name;
        ASSERT_FALSE(screens.empty()) << name;
        EXPECT_EQ(screens.back(), c.last) << name;
    }
}

TEST_F(WinBoxTest, AShadowGreysTheColumnLeftOfTheBoxAndTheRowBelowKeepingTheirCharacters) {
    WithBoxes([&] {
        FillDesktop();
        ScrAttr = kYellowOnBlue;
        FrameShadow({5, 3, 20, 7}, "Box");
        FrameShadow({1, 10, 12, 12}, "");  // at column 1: no shadow
        DrawShadow({30, 25, 40, 25});      // on the last row: none
    });
    EXPECT_EQ(Rows(2, 13, 1, 24),
              "░░░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░░░╓───Box────────╖░░░░\n"
              "░░░░║░░░░░░░░░░░░░░║░░░░\n"
              "░░░░║░░░░░░░░░░░░░░║░░░░\n"
              "░░░░║░░░░░░░░░░░░░░║░░░░\n"
              "░░░░╚══════════════╝░░░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░░░\n"
              "╔══════════╗░░░░░░░░░░░░\n"
              "║░░░░░░░░░░║░░░░░░░░░░░░\n"
              "╚══════════╝░░░░░░░░░░░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░░░\n");
    EXPECT_EQ(Attributes(2, 13, 1, 24),
              "dddddddddddddddddddddddd\n"
              "ddddyyyyyyyyyyyyyyyydddd\n"
              "ddd.yddddddddddddddydddd\n"
              "ddd.yddddddddddddddydddd\n"
              "ddd.yddddddddddddddydddd\n"
              "ddd.yyyyyyyyyyyyyyyydddd\n"
              "ddd................ddddd\n"
              "dddddddddddddddddddddddd\n"
              "yyyyyyyyyyyydddddddddddd\n"
              "yddddddddddydddddddddddd\n"
              "yyyyyyyyyyyydddddddddddd\n"
              "dddddddddddddddddddddddd\n");
    EXPECT_EQ(screen_text::Attributes(machine, kLegend, 25, 25, 29, 41), "ddddddddddddd\n");
}

TEST_F(WinBoxTest, NestedBoxesCloseInReverseWithTheirCellsWindowAndCursor) {
    std::string desktop, outerOpen, bothOpen, afterInner, afterOuter, afterEmpty;
    Place before, inOuter, inInner, backInOuter, backOutside, afterExtra;
    uint16_t depthBoth = 0, depthEnd = 9;
    auto screen = [&] { return Rows(1, 25) + Attributes(1, 25); };
    WithBoxes([&] {
        FillDesktop();
        SetWindow({3, 2, 78, 23});
        ScrGoto(7, 4);
        before = Here();
        desktop = screen();

        ScrAttr = kYellowOnBlue;
        OpenShadowBox({10, 5, 50, 12}, "Outer");
        ScrWrite("outer text");
        inOuter = Here();
        outerOpen = screen();

        UseSingleFrame();
        OpenBox({30, 9, 70, 16}, "Inner");
        ScrWriteLn("inner");
        inInner = Here();
        depthBoth = OpenRegions;
        bothOpen = Rows(4, 17, 8, 72);

        RestoreRegion();
        backInOuter = Here();
        afterInner = screen();
        ScrWrite(" more");  // where the outer box's text left off
        RestoreRegion();
        backOutside = Here();
        afterOuter = screen();
        depthEnd = OpenRegions;
        RestoreRegion();  // nothing saved: nothing changes
        afterExtra = Here();
        afterEmpty = screen();
    });
    EXPECT_EQ(bothOpen,
              "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░╓───Outer───────────────────────────────╖░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░║outer text                             ║░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░║                                       ║░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░║                                       ║░░░░░░░░░░░░░░░░░░░░░░\n"
              "░░║                   ┌───Inner───────────────────────────────┐░░\n"
              "░░║                   │inner                                  │░░\n"
              "░░║                   │                                       │░░\n"
              "░░╚═══════════════════│                                       │░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░│                                       │░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░│                                       │░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░│                                       │░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░└───────────────────────────────────────┘░░\n"
              "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n");
    EXPECT_EQ(depthBoth, 2);
    EXPECT_EQ(inOuter, (Place{11, 6, 49, 11, 11, 1, 39, 6}));
    EXPECT_EQ(inInner, (Place{31, 10, 69, 15, 1, 2, 39, 6}));
    EXPECT_EQ(afterInner, outerOpen);
    EXPECT_EQ(backInOuter, inOuter);
    EXPECT_EQ(afterOuter, desktop);
    EXPECT_EQ(backOutside, before);
    EXPECT_EQ(depthEnd, 0);
    EXPECT_EQ(afterEmpty, desktop);
    EXPECT_EQ(afterExtra, before);
}

TEST(WinBoxScreensTest, FortyThreeAndFiftyRowsAndTheMonochromeScreenAreFilledAndRestoredWhole) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows;
        char desktop;  // its attribute's letter
    } cases[] = {{Adapter::Ega, kColour80, 43, 'd'}, {Adapter::Vga, kColour80, 50, 'd'},
                 {Adapter::Mono, kMonochromeMode, 25, 'w'}};
    const std::map<uint8_t, char> legend = {{0x07, '.'}, {kWhiteOnBlue, 'd'}, {colour::kWhite, 'w'}};
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.SetVideo(c.adapter, c.mode, c.rows);
        std::string name = std::to_string(c.rows) + " rows, mode " + std::to_string(c.mode);
        std::string desktop, boxAtBottom, restored;
        machine.Run([&] {
            ScrStart();
            WinBoxInit();
            FillDesktop();
            desktop = screen_text::Rows(machine, 1, c.rows) + screen_text::Attributes(machine, legend, 1, c.rows);
            OpenShadowBox({20, int16_t(c.rows - 4), 60, int16_t(c.rows - 1)}, "");
            boxAtBottom = screen_text::Rows(machine, uint8_t(c.rows - 4), c.rows, 19, 21);
            RestoreRegion();
            restored = screen_text::Rows(machine, 1, c.rows) + screen_text::Attributes(machine, legend, 1, c.rows);
        }, "");
        std::string filled, attributes;
        for (int row = 1; row <= c.rows; ++row) {
            for (int column = 1; column <= 80; ++column) filled += "░";
            filled += "\n";
            attributes += std::string(80, c.desktop) + "\n";
        }
        EXPECT_EQ(desktop, filled + attributes) << name;
        EXPECT_EQ(boxAtBottom, "░╔═\n░║ \n░║ \n░╚═\n░░░\n") << name;
        EXPECT_EQ(restored, desktop) << name << ": the shadow's row restored too";
        if (c.rows < 50) {
            EXPECT_EQ(machine.ScreenRow(uint8_t(c.rows + 1)), std::string(80, ' ')) << name << ": no row more";
        }
    }
}

// Room for one whole screen's cells and three records: the second save gets
// its record but no cells, the third a record, the fourth nothing at all.
TEST_F(WinBoxTest, SavesTheHeapHasNoRoomForStillCloseInOrderAndTheToolGoesOn) {
    constexpr uint16_t kScreenCellParagraphs = 80 * 25 * 2 / 16;
    machine.SetMemoryTop(uint16_t(vpc::layout::kHeapStart + kScreenCellParagraphs + 3 * 2));
    std::string desktop, afterAll;
    std::vector<Place> opened, closed;
    uint16_t depth = 0;
    int exitCode = RunProgram([&] {
        ScrStart();
        WinBoxInit();
        FillDesktop();
        desktop = Rows(1, 25) + Attributes(1, 25);
        ScrAttr = kYellowOnBlue;
        const Rect boxes[] = {{1, 1, 80, 25}, {2, 2, 60, 20}, {4, 4, 50, 15}, {6, 6, 40, 12}};
        for (const Rect& box : boxes) {
            opened.push_back(Here());
            SaveRegion(box);
            DrawFrame(box, "");
            ScrGoto(2, 2);
        }
        depth = OpenRegions;
        for (int i = 0; i < 4; ++i) {
            RestoreRegion();
            closed.push_back(Here());
        }
        afterAll = Rows(1, 25) + Attributes(1, 25);
    });
    EXPECT_EQ(exitCode, 0) << "no heap-overflow error";
    EXPECT_EQ(depth, 4);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed[0], (Place{7, 7, 39, 11, 2, 2, 33, 5})) << "the fourth save kept nothing: nothing changes";
    EXPECT_EQ(closed[1], opened[2]) << "the third save's window and cursor";
    EXPECT_EQ(closed[2], opened[1]);
    EXPECT_EQ(closed[3], opened[0]);
    EXPECT_EQ(afterAll, desktop) << "the first save's cells put back whole";
}

}  // namespace
