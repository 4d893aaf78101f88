// The keyboard through the BIOS: the enhanced services found or not, and the
// codes keys arrive as, the grey cursor keys like the numeric pad's.
#include <string>
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "platform/Pc.h"
#include "screen/KeyIn.h"

namespace {

namespace scan = pc::keyboard::scan;
constexpr uint16_t Grey(uint8_t scanCode) { return key::Word(scanCode, pc::keyboard::kEnhancedPrefix); }

TEST(KeyInTest, TheEnhancedServicesAreUsedOnlyWhenTheBiosAnswersThem) {
    struct Case {
        bool enhanced;
        uint8_t shiftFlags;  // the data-area byte before the start-up step
        uint8_t readFn, statusFn;
    } cases[] = {
        {true, 0x00, pc::keyboard::kReadExtended, pc::keyboard::kStatusExtended},
        {true, 0x80 | 0x20, pc::keyboard::kReadExtended, pc::keyboard::kStatusExtended},
        {false, 0x00, pc::keyboard::kRead, pc::keyboard::kStatus},
        // An older BIOS leaves 12h in AL: the flags match it by chance, but
        // not once the Insert bit is flipped.
        {false, pc::keyboard::kShiftStatusExtended, pc::keyboard::kRead, pc::keyboard::kStatus},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.SetEnhancedKeyboard(c.enhanced);
        machine.Byte(pc::bios::kDataSegment, pc::bios::kShiftFlags) = c.shiftFlags;
        uint8_t readFn = 0, statusFn = 0;
        bool again = false;
        machine.Run([&] {
            KeyInInit();
            readFn = ReadFn;
            statusFn = StatusFn;
            again = EnhancedKeyboard();
        }, "");
        EXPECT_EQ(readFn, c.readFn) << c.enhanced << " " << int(c.shiftFlags);
        EXPECT_EQ(statusFn, c.statusFn);
        EXPECT_EQ(again, c.enhanced);
        EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, pc::bios::kShiftFlags), c.shiftFlags) << "the Insert bit put back";
    }
}

TEST(KeyInTest, KeysArriveAsCharacterOrZeroThenScanCodeOnEitherKeyboard) {
    const std::vector<uint16_t> typed = {
        key::Word(0x1E, 'a'), key::kEnter, key::kEsc, key::kF1,
        Grey(scan::kUp), key::Word(scan::kUp, 0),      // grey and pad Up
        Grey(scan::kPageDown), key::Word(scan::kTab, 0),  // Shift-Tab
        key::Word(0x00, 0x00),                         // Ctrl-Break's empty word
        key::Word(0x00, pc::keyboard::kEnhancedPrefix),  // a typed E0h (Alt-224) with no scan code
        key::Word(0x84, 0x84),                         // a character above 127
    };
    const std::vector<uint8_t> expected = {'a', 13, 27, 0, scan::kF1, 0, scan::kUp, 0, scan::kUp, 0, scan::kPageDown,
                                           0, scan::kTab, 3, 3, 0x84};
    for (bool enhanced : {true, false}) {
        vpc::VirtualPc machine;
        machine.SetEnhancedKeyboard(enhanced);
        machine.TypeKeys(typed);
        std::vector<uint8_t> read;
        bool waitingAtEnd = true, waitingWithPending = false;
        machine.Run([&] {
            KeyInInit();
            while (KeyWaiting()) {
                read.push_back(KeyRead());
                if (read.back() == 0) waitingWithPending = KeyWaiting();
            }
            waitingAtEnd = KeyWaiting();
        }, "");
        EXPECT_EQ(read, expected) << (enhanced ? "enhanced" : "classic");
        EXPECT_TRUE(waitingWithPending) << "a held-back scan code is a key waiting";
        EXPECT_FALSE(waitingAtEnd);
    }
}

}  // namespace
