#include "screen/WinBox.h"

#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

bool ExplodeBoxes;
bool EgaPresent;
bool VgaPresent;
uint16_t ScreenRows;
uint16_t ScreenCols;
platform::FarPtr VideoBuffer;
uint8_t DesktopChar;
uint8_t DesktopAttr;
uint8_t FrameChars[kFrameCharCount];
uint8_t WinWidth;
uint8_t WinHeight;
uint16_t OpenRegions;

namespace {

using platform::FarPtr;

constexpr uint16_t kStride = 80;  // cells a row, whatever the BIOS's column count
constexpr uint8_t kLightShade = 176;
constexpr uint8_t kShadowAttr = pc::video::colour::kLightGrey;
constexpr uint8_t kBlackAndWhite80 = 2;

constexpr uint8_t kDoubleFrame[kFrameCharCount] = {0xC9, 0xBB, 0xCD, 0xD6, 0xB7, 0xC4, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kSingleFrame[kFrameCharCount] = {0xDA, 0xBF, 0xC4, 0xDA, 0xBF, 0xC4, 0xC0, 0xD9, 0xC4, 0xB3};

uint8_t startMode;
runtime::ExitProc previousExitStep;

// Every way out puts back what the boxes still open covered, a run-time
// error's included: its line then comes on the screen the tool found.
void ExitStep() {
    runtime::ExitStep = previousExitStep;
    while (OpenRegions != 0) RestoreRegion();
}

// One record of the saved-region stack, kept in a far heap block of its own.
struct SavedRegion {
    uint16_t link;        // block of the record saved before it; 0 for the bottom one
    FarPtr videoBuffer;
    Rect rect;            // the part of the region on the screen
    uint16_t col, row;    // cursor, window-relative
    uint16_t winMin, winMax;
    FarPtr cells;         // segment 0: none (nothing on the screen, or no room)
    uint16_t lostBelow;   // saves just below this one that found no room
};

uint16_t topRecord;      // block segment; 0 when the stack is empty
uint16_t lostOnTop;      // saves above the top record that found no room

uint16_t Column(uint16_t corner) { return uint8_t(corner); }
uint16_t Row(uint16_t corner) { return corner >> 8; }

FarPtr Cell(int16_t column, int16_t row) {
    return FarPtr{uint16_t(VideoBuffer.offset + ((row - 1) * kStride + (column - 1)) * 2), VideoBuffer.segment};
}

uint16_t CellBytes(const Rect& r) { return uint16_t((r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1) * 2); }

// The part of `r` that lies on the screen; false when none does.
bool OnScreen(Rect& r) {
    if (r.x1 < 1) r.x1 = 1;
    if (r.y1 < 1) r.y1 = 1;
    if (r.x2 > int16_t(kStride)) r.x2 = int16_t(kStride);
    if (r.y2 > int16_t(ScreenRows)) r.y2 = int16_t(ScreenRows);
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// Round(numerator / denominator), halves away from zero; denominator > 0.
int16_t RoundDiv(int16_t numerator, int16_t denominator) {
    int16_t magnitude = int16_t((2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator));
    return numerator < 0 ? int16_t(-magnitude) : magnitude;
}

int16_t Max(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t Min(int16_t a, int16_t b) { return a < b ? a : b; }

void WriteChar(uint8_t c) { ScrWrite(ShortStr(reinterpret_cast<const char*>(&c), 1)); }

// A row of the frame: `left`, then `middle` up to `right` in the last column.
void WriteFrameRow(int16_t width, uint8_t left, uint8_t middle, uint8_t right) {
    ShortStr row;
    for (int16_t i = 1; i <= width; ++i) row.Append(char(i == 1 ? left : i == width ? right : middle));
    ScrWrite(row);
}

bool InteriorAccepted(const Rect& box) {
    return box.x2 - box.x1 >= 2 && box.y2 - box.y1 >= 2;
}

// Copies the rows of `r` between the screen and `buffer`, a row at a time.
void CopyCells(const Rect& r, FarPtr buffer, bool toScreen) {
    uint16_t width = uint16_t(r.x2 - r.x1 + 1);
    for (int16_t row = r.y1; row <= r.y2; ++row) {
        FarPtr screen = Cell(r.x1, row);
        if (toScreen) platform::CopyFarWords(screen, buffer, width);
        else platform::CopyFarWords(buffer, screen, width);
        buffer.offset = uint16_t(buffer.offset + width * 2);
    }
}

SavedRegion ReadRecord(uint16_t block) {
    SavedRegion record;
    platform::CopyFar(platform::AddressOf(&record), FarPtr{0, block}, sizeof record);
    return record;
}

}  // namespace

void WinBoxInit() {
    startMode = uint8_t(ScrMode);

    platform::Registers registers{};
    registers.ax = uint16_t(pc::video::kAlternateSelect << 8);
    registers.bx = pc::video::kEgaInformation;
    platform::CallInterrupt(pc::interrupt::kVideo, registers);
    EgaPresent = uint8_t(registers.bx) != pc::video::kEgaInformation;

    registers = platform::Registers{};
    registers.ax = pc::video::kDisplayCombination;
    platform::CallInterrupt(pc::interrupt::kVideo, registers);
    VgaPresent = registers.al() == pc::video::kDisplayCombinationDone;

    // Older adapters have no rows byte; whatever lies there means nothing.
    ScreenRows = pc::video::kStandardRows;
    if (EgaPresent || VgaPresent)
        ScreenRows = uint16_t(platform::PeekByte(FarPtr{pc::video::kBiosRows, pc::bios::kDataSegment}) + 1);
    ScreenCols = platform::PeekWord(FarPtr{pc::video::kBiosColumns, pc::bios::kDataSegment});

    OpenRegions = 0;
    topRecord = 0;
    lostOnTop = 0;
    VideoBuffer = FarPtr{0, 0};
    SetWindow(Rect{1, 1, int16_t(kStride), int16_t(ScreenRows)});

    VideoBuffer = FarPtr{0, startMode == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment
                                                                     : pc::video::kColourSegment};
    DesktopChar = kLightShade;
    DesktopAttr = startMode == pc::video::kMonochromeMode || startMode == kBlackAndWhite80
                      ? uint8_t(pc::video::colour::kWhite)
                      : uint8_t(pc::video::colour::kWhite | pc::video::colour::kBlue << pc::video::attribute::kBackgroundShift);
    ExplodeBoxes = true;
    UseDoubleFrame();
}

void WinBoxClosesAtExit() {
    previousExitStep = runtime::ExitStep;
    runtime::ExitStep = ExitStep;
}

void SetWindow(const Rect& window) {
    if (VideoBuffer.segment != 0)
        ScrWindow(uint8_t(window.x1), uint8_t(window.y1), uint8_t(window.x2), uint8_t(window.y2));
    WinWidth = uint8_t(Column(ScrWinMax) - Column(ScrWinMin) + 1);
    WinHeight = uint8_t(Row(ScrWinMax) - Row(ScrWinMin) + 1);
}

void UseDoubleFrame() {
    for (uint8_t i = 0; i < kFrameCharCount; ++i) FrameChars[i] = kDoubleFrame[i];
}

void UseSingleFrame() {
    for (uint8_t i = 0; i < kFrameCharCount; ++i) FrameChars[i] = kSingleFrame[i];
}

void FillDesktop() {
    uint16_t cell = uint16_t(DesktopAttr << 8 | DesktopChar);
    for (int16_t row = 1; row <= int16_t(ScreenRows); ++row) platform::FillFarWords(Cell(1, row), cell, kStride);
}

void DrawFrame(const Rect& box, const ShortStr& title) {
    int16_t width = int16_t(box.x2 - box.x1 + 1), height = int16_t(box.y2 - box.y1 + 1);
    bool titled = !title.Empty();
    // The window reaches one column and one row past the box, so that writing
    // the last cell of a row does not scroll.
    ScrWindow(uint8_t(box.x1), uint8_t(box.y1), uint8_t(box.x2 + 1), uint8_t(box.y2 + 1));
    ScrGoto(1, 1);
    WriteFrameRow(width, FrameChars[titled ? frame::kTitledTopLeft : frame::kTopLeft],
                  FrameChars[titled ? frame::kTitledTop : frame::kTop],
                  FrameChars[titled ? frame::kTitledTopRight : frame::kTopRight]);
    for (int16_t row = 2; row <= height - 1; ++row) {
        ScrGoto(1, uint8_t(row));
        WriteChar(FrameChars[frame::kSide]);
        ScrGoto(uint8_t(width), uint8_t(row));
        WriteChar(FrameChars[frame::kSide]);
    }
    ScrGoto(1, uint8_t(height));
    WriteFrameRow(width, FrameChars[frame::kBottomLeft], FrameChars[frame::kBottom], FrameChars[frame::kBottomRight]);
    if (titled && width > 7) {
        ScrGoto(5, 1);
        ScrWrite(title.Sub(1, uint16_t(width - 7)));
    }
    SetWindow(Rect{int16_t(box.x1 + 1), int16_t(box.y1 + 1), int16_t(box.x2 - 1), int16_t(box.y2 - 1)});
    ScrGoto(1, 1);
}

void DrawShadow(const Rect& box) {
    if (box.x1 <= 1 || box.y1 >= int16_t(ScreenRows)) return;
    // The row below, a column to the left: read, greyed and written back whole.
    Rect below{int16_t(box.x1 - 1), int16_t(box.y2 + 1), int16_t(box.x2 - 1), int16_t(box.y2 + 1)};
    if (OnScreen(below)) {
        uint16_t cells[kStride];
        uint16_t width = uint16_t(below.x2 - below.x1 + 1);
        platform::CopyFarWords(platform::AddressOf(cells), Cell(below.x1, below.y1), width);
        for (uint16_t i = 0; i < width; ++i) cells[i] = uint16_t(kShadowAttr << 8 | (cells[i] & 0xFF));
        platform::CopyFarWords(Cell(below.x1, below.y1), platform::AddressOf(cells), width);
    }
    Rect left{int16_t(box.x1 - 1), int16_t(box.y1 + 1), int16_t(box.x1 - 1), int16_t(box.y2 + 1)};
    if (OnScreen(left)) {
        for (int16_t row = left.y1; row <= left.y2; ++row) {
            FarPtr attribute = Cell(left.x1, row);
            ++attribute.offset;
            platform::PokeByte(attribute, kShadowAttr);
        }
    }
}

void ExplodeFrame(const Rect& box, const ShortStr& title) {
    int16_t width = int16_t(box.x2 - box.x1 + 1), height = int16_t(box.y2 - box.y1 + 1);
    if (ExplodeBoxes && width > 0 && height > 0) {
        // It grows from half the right column and half the bottom row, never
        // from before the box's own left column or top row.
        Rect grow;
        grow.x1 = Max(box.x1, RoundDiv(box.x2, 2));
        grow.y1 = Max(box.y1, RoundDiv(box.y2, 2));
        grow.x2 = grow.x1;
        grow.y2 = grow.y1;
        int16_t dx = 1, dy = 1;
        int16_t a = int16_t(grow.x1 - box.x1 + 1), b = int16_t(grow.y1 - box.y1 + 1);
        if (a > b) dx = Max(RoundDiv(a, b), 1);
        else dy = Max(RoundDiv(b, a), 1);
        if (width > 2 * height) dx = int16_t(RoundDiv(width, height) + 1);
        while (grow.x1 > box.x1) {
            DrawFrame(grow, title);
            bool interior = InteriorAccepted(grow);
            if (grow.x1 > box.x1) grow.x1 = Max(int16_t(grow.x1 - dx), box.x1);
            if (grow.y1 > box.y1) grow.y1 = Max(int16_t(grow.y1 - dy), box.y1);
            if (grow.x2 < box.x2) grow.x2 = Min(int16_t(grow.x2 + dx), box.x2);
            if (grow.y2 < box.y2) grow.y2 = Min(int16_t(grow.y2 + dy), box.y2);
            if (interior) ScrClear();
        }
    }
    DrawFrame(box, title);
    // A box without an interior keeps its frame: the window is then still
    // the one around the frame, which a clear would blank.
    if (InteriorAccepted(box)) ScrClear();
}

void FrameShadow(const Rect& box, const ShortStr& title) {
    DrawFrame(box, title);
    DrawShadow(box);
}

void ExplodeShadow(const Rect& box, const ShortStr& title) {
    ExplodeFrame(box, title);
    DrawShadow(box);
}

void SaveRegion(const Rect& region) {
    ++OpenRegions;
    SavedRegion record;
    if (runtime::LargestFreeBlock() < sizeof record) {
        ++lostOnTop;
        return;
    }
    record.link = topRecord;
    record.videoBuffer = VideoBuffer;
    record.rect = region;
    record.col = ScrCol();
    record.row = ScrRow();
    record.winMin = ScrWinMin;
    record.winMax = ScrWinMax;
    record.cells = FarPtr{0, 0};
    record.lostBelow = lostOnTop;
    FarPtr block = runtime::HeapAllocate(sizeof record);
    if (OnScreen(record.rect) && runtime::LargestFreeBlock() >= CellBytes(record.rect)) {
        record.cells = runtime::HeapAllocate(CellBytes(record.rect));
        CopyCells(record.rect, record.cells, false);
    }
    platform::CopyFar(block, platform::AddressOf(&record), sizeof record);
    topRecord = block.segment;
    lostOnTop = 0;
}

bool RoomToSave(const Rect& region) {
    auto paragraphs = [](uint32_t bytes) { return (bytes + pc::memory::kParagraphBytes - 1) / pc::memory::kParagraphBytes; };
    return runtime::LargestFreeBlock() >=
           (paragraphs(sizeof(SavedRegion)) + paragraphs(CellBytes(region))) * pc::memory::kParagraphBytes;
}

void RestoreRegion() {
    if (OpenRegions == 0) return;
    --OpenRegions;
    if (lostOnTop > 0) {
        --lostOnTop;
        return;
    }
    SavedRegion record = ReadRecord(topRecord);
    VideoBuffer = record.videoBuffer;
    if (record.cells.segment != 0) {
        CopyCells(record.rect, record.cells, true);
        runtime::HeapFree(record.cells, CellBytes(record.rect));
    }
    SetWindow(Rect{int16_t(Column(record.winMin) + 1), int16_t(Row(record.winMin) + 1),
                   int16_t(Column(record.winMax) + 1), int16_t(Row(record.winMax) + 1)});
    ScrGoto(uint8_t(record.col), uint8_t(record.row));
    runtime::HeapFree(FarPtr{0, topRecord}, sizeof record);
    topRecord = record.link;
    lostOnTop = record.lostBelow;
}

void OpenBox(const Rect& box, const ShortStr& title) {
    SaveRegion(box);
    ExplodeFrame(box, title);
}

void OpenShadowBox(const Rect& box, const ShortStr& title) {
    if (box.x1 < 2 || box.y1 >= int16_t(ScreenRows)) SaveRegion(box);
    else SaveRegion(Rect{int16_t(box.x1 - 1), box.y1, box.x2, int16_t(box.y2 + 1)});
    ExplodeShadow(box, title);
}
