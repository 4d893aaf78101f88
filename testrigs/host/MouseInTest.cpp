// The mouse through its driver: found or not, the pointer's levels, the
// event handler the driver calls and its removal at exit, pixels to cells in
// every mode, hot zones and what GetInput makes of clicks and keys.
#include <functional>
#include <string>
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/Scr.h"

namespace {

using namespace pc::mouse;
constexpr uint16_t kNoButton = 0;

// Runs `body` after the start-up steps and MouseInit; returns the ERRORLEVEL.
int WithMouse(vpc::VirtualPc& machine, std::function<void()> body) {
    return machine.Run([&] {
        ScrStart();
        KeyInInit();
        MouseInStartup();
        MouseInit();
        body();
    }, "");
}

// A press of the left button at the cell (column, row) of an 80-column screen.
void PressLeft(vpc::VirtualPc& machine, uint16_t column, uint16_t row) {
    machine.MoveMouse(kEventLeftPressed, kButtonLeft, uint16_t((column - 1) * 8), uint16_t((row - 1) * 8));
}

TEST(MouseInTest, ADriverIsFoundOnlyBehindARealVectorThatAnswersTheReset) {
    enum class Driver { None, NullVector, IretVector, NoAnswer, Present };
    for (Driver driver : {Driver::None, Driver::NullVector, Driver::IretVector, Driver::NoAnswer, Driver::Present}) {
        vpc::VirtualPc machine;
        const platform::FarPtr iret{0x0200, vpc::layout::kDriverArea + 0x40};
        if (driver == Driver::NoAnswer || driver == Driver::Present) {
            vpc::MouseSetup setup;
            setup.answersReset = driver == Driver::Present;
            setup.buttons = 3;
            setup.type = kTypePs2;
            machine.InstallMouse(setup);
        }
        if (driver == Driver::NullVector) machine.SetVector(pc::interrupt::kMouse, {0, 0});
        if (driver == Driver::IretVector) {
            machine.Byte(iret.segment, iret.offset) = pc::opcode::kIret;
            machine.SetVector(pc::interrupt::kMouse, iret);
        }
        bool ready = false, present = true;
        uint16_t buttons = 0;
        int16_t levels[3] = {};
        platform::FarPtr handler{1, 1};
        uint16_t handlerEvents = 0;
        WithMouse(machine, [&] {
            ready = MouseReady;
            present = MousePresent;
            buttons = MouseButtonCount;
            levels[0] = MouseLevel;
            MouseShow();
            levels[1] = MouseLevel;
            MouseHide();
            MouseHide();
            levels[2] = MouseLevel;
            handler = machine.MouseHandler();
            handlerEvents = machine.MouseHandlerEvents();
        });
        const bool found = driver == Driver::Present;
        const std::string name = std::to_string(int(driver));
        EXPECT_TRUE(ready) << name;
        EXPECT_EQ(present, found) << name;
        EXPECT_EQ(buttons, found ? 3 : (driver == Driver::NoAnswer ? 3 : 0)) << name;
        EXPECT_EQ(levels[0], -1) << name;
        EXPECT_EQ(levels[1], found ? 0 : -1) << name;
        EXPECT_EQ(levels[2], found ? -2 : -1) << name;
        EXPECT_EQ(machine.MousePointerLevel(), found ? -2 : -1) << name << ": the driver's own count";
        if (found) {
            EXPECT_EQ(handler.segment, platform::MouseEventEntry().segment);
            EXPECT_EQ(handler.offset, platform::MouseEventEntry().offset);
            EXPECT_EQ(handlerEvents, 0x1F);
        }
        // The exit step takes the handler away, so the driver never calls an ended program.
        EXPECT_EQ(machine.MouseHandler().segment, 0) << name;
        EXPECT_EQ(machine.MouseHandler().offset, 0) << name;
        EXPECT_EQ(machine.MouseHandlerEvents(), 0) << name;
    }
}

TEST(MouseInTest, OneHideThenTwoShowsFromAShownPointerLeaveItShownOnce) {
    vpc::VirtualPc machine;
    machine.InstallMouse({});
    std::vector<int16_t> levels;
    bool shownAfterHide = true, shownAtEnd = false;
    WithMouse(machine, [&] {
        MouseShow();
        levels.push_back(MouseLevel);
        MouseHide();
        shownAfterHide = MouseShown();
        MouseShow();
        MouseShow();
        levels.push_back(MouseLevel);
        shownAtEnd = MouseShown();
    });
    EXPECT_EQ(levels, (std::vector<int16_t>{0, 0}));
    EXPECT_FALSE(shownAfterHide);
    EXPECT_TRUE(shownAtEnd);
    EXPECT_EQ(machine.MousePointerLevel(), -1) << "the exit step hides the pointer the program left shown";
}

TEST(MouseInTest, TheEventHandlerFollowsThePointerAndNotesOnlyPresses) {
    struct Case {
        uint16_t events, buttons, x, y;
        bool click;  // a press noted at (x, y)
    } cases[] = {
        {kEventMoved, kNoButton, 100, 40, false},
        {kEventLeftPressed, kButtonLeft, 8, 16, true},
        {kEventRightPressed, kButtonRight, 632, 192, true},
        {kEventLeftReleased, kNoButton, 24, 8, false},
        {kEventRightReleased | kEventMoved, kNoButton, 0, 0, false},
        {kEventMoved | kEventLeftPressed, kButtonLeft | kButtonMiddle, 320, 96, true},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.InstallMouse({});
        uint16_t x = 0, y = 0, buttons = 0xFFFF, clickX = 0, clickY = 0;
        bool pending = false, taken = false, takenAgain = true;
        WithMouse(machine, [&] {
            machine.MoveMouse(c.events, c.buttons, c.x, c.y);
            x = MouseX;
            y = MouseY;
            buttons = MouseButtonState;
            clickX = ClickX;
            clickY = ClickY;
            pending = ClickPending;
            taken = TakeClick();
            takenAgain = TakeClick();
        });
        EXPECT_EQ(x, c.x) << "events " << c.events;
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(pending, c.click);
        EXPECT_EQ(taken, c.click);
        EXPECT_FALSE(takenAgain);
        EXPECT_EQ(clickX, c.click ? c.x : 0);
        EXPECT_EQ(clickY, c.click ? c.y : 0);
    }
}

TEST(MouseInTest, TakeClickReadsAndClearsWithInterruptsHeldOff) {
    vpc::VirtualPc machine;
    machine.InstallMouse({});
    bool heldDuringHold = false, pendingWhileHeld = true, pendingAfter = false;
    uint32_t holdsBefore = 0, holdsAfter = 0;
    bool heldAfterTake = true;
    WithMouse(machine, [&] {
        // A press while interrupts are off reaches the handler once they are on.
        uint16_t flags = platform::HoldInterrupts();
        heldDuringHold = machine.InterruptsHeld();
        PressLeft(machine, 5, 5);
        pendingWhileHeld = ClickPending;
        platform::ResumeInterrupts(flags);
        pendingAfter = ClickPending;
        holdsBefore = machine.InterruptHolds();
        TakeClick();
        holdsAfter = machine.InterruptHolds();
        heldAfterTake = machine.InterruptsHeld();
    });
    EXPECT_TRUE(heldDuringHold);
    EXPECT_FALSE(pendingWhileHeld);
    EXPECT_TRUE(pendingAfter);
    EXPECT_EQ(holdsAfter, holdsBefore + 1);
    EXPECT_FALSE(heldAfterTake);
}

TEST(MouseInTest, PixelsBecomeCellsByTheBiosVideoMode) {
    struct Case {
        uint8_t mode;
        uint16_t columns;  // the data-area word; 0 counts as 80
        uint16_t px, column;
    } cases[] = {
        {0, 40, 16, 2}, {1, 40, 16, 2}, {1, 40, 639, 40},
        {0, 80, 16, 3}, {1, 64, 16, 3}, {1, 63, 16, 2}, {1, 0, 16, 3},
        {2, 80, 16, 3}, {3, 80, 0, 1}, {3, 80, 639, 80}, {7, 80, 8, 2},
        {4, 40, 16, 9}, {5, 40, 639, 320}, {0x0D, 40, 3, 2}, {0x13, 40, 2, 2},
        {6, 80, 16, 17}, {0x12, 80, 639, 640},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosMode) = c.mode;
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosColumns) = uint8_t(c.columns);
        machine.Byte(pc::bios::kDataSegment, pc::video::kBiosColumns + 1) = 0;
        uint16_t column = 0, row = 0, lastRow = 0;
        machine.Run([&] {
            MouseInStartup();
            column = PixelToColumn(c.px);
            row = PixelToRow(7);
            lastRow = PixelToRow(199);
        }, "");
        EXPECT_EQ(column, c.column) << "mode " << int(c.mode) << " columns " << c.columns << " px " << c.px;
        EXPECT_EQ(row, 1);
        EXPECT_EQ(lastRow, 25);
    }
}

TEST(MouseInTest, ZonesAreWindowRelativeWhenSetAndSavedAndRestoredWhole) {
    vpc::VirtualPc machine;
    machine.InstallMouse({});
    uint16_t windowColumn = 0, windowRow = 0, leftOfWindow = 0;
    uint8_t first = 0, second = 0;
    std::vector<uint8_t> saved(kHotZoneBytes), cleared(kHotZoneBytes), restored(kHotZoneBytes);
    WithMouse(machine, [&] {
        ScrWindow(11, 6, 40, 15);
        SetHotZone(1, 1, 4, 2, 2, 'A');    // columns 11-14 of row 7
        SetHotZone(2, 0, 0, 0, 0, 'B');    // a key, but empty
        SetHotZone(61, 1, 1, 1, 1, 'C');   // ignored
        SetHotZone(0, 1, 1, 1, 1, 'D');    // ignored
        windowColumn = MouseWinCol(10 * 8);  // the window's first column
        windowRow = MouseWinRow(5 * 8);
        leftOfWindow = MouseWinCol(8 * 8);
        SaveHotZones(saved.data());
        ClearHotZones();
        SaveHotZones(cleared.data());
        RestoreHotZones(saved.data());
        SaveHotZones(restored.data());
        // The restored table is the one clicks see.
        ScrWindow(1, 1, 80, 25);
        PressLeft(machine, 12, 7);
        GetInput();
        first = InputKey;
        PressLeft(machine, 12, 8);
        GetInput();
        second = InputKey;
    });
    std::vector<uint8_t> expected(kHotZoneBytes, 0);
    const uint8_t zone1[] = {11, 14, 7, 7, 'A', 0, 0, 0, 0, 'B'};
    std::copy(std::begin(zone1), std::end(zone1), expected.begin());
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(cleared, std::vector<uint8_t>(kHotZoneBytes, 0));
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(windowColumn, 1);
    EXPECT_EQ(windowRow, 1);
    EXPECT_EQ(leftOfWindow, 0xFFFF);
    EXPECT_EQ(first, 'A');
    EXPECT_EQ(second, 'B') << "the first empty zone ends the search with its key";
}

// Zones of three cells on row 3 (columns 1-3, 11-13, ...), one per key given.
void SetRowOfZones(const std::vector<uint8_t>& keys) {
    for (uint16_t i = 0; i < keys.size(); ++i)
        SetHotZone(uint16_t(i + 1), uint16_t(i * 10 + 1), uint16_t(i * 10 + 3), 3, 3, keys[i]);
}

TEST(MouseInTest, GetInputTurnsClicksAndKeysIntoOneKeyStroke) {
    enum class Act { None, LeftOnZone2, LeftOffZones, LeftReleased, Right, RightOnZone1, Enter, F1, GreyPgUp };
    struct Case {
        const char* name;
        std::vector<uint8_t> zones;  // keys of the zones set
        Act act;
        bool enterPicks;
        uint16_t pointerColumn;  // where the pointer rests for Enter
        uint8_t state;
        KeyStroke key;
    } cases[] = {
        {"nothing", {'a', 'b'}, Act::None, true, 1, kInputNone, 0},
        {"left on a zone", {'a', 'b'}, Act::LeftOnZone2, true, 1, kInputMouse, 'b'},
        {"left off the zones, zone 3 empty", {'a', 'b'}, Act::LeftOffZones, true, 1, kInputMouse, 0},
        {"left off all 60 zones", std::vector<uint8_t>(60, 'z'), Act::LeftOffZones, true, 1, kInputNone, 0},
        {"left on a zone of key 0", {'a', 0, 'c'}, Act::LeftOnZone2, true, 1, kInputMouse, 0},
        {"left released before the poll", {'a', 'b'}, Act::LeftReleased, true, 1, kInputNone, 0},
        {"right anywhere", {}, Act::Right, true, 1, kInputMouse, keystroke::kEsc},
        {"right on a zone", {'a'}, Act::RightOnZone1, true, 1, kInputMouse, keystroke::kEsc},
        {"Enter over a PgUp zone", {'a', keystroke::kPgUp}, Act::Enter, true, 12, kInputKey, keystroke::kPgUp},
        {"Enter over it, zones off", {'a', keystroke::kPgUp}, Act::Enter, false, 12, kInputKey, keystroke::kEnter},
        {"Enter past an empty zone", {0, 'a'}, Act::Enter, true, 12, kInputKey, 'a'},
        {"Enter off the zones", {'a'}, Act::Enter, true, 40, kInputKey, keystroke::kEnter},
        {"F1", {'a'}, Act::F1, true, 1, kInputKey, keystroke::kF1},
        {"grey PgUp as the pad's", {}, Act::GreyPgUp, true, 1, kInputKey, keystroke::kPgUp},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.InstallMouse({});
        if (c.act == Act::Enter) machine.TypeKeys({key::kEnter});
        if (c.act == Act::F1) machine.TypeKeys({key::kF1});
        if (c.act == Act::GreyPgUp) machine.TypeKeys({key::Word(pc::keyboard::scan::kPageUp, pc::keyboard::kEnhancedPrefix)});
        uint8_t state = 0xFF;
        KeyStroke key = 0xFF;
        WithMouse(machine, [&] {
            EnterPicksZone = c.enterPicks;
            SetRowOfZones(c.zones);
            // A zone in the empty one's place would be found if the search went on.
            if (c.act == Act::LeftOffZones && c.zones.size() < 60) SetHotZone(uint16_t(c.zones.size() + 2), 70, 80, 20, 20, 'x');
            machine.MoveMouse(kEventMoved, kNoButton, uint16_t((c.pointerColumn - 1) * 8), 2 * 8);
            switch (c.act) {
                case Act::LeftOnZone2: PressLeft(machine, 12, 3); break;
                case Act::LeftOffZones: PressLeft(machine, 75, 20); break;
                case Act::LeftReleased:
                    PressLeft(machine, 12, 3);
                    machine.MoveMouse(kEventLeftReleased, kNoButton, 11 * 8, 2 * 8);
                    break;
                case Act::Right: machine.MoveMouse(kEventRightPressed, kButtonRight, 400, 100); break;
                case Act::RightOnZone1: machine.MoveMouse(kEventRightPressed, kButtonRight, 8, 16); break;
                default: break;
            }
            GetInput();
            state = InputState;
            key = InputKey;
        });
        EXPECT_EQ(int(state), int(c.state)) << c.name;
        EXPECT_EQ(int(key), int(c.key)) << c.name;
    }
}

TEST(MouseInTest, WithoutADriverGetInputSeesOnlyKeys) {
    vpc::VirtualPc machine;
    machine.TypeKeys({key::kEnter, key::Word(0x1E, 'a')});
    std::vector<int> seen;
    WithMouse(machine, [&] {
        SetHotZone(1, 1, 80, 1, 25, 'z');  // the whole screen: Enter would pick it with a mouse
        for (int i = 0; i < 3; ++i) {
            GetInput();
            seen.push_back(InputState);
            seen.push_back(InputKey);
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{kInputKey, 13, kInputKey, 'a', kInputNone, 0}));
}

}  // namespace
