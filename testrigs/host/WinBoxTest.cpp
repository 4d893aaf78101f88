// Windows and boxes on the virtual PC's screen: the adapter found at start-up,
// frames in both styles, titles, shadows, the growing box and the saved
// regions that closing a box puts back. Screens are shown as text: rows of
// characters, and rows of attributes as one letter a cell.
#include <string>
#include <vector>

#include "Machine.h"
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

}  // namespace
