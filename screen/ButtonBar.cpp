#include "screen/ButtonBar.h"

#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "screen/ColourSet.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

namespace {

using namespace pc::video::colour;

// Position 1.. of `c` in a counted string; 0 when absent.
uint8_t Position(const char* counted, char c) {
    for (uint8_t i = 1; i <= uint8_t(counted[0]); ++i)
        if (counted[i] == c) return i;
    return 0;
}

ShortStr Counted(const char* counted) { return ShortStr(counted + 1, uint8_t(counted[0])); }

struct StandardButton {
    char letter;
    const char* label;
    KeyStroke key;
};
constexpr StandardButton kStandardButtons[] = {
    {'Y', "YES", 'Y'},
    {'N', "NO", 'N'},
    {'O', "OK", 'O'},
    {'C', "CANCEL", keystroke::kEsc},
    {'U', "PgUp", keystroke::kPgUp},
    {'D', "PgDn", keystroke::kPgDn},
};

}  // namespace

ButtonBar* ButtonBar::Init(const ShortStr& letters, char defaultLetter) { return new ButtonBar(letters, defaultLetter); }

void ButtonBar::Free(ButtonBar* bar) { delete bar; }

ButtonBar::ButtonBar(const ShortStr& letters, char defaultLetter) {
    ButtonFore = kBlack;
    ButtonBack = ((ScrAttr >> pc::video::attribute::kBackgroundShift) & pc::video::attribute::kColourMask) == kCyan
                     ? kGreen
                     : kCyan;
    HelpProc = nullptr;
    HelpArgument = 0;
    HelpKey = 0;
    DefaultLetter = UpperChar(defaultLetter);
    X1 = int16_t(uint8_t(ScrWinMin) + 1);
    X2 = int16_t(uint8_t(ScrWinMax) + 1);
    Y1 = int16_t((ScrWinMin >> 8) + 1);
    Y2 = int16_t((ScrWinMax >> 8) + 1);
    for (auto& label : Labels) label[0] = 0;
    Keys[0] = 0;
    ButtonWidth = 10;
    Added = 0;
    Letters[0] = 0;
    Focused = 0;
    Count = 0;
    Done = false;
    for (uint8_t i = 1; i <= letters.Length(); ++i) {
        char letter = UpperChar(letters[i]);
        for (const StandardButton& button : kStandardButtons)
            if (button.letter == letter) AddButton(button.label, letter, button.key);
    }
}

void ButtonBar::AddButton(const ShortStr& label, char letter, KeyStroke key) {
    ++Added;
    // Centred in eight columns, the odd blank in front.
    ShortStr caption = label.Sub(1, kButtonLabelLength);
    while (caption.Length() < kButtonLabelLength) {
        caption = ShortStr(" ").Append(caption);
        if (caption.Length() < kButtonLabelLength) caption.Append(' ');
    }
    char* stored = Labels[Added - 1];
    stored[0] = char(caption.Length());
    for (uint8_t i = 1; i <= caption.Length(); ++i) stored[i] = caption[i];
    Keys[++Keys[0]] = key;
    Letters[0] = char(Letters[0] + 1);
    Letters[uint8_t(Letters[0])] = UpperChar(letter);
}

void ButtonBar::SetHelp(HelpProcedure procedure, uint8_t argument, KeyStroke key) {
    HelpProc = procedure;
    HelpArgument = argument;
    HelpKey = key;
    AddButton("Help", 'H', key);
}

void ButtonBar::Draw() {
    MouseHide();
    int16_t n = int16_t(Count);
    // Signed, truncating toward zero: too many buttons for the window crowd
    // to its left.
    int16_t gap = int16_t((X2 - X1 + 1 - ButtonWidth * n) / (n + 1));
    int16_t x = int16_t(X1 + gap + 1);
    for (int16_t i = 1; i <= n; ++i) {
        UseNormal(kWhite, ButtonBack);
        FrameShadow(Rect{int16_t(x - 1), int16_t(Y2 - 3), int16_t(x + ButtonWidth), int16_t(Y2 - 1)}, ShortStr());
        SetHotZone(uint16_t(i), 1, ButtonWidth, 1, 1, Keys[i]);
        SetColour(ButtonFore, ButtonBack);
        ScrClear();
        if (i == Focused) UseReverse(kWhite, kBlack);
        ScrGoto(2, 1);
        ScrWrite(Counted(Labels[i - 1]));
        SetWindow(Rect{X1, Y1, X2, Y2});
        x = int16_t(x + ButtonWidth + gap + 1);
    }
    MouseShow();
}

void ButtonBar::EndModal() { Done = true; }

void ButtonBar::Run() {
    if (!MouseReady) MouseInit();
    SavedAttr = ScrAttr;
    SavedEnterPicksZone = EnterPicksZone;
    PointerShown = MouseShown();
    while (MouseShown()) MouseHide();
    EnterPicksZone = false;
    SaveHotZones(SavedZones);
    ClearHotZones();
    SaveRegion(Rect{X1, Y1, X2, Y2});
    Focused = Position(Letters, DefaultLetter);
    Count = uint8_t(Letters[0]);
    MouseShow();
    Draw();
    Done = false;
    while (!Done) {
        GetInput();
        InputKey = KeyStroke(UpperChar(char(InputKey)));
        if (InputKey == HelpKey && HelpProc != nullptr) {
            HelpProc(HelpArgument);
            InputKey = 0;
        }
        switch (InputKey) {
            case 0: break;  // nothing came
            case keystroke::kTab:
            case keystroke::kRight:
                Focused = int16_t(Focused + 1 > int16_t(Count) ? 1 : Focused + 1);
                Draw();
                break;
            case keystroke::kShiftTab:
            case keystroke::kLeft:
                Focused = int16_t(Focused - 1 < 1 ? int16_t(Count) : Focused - 1);
                Draw();
                break;
            case keystroke::kEnter:
                if (Focused > 0) {
                    InputKey = Keys[Focused];
                    if (InputKey == HelpKey && HelpProc != nullptr) {
                        HelpProc(HelpArgument);
                        InputKey = 0;
                    } else {
                        EndModal();
                    }
                }
                break;
            case keystroke::kEsc:
                if (uint8_t cancel = Position(Letters, 'C')) Focused = cancel;
                EndModal();
                break;
            case keystroke::kPgUp:
            case keystroke::kPgDn:
                if (uint8_t page = Position(Letters, InputKey == keystroke::kPgUp ? 'U' : 'D')) {
                    Focused = page;
                    EndModal();
                }
                break;
            default:
                if (uint8_t button = Position(reinterpret_cast<const char*>(Keys), char(InputKey))) {
                    Focused = button;
                    EndModal();
                }
        }
    }
    Draw();
    MouseHide();
    RestoreRegion();
    ScrAttr = SavedAttr;
    RestoreHotZones(SavedZones);
    EnterPicksZone = SavedEnterPicksZone;
    if (PointerShown) MouseShow();
}
