#include "screen/ColourSet.h"

#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

bool ColourDisplay;
uint8_t StartAttr;
uint8_t CurFore;
uint8_t CurBack;
ColourPair NormalPair;
ColourPair BrightPair;
ColourPair ThirdPair;
ColourPair AlertPair;
ColourPair ReversePair;

namespace {

namespace colour = pc::video::colour;
namespace attribute = pc::video::attribute;

constexpr uint8_t kColour40 = 1;

struct SavedColour {
    uint8_t attr, fore, back;
};
SavedColour stack[kColourStackDepth];
uint8_t depth;
runtime::ExitProc previousExitStep;

void Apply(ColourPair pair) {
    ScrFore(pair.fore);
    ScrBack(pair.back);
    CurFore = pair.fore;
    CurBack = pair.back;
}

void Use(uint8_t fore, uint8_t back, ColourPair scheme) {
    if (ColourDisplay && fore != kNoColour && back != kNoColour) Apply(ColourPair{fore, back});
    else Apply(scheme);
}

void PairFromAttr() {
    CurFore = uint8_t(ScrAttr & attribute::kForeground);
    CurBack = uint8_t((ScrAttr >> attribute::kBackgroundShift) & attribute::kColourMask);
}

void Replace(uint8_t& value, uint8_t given) {
    if (given != kNoColour) value = given;
}

// The rest of the cursor's line goes to the start-up attribute, so that the
// prompt DOS writes next stands on the colours it found.
void ExitStep() {
    runtime::ExitStep = previousExitStep;
    ScrAttr = StartAttr;
    PairFromAttr();
    ScrClearEol();
}

}  // namespace

void ColourInit() {
    depth = 0;
    StartAttr = ScrAttr;
    PairFromAttr();
    uint8_t mode = uint8_t(ScrMode);
    ColourDisplay = mode == kColour40 || mode == pc::video::kColour80;
    ColourScheme(ColourPair{colour::kCyan, colour::kBlack}, ColourPair{colour::kGreen, colour::kBlack},
                 ColourPair{colour::kYellow, colour::kBlack}, ColourPair{colour::kLightRed, colour::kBlack});
    previousExitStep = runtime::ExitStep;
    runtime::ExitStep = ExitStep;
}

void ColourScheme(ColourPair normal, ColourPair bright, ColourPair third, ColourPair alert) {
    if (!ColourDisplay) {
        NormalPair = ColourPair{colour::kLightGrey, colour::kBlack};
        BrightPair = ColourPair{colour::kWhite, colour::kBlack};
        ThirdPair = ColourPair{colour::kWhite, colour::kBlack};
        AlertPair = ColourPair{colour::kWhite, colour::kBlack};
    } else {
        Replace(NormalPair.fore, normal.fore);
        Replace(NormalPair.back, normal.back);
        Replace(BrightPair.fore, bright.fore);
        Replace(BrightPair.back, bright.back);
        Replace(ThirdPair.fore, third.fore);
        Replace(ThirdPair.back, third.back);
        Replace(AlertPair.fore, alert.fore);
        Replace(AlertPair.back, alert.back);
    }
    ReversePair = ColourPair{NormalPair.back, NormalPair.fore};
}

void UseNormal(uint8_t fore, uint8_t back) { Use(fore, back, NormalPair); }
void UseBright(uint8_t fore, uint8_t back) { Use(fore, back, BrightPair); }
void UseAlert(uint8_t fore, uint8_t back) { Use(fore, back, AlertPair); }
void UseReverse(uint8_t fore, uint8_t back) { Use(fore, back, ReversePair); }

void SetColour(uint8_t fore, uint8_t back) {
    if (ColourDisplay) Apply(ColourPair{fore, back});
}

void PushColour() {
    if (depth >= kColourStackDepth) return;
    stack[depth++] = SavedColour{ScrAttr, CurFore, CurBack};
}

void PopColour() {
    if (depth == 0) return;
    const SavedColour& saved = stack[--depth];
    ScrAttr = saved.attr;
    CurFore = saved.fore;
    CurBack = saved.back;
}
