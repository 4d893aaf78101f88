// The virtual PC's own promises that tests build on: the weekday DOS reports,
// the BIOS clock and DOS's date and time from it, far words filled and
// copied, the BIOS keyboard queue, DOS's console on the screen, breaks and
// critical errors through their vectors, directory slots and free space as
// on FAT, and names longer than DOS takes.
#include <vector>

#include "Keys.h"
#include "Machine.h"
#include "common/DosFile.h"
#include "platform/Pc.h"

namespace {

namespace colour = pc::video::colour;
constexpr uint8_t kColumns = pc::video::kColour80Columns;

class VirtualPcTest : public MachineTest {
protected:
    platform::Registers Call(uint8_t number, uint8_t service) {
        platform::Registers registers{};
        registers.setAh(service);
        machine.CallInterrupt(number, registers);
        return registers;
    }
};

TEST_F(VirtualPcTest, DosReportsTheWeekdayOfTheDateSet) {
    struct { uint16_t year; uint8_t month, day, weekday; } dates[] = {
        {1980, 1, 1, 2}, {2000, 2, 29, 2}, {2026, 12, 20, 0}, {2026, 12, 26, 6}, {2099, 12, 31, 4},
    };
    for (const auto& date : dates) {
        machine.SetDate(date.year, date.month, date.day);
        platform::Registers registers = Call(pc::interrupt::kDos, pc::dos::kGetDate);
        EXPECT_EQ(registers.al(), date.weekday) << date.year << '-' << int(date.month) << '-' << int(date.day);
        EXPECT_EQ(registers.cx, date.year);
    }
}

TEST_F(VirtualPcTest, DosTellsTheTimeOfDayFromTheBiosTicks) {
    struct { uint8_t hour, minute, second; uint32_t ticks; } times[] = {
        {0, 0, 0, 0}, {0, 0, 1, 19}, {10, 20, 30, 677828}, {12, 0, 0, 786520}, {23, 59, 59, 1573022},
    };
    for (const auto& time : times) {
        machine.SetTime(time.hour, time.minute, time.second, 0);
        EXPECT_EQ(machine.ClockTicks(), time.ticks);
        platform::Registers registers = Call(pc::interrupt::kDos, pc::dos::kGetTime);
        EXPECT_EQ(registers.cx, time.hour << 8 | time.minute) << int(time.hour) << ':' << int(time.minute);
        EXPECT_EQ(registers.dx >> 8, time.second);
        EXPECT_LT(registers.dx & 0xFF, 6) << "the first tick of the second";
    }
}

TEST_F(VirtualPcTest, DosTimeMovesOnATickAfterEachAnswerAndTurnsTheDateAtMidnight) {
    machine.SetDate(2026, 12, 31);
    machine.SetTime(23, 59, 59, 0);
    uint32_t ticks = machine.ClockTicks();
    EXPECT_EQ(Call(pc::interrupt::kDos, pc::dos::kGetTime).dx >> 8, 59) << "answered as set";
    EXPECT_EQ(machine.ClockTicks(), ticks + 1);
    platform::Registers time{};
    for (int i = 0; i < 20; ++i) time = Call(pc::interrupt::kDos, pc::dos::kGetTime);
    EXPECT_EQ(time.cx, 0) << "past midnight: 00:00";
    platform::Registers date = Call(pc::interrupt::kDos, pc::dos::kGetDate);
    EXPECT_EQ(date.cx, 2027);
    EXPECT_EQ(date.dx, 1 << 8 | 1);
}

TEST_F(VirtualPcTest, AnAllocationOfEverythingFailsWithTheLargestFreeBlock) {
    uint16_t largest = 0, error = 0;
    RunProgram([&] {
        platform::Registers resize{};
        resize.setAh(pc::dos::kResizeBlock);
        resize.es = vpc::layout::kPrefix;
        resize.bx = 0x1000;
        platform::CallInterrupt(pc::interrupt::kDos, resize);
        platform::Registers allocate{};
        allocate.setAh(pc::dos::kAllocate);
        allocate.bx = pc::dos::kAllocateAll;
        platform::CallInterrupt(pc::interrupt::kDos, allocate);
        largest = allocate.bx;
        error = allocate.carry() ? allocate.ax : 0;
    });
    EXPECT_EQ(error, pc::dos::kErrorNotEnoughMemory);
    EXPECT_EQ(largest, vpc::layout::kConventionalTop - vpc::layout::kPrefix - 0x1000 - 1) << "less its arena header";
}

TEST_F(VirtualPcTest, TheClockWrapsAtTheBiosDayAndDosTurnsTheDateWhenItSeesTheMidnightByte) {
    struct { uint16_t year; uint8_t month, day; uint16_t nextYear; uint8_t nextMonth, nextDay, nextWeekday; } days[] = {
        {2026, 12, 31, 2027, 1, 1, 5}, {2024, 2, 28, 2024, 2, 29, 4}, {2023, 2, 28, 2023, 3, 1, 3},
        {2100, 2, 28, 2100, 3, 1, 1}, {2000, 2, 29, 2000, 3, 1, 3}, {2026, 4, 30, 2026, 5, 1, 5},
    };
    for (const auto& day : days) {
        machine.SetDate(day.year, day.month, day.day);
        machine.SetTime(23, 59, 59, 99);
        EXPECT_EQ(machine.ClockTicks(), pc::timer::kTicksPerDay - 1);
        platform::Registers clock = Call(pc::interrupt::kTimer, pc::timer::kReadTicks);  // the last tick of the day
        EXPECT_EQ(uint32_t(clock.cx) << 16 | clock.dx, 0u) << "the count wraps at 1800B0h";
        EXPECT_EQ(clock.al(), 1) << "the call reports midnight";
        EXPECT_EQ(machine.MidnightFlag(), 0) << "and clears the byte: DOS has missed it";
        EXPECT_EQ(Call(pc::interrupt::kDos, pc::dos::kGetDate).cx, day.year) << "the date stays";

        machine.SetDate(day.year, day.month, day.day);
        machine.SetTime(23, 59, 59, 99);
        RunProgram([] { platform::PeekDword(platform::FarPtr{pc::bios::kTimerTicks, pc::bios::kDataSegment}); });
        EXPECT_EQ(machine.MidnightFlag(), 1) << "a program that reads the count leaves the byte";
        platform::Registers date = Call(pc::interrupt::kDos, pc::dos::kGetDate);
        EXPECT_EQ(date.cx, day.nextYear) << day.year << '-' << int(day.month) << '-' << int(day.day);
        EXPECT_EQ(date.dx, day.nextMonth << 8 | day.nextDay) << day.year << '-' << int(day.month) << '-' << int(day.day);
        EXPECT_EQ(date.al(), day.nextWeekday);
        EXPECT_EQ(machine.MidnightFlag(), 0);
        EXPECT_EQ(Call(pc::interrupt::kDos, pc::dos::kGetDate).dx, day.nextMonth << 8 | day.nextDay) << "once";
    }
}

uint16_t LatchedCount() {
    platform::OutPort(pc::port::kTimerControl, pc::timer::kLatchChannel0);
    uint8_t low = platform::InPort(pc::port::kTimerChannel0);
    return uint16_t(platform::InPort(pc::port::kTimerChannel0) << 8 | low);
}

constexpr platform::FarPtr kTickCount{pc::bios::kTimerTicks, pc::bios::kDataSegment};

TEST_F(VirtualPcTest, TheMachinesTimeMovesAMicrosecondAPortAccessAndToTheNextTickWhileTheClockIsWatched) {
    uint64_t afterPorts = 0, afterFirstLook = 0, afterSecondLook = 0;
    uint32_t ticks = machine.ClockTicks(), seen[2] = {};
    RunProgram([&] {
        for (int i = 0; i < 1000; ++i) platform::InPort(pc::port::kGamePort);
        afterPorts = machine.Microseconds();
        seen[0] = platform::PeekDword(kTickCount);
        afterFirstLook = machine.Microseconds();
        seen[1] = platform::PeekDword(kTickCount);
        afterSecondLook = machine.Microseconds();
    });
    EXPECT_EQ(afterPorts, 1000u);
    EXPECT_EQ(seen[0], ticks) << "a look after the ports takes no time";
    EXPECT_EQ(afterFirstLook, 1000u);
    EXPECT_EQ(seen[1], ticks + 1) << "the next look waits for the count to change";
    EXPECT_EQ(afterSecondLook, 54925u) << "a tick is 65536 input clocks";
}

TEST_F(VirtualPcTest, TimerChannel0CountsDownByTwoAnInputClockAndWrapsTwiceATickOrByOneAndOnce) {
    struct Mode {
        vpc::TimerMode mode;
        uint16_t first;
        int wraps;
        uint16_t drops[2];  // between two looks, three microsecond accesses apart
    } modes[] = {{vpc::TimerMode::SquareWave, 0xFFFE, 2, {6, 8}}, {vpc::TimerMode::RateGenerator, 0xFFFF, 1, {3, 4}}};
    for (const Mode& m : modes) {
        vpc::VirtualPc fresh;
        fresh.SetTimerMode(m.mode);
        std::vector<uint16_t> counts;
        uint32_t ticks = fresh.ClockTicks(), ticksAfter = 0;
        fresh.Run([&] {
            while (fresh.Microseconds() < 55000) counts.push_back(LatchedCount());  // a tick and a little
            ticksAfter = fresh.ClockTicks();
        }, "");
        EXPECT_EQ(counts.front(), m.first) << "one input clock and a bit after the tick";
        int wraps = 0;
        for (size_t i = 1; i < counts.size(); ++i) {
            uint16_t drop = uint16_t(counts[i - 1] - counts[i]);
            EXPECT_TRUE(drop == m.drops[0] || drop == m.drops[1]) << drop;
            if (counts[i] > counts[i - 1]) ++wraps;
        }
        EXPECT_EQ(wraps, m.wraps);
        EXPECT_EQ(ticksAfter, ticks + 1);
    }
}

TEST_F(VirtualPcTest, TheTimersLatchHoldsUntilBothBytesAreReadAndASecondLatchIsIgnored) {
    uint16_t held = 0, fresh = 0;
    RunProgram([&] {
        platform::OutPort(pc::port::kTimerControl, pc::timer::kLatchChannel0);  // 1.19 input clocks in
        platform::OutPort(pc::port::kTimerControl, pc::timer::kLatchChannel0);
        uint8_t low = platform::InPort(pc::port::kTimerChannel0);
        for (int i = 0; i < 1000; ++i) platform::InPort(pc::port::kGamePort);
        held = uint16_t(platform::InPort(pc::port::kTimerChannel0) << 8 | low);
        fresh = LatchedCount();  // latched at the 1005th access: 1199.2 input clocks in
    });
    EXPECT_EQ(held, 0xFFFE) << "both bytes from the first latch, a millisecond apart";
    EXPECT_EQ(fresh, uint16_t(0 - 2 * 1199));
}

TEST_F(VirtualPcTest, AFastMachineReadsTheSameCountTwice) {
    machine.SetPortAccessTime(100);
    int alike = 0;
    RunProgram([&] {
        uint16_t last = LatchedCount();
        for (int i = 0; i < 100; ++i) {
            uint16_t count = LatchedCount();
            if (count == last) ++alike;
            EXPECT_LE(uint16_t(last - count), 2) << "at most one input clock a look";
            last = count;
        }
    });
    EXPECT_GT(alike, 50);
}

TEST_F(VirtualPcTest, FarWordsFillAndCopyWholeRowsAndOverlappingRangesEitherWay) {
    auto cell = [](uint8_t column, uint8_t row) {
        return platform::FarPtr{uint16_t(((row - 1) * kColumns + column - 1) * 2), pc::video::kColourSegment};
    };
    // Row 1 holds the 80 characters from '!' on, each cell once, in 07.
    std::string first;
    for (char c = '!'; first.size() < kColumns; ++c) first += c;
    const std::string blank(kColumns, ' '), normal(kColumns, '\x07');
    constexpr uint16_t kYellowA = (colour::kYellow | colour::kBlue << pc::video::attribute::kBackgroundShift) << 8 | 'A';
    struct Case {
        const char* what;
        std::function<void()> move;
        std::string row1, row2, row3, attributes2;
    } cases[] = {
        {"no words", [&] { platform::FillFarWords(cell(1, 2), kYellowA, 0); platform::CopyFarWords(cell(1, 2), cell(1, 1), 0); },
         first, blank, blank, normal},
        {"a whole row filled", [&] { platform::FillFarWords(cell(1, 2), kYellowA, kColumns); },
         first, std::string(kColumns, 'A'), blank, std::string(kColumns, '\x1E')},
        {"a whole row to another", [&] { platform::CopyFarWords(cell(1, 3), cell(1, 1), kColumns); }, first, blank, first, normal},
        {"into itself, two cells on", [&] { platform::CopyFarWords(cell(3, 1), cell(1, 1), 5); },
         "!\"!\"#$%()*" + first.substr(10), blank, blank, normal},
        {"into itself, two cells back", [&] { platform::CopyFarWords(cell(1, 1), cell(3, 1), 5); },
         "#$%&'&'()*" + first.substr(10), blank, blank, normal},
        {"a row onto the half after it", [&] { platform::CopyFarWords(cell(41, 1), cell(1, 1), kColumns); },
         first.substr(0, 40) + first.substr(0, 40), first.substr(40) + blank.substr(40), blank, normal},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc fresh;
        for (uint8_t column = 0; column < kColumns; ++column) fresh.Byte(pc::video::kColourSegment, column * 2) = first[column];
        fresh.Run([&] { c.move(); }, "");
        EXPECT_EQ(fresh.ScreenRow(1), c.row1) << c.what;
        EXPECT_EQ(fresh.ScreenRow(2), c.row2) << c.what;
        EXPECT_EQ(fresh.ScreenRow(3), c.row3) << c.what;
        EXPECT_EQ(fresh.ScreenAttributes(1), normal) << c.what;
        EXPECT_EQ(fresh.ScreenAttributes(2), c.attributes2) << c.what;
    }
}

TEST_F(VirtualPcTest, KeysBeyondTheBiosQueueArriveAsTheProgramTakesThem) {
    std::vector<uint16_t> keys;
    for (uint16_t i = 0; i < 20; ++i) keys.push_back(key::Word(pc::keyboard::scan::kA, uint8_t('a' + i)));  // more than the 15 it holds
    machine.TypeKeys(keys);
    for (uint16_t typed : keys) {
        platform::Registers status = Call(pc::interrupt::kKeyboard, pc::keyboard::kStatus);
        EXPECT_EQ(status.flags & pc::flags::kZero, 0) << "a key is waiting";
        EXPECT_EQ(status.ax, typed) << "status shows the key without taking it";
        EXPECT_EQ(Call(pc::interrupt::kKeyboard, pc::keyboard::kRead).ax, typed);
    }
    EXPECT_NE(Call(pc::interrupt::kKeyboard, pc::keyboard::kStatus).flags & pc::flags::kZero, 0) << "queue empty";
    EXPECT_THROW(Call(pc::interrupt::kKeyboard, pc::keyboard::kRead), vpc::RigError);
}

// A handle write as a program makes it.
platform::Registers Dos(uint16_t ax, uint16_t bx, const std::string& data) {
    platform::FarPtr at = platform::AddressOf(data.c_str());
    platform::Registers registers{};
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = uint16_t(data.size());
    registers.ds = at.segment;
    registers.dx = at.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers;
}

TEST_F(VirtualPcTest, TheConsoleDeviceOpensUnderItsNameAndWritesToTheScreen) {
    RunProgram([] {
        platform::Registers open = Dos(uint16_t(pc::dos::kOpen << 8 | pc::dos::access::kWrite), 0, "A:\\ANY\\CON.TXT");
        ASSERT_FALSE(open.carry());
        EXPECT_EQ(Dos(uint16_t(pc::dos::kWriteHandle << 8), open.ax, "on screen\r\n").ax, 11);
        Dos(uint16_t(pc::dos::kClose << 8), open.ax, "");
    });
    EXPECT_EQ(machine.ScreenRow(1).substr(0, 10), "on screen ");
    EXPECT_EQ(Output(), "") << "not standard output";
    EXPECT_EQ(machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1), 1) << "the cursor on the next row";
}

// As the BIOS under QEMU does it, which the FreeDOS screen cases see.
TEST_F(VirtualPcTest, ConsoleOutputOnTheBottomRowScrollsTheScreenWithTheNewRowBlankIn07) {
    machine.SetStdOut(vpc::StdOut::Device);
    constexpr uint16_t kRow25 = (pc::video::kStandardRows - 1) * kColumns * 2;
    for (uint16_t column = 0; column < kColumns; ++column) {
        machine.Byte(pc::video::kColourSegment, uint16_t(kRow25 + column * 2)) = 'x';
        machine.Byte(pc::video::kColourSegment, uint16_t(kRow25 + column * 2 + 1)) =
            colour::kYellow | colour::kBlue << pc::video::attribute::kBackgroundShift;
    }
    machine.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 24;
    RunProgram([] { Dos(uint16_t(pc::dos::kWriteHandle << 8), 1, "\r\nend"); });
    EXPECT_EQ(machine.ScreenRow(24), std::string(80, 'x'));
    EXPECT_EQ(machine.ScreenAttributes(24), std::string(80, '\x1E'));
    EXPECT_EQ(machine.ScreenRow(25), "end" + std::string(77, ' '));
    EXPECT_EQ(machine.ScreenAttributes(25), std::string(80, '\x07'));
}

TEST_F(VirtualPcTest, ANewEntryTakesTheSlotADeletedOneLeftAndARenameKeepsItsSlot) {
    vpc::FileSystem& files = machine.Files();
    for (const char* name : {"C:\\D\\C.TXT", "C:\\D\\A.TXT", "C:\\D\\B.TXT"}) files.AddFile(name, "x");
    std::vector<uint16_t> results(4, 1);
    RunProgram([&] {
        uint16_t handle;
        results[0] = dosfile::Delete(ShortStr("C:\\D\\A.TXT"));
        results[1] = dosfile::Create(ShortStr("C:\\D\\NEW.$$$"), handle);
        results[2] = dosfile::Close(handle);
        results[3] = dosfile::Rename(ShortStr("C:\\D\\NEW.$$$"), ShortStr("C:\\D\\D.TXT"));
    });
    EXPECT_EQ(results, std::vector<uint16_t>(4, 0)) << "delete, create, close, rename";
    EXPECT_EQ(files.List("C:\\D"), (std::vector<std::string>{"C.TXT", "D.TXT", "B.TXT"}));
}

TEST_F(VirtualPcTest, FreeClustersSetAfterTheFilesCountFromThere) {
    vpc::FileSystem& files = machine.Files();
    files.AddDrive('B', vpc::DriveSetup{true, true, false, 512, 2, 354, 0, 112});
    files.AddFile("B:\\DATA\\A.BIN", std::string(3000, 'a'));  // 3 clusters and 1 for DATA
    files.SetFreeClusters('B', 300);
    EXPECT_EQ(files.FreeClusters('B'), 300);
    files.Remove("B:\\DATA\\A.BIN");
    EXPECT_EQ(files.FreeClusters('B'), 303);
    EXPECT_THROW(files.SetFreeClusters('B', 354), vpc::RigError);
}

// DOS reaches a break and a critical error through the vectors: a handler a
// program puts there is the one called, with the critical error's code in DI
// and Fail allowed in AH; DOS then fails the call with its own error, which
// only the run time's gateway turns into the code its handler promises.
TEST_F(VirtualPcTest, DosCallsTheBreakAndCriticalErrorHandlersTheVectorsHold) {
    machine.SetStdOut(vpc::StdOut::Device);
    machine.CtrlBreakAtWrite(1);
    vpc::DriveSetup protectedFloppy;
    protectedFloppy.removable = protectedFloppy.writeProtected = true;
    machine.Files().AddDrive('B', protectedFloppy);
    const platform::FarPtr breakHandler{0x0100, 0x7000}, criticalHandler{0x0200, 0x7000};
    int breaks = 0;
    std::vector<platform::Registers> criticals;
    machine.AttachService(breakHandler, [&](platform::Registers&) { ++breaks; });
    machine.AttachService(criticalHandler, [&](platform::Registers& r) {
        criticals.push_back(r);
        r.setAl(pc::dos::kCriticalAnswerFail);
    });
    platform::Registers create{};
    int code = RunProgram([&] {
        machine.SetVector(pc::interrupt::kCtrlBreak, breakHandler);
        machine.SetVector(pc::interrupt::kCriticalError, criticalHandler);
        Dos(uint16_t(pc::dos::kWriteHandle << 8), 1, "after the break");
        static const char name[] = "B:\\NEW.TXT";
        platform::FarPtr address = platform::AddressOf(name);
        create.setAh(pc::dos::kCreate);
        create.ds = address.segment;
        create.dx = address.offset;
        platform::CallInterrupt(pc::interrupt::kDos, create);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(Output(), "after the break");
    ASSERT_EQ(criticals.size(), 1u);
    EXPECT_NE(criticals[0].ah() & pc::dos::kCriticalFailAllowed, 0);
    EXPECT_EQ(uint8_t(criticals[0].di), pc::dos::kCriticalWriteProtect);
    EXPECT_TRUE(create.carry());
    EXPECT_EQ(create.ax, pc::dos::kErrorFailOnCritical);
    EXPECT_FALSE(machine.RuntimeVectorsInPlace());
    EXPECT_THROW(machine.CtrlBreak(), vpc::RigError) << "the system's handler is back";
}

// A tool may hand DOS a name of up to 255 characters; DOS takes 127.
TEST_F(VirtualPcTest, ANameLongerThanDosTakesIsAPathNotFound) {
    machine.Files().AddFile("C:\\A.TXT", "a");
    auto name = [](int backslashes, int dots) {  // C:\ then empty and "." parts, then A.TXT
        return std::string("C:") + std::string(backslashes, '\\') + [&] {
            std::string parts;
            for (int i = 0; i < dots; ++i) parts += ".\\";
            return parts;
        }() + "A.TXT";
    };
    const std::string longest = name(2, 59), tooLong = name(3, 59), farTooLong = name(1, 120);
    ASSERT_EQ(longest.size(), 127u);
    ASSERT_EQ(tooLong.size(), 128u);
    // Relative, from seven levels down: 62 characters itself, 128 in full.
    std::string current, relative;
    for (int i = 0; i < 7; ++i) current += "\\ABCDEFGH";
    for (int i = 0; i < 6; ++i) relative += "ABCDEFGH\\";
    relative += "ABCDEFGH";
    machine.Files().AddFile("C:" + current + "\\" + relative.substr(0, 53) + "\\A.TXT", "a");
    machine.Files().SetCurrentDirectory('C', current);
    const std::string fullTooLong = relative;
    ASSERT_EQ(3 + current.size() + relative.size(), 128u);
    uint16_t opened[4], attributes[4];
    RunProgram([&] {
        const std::string* names[] = {&longest, &tooLong, &farTooLong, &fullTooLong};
        for (int i = 0; i < 4; ++i) {
            ShortStr text(names[i]->data(), uint16_t(names[i]->size()));
            uint16_t handle, bits;
            opened[i] = dosfile::Open(text, handle);
            if (opened[i] == 0) dosfile::CloseUnwritten(handle);
            attributes[i] = dosfile::GetAttributes(text, bits);
        }
    });
    EXPECT_EQ(opened[0], 0);
    EXPECT_EQ(attributes[0], 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(opened[i], pc::dos::kErrorPathNotFound) << i;
        EXPECT_EQ(attributes[i], pc::dos::kErrorPathNotFound) << i;
    }
}

// DOS hands back a current directory in its caller's 64 bytes, the NUL
// included; a deeper one DOS would not have taken.
TEST_F(VirtualPcTest, ACurrentDirectoryFitsSixtyFourBytes) {
    std::string longest, tooLong;
    for (int i = 0; i < 7; ++i) longest += "\\DIRECTRY";  // 7 times 9: 63 characters without the first
    tooLong = longest + "\\X";
    machine.Files().AddDirectory("C:" + tooLong);
    EXPECT_THROW(machine.Files().SetCurrentDirectory('C', tooLong), vpc::RigError);
    machine.Files().SetCurrentDirectory('C', longest);
    ShortStr current;
    uint16_t changed = 1, asked = 1;
    RunProgram([&] {
        asked = dosfile::CurrentDirectory(0, current);
        platform::Registers registers{};
        char text[] = "X";
        platform::FarPtr address = platform::AddressOf(text);
        registers.setAh(pc::dos::kChangeDirectory);
        registers.ds = address.segment;
        registers.dx = address.offset;
        platform::CallInterrupt(pc::interrupt::kDos, registers);
        changed = registers.carry() ? registers.ax : 0;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(std::string(current.Chars(), current.Length()), longest.substr(1));
    EXPECT_EQ(changed, pc::dos::kErrorPathNotFound);
}

}  // namespace
