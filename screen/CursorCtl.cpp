#include "screen/CursorCtl.h"

#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

bool CursorShown;
uint16_t CursorShape;
uint16_t StartShape;

namespace {

struct SavedCursor {
    bool shown;
    uint16_t shape;
};
SavedCursor stack[kCursorStackTop + 1];
uint8_t depth;
runtime::ExitProc previousExitStep;

platform::Registers Video(uint8_t service, uint16_t bx = 0, uint16_t cx = 0) {
    platform::Registers registers{};
    registers.setAh(service);
    registers.bx = bx;
    registers.cx = cx;
    platform::CallInterrupt(pc::interrupt::kVideo, registers);
    return registers;
}

void SetShape(uint16_t shape) { Video(pc::video::kSetCursorType, 0, shape); }

void ExitStep() {
    runtime::ExitStep = previousExitStep;
    StartCursor();
}

}  // namespace

void CursorInit() {
    uint8_t page = uint8_t(Video(pc::video::kGetMode).bx >> 8);
    StartShape = Video(pc::video::kGetCursor, uint16_t(page << 8)).cx;
    depth = 0;
    CursorShown = true;
    // The cursor shows in this shape now: a push before any other cursor
    // call is to bring it back, not a shape of 0 (a line at the cell's top).
    CursorShape = StartShape;
    previousExitStep = runtime::ExitStep;
    runtime::ExitStep = ExitStep;
}

void HideCursor() {
    SetShape(pc::video::kCursorHidden);
    CursorShape = 0;
    CursorShown = false;
}

void NormalCursor() {
    bool monochrome = platform::PeekByte(platform::FarPtr{pc::video::kBiosMode, pc::bios::kDataSegment}) ==
                      pc::video::kMonochromeMode;
    CursorShape = monochrome ? pc::video::kMonochromeCursor : pc::video::kColourCursor;
    SetShape(CursorShape);
    CursorShown = true;
}

void StartCursor() {
    CursorShape = StartShape;
    SetShape(CursorShape);
    CursorShown = true;
}

void PushCursor() {
    stack[depth] = SavedCursor{CursorShown, CursorShape};
    if (depth < kCursorStackTop) ++depth;
}

void PopCursor() {
    if (depth > 0) --depth;
    CursorShown = stack[depth].shown;
    CursorShape = stack[depth].shape;
    if (!CursorShown) HideCursor();
    else SetShape(CursorShape);
}
