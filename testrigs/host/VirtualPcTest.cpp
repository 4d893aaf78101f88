// The virtual PC's own promises that tests build on: the weekday DOS reports
// and the BIOS keyboard queue.
#include "Machine.h"
#include "platform/Pc.h"

namespace {

class VirtualPcTest : public MachineTest {
protected:
    platform::Registers Call(uint8_t number, uint8_t service) {
        platform::Registers registers{};
        registers.setAh(service);
        pc.CallInterrupt(number, registers);
        return registers;
    }
};

TEST_F(VirtualPcTest, DosReportsTheWeekdayOfTheDateSet) {
    struct { uint16_t year; uint8_t month, day, weekday; } dates[] = {
        {1980, 1, 1, 2}, {2000, 2, 29, 2}, {2026, 12, 20, 0}, {2026, 12, 26, 6}, {2099, 12, 31, 4},
    };
    for (const auto& date : dates) {
        pc.SetDate(date.year, date.month, date.day);
        platform::Registers registers = Call(pc::interrupt::kDos, pc::dos::kGetDate);
        EXPECT_EQ(registers.al(), date.weekday) << date.year << '-' << int(date.month) << '-' << int(date.day);
        EXPECT_EQ(registers.cx, date.year);
    }
}

TEST_F(VirtualPcTest, KeysBeyondTheBiosQueueArriveAsTheProgramTakesThem) {
    std::vector<uint16_t> keys;
    for (uint16_t i = 0; i < 20; ++i) keys.push_back(uint16_t(0x1E00 | ('a' + i)));  // more than the 15 it holds
    pc.TypeKeys(keys);
    for (uint16_t key : keys) {
        platform::Registers status = Call(pc::interrupt::kKeyboard, pc::keyboard::kStatus);
        EXPECT_EQ(status.flags & 0x40, 0) << "a key is waiting";
        EXPECT_EQ(status.ax, key) << "status shows the key without taking it";
        EXPECT_EQ(Call(pc::interrupt::kKeyboard, pc::keyboard::kRead).ax, key);
    }
    EXPECT_NE(Call(pc::interrupt::kKeyboard, pc::keyboard::kStatus).flags & 0x40, 0) << "queue empty";
    EXPECT_THROW(Call(pc::interrupt::kKeyboard, pc::keyboard::kRead), vpc::RigError);
}

}  // namespace
