// The colour scheme of the full-screen tools: four pairs for body text,
// highlights, a third use and alerts, applied to the console attribute;
// explicit colours where the screen shows colour, fixed monochrome pairs
// where it does not. A stack of attributes for pop-ups, and an exit step
// that puts the start-up attribute back.
#pragma once

#include "base/Types.h"

// Foreground and background, 0..15 each; a foreground above 15 blinks.
struct ColourPair {
    uint8_t fore, back;
};

constexpr uint8_t kNoColour = 255;  // a colour argument that is not given
constexpr uint8_t kColourStackDepth = 32;

extern bool ColourDisplay;  // the start-up text mode is 1 or 3
extern uint8_t StartAttr;
extern uint8_t CurFore;  // the pair last applied
extern uint8_t CurBack;
extern ColourPair NormalPair;
extern ColourPair BrightPair;
extern ColourPair ThirdPair;  // kept for whoever reads it; nothing selects it
extern ColourPair AlertPair;
extern ColourPair ReversePair;  // NormalPair the other way round

void ColourInit();  // start-up step, after the console layer's

// Each colour below kNoColour replaces the scheme's; on a screen without
// colour the scheme is the monochrome one whatever is asked.
void ColourScheme(ColourPair normal, ColourPair bright, ColourPair third, ColourPair alert);

// (fore, back) where the screen shows colour and both are given, else the
// scheme's pair.
void UseNormal(uint8_t fore, uint8_t back);
void UseBright(uint8_t fore, uint8_t back);
void UseAlert(uint8_t fore, uint8_t back);
void UseReverse(uint8_t fore, uint8_t back);
// (fore, back) where the screen shows colour; elsewhere nothing at all.
void SetColour(uint8_t fore, uint8_t back);

// The attribute and the pair; a push onto a full stack is dropped, a pop of
// an empty one does nothing.
void PushColour();
void PopColour();
