// BIOS video (interrupt 10h) and the text screen in video memory, with the
// mode, columns and cursor the BIOS keeps in its data area.
#include "platform/virtual_pc/VirtualPc.h"

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

namespace {
constexpr uint16_t kColourCursor = 0x0607;  // scan lines, start high
constexpr uint16_t kMonochromeCursor = 0x0B0C;
}  // namespace

void VirtualPc::InstallVideo() {
    AttachService(BiosEntry(pc::interrupt::kVideo), [this](Registers& r) { Video(r); });
    SetVector(pc::interrupt::kVideo, BiosEntry(pc::interrupt::kVideo));
    SetVideo(videoMode_, videoRows_);
}

void VirtualPc::SetVideo(Adapter adapter, uint8_t mode, uint8_t rows) {
    adapter_ = adapter;
    SetVideo(mode, rows, adapter == Adapter::Ega || adapter == Adapter::Vga);
}

void VirtualPc::SetVideo(uint8_t mode, uint8_t rows, bool ega) {
    videoMode_ = mode;
    videoRows_ = rows;
    ega_ = ega;
    if (!ega) adapter_ = mode == pc::video::kMonochromeMode ? Adapter::Mono : Adapter::Cga;
    else if (adapter_ != Adapter::Ega) adapter_ = Adapter::Vga;
    // The EGA's BIOS keeps the rows, less one; older ones leave the byte 0.
    Byte(pc::bios::kDataSegment, pc::video::kBiosRows) = ega ? uint8_t(rows - 1) : 0;
    cursorShape_ = mode == pc::video::kMonochromeMode ? kMonochromeCursor : kColourCursor;
    Byte(pc::bios::kDataSegment, pc::video::kBiosMode) = mode;
    Byte(pc::bios::kDataSegment, pc::video::kBiosColumns) = mode <= 1 ? 40 : 80;
    Byte(pc::bios::kDataSegment, pc::video::kBiosColumns + 1) = 0;
    Byte(pc::bios::kDataSegment, pc::video::kBiosCursor) = 0;
    Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 0;
    uint8_t* screen = Resolve(FarPtr{0, VideoSegment()}, 0x8000);
    for (uint32_t i = 0; i < 0x8000; i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x07;
    }
}

uint16_t VirtualPc::VideoSegment() const {
    return videoMode_ == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment : pc::video::kColourSegment;
}

std::string VirtualPc::ScreenRow(uint8_t row) {
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    const uint8_t* cells = Resolve(FarPtr{uint16_t((row - 1) * columns * 2), VideoSegment()}, columns * 2u);
    std::string text;
    for (uint8_t column = 0; column < columns; ++column) text += char(cells[column * 2]);
    return text;
}

std::string VirtualPc::ScreenAttributes(uint8_t row) {
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    const uint8_t* cells = Resolve(FarPtr{uint16_t((row - 1) * columns * 2), VideoSegment()}, columns * 2u);
    std::string attributes;
    for (uint8_t column = 0; column < columns; ++column) attributes += char(cells[column * 2 + 1]);
    return attributes;
}

void VirtualPc::Video(Registers& r) {
    uint8_t& column = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor);
    uint8_t& row = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1);
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    if (r.ax == pc::video::kFontInfo) {
        if (ega_) r.dx = uint16_t((r.dx & 0xFF00) | uint8_t(videoRows_ - 1));
        return;
    }
    if (r.ah() == pc::video::kAlternateSelect && uint8_t(r.bx) == pc::video::kEgaInformation) {
        if (ega_) r.bx = uint16_t((videoMode_ == pc::video::kMonochromeMode ? 0x0100 : 0x0000) | 0x03);  // 256 KB
        return;  // older adapters leave BL as it was
    }
    if (r.ax == pc::video::kDisplayCombination) {
        if (adapter_ != Adapter::Vga) return;
        r.setAl(pc::video::kDisplayCombinationDone);
        r.bx = videoMode_ == pc::video::kMonochromeMode ? 0x0007 : 0x0008;  // VGA with a mono or colour monitor
        return;
    }
    switch (r.ah()) {
        case pc::video::kSetMode: SetVideo(r.al(), 25, ega_); break;
        case pc::video::kSetCursor:
            if ((r.bx >> 8) != 0) throw RigError("the virtual PC has one video page");
            column = uint8_t(r.dx);
            row = uint8_t(r.dx >> 8);
            if (cursorWatcher_) cursorWatcher_();
            break;
        case pc::video::kSetCursorType: cursorShape_ = r.cx; break;
        case pc::video::kGetCursor: r.dx = uint16_t(row << 8 | column); r.cx = cursorShape_; break;
        case pc::video::kReadCharAttr: {
            const uint8_t* cell = Resolve(FarPtr{uint16_t((row * columns + column) * 2), VideoSegment()}, 2);
            r.ax = uint16_t(cell[1] << 8 | cell[0]);
            break;
        }
        case pc::video::kTeletype:
            if (r.al() != pc::video::kBell) throw RigError("teletype output other than the bell is not provided");
            ++beeps_;
            break;
        case pc::video::kGetMode:
            r.ax = uint16_t(columns << 8 | videoMode_);
            r.bx = uint16_t(r.bx & 0x00FF);
            break;
        default: throw RigError("video service " + Hex(r.ah(), 2) + "h is not provided");
    }
}

}  // namespace vpc
