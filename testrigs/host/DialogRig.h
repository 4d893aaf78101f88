// Driving a dialog on the virtual PC as a user would: each step of a script
// runs when the dialog next finds nothing to do (the keyboard polled empty),
// and a click's button is let go once the dialog has answered it on the
// screen (its next cursor placing) or asks for input again.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/virtual_pc/VirtualPc.h"
#include "ScreenText.h"
#include "platform/Pc.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

class DialogRig {
public:
    // The pointer at a cell of the 80-column screen, in the driver's pixels.
    static uint16_t PixelX(uint16_t column) { return uint16_t((column - 1) * pc::mouse::kPixelsPerCell); }
    static uint16_t PixelY(uint16_t row) { return uint16_t((row - 1) * pc::mouse::kPixelsPerCell); }

    void Then(std::function<void()> step) { script.push_back(std::move(step)); }
    void Type(uint16_t key) {
        Then([this, key] { machine.TypeKeys({key}); });
    }
    void Click(uint16_t column, uint16_t row) {
        Then([this, column, row] { Press(column, row); });
    }
    void RightClick(uint16_t column, uint16_t row) {
        Then([this, column, row] {
            pointerX = PixelX(column);
            pointerY = PixelY(row);
            machine.MoveMouse(pc::mouse::kEventRightPressed, pc::mouse::kButtonRight, pointerX, pointerY);
            releasing = pc::mouse::kEventRightReleased;
        });
    }
    // The left button goes down at the cell and stays down until let go.
    void Press(uint16_t column, uint16_t row) {
        pointerX = PixelX(column);
        pointerY = PixelY(row);
        machine.MoveMouse(pc::mouse::kEventLeftPressed, pc::mouse::kButtonLeft, pointerX, pointerY);
        releasing = pc::mouse::kEventLeftReleased;
    }
    // The pointer moves to the cell with the buttons as they are held.
    void MoveTo(uint16_t column, uint16_t row, uint16_t buttons) {
        pointerX = PixelX(column);
        pointerY = PixelY(row);
        machine.MoveMouse(pc::mouse::kEventMoved, buttons, pointerX, pointerY);
    }
    void LetGo() {
        if (releasing == 0) return;
        machine.MoveMouse(releasing, 0, pointerX, pointerY);
        releasing = 0;
    }
    // The screen as it is when the step runs, into `screen`.
    void Look(std::string& screen, uint8_t top, uint8_t bottom, uint8_t left = 1, uint8_t right = 80) {
        Then([this, &screen, top, bottom, left, right] { screen = screen_text::Rows(machine, top, bottom, left, right); });
    }
    void LookAttributes(std::string& screen, const std::map<uint8_t, char>& legend, uint8_t top, uint8_t bottom,
                        uint8_t left = 1, uint8_t right = 80) {
        Then([this, &screen, &legend, top, bottom, left, right] {
            screen = screen_text::Attributes(machine, legend, top, bottom, left, right);
        });
    }

    // Runs `body` after the screen library's start-up steps, with a mouse
    // unless told otherwise; the script feeds the dialogs it opens.
    void Run(std::function<void()> body, bool mouse = true) {
        if (mouse) machine.InstallMouse({});
        machine.WatchKeyboardPolls([this] {
            LetGo();
            if (script.empty()) throw vpc::RigError("the dialog waits for input the script does not give");
            std::function<void()> step = std::move(script.front());
            script.pop_front();
            step();
        });
        machine.WatchCursorPlacing([this] {
            if (placingWatcher) placingWatcher();
            LetGo();
        });
        machine.Run([&] {
            ScrStart();
            ColourInit();
            CursorInit();
            WinBoxInit();
            KeyInInit();
            MouseInStartup();
            body();
        }, "");
        EXPECT_TRUE(script.empty()) << script.size() << " steps of the script were not taken";
    }

    vpc::VirtualPc machine;
    std::deque<std::function<void()>> script;
    std::function<void()> placingWatcher;  // before a click's button is let go
    uint16_t releasing = 0;  // the event that lets the held button go; 0 when none is held
    uint16_t pointerX = 0, pointerY = 0;
};

// What the program around a dialog holds and must find again.
struct Surroundings {
    std::string screen, attributes;
    uint8_t attr = 0;
    uint16_t winMin = 0, winMax = 0;
    uint8_t col = 0, row = 0;
    std::vector<uint8_t> zones;
    bool enterPicksZone = false;
    int16_t mouseLevel = 0, driverLevel = 0;
    bool cursorShown = false;
    uint16_t cursorShape = 0, hardwareShape = 0;  // as CursorCtl keeps it, as the BIOS was told
    bool operator==(const Surroundings& o) const {
        return screen == o.screen && attributes == o.attributes && attr == o.attr && winMin == o.winMin &&
               winMax == o.winMax && col == o.col && row == o.row && zones == o.zones &&
               enterPicksZone == o.enterPicksZone && mouseLevel == o.mouseLevel && driverLevel == o.driverLevel &&
               cursorShown == o.cursorShown && cursorShape == o.cursorShape && hardwareShape == o.hardwareShape;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Surroundings& s) {
    return out << s.screen << s.attributes << "attribute " << int(s.attr) << ", window " << s.winMin << "-" << s.winMax
               << ", cursor " << int(s.col) << "," << int(s.row) << ", EnterPicksZone " << s.enterPicksZone
               << ", pointer " << s.mouseLevel << " (driver " << s.driverLevel << "), cursor "
               << (s.cursorShown ? "shown " : "hidden ") << s.cursorShape << " (BIOS " << s.hardwareShape << ")";
}
inline Surroundings Take(vpc::VirtualPc& machine) {
    Surroundings s;
    s.screen = screen_text::Rows(machine, 1, 25);
    s.attributes = screen_text::AttributeCodes(machine, 1, 25);
    s.attr = ScrAttr;
    s.winMin = ScrWinMin;
    s.winMax = ScrWinMax;
    s.col = ScrCol();
    s.row = ScrRow();
    s.zones.resize(kHotZoneBytes);
    SaveHotZones(s.zones.data());
    s.enterPicksZone = EnterPicksZone;
    s.mouseLevel = MouseLevel;
    s.driverLevel = machine.MousePointerLevel();
    s.cursorShown = CursorShown;
    s.cursorShape = CursorShape;
    s.hardwareShape = machine.CursorShape();
    return s;
}
