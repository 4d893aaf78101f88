// The console layer on the virtual PC's screen: windows, wrapping and
// scrolling inside them, control codes, attributes and keys.
#include <string>
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "platform/Pc.h"
#include "screen/Scr.h"

namespace {

using namespace pc::video;
constexpr uint8_t kYellowOnBlue = colour::kYellow | colour::kBlue << attribute::kBackgroundShift;

class ScrTest : public MachineTest {
protected:
    // Runs `body` after the layer's start-up step.
    void WithScreen(std::function<void()> body) {
        RunProgram([&] {
            ScrStart();
            body();
        });
    }
    std::string Row(uint8_t row, uint8_t from, uint8_t count) { return machine.ScreenRow(row).substr(from - 1, count); }
};

TEST_F(ScrTest, StartUpFindsTheModeTheRowsAndTheAttributeUnderTheCursor) {
    struct Screen {
        uint8_t mode, rows;
        bool ega;
        uint16_t scrMode;
    } screens[] = {{kColour80, 25, true, kColour80},         {kColour80, 50, true, kColour80 + 256},
                   {kColour80, 43, true, kColour80 + 256},   {kMonochromeMode, 25, false, kMonochromeMode},
                   {kGraphics320x200, 25, true, kColour80}};
    for (const Screen& screen : screens) {
        vpc::VirtualPc fresh;
        fresh.SetVideo(screen.mode, screen.rows, screen.ega);
        fresh.Byte(screen.mode == kMonochromeMode ? kMonochromeSegment : kColourSegment, 1) =
            attribute::kBlink | kYellowOnBlue;  // at the cursor
        uint16_t mode = 0;
        uint8_t attr = 0;
        fresh.Run([&] {
            ScrStart();
            mode = ScrMode;
            attr = ScrAttr;
        }, "");
        EXPECT_EQ(mode, screen.scrMode) << "mode " << int(screen.mode) << ", " << int(screen.rows) << " rows";
        if (screen.mode != kGraphics320x200) {
            EXPECT_EQ(attr, kYellowOnBlue) << "the blink bit is cleared";
        }
    }
}

TEST_F(ScrTest, AWindowWithCornersOutOfOrderChangesNothing) {
    uint16_t minBefore = 1, minAfter = 2;
    uint8_t colAfter = 0, rowAfter = 0;
    WithScreen([&] {
        ScrGoto(7, 3);
        minBefore = ScrWinMin;
        ScrWindow(10, 5, 9, 20);
        ScrWindow(1, 1, 81, 25);
        ScrWindow(1, 1, 80, 26);
        minAfter = ScrWinMin;
        colAfter = ScrCol();
        rowAfter = ScrRow();
    });
    EXPECT_EQ(minBefore, minAfter);
    EXPECT_EQ(colAfter, 7);
    EXPECT_EQ(rowAfter, 3);
}

TEST_F(ScrTest, GotoOutsideTheWindowLeavesTheCursor) {
    uint8_t col = 0, row = 0;
    WithScreen([&] {
        ScrWindow(11, 6, 20, 10);  // 10 columns, 5 rows
        ScrGoto(4, 2);
        ScrGoto(0, 1);
        ScrGoto(11, 1);
        ScrGoto(1, 6);
        col = ScrCol();
        row = ScrRow();
    });
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor), 13) << "hardware cursor, absolute";
    EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1), 6);
}

TEST_F(ScrTest, TheCursorFollowsTheHardwareCursorThatDosMoved) {
    uint8_t col = 0, row = 0, outsideRow = 0;
    WithScreen([&] {
        ScrGoto(1, 1);
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor) = 19;  // as DOS leaves it after "Hide X? "
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 7;
        col = ScrCol();
        row = ScrRow();
        ScrWindow(1, 1, 80, 5);
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 7;  // below the window: not followed
        outsideRow = ScrRow();
    });
    EXPECT_EQ(col, 20);
    EXPECT_EQ(row, 8);
    EXPECT_EQ(outsideRow, 1);
}

TEST_F(ScrTest, WritingPastTheWindowsLastCellScrollsOnlyTheWindow) {
    WithScreen([&] {
        ScrGoto(1, 1);
        ScrWrite("outside the window, above");
        ScrGoto(1, 4);
        ScrWrite("outside the window, below");
        ScrWindow(11, 2, 15, 3);  // 5 columns, 2 rows
        ScrWrite("abcdefghijklm");
    });
    EXPECT_EQ(Row(1, 1, 25), "outside the window, above");
    EXPECT_EQ(Row(4, 1, 25), "outside the window, below");
    EXPECT_EQ(Row(2, 11, 5), "fghij");
    EXPECT_EQ(Row(3, 11, 5), "klm  ");
    EXPECT_EQ(Row(2, 10, 1) + Row(2, 16, 1), "  ") << "nothing written beside the window";
}

TEST_F(ScrTest, ControlCodesMoveTheCursorAndTheBellBeeps) {
    uint8_t col = 0, row = 0;
    WithScreen([&] {
        ScrGoto(1, 1);
        ScrWrite("abc\rX\nY\b\bZ\x07");
        col = ScrCol();
        row = ScrRow();
        ScrWriteLn("");
        ScrWrite("\b");  // column 1: backspace stays
    });
    EXPECT_EQ(Row(1, 1, 3), "Xbc");
    EXPECT_EQ(Row(2, 1, 3), "ZY ") << "LF keeps the column; the backspaces step back to column 1";
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(machine.Beeps(), 1u);
}

TEST_F(ScrTest, ClearingFillsWithBlanksInTheCurrentAttribute) {
    WithScreen([&] {
        ScrGoto(1, 1);
        ScrWrite("0123456789");
        ScrFore(colour::kYellow);
        ScrBack(colour::kBlue);
        ScrGoto(4, 1);
        ScrClearEol();
        ScrWindow(1, 3, 3, 4);
        ScrFore(16 + colour::kGreen);  // above 15: blinking
        ScrClear();
    });
    EXPECT_EQ(Row(1, 1, 5), "012  ");
    EXPECT_EQ(machine.ScreenAttributes(1).substr(2, 2), std::string("\x07\x1E", 2));
    EXPECT_EQ(machine.ScreenAttributes(3).substr(0, 4), std::string("\x92\x92\x92\x07", 4));
}

// The BIOS queues Ctrl-Break as the word 0000h: no scan code to keep, so
// it reads as Ctrl-C, and the next read waits for the next key.
TEST_F(ScrTest, AnExtendedKeyArrivesAsZeroThenItsScanCodeAndCtrlBreakAsCtrlC) {
    constexpr uint16_t kCtrlBreakWord = 0x0000;
    machine.TypeKeys({key::kF1, key::kCtrlC, kCtrlBreakWord, key::kEnter});
    std::string codes;
    bool pendingSeen = false;
    WithScreen([&] {
        codes += char(ScrReadKey());
        pendingSeen = ScrKeyPressed();
        for (int i = 0; i < 4; ++i) codes += char(ScrReadKey());
    });
    EXPECT_EQ(codes, std::string("\x00\x3B\x03\x03\x0D", 5));
    EXPECT_TRUE(pendingSeen);
}

TEST_F(ScrTest, AnswersAreUpperCasedAndAnExtendedKeyIsNoneOrTwoKeys) {
    struct Case {
        ExtendedKey extended;
        int reads;
        std::string codes;
    } cases[] = {
        {ExtendedKey::NoAnswer, 2, std::string("\x00Y", 2)},
        {ExtendedKey::ScanCodeIsAKey, 3, std::string("\x00NY", 3)},  // Alt-F7's scan code is "n"
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        fresh.TypeKeys({key::kAltF7, key::kLowerY});
        std::string codes;
        fresh.Run([&] {
            ScrStart();
            for (int i = 0; i < c.reads; ++i) codes += char(ScrReadAnswer(c.extended));
        }, "");
        EXPECT_EQ(codes, c.codes) << c.reads;
    }
}

// Each delay is timed after the one before, so that none starts with the
// program's first look at the clock, which on the virtual PC waits for the
// next tick. A look at the counter is three port accesses; a wait may end up
// to three looks late (the last before the tick, then the rest's first and
// last).
TEST_F(ScrTest, DelaysLastTheirMillisecondsBelowATickAndAcrossTicks) {
    const uint16_t delays[] = {1, 2, 10, 27, 28, 54, 55, 56, 100, 110, 200, 300, 1000, 3000, 65535};
    using vpc::TimerMode;
    struct Machine {
        const char* kind;
        uint32_t portAccessNanoseconds;
        TimerMode mode;
    } machines[] = {{"an ISA bus", 1000, TimerMode::SquareWave},
                    {"a fast one, reading the counter alike twice", 100, TimerMode::SquareWave},
                    {"a slow one", 5000, TimerMode::SquareWave},
                    {"SeaBIOS's rate generator", 1000, TimerMode::RateGenerator},
                    {"the rate generator, fast", 100, TimerMode::RateGenerator}};
    for (const Machine& m : machines) {
        vpc::VirtualPc fresh;
        fresh.SetPortAccessTime(m.portAccessNanoseconds);
        fresh.SetTimerMode(m.mode);
        std::vector<uint64_t> waited;
        fresh.Run([&] {
            ScrStart();
            ScrDelay(1);
            for (uint16_t ms : delays) {
                uint64_t before = fresh.Microseconds();
                ScrDelay(ms);
                waited.push_back(fresh.Microseconds() - before);
            }
        }, "");
        uint64_t late = (9 * m.portAccessNanoseconds + 999) / 1000 + 1;
        for (size_t i = 0; i < waited.size(); ++i) {
            EXPECT_GE(waited[i] + 1, delays[i] * 1000u) << m.kind << ": " << delays[i] << " ms";
            EXPECT_LE(waited[i], delays[i] * 1000u + late) << m.kind << ": " << delays[i] << " ms";
        }
    }
}

TEST_F(ScrTest, DelayWaitsForTheBiosClock) {
    uint32_t before = machine.ClockTicks(), after = 0;
    WithScreen([&] {
        before = machine.ClockTicks();
        ScrDelay(550);  // ten ticks of 55 ms
        after = machine.ClockTicks();
    });
    // A reading of the count with no port access before it moves the
    // virtual clock on a tick; the counter's looks take their microseconds.
    EXPECT_GE(after - before, 10u);
    EXPECT_LE(after - before, 12u);
}

TEST_F(ScrTest, ADelayAcrossMidnightWaitsItsTicksAndLeavesTheDateChangeToDos) {
    machine.SetDate(2026, 12, 31);
    machine.SetTime(23, 59, 59, 0);  // 18 ticks before midnight
    uint32_t before = 0, after = 0;
    platform::Registers date{}, time{};
    WithScreen([&] {
        before = machine.ClockTicks();
        ScrDelay(1100);  // 21 ticks
        after = machine.ClockTicks();
        date.setAh(pc::dos::kGetDate);
        platform::CallInterrupt(pc::interrupt::kDos, date);
        time.setAh(pc::dos::kGetTime);
        platform::CallInterrupt(pc::interrupt::kDos, time);
    });
    ASSERT_LT(after, before) << "the wait crossed midnight";
    uint32_t waited = after + pc::timer::kTicksPerDay - before;
    EXPECT_GE(waited, 21u);
    EXPECT_LE(waited, 23u) << "a day as long as the BIOS's";
    EXPECT_EQ(date.cx, 2027);
    EXPECT_EQ(date.dx, 1 << 8 | 1);
    EXPECT_EQ(date.al(), 5) << "a Friday";
    EXPECT_EQ(time.cx, 0) << "00:00";
}

}  // namespace
