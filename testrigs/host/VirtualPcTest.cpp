// The virtual PC's own promises that tests build on: the weekday DOS reports,
// the BIOS keyboard queue, DOS's console on the screen, and directory slots
// and free space as on FAT, names longer than DOS takes.
#include "Machine.h"
#include "common/DosFile.h"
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
        platform::Registers open = Dos(0x3D01, 0, "A:\\ANY\\CON.TXT");
        ASSERT_FALSE(open.carry());
        EXPECT_EQ(Dos(uint16_t(pc::dos::kWriteHandle << 8), open.ax, "on screen\r\n").ax, 11);
        Dos(0x3E00, open.ax, "");
    });
    EXPECT_EQ(pc.ScreenRow(1).substr(0, 10), "on screen ");
    EXPECT_EQ(Output(), "") << "not standard output";
    EXPECT_EQ(pc.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1), 1) << "the cursor on the next row";
}

// As the BIOS under QEMU does it, which the FreeDOS screen cases see.
TEST_F(VirtualPcTest, ConsoleOutputOnTheBottomRowScrollsTheScreenWithTheNewRowBlankIn07) {
    pc.SetStdOut(vpc::StdOut::Device);
    for (uint16_t column = 0; column < 80; ++column) {
        pc.Byte(pc::video::kColourSegment, uint16_t(24 * 160 + column * 2)) = 'x';
        pc.Byte(pc::video::kColourSegment, uint16_t(24 * 160 + column * 2 + 1)) = 0x1E;
    }
    pc.Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 24;
    RunProgram([] { Dos(uint16_t(pc::dos::kWriteHandle << 8), 1, "\r\nend"); });
    EXPECT_EQ(pc.ScreenRow(24), std::string(80, 'x'));
    EXPECT_EQ(pc.ScreenAttributes(24), std::string(80, '\x1E'));
    EXPECT_EQ(pc.ScreenRow(25), "end" + std::string(77, ' '));
    EXPECT_EQ(pc.ScreenAttributes(25), std::string(80, '\x07'));
}

TEST_F(VirtualPcTest, ANewEntryTakesTheSlotADeletedOneLeftAndARenameKeepsItsSlot) {
    vpc::FileSystem& files = pc.Files();
    for (const char* name : {"C:\\D\\C.TXT", "C:\\D\\A.TXT", "C:\\D\\B.TXT"}) files.AddFile(name, "x");
    RunProgram([] {
        uint16_t handle;
        dosfile::Delete(ShortStr("C:\\D\\A.TXT"));
        dosfile::Create(ShortStr("C:\\D\\NEW.$$$"), handle);
        dosfile::Close(handle);
        dosfile::Rename(ShortStr("C:\\D\\NEW.$$$"), ShortStr("C:\\D\\D.TXT"));
    });
    EXPECT_EQ(files.List("C:\\D"), (std::vector<std::string>{"C.TXT", "D.TXT", "B.TXT"}));
}

TEST_F(VirtualPcTest, FreeClustersSetAfterTheFilesCountFromThere) {
    vpc::FileSystem& files = pc.Files();
    files.AddDrive('B', vpc::DriveSetup{true, true, false, 512, 2, 354, 0, 112});
    files.AddFile("B:\\DATA\\A.BIN", std::string(3000, 'a'));  // 3 clusters and 1 for DATA
    files.SetFreeClusters('B', 300);
    EXPECT_EQ(files.FreeClusters('B'), 300);
    files.Remove("B:\\DATA\\A.BIN");
    EXPECT_EQ(files.FreeClusters('B'), 303);
    EXPECT_THROW(files.SetFreeClusters('B', 354), vpc::RigError);
}

// A tool may hand DOS a name of up to 255 characters; DOS takes 127.
TEST_F(VirtualPcTest, ANameLongerThanDosTakesIsAPathNotFound) {
    pc.Files().AddFile("C:\\A.TXT", "a");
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
    pc.Files().AddFile("C:" + current + "\\" + relative.substr(0, 53) + "\\A.TXT", "a");
    pc.Files().SetCurrentDirectory('C', current);
    const std::string fullTooLong = relative;
    ASSERT_EQ(3 + current.size() + relative.size(), 128u);
    uint16_t opened[4], attributes[4];
    RunProgram([&] {
        const std::string* names[] = {&longest, &tooLong, &farTooLong, &fullTooLong};
        for (int i = 0; i < 4; ++i) {
            ShortStr text(names[i]->data(), uint16_t(names[i]->size()));
            uint16_t handle, bits;
            opened[i] = dosfile::Open(text, handle);
            if (opened[i] == 0) dosfile::Close(handle);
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
    pc.Files().AddDirectory("C:" + tooLong);
    EXPECT_THROW(pc.Files().SetCurrentDirectory('C', tooLong), vpc::RigError);
    pc.Files().SetCurrentDirectory('C', longest);
    ShortStr current;
    uint16_t changed = 1;
    RunProgram([&] {
        dosfile::CurrentDirectory(0, current);
        platform::Registers registers{};
        char text[] = "X";
        platform::FarPtr address = platform::AddressOf(text);
        registers.setAh(pc::dos::kChangeDirectory);
        registers.ds = address.segment;
        registers.dx = address.offset;
        platform::CallInterrupt(pc::interrupt::kDos, registers);
        changed = registers.carry() ? registers.ax : 0;
    });
    EXPECT_EQ(std::string(current.Chars(), current.Length()), longest.substr(1));
    EXPECT_EQ(changed, pc::dos::kErrorPathNotFound);
}

}  // namespace
