// A row of up to ten framed push buttons across the bottom three rows of the
// current window: one has the focus, Tab and the arrows move it, Enter
// chooses it, a click or the button's own key chooses a button, and an
// optional help button calls a help procedure without ending the dialog.
#pragma once

#include "base/ShortStr.h"
#include "runtime/NearObject.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"

using HelpProcedure = void (*)(uint8_t argument);

constexpr uint8_t kMaxButtons = 10;
constexpr uint8_t kButtonLabelLength = 8;

// Created on the heap by Init and freed by the caller through Free; it has
// no destructor. The virtual operations are declared in the order of their
// slots in the table, and the fields in their documented order, which the
// object's layout keeps.
class ButtonBar final : public runtime::NearObject {
public:
    // Adds a standard button for each of Y, N, O, C, U and D in `letters`
    // (upper-cased; other letters are skipped).
    static ButtonBar* Init(const ShortStr& letters, char defaultLetter);
    static void Free(ButtonBar* bar);

    virtual void AddButton(const ShortStr& label, char letter, KeyStroke key);
    // A "Help" button, letter H, whose key calls `procedure`(argument).
    virtual void SetHelp(HelpProcedure procedure, uint8_t argument, KeyStroke key);
    // Afterwards InputKey holds the key that ended the dialog and Focused the
    // button chosen; screen, attribute, hot zones, EnterPicksZone and the
    // pointer are as Run found them.
    virtual void Run();
    virtual void Draw();
    virtual void EndModal();

    int16_t Focused;  // 1..count; 0 for none
    int16_t X1, X2, Y1, Y2;  // the console window at Init, absolute
    uint16_t Count;
    KeyStroke HelpKey;
    char DefaultLetter;
    uint8_t HelpArgument;
    uint8_t SavedAttr;
    uint8_t Added;
    uint8_t ButtonWidth;
    uint8_t ButtonFore;
    uint8_t ButtonBack;
    // Counted strings: byte 0 the length.
    char Letters[kMaxButtons + 1];
    bool Done;
    char Labels[kMaxButtons][kButtonLabelLength + 1];
    KeyStroke Keys[kMaxButtons + 1];
    uint8_t SavedZones[kHotZoneBytes];
    bool PointerShown;
    bool SavedEnterPicksZone;
    HelpProcedure HelpProc;

private:
    ButtonBar(const ShortStr& letters, char defaultLetter);
};
