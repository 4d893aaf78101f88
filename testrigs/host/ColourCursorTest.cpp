// Colours and the cursor: the scheme and its monochrome fall-back, the
// explicit colours that only a colour screen takes, the two stacks, and the
// exit steps that put the start-up attribute and cursor back, also after an
// error.
#include <string>
#include <vector>

#include "Machine.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/Scr.h"

namespace {

using namespace pc::video;
constexpr uint8_t N = kNoColour;

// Runs `body` on a screen in `mode` after the console layer's and the colour
// and cursor modules' start-up steps; returns the ERRORLEVEL.
int WithColours(vpc::VirtualPc& machine, uint8_t mode, std::function<void()> body) {
    machine.SetVideo(mode, 25, mode != kMonochromeMode);
    return machine.Run([&] {
        ScrStart();
        ColourInit();
        CursorInit();
        body();
    }, "");
}

TEST(ColourSetTest, TheSchemeAndExplicitColoursOnColourAndOnMonochromeScreens) {
    struct Case {
        uint8_t mode;
        std::string attributes;  // after each call below, two hex digits each
    } cases[] = {
        {kColour80, "03 03 03 1F 02 0C 30 47 4E 9E 71"},
        {1, "03 03 03 1F 02 0C 30 47 4E 9E 71"},
        {kMonochromeMode, "07 07 07 07 0F 0F 70 70 70 70 70"},
        {2, "07 07 07 07 0F 0F 70 70 70 70 70"},
        {0, "07 07 07 07 0F 0F 70 70 70 70 70"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        std::string seen;
        auto note = [&] {
            char text[4];
            std::snprintf(text, sizeof text, "%02X ", ScrAttr);
            seen += text;
        };
        WithColours(machine, c.mode, [&] {
            UseNormal(N, N); note();
            UseNormal(colour::kWhite, N); note();  // both must be given
            UseNormal(N, colour::kBlue); note();
            UseNormal(colour::kWhite, colour::kBlue); note();
            UseBright(N, N); note();
            UseAlert(N, N); note();
            UseReverse(colour::kWhite, N); note();
            SetColour(colour::kLightGrey, colour::kRed); note();
            SetColour(colour::kYellow, colour::kRed + 8); note();  // a background is taken modulo 8
            SetColour(16 + colour::kYellow, colour::kBlue); note();  // above 15: blinking
            ColourScheme({colour::kWhite, colour::kBlue}, {N, N}, {N, N}, {N, N});
            UseReverse(N, N); note();
        });
        seen.pop_back();
        EXPECT_EQ(seen, c.attributes) << "mode " << int(c.mode);
    }
}

TEST(ColourSetTest, TheSchemeChangesOnlyTheColoursGivenAndReverseFollowsNormal) {
    vpc::VirtualPc machine;
    ColourPair normal{}, bright{}, third{}, alert{}, reverse{};
    uint8_t fore = 0, back = 0;
    WithColours(machine, kColour80, [&] {
        ColourScheme({colour::kWhite, colour::kBlue}, {N, N}, {N, colour::kRed}, {colour::kYellow, N});
        normal = NormalPair;
        bright = BrightPair;
        third = ThirdPair;
        alert = AlertPair;
        reverse = ReversePair;
        UseReverse(N, N);
        fore = CurFore;
        back = CurBack;
    });
    auto text = [](ColourPair p) { return std::to_string(p.fore) + "/" + std::to_string(p.back); };
    EXPECT_EQ(text(normal), "15/1");
    EXPECT_EQ(text(bright), "2/0");
    EXPECT_EQ(text(third), "14/4");
    EXPECT_EQ(text(alert), "14/0");
    EXPECT_EQ(text(reverse), "1/15");
    EXPECT_EQ(fore, 1);
    EXPECT_EQ(back, 15) << "the pair as applied, though the screen shows light grey";
}

TEST(ColourSetTest, AFullStackDropsTheNextPushAndPopsGiveBackEverySavedStateInReverse) {
    vpc::VirtualPc machine;
    std::vector<int> popped;
    uint8_t fore = 0, back = 0, blinkBack = 0;
    WithColours(machine, kColour80, [&] {
        for (int i = 0; i <= kColourStackDepth; ++i) {  // one more than it holds
            SetColour(uint8_t(i % 16 + (i >= 16 ? 16 : 0)), uint8_t(i % 8));
            ScrBright();
            PushColour();
        }
        for (int i = 0; i <= kColourStackDepth; ++i) {
            PopColour();
            popped.push_back(ScrAttr);
            if (i == kColourStackDepth - 1) {
                fore = CurFore;
                back = CurBack;
            }
        }
        blinkBack = ScrAttr;
    });
    std::vector<int> expected;
    for (int i = kColourStackDepth - 1; i >= 0; --i) expected.push_back((i >= 16 ? 0x80 : 0) | (i % 8) << 4 | 0x08 | (i % 16));
    expected.push_back(expected.back());  // a pop of the empty stack changes nothing
    EXPECT_EQ(popped, expected);
    EXPECT_EQ(fore, 0);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(blinkBack, 0x08) << "attribute put back as it was, intensity included";
}

// What the tool leaves: the start-up attribute for the rest of the cursor's
// line, and the start-up cursor shape, whichever way it ends.
TEST(ColourCursorExitTest, EveryEndPutsTheStartAttributeAndCursorBack) {
    struct Case {
        const char* name;
        std::function<void()> end;
        int exitCode;
    } cases[] = {
        {"the end of the main routine", [] {}, 0},
        {"an exit with a code", [] { runtime::ExitProgram(4); }, 4},
        {"a run-time error", [] { runtime::RunError(runtime::error::kHeapOverflow); }, 203},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.SetVideo(kColour80, 25);
        machine.SetStdOut(vpc::StdOut::File);  // the run-time error's line off the screen
        machine.Byte(kColourSegment, 1) = 0x1E;  // under the cursor at start-up: yellow on blue
        uint16_t startShape = 0;
        int code = machine.Run([&] {
            platform::Registers shape{};
            shape.setAh(kSetCursorType);
            shape.cx = 0x0507;
            platform::CallInterrupt(pc::interrupt::kVideo, shape);
            ScrStart();
            ColourInit();
            CursorInit();
            startShape = StartShape;
            SetColour(colour::kWhite, colour::kRed);
            ScrGoto(1, 3);
            ScrWrite("0123456789");
            ScrGoto(5, 3);
            HideCursor();
            c.end();
        }, "");
        EXPECT_EQ(code, c.exitCode) << c.name;
        EXPECT_EQ(startShape, 0x0507) << c.name;
        EXPECT_EQ(machine.CursorShape(), 0x0507) << c.name;
        EXPECT_EQ(machine.ScreenRow(3).substr(0, 6), "0123  ") << c.name;
        EXPECT_EQ(machine.ScreenAttributes(3).substr(0, 6), std::string("\x4F\x4F\x4F\x4F\x1E\x1E")) << c.name;
        EXPECT_EQ(machine.ScreenAttributes(3).substr(79, 1), "\x1E") << c.name << ": to the window's edge";
    }
}

TEST(CursorCtlTest, HiddenNormalAndStartShapesThroughTheBios) {
    struct Case {
        uint8_t mode;
        uint16_t normal;
    } cases[] = {{kColour80, kColourCursor}, {kMonochromeMode, kMonochromeCursor}};
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        std::vector<uint16_t> bios, shapes;
        std::vector<bool> shown;
        WithColours(machine, c.mode, [&] {
            auto note = [&] {
                bios.push_back(machine.CursorShape());
                shapes.push_back(CursorShape);
                shown.push_back(CursorShown);
            };
            note();
            HideCursor(); note();
            NormalCursor(); note();
            StartCursor(); note();
        });
        uint16_t start = c.mode == kMonochromeMode ? 0x0B0C : 0x0607;  // what the virtual BIOS sets with the mode
        EXPECT_EQ(bios, (std::vector<uint16_t>{start, kCursorHidden, c.normal, start})) << int(c.mode);
        EXPECT_EQ(shapes, (std::vector<uint16_t>{start, 0, c.normal, start})) << int(c.mode);
        EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true})) << int(c.mode);
    }
}

TEST(CursorCtlTest, PopsRestoreAHiddenCursorAsHiddenAndAShownOneWithItsShape) {
    vpc::VirtualPc machine;
    std::vector<uint16_t> bios;
    std::vector<bool> shown;
    WithColours(machine, kColour80, [&] {
        StartCursor();
        PushCursor();    // entry 0: shown, 0607h
        HideCursor();
        PushCursor();    // entry 1: hidden
        NormalCursor();
        platform::Registers odd{};
        odd.setAh(kSetCursorType);
        odd.cx = 0x0107;
        platform::CallInterrupt(pc::interrupt::kVideo, odd);
        CursorShape = 0x0107;
        PushCursor();    // entry 2: shown, 0107h
        HideCursor();
        for (int i = 0; i < 4; ++i) {  // the last one at the bottom: entry 0 again
            PopCursor();
            bios.push_back(machine.CursorShape());
            shown.push_back(CursorShown);
        }
    });
    EXPECT_EQ(bios, (std::vector<uint16_t>{0x0107, kCursorHidden, 0x0607, 0x0607}));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true}));
}

TEST(CursorCtlTest, APopAfterAPushRightAtStartUpBringsBackTheStartShape) {
    vpc::VirtualPc machine;
    uint16_t shape = 0;
    bool shown = false;
    WithColours(machine, kColour80, [&] {
        PushCursor();
        HideCursor();
        PopCursor();
        shape = machine.CursorShape();
        shown = CursorShown;
    });
    EXPECT_EQ(shape, 0x0607);
    EXPECT_TRUE(shown);
}

TEST(CursorCtlTest, PushesPastTheLastEntryOverwriteIt) {
    vpc::VirtualPc machine;
    std::vector<uint16_t> popped;
    WithColours(machine, kColour80, [&] {
        for (uint16_t i = 1; i <= kCursorStackTop + 3; ++i) {
            CursorShape = i;  // a shape of its own for each push
            PushCursor();
        }
        for (int i = 0; i <= kCursorStackTop; ++i) {
            PopCursor();
            popped.push_back(CursorShape);
        }
    });
    std::vector<uint16_t> expected;
    for (uint16_t i = kCursorStackTop; i >= 1; --i) expected.push_back(i);  // entry 31 held 32, 33, then 34
    expected.push_back(1);
    EXPECT_EQ(popped, expected);
}

}  // namespace
