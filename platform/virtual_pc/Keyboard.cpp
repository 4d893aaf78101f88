// BIOS keyboard (interrupt 16h): the queue in the data area, refilled from
// the keys still to be typed as the program takes them out.
#include "platform/virtual_pc/VirtualPc.h"

#include <utility>

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::Registers;
using pc::bios::kKeyboardBufferEnd;
using pc::bios::kKeyboardBufferStart;
using pc::bios::kKeyboardHead;
using pc::bios::kKeyboardTail;

void VirtualPc::InstallKeyboard() {
    AttachService(BiosEntry(pc::interrupt::kKeyboard), [this](Registers& r) { Keyboard(r); });
    SetVector(pc::interrupt::kKeyboard, BiosEntry(pc::interrupt::kKeyboard));
    Byte(pc::bios::kDataSegment, kKeyboardHead) = kKeyboardBufferStart;
    Byte(pc::bios::kDataSegment, kKeyboardTail) = kKeyboardBufferStart;
}

void VirtualPc::TypeKeys(const std::vector<uint16_t>& keys) {
    pendingKeys_.insert(pendingKeys_.end(), keys.begin(), keys.end());
    RefillKeyboardBuffer();
}

void VirtualPc::TypeLateKeys(const std::vector<uint16_t>& keys) {
    lateKeys_.insert(lateKeys_.end(), keys.begin(), keys.end());
}

void VirtualPc::WatchKeyboardPolls(Watcher watcher) { pollWatcher_ = std::move(watcher); }

void VirtualPc::RefillKeyboardBuffer() {
    while (!pendingKeys_.empty()) {
        uint16_t tail = Byte(pc::bios::kDataSegment, kKeyboardTail);
        uint16_t next = uint16_t(tail + 2 == kKeyboardBufferEnd ? kKeyboardBufferStart : tail + 2);
        if (next == Byte(pc::bios::kDataSegment, kKeyboardHead)) return;  // full
        Byte(pc::bios::kDataSegment, tail) = uint8_t(pendingKeys_.front());
        Byte(pc::bios::kDataSegment, uint16_t(tail + 1)) = uint8_t(pendingKeys_.front() >> 8);
        Byte(pc::bios::kDataSegment, kKeyboardTail) = uint8_t(next);
        pendingKeys_.pop_front();
    }
}

uint16_t VirtualPc::NextKey(bool remove) {
    uint16_t head = Byte(pc::bios::kDataSegment, kKeyboardHead);
    if (head == Byte(pc::bios::kDataSegment, kKeyboardTail) && remove && !lateKeys_.empty()) {
        pendingKeys_.push_back(lateKeys_.front());
        lateKeys_.pop_front();
        RefillKeyboardBuffer();
    }
    if (head == Byte(pc::bios::kDataSegment, kKeyboardTail)) {
        if (remove) throw RigError("the program waits for a key and none is left to type");
        return 0;
    }
    uint16_t key = uint16_t(Byte(pc::bios::kDataSegment, head) | Byte(pc::bios::kDataSegment, uint16_t(head + 1)) << 8);
    if (remove) {
        uint16_t next = uint16_t(head + 2 == kKeyboardBufferEnd ? kKeyboardBufferStart : head + 2);
        Byte(pc::bios::kDataSegment, kKeyboardHead) = uint8_t(next);
        RefillKeyboardBuffer();
    }
    return key;
}

namespace {

// The classic services know no grey keys: they give them as the numeric
// pad's extended keys.
uint16_t AsClassicKey(uint16_t key) {
    if (uint8_t(key) == pc::keyboard::kEnhancedPrefix && key >> 8 != 0) return uint16_t(key & 0xFF00);
    return key;
}

}  // namespace

void VirtualPc::Keyboard(Registers& r) {
    bool enhancedCall = r.ah() == pc::keyboard::kReadExtended || r.ah() == pc::keyboard::kStatusExtended ||
                        r.ah() == pc::keyboard::kShiftStatusExtended;
    if (enhancedCall && !enhancedKeyboard_) return;  // an unknown function: nothing changes
    switch (r.ah()) {
        case pc::keyboard::kRead: r.ax = AsClassicKey(NextKey(true)); break;
        case pc::keyboard::kReadExtended: r.ax = NextKey(true); break;
        case pc::keyboard::kShiftStatusExtended:
            r.ax = Byte(pc::bios::kDataSegment, pc::bios::kShiftFlags);  // AH: no extended shift keys held
            break;
        case pc::keyboard::kStatus:
        case pc::keyboard::kStatusExtended: {
            if (pollWatcher_ && pendingKeys_.empty() && lateKeys_.empty() &&
                Byte(pc::bios::kDataSegment, kKeyboardHead) == Byte(pc::bios::kDataSegment, kKeyboardTail))
                pollWatcher_();
            uint16_t key = NextKey(false);
            if (Byte(pc::bios::kDataSegment, kKeyboardHead) == Byte(pc::bios::kDataSegment, kKeyboardTail) &&
                pendingKeys_.empty() && !lateKeys_.empty()) {
                // The program has seen the keyboard empty: the next late key
                // comes now, one call later, as a user's would.
                pendingKeys_.push_back(lateKeys_.front());
                lateKeys_.pop_front();
                r.flags = uint16_t(r.flags | pc::flags::kZero);
                RefillKeyboardBuffer();
                break;
            }
            bool available = Byte(pc::bios::kDataSegment, kKeyboardHead) != Byte(pc::bios::kDataSegment, kKeyboardTail);
            if (available) r.ax = r.ah() == pc::keyboard::kStatus ? AsClassicKey(key) : key;
            r.flags = uint16_t(available ? r.flags & ~pc::flags::kZero : r.flags | pc::flags::kZero);
            break;
        }
        default: throw RigError("keyboard service " + Hex(r.ah(), 2) + "h is not provided");
    }
}

}  // namespace vpc
