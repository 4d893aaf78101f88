// DESQview found or not through its presence call, its version bytes, and
// the time-slice release that only goes out under it; the processor given
// back in every form each machine answers.
#include "GiveBack.h"
#include "Machine.h"
#include "common/DosVer.h"
#include "common/Multitasker.h"
#include "platform/Pc.h"

namespace {

struct Found {
    bool present = true;
    uint16_t version = 0xFFFF;
    uint8_t major = 0xFF, minor = 0xFF;
    uint16_t year = 0, monthDay = 0;  // DOS's date after the start-up step
};

Found StartAndPause(vpc::VirtualPc& machine, int pauses) {
    Found found;
    machine.Run([&] {
        DvStart();
        for (int i = 0; i < pauses; ++i) DvPause();
        found = Found{DvPresent, DvVersion, DvMajor, DvMinor};
        platform::Registers date{};
        date.setAh(pc::dos::kGetDate);
        platform::CallInterrupt(pc::interrupt::kDos, date);
        found.year = date.cx;
        found.monthDay = date.dx;
    }, "");
    return found;
}

TEST(MultitaskerTest, PlainDosRefusesTheDateKeepsItsOwnAndGetsNoTimeSliceCalls) {
    vpc::VirtualPc machine;  // no interrupt 15h handler: a call there is a rig error
    machine.SetDate(2026, 12, 21);
    Found found = StartAndPause(machine, 3);
    EXPECT_FALSE(found.present);
    EXPECT_EQ(found.version, 0);
    EXPECT_EQ(found.major, 0);
    EXPECT_EQ(found.minor, 0);
    EXPECT_EQ(found.year, 2026);
    EXPECT_EQ(found.monthDay, 12 << 8 | 21);
    EXPECT_EQ(machine.TimeSliceReleases(), 0u);
}

TEST(MultitaskerTest, DesqViewsVersionComesFromBxWithTwoPointZeroSwapped) {
    struct Case {
        uint16_t answered, version;
        uint8_t major, minor;
    } cases[] = {{0x0002, 0x0200, 2, 0x00}, {0x021A, 0x021A, 2, 0x1A}, {0x0200, 0x0200, 2, 0x00}};
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.InstallDesqView(c.answered);
        Found found = StartAndPause(machine, 2);
        EXPECT_TRUE(found.present) << std::hex << c.answered;
        EXPECT_EQ(found.version, c.version) << std::hex << c.answered;
        EXPECT_EQ(found.major, c.major) << std::hex << c.answered;
        EXPECT_EQ(found.minor, c.minor) << std::hex << c.answered;
        EXPECT_EQ(found.monthDay, 12 << 8 | 21) << "the date stays";
        EXPECT_EQ(machine.TimeSliceReleases(), 2u) << "one call a pause";
    }
}

// Once a call: each form the machine may answer, and a halting handler
// waits for one tick, not two, also where both of its hooks are there.
TEST(MultitaskerTest, AReleaseGivesTheProcessorBackInEachFormTheMachineAnswersAndHaltsOnce) {
    for (const IdleMachine& idle : IdleMachines()) {
        vpc::VirtualPc machine;
        idle.Prepare(machine);
        bool halts = idle.setup == IdleMachine::Setup::DosIdleHandler ||
                     idle.setup == IdleMachine::Setup::HostTakesRelease;
        uint32_t ticksBefore = machine.ClockTicks();
        machine.Run([] {
            DosVerStart();
            DvStart();
            for (int i = 0; i < 3; ++i) ReleaseTimeSlice();
        }, "");
        GiveBacks threeTimes{idle.perTurn.desqView * 3, idle.perTurn.release * 3, idle.perTurn.dosIdle * 3};
        EXPECT_EQ(GiveBacks::Counted(machine), threeTimes) << idle.name;
        EXPECT_EQ(machine.ClockTicks() - ticksBefore, halts ? 3u : 0u) << idle.name;
    }
}

// The stand-in's DOS takes a real date and refuses the presence call's,
// as plain DOS does; a reference for what the call is up against.
TEST(MultitaskerTest, TheVirtualDosSetsAValidDateAndRefusesAnImpossibleOne) {
    struct Case {
        uint16_t year;
        uint8_t month, day, al;
    } cases[] = {{2027, 2, 28, 0}, {2028, 2, 29, 0}, {2027, 2, 29, 0xFF}, {1979, 12, 31, 0xFF},
                 {0x4445, 0x53, 0x51, 0xFF}, {2026, 13, 1, 0xFF}, {2026, 4, 0, 0xFF}};
    for (const Case& c : cases) {
        vpc::VirtualPc machine;
        machine.SetDate(2026, 12, 21);
        platform::Registers set{}, get{};
        machine.Run([&] {
            set.ax = uint16_t(pc::dos::kSetDate << 8);
            set.cx = c.year;
            set.dx = uint16_t(c.month << 8 | c.day);
            platform::CallInterrupt(pc::interrupt::kDos, set);
            get.setAh(pc::dos::kGetDate);
            platform::CallInterrupt(pc::interrupt::kDos, get);
        }, "");
        EXPECT_EQ(set.al(), c.al) << c.year << "-" << int(c.month) << "-" << int(c.day);
        uint16_t expected = c.al == 0 ? uint16_t(c.month << 8 | c.day) : uint16_t(12 << 8 | 21);
        EXPECT_EQ(get.dx, expected) << c.year << "-" << int(c.month) << "-" << int(c.day);
    }
}

}  // namespace
