// RIGSCAN's report on machines neither emulator can be: every processor and
// coprocessor, resident managers, mice and ports as a test sets them.
#include <string>
#include <vector>

#include "GiveBack.h"
#include "Machine.h"
#include "base/Version.h"
#include "platform/Pc.h"

void Main_RIGSCAN();

namespace {

using vpc::VirtualPc;

const std::string kBanner =
    "Velquor - RigScan - Version " VELQUOR_VERSION "\r\n"
    "Velquor utilities for DOS - free to copy and share\r\n"
    "\r\n";

// What a fresh virtual PC reports (80386 and 80387, one diskette drive, one
// parallel port, a VGA in mode 3, 640 KB; its program block ends at A000h).
const std::string kFreshReport =
    "Machine-id (FCh) indicates this is an IBM PC/AT or compatible.\r\n"
    "Main processor is an Intel 80386.\r\n"
    "Co processor is an 80387.\r\n"
    "DOS Version 5.0 - ROM BIOS dated 12/20/26\r\n"
    "\r\n"
    "640 KB of conventional memory installed - 608 KB available.\r\n"
    "\r\n"
    "Video Graphics Array (VGA) supported.\r\n"
    "Enhanced Graphics Adapter (EGA) supported.\r\n"
    "Color/Graphics Display Adapter supported (mode 3=CO80).\r\n"
    "\r\n"
    "1 Floppy diskette drive.\r\n"
    "1 Parallel port.\r\n";

class RigScanTest : public MachineTest {
protected:
    // The report's lines between the banner and the end, each with its CR LF.
    std::vector<std::string> Lines(VirtualPc& machine) {
        std::string out = machine.StdOutBytes();
        std::vector<std::string> lines;
        for (size_t start = 0; start < out.size();) {
            size_t end = out.find("\r\n", start);
            if (end == std::string::npos) end = out.size() - 2;
            lines.push_back(out.substr(start, end + 2 - start));
            start = end + 2;
        }
        return lines;
    }
    static bool Has(VirtualPc& machine, const std::string& text) {
        return machine.StdOutBytes().find(text) != std::string::npos;
    }
};

TEST_F(RigScanTest, AFreshMachineIsReportedLineForLine) {
    EXPECT_EQ(RunProgram(Main_RIGSCAN), 0);
    EXPECT_EQ(Output(), kBanner + kFreshReport);
}

TEST_F(RigScanTest, CommandLine) {
    struct Case {
        const char* tail;
        int exitCode;
        std::string output;
    } cases[] = {
        {" /?", 0,
         "Syntax:  RIGSCAN [/P][/?]\r\n"
         "\r\n"
         "   /P         Pause after displaying configuration.\r\n"
         "   /?         Display help message.\r\n"},
        {" /P /?", 1, "Too many command-line options specified\r\n"},
        {" /x", 1, "Invalid command-line option \"X\"\r\n"},
        {" /PAUSE", 1, "Invalid command-line option \"PAUSE\"\r\n"},
        {" REPORT", 0, kFreshReport},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, c.tail), c.exitCode) << c.tail;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + c.output) << c.tail;
    }
}

TEST_F(RigScanTest, OldDosIsRefusedAfterTheBanner) {
    machine.SetDosVersion(2, 0);
    EXPECT_EQ(RunProgram(Main_RIGSCAN, " /Q"), 0);
    EXPECT_EQ(Output(), kBanner + "DOS version 2.10 or later required\r\n");
}

TEST_F(RigScanTest, EveryProcessorAndCoprocessorCodeIsNamed) {
    struct Case {
        uint16_t word;
        const char* processorLine;
        const char* coprocessorLine;  // nullptr: none printed
    } cases[] = {
        {0x0000, "Main processor is an Intel 8088.\r\n", nullptr},
        {0x0001, "Main processor is an Intel 8086.\r\n", nullptr},
        {0x0002, "Main processor is an NEC V20.\r\n", nullptr},
        {0x0003, "Main processor is an NEC V30.\r\n", nullptr},
        {0x0004, "Main processor is an Intel 80188.\r\n", nullptr},
        {0x0005, "Main processor is an Intel 80186.\r\n", nullptr},
        {0x0006, "Main processor is an Intel 80286.\r\n", nullptr},
        {0x0007, "Main processor is an Intel 80286.\r\n", nullptr},
        {0x0008, "Main processor is an Intel 80386.\r\n", nullptr},
        {0x0009, "Main processor is an Intel 80386.\r\n", nullptr},
        {0x000A, "Main processor is an Unknown.\r\n", nullptr},
        {0x000F, "Main processor is an Unknown.\r\n", nullptr},
        {0x0010, "Main processor is an Intel 8088.\r\n", "Co processor is an 8087.\r\n"},
        {0x0027, "Main processor is an Intel 80286.\r\n", "Co processor is an 80287.\r\n"},
        {0x0039, "Main processor is an Intel 80386.\r\n", "Co processor is an 80387.\r\n"},
        {0x0030, "Main processor is an Intel 8088.\r\n", "Co processor is an 80387.\r\n"},
        {0x0100, "Main processor is an Defective Intel 8088.\r\n", nullptr},
        {0x0112, "Main processor is an Defective NEC V20.\r\n", "Co processor is an 8087.\r\n"},
        {0x0105, "Main processor is an Defective Intel 80186.\r\n", nullptr},
        {0x010C, "Main processor is an Defective Unknown.\r\n", nullptr},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetProcessor(c.word);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0);
        std::vector<std::string> lines = Lines(fresh);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[4], c.processorLine) << std::hex << c.word;
        EXPECT_EQ(lines[5], c.coprocessorLine ? c.coprocessorLine : "DOS Version 5.0 - ROM BIOS dated 12/20/26\r\n")
            << std::hex << c.word;
    }
}

TEST_F(RigScanTest, ExtendedMemoryIsAskedForFromThe80286OnAndUnderDos3) {
    struct Case {
        const char* situation;
        uint16_t processor;
        uint8_t dosMajor;
        bool xms;
        uint16_t biosKb;
        bool biosProvides;
        const char* line;  // nullptr: no extended memory line
        bool desqView = false;
    } cases[] = {
        {"XMS replaces the BIOS's 0", 0x0039, 5, true, 0, true,
         "15360 KB of extended memory installed - 7168 KB available (XMS driver present)\r\n"},
        {"XMS replaces the BIOS's other figure", 0x0007, 3, true, 3072, true,
         "15360 KB of extended memory installed - 7168 KB available (XMS driver present)\r\n"},
        {"the BIOS alone", 0x0039, 5, false, 3072, true, "3072 KB of extended memory available.\r\n"},
        {"the BIOS behind DESQview, which passes the call on", 0x0039, 5, false, 2048, true,
         "2048 KB of extended memory available.\r\n", true},
        {"the BIOS with carry", 0x0039, 5, false, 3072, false, nullptr},
        {"the BIOS with 0 KB", 0x0039, 5, false, 0, true, nullptr},
        {"an 80186 asks nothing", 0x0005, 5, true, 3072, true, nullptr},
        {"an unknown code asks nothing", 0x000B, 5, true, 3072, true, nullptr},
        {"DOS 2 asks nothing", 0x0039, 2, true, 3072, true, nullptr},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetProcessor(c.processor);
        fresh.SetDosVersion(c.dosMajor, 11);
        fresh.SetExtendedMemory(c.biosKb, c.biosProvides);
        if (c.xms) fresh.InstallXms(7168, 15360);
        if (c.desqView) fresh.InstallDesqView(0x021A);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        bool any = Has(fresh, "KB of extended memory");
        EXPECT_EQ(any, c.line != nullptr) << c.situation;
        if (c.line) {
            EXPECT_TRUE(Has(fresh, std::string(" KB available.\r\n") + c.line + "\r\n")) << c.situation;
        }
    }
}

TEST_F(RigScanTest, ExpandedMemoryNeedsTheManagersDeviceName) {
    struct Case {
        const char* name;
        bool reported;
    } cases[] = {{"EMMXXXX0", true}, {"EMMXXXX1", false}, {"emmxxxx0", false}, {nullptr, false}};
    for (const Case& c : cases) {
        VirtualPc fresh;
        if (c.name) fresh.InstallEms(30, 128, c.name);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0);
        EXPECT_EQ(Has(fresh, "608 KB available.\r\n2048 KB of EMS memory installed - 480 KB available.\r\n\r\n"),
                  c.reported)
            << (c.name ? c.name : "none");
        EXPECT_EQ(Has(fresh, "EMS"), c.reported);
    }
}

TEST_F(RigScanTest, DesqViewAndQemmShareOneLine) {
    struct Case {
        const char* situation;
        uint16_t desqView;  // 0: absent
        bool qemm;
        const char* text;   // between the DOS line and the empty line before the memory
    } cases[] = {
        {"neither", 0, false, ""},
        {"DESQview 2.00 answering 0002h", 0x0002, false, "DesqView version 2.0 is active.  \r\n"},
        {"DESQview 2.26", 0x021A, false, "DesqView version 2.26 is active.  \r\n"},
        {"QEMM alone", 0, true, "QEMM is active.\r\n"},
        {"both", 0x021A, true, "DesqView version 2.26 is active.  QEMM is active.\r\n"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        if (c.desqView) fresh.InstallDesqView(c.desqView);
        if (c.qemm) fresh.InstallQemm();
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        EXPECT_TRUE(Has(fresh, std::string("12/20/26\r\n") + c.text + "\r\n640 KB")) << c.situation << "\n"
                                                                                     << fresh.StdOutBytes();
    }
}

TEST_F(RigScanTest, RomDateKeepsPrintableBytesOnly) {
    struct Case {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"06/15/88", "06/15/88"},
        {std::string("\x00\x01\x1F\x80\xFF\xAA\x55\x00", 8), "      U "},
        {std::string("\x00\x01\x1F\x80\xFF\xAA\x0D\x0A", 8), "**None**"},
        {"        ", "**None**"},
        {std::string("\x7F" "1/2\x81" "3/4", 8), "\x7F" "1/2 3/4"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetRom(0xFC, c.bytes);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0);
        EXPECT_TRUE(Has(fresh, std::string("ROM BIOS dated ") + c.shown + "\r\n")) << c.shown;
    }
}

TEST_F(RigScanTest, ModelBytesAreNamed) {
    struct Case {
        uint8_t model;
        const char* line;
    } cases[] = {
        {0xFF, "Machine-id (FFh) indicates this is an IBM PC or compatible.\r\n"},
        {0xFE, "Machine-id (FEh) indicates this is an IBM PC/XT or compatible.\r\n"},
        {0xFD, "Machine-id (FDh) indicates this is an IBM PC/jr or compatible.\r\n"},
        {0xFB, "Machine-id (FBh) indicates this is an IBM PC/XT enhanced or compatible.\r\n"},
        {0xFA, "Machine-id (FAh) indicates this is an IBM PC/XT 286 or compatible.\r\n"},
        {0xF9, "Machine-id (F9h) indicates this is an IBM PC convertible or compatible.\r\n"},
        {0xF8, "Machine-id (F8h) indicates this is an unknown type or compatible.\r\n"},
        {0x0A, "Machine-id (0Ah) indicates this is an unknown type or compatible.\r\n"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetRom(c.model, "01/01/90");
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0);
        EXPECT_EQ(Lines(fresh)[3], c.line);
    }
}

TEST_F(RigScanTest, EquipmentCountsAndTheirPlurals) {
    struct Case {
        const char* situation;
        uint16_t equipment;
        uint8_t hardDisks;
        std::vector<uint8_t> serial;  // COM1 to COM4's identification bytes
        std::string lines;            // after the video block's empty line
    } cases[] = {
        {"nothing at all; the BIOS answers the disk call with carry, DL still 80h", 0x0020, 0,
         {0xFF, 0xFF, 0xFF, 0xFF}, ""},
        {"one of each", 0x4023, 1, {0x01, 0xFF, 0xFF, 0xFF},
         "1 Hard disk drive.\r\n1 Floppy diskette drive.\r\n1 Parallel port.\r\n1 RS-232 serial port.\r\n"
         "Math Co-Processor installed.\r\n"},
        {"several of each", 0xC061, 2, {0x01, 0x02, 0xC1, 0x06},
         "2 Hard disk drives.\r\n2 Floppy diskette drives.\r\n3 Parallel ports.\r\n3 RS-232 serial ports.\r\n"},
        {"four diskette drives, no drive bit", 0x00E0, 0, {0x08, 0x10, 0x80, 0xF8}, ""},
        {"four diskette drives", 0x00E1, 0, {0x00, 0x04, 0x07, 0x01},
         "4 Floppy diskette drives.\r\n4 RS-232 serial ports.\r\n"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetEquipment(c.equipment);
        fresh.SetHardDisks(c.hardDisks);
        const uint16_t ports[] = {pc::port::kCom1Identification, pc::port::kCom2Identification,
                                  pc::port::kCom3Identification, pc::port::kCom4Identification};
        for (int i = 0; i < 4; ++i) fresh.SetPort(ports[i], {c.serial[i]});
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        std::string out = fresh.StdOutBytes();
        const std::string videoEnd = "CO80).\r\n\r\n";
        EXPECT_EQ(out.substr(out.find(videoEnd) + videoEnd.size()), c.lines) << c.situation;
        for (uint16_t port : ports) EXPECT_EQ(fresh.PortReads(port), 1u) << c.situation;
    }
}

TEST_F(RigScanTest, TheVideoLinesFollowTheAdapter) {
    struct Case {
        const char* situation;
        vpc::Adapter adapter;
        uint8_t mode, rows;
        uint16_t equipment;
        std::string lines;
    } cases[] = {
        {"a VGA with 50 rows", vpc::Adapter::Vga, 3, 50, 0x0020,
         "Video Graphics Array (VGA) supported.\r\nEnhanced Graphics Adapter (EGA) supported.\r\n"
         "Color/Graphics Display Adapter supported (mode 259=CO80).\r\n"},
        {"an EGA with 43 rows", vpc::Adapter::Ega, 3, 43, 0x0020,
         "Enhanced Graphics Adapter (EGA) supported.\r\nColor/Graphics Display Adapter supported (mode 259=CO80).\r\n"},
        {"a CGA in 40 columns", vpc::Adapter::Cga, 1, 25, 0x0010,
         "Color/Graphics Display Adapter supported (mode 1=CO40).\r\n"},
        {"a monochrome adapter", vpc::Adapter::Mono, 7, 25, 0x0030,
         "Monochrome Display Adapter supported (mode 7=MONO).\r\n"},
        {"a CGA in BW80", vpc::Adapter::Cga, 2, 25, 0x0020,
         "Color/Graphics Display Adapter supported (mode 2=BW80).\r\n"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetVideo(c.adapter, c.mode, c.rows);
        fresh.SetEquipment(c.equipment);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        EXPECT_TRUE(Has(fresh, "available.\r\n\r\n" + c.lines + "\r\n")) << c.situation << "\n" << fresh.StdOutBytes();
    }
}

TEST_F(RigScanTest, GamePortJoysticks) {
    struct Case {
        const char* situation;
        std::vector<uint8_t> values;
        const char* line;  // nullptr: none
    } cases[] = {
        {"no adapter: the bus floats", {0xFF}, nullptr},
        {"two joysticks at rest", {0xF0}, "2 Joysticks on Game Adapter.\r\n"},
        {"joystick A only", {0xFC}, "1 Joystick on Game Adapter.\r\n"},
        {"joystick B only", {0xF3}, "1 Joystick on Game Adapter.\r\n"},
        {"a value that changes at the second read", {0xF0, 0xF1}, nullptr},
        {"a value that changes at the hundredth read", {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                                         0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF3},
         nullptr},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetPort(pc::port::kGamePort, c.values);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        EXPECT_EQ(Has(fresh, "Joystick"), c.line != nullptr) << c.situation;
        if (c.line) {
            EXPECT_TRUE(Has(fresh, std::string("port.\r\n") + c.line)) << c.situation;
        }
    }
    VirtualPc still;
    still.SetPort(pc::port::kGamePort, {0xF0});
    still.Run(Main_RIGSCAN, "");
    EXPECT_EQ(still.PortReads(pc::port::kGamePort), 101u) << "a port that holds still: once, then 100 times more";
}

// A millisecond between the game port's reads, not a tick: 101 reads of a
// port that holds still take a tenth of a second of the machine's time.
TEST_F(RigScanTest, TheJoystickCountTakesATenthOfASecondNotSeconds) {
    struct Case {
        const char* situation;
        std::vector<uint8_t> values;
        uint64_t leastMicroseconds, mostMicroseconds;
    } cases[] = {
        {"no adapter: the bus floats", {0xFF}, 101000, 102000},
        {"two joysticks at rest", {0xF0}, 101000, 102000},
        {"a value that changes at the second read", {0xF0, 0xF1}, 2000, 3000},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.SetPort(pc::port::kGamePort, c.values);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        EXPECT_GE(fresh.Microseconds(), c.leastMicroseconds) << c.situation;
        EXPECT_LE(fresh.Microseconds(), c.mostMicroseconds) << c.situation;
    }
}

TEST_F(RigScanTest, MouseTypesIrqAndButtons) {
    struct Case {
        const char* situation;
        vpc::MouseSetup mouse;
        const char* lines;
    } cases[] = {
        {"a serial mouse", {true, 2, 8, 20, 2, 4, {0}},
         "Mouse-compatible pointing device (Serial, 2 button, IRQ 4).\r\nMouse driver is version 8.20.\r\n"},
        {"a bus mouse", {true, 3, 7, 5, 1, 5, {0}},
         "Mouse-compatible pointing device (Bus, 3 button, IRQ 5).\r\nMouse driver is version 7.5.\r\n"},
        {"an InPort mouse", {true, 2, 6, 26, 3, 2, {0}},
         "Mouse-compatible pointing device (InPort, 2 button, IRQ 2).\r\nMouse driver is version 6.26.\r\n"},
        {"a PS/2 mouse on IRQ 0", {true, 2, 8, 5, 4, 0, {0}},
         "Mouse-compatible pointing device (PS/2, 2 button, MCA)\r\nMouse driver is version 8.5.\r\n"},
        {"an HP mouse", {true, 2, 9, 1, 5, 12, {0}},
         "Mouse-compatible pointing device (HP, 2 button, IRQ 12).\r\nMouse driver is version 9.1.\r\n"},
        {"type code 0", {true, 2, 8, 0, 0, 3, {0}},
         "Mouse-compatible pointing device (Unknown type code: 0, 2 button, IRQ 3).\r\nMouse driver is version 8.0.\r\n"},
        {"type code 6", {true, 2, 8, 0, 6, 3, {0}},
         "Mouse-compatible pointing device (Unknown type code: 6, 2 button, IRQ 3).\r\nMouse driver is version 8.0.\r\n"},
        {"a button count of FFFFh", {true, 0xFFFF, 8, 20, 2, 4, {0}},
         "Mouse-compatible pointing device (Serial, 65535 button, IRQ 4).\r\nMouse driver is version 8.20.\r\n"},
    };
    for (const Case& c : cases) {
        VirtualPc fresh;
        fresh.InstallMouse(c.mouse);
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, ""), 0) << c.situation;
        EXPECT_TRUE(Has(fresh, std::string("1 Parallel port.\r\n") + c.lines)) << c.situation << "\n"
                                                                               << fresh.StdOutBytes();
        EXPECT_EQ(fresh.StdOutBytes().substr(fresh.StdOutBytes().size() - 2), "\r\n") << c.situation;
        EXPECT_EQ(fresh.MouseCalls(), 2u) << c.situation << ": reset and version";
    }
}

TEST_F(RigScanTest, AMouseThatFailsItsResetIsNotReported) {
    vpc::MouseSetup mouse;
    mouse.answersReset = false;
    machine.InstallMouse(mouse);
    machine.TypeKeys({0x1C0D});
    EXPECT_EQ(RunProgram(Main_RIGSCAN, " /P"), 0);
    EXPECT_EQ(machine.MouseCalls(), 1u);
    EXPECT_NE(Output().find("Press any key to continue..."), std::string::npos);
    EXPECT_EQ(Output().find("Mouse"), std::string::npos);
}

// No driver behind the vector: no call at all (a call would reach no
// service, which the machine reports as its own trouble).
TEST_F(RigScanTest, AnEmptyOrIretMouseVectorMeansNoMouse) {
    for (bool iret : {false, true}) {
        VirtualPc fresh;
        if (iret) {
            fresh.Byte(0x0700, 0x0010) = pc::opcode::kIret;
            fresh.SetVector(pc::interrupt::kMouse, platform::FarPtr{0x0010, 0x0700});
        }
        fresh.TypeKeys({0x1C0D});
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, " /p"), 0) << iret;
        EXPECT_EQ(fresh.StdOutBytes(), kBanner + kFreshReport + "\r\nPress any key to continue...\r\n") << iret;
    }
}

// Each turn of the wait that goes on waiting gives the processor back in
// every form the machine answers.
TEST_F(RigScanTest, PauseEndsAtAKeyAndGivesTheProcessorBackOnEveryTurn) {
    const std::string end = "1 Parallel port.\r\n\r\nPress any key to continue...\r\n";
    for (const IdleMachine& idle : IdleMachines()) {
        vpc::VirtualPc fresh;
        idle.Prepare(fresh);
        TurnRecorder turns(fresh);
        fresh.WatchKeyboardPolls([&] {
            turns.Poll();
            if (turns.Polls() == 4) fresh.TypeKeys({0x3920});
        });
        EXPECT_EQ(fresh.Run(Main_RIGSCAN, " /P"), 0) << idle.name;
        std::string out = fresh.StdOutBytes();
        ASSERT_GE(out.size(), end.size()) << idle.name;
        EXPECT_EQ(out.substr(out.size() - end.size()), end) << idle.name;
        ASSERT_EQ(turns.Polls(), 4u) << idle.name;
        for (size_t turn = 0; turn < 3; ++turn) EXPECT_EQ(turns.Turn(turn), idle.perTurn) << idle.name << ", turn " << turn;
        EXPECT_EQ(GiveBacks::Counted(fresh), turns.Turn(0) + turns.Turn(1) + turns.Turn(2))
            << idle.name << ": none before the wait or after the key";
    }
}

TEST_F(RigScanTest, AButtonHeldAtThePromptMustBeLetGoAndPressedAgain) {
    vpc::MouseSetup mouse;
    // At the prompt, then in each pass of the wait.
    mouse.buttonStates = {1, 1, 1, 1, 0, 0, 2};
    machine.InstallMouse(mouse);
    EXPECT_EQ(RunProgram(Main_RIGSCAN, " /P"), 0);
    std::string out = Output();
    const std::string prompt = "\r\nPress any key or mouse button to continue...\r\n";
    EXPECT_EQ(out.substr(out.size() - prompt.size()), prompt);
    // Reset, version, the prompt's poll, and six passes: the held button
    // and its letting go ended nothing; the press after it did.
    EXPECT_EQ(machine.MouseCalls(), 2u + 1 + 6);
}

}  // namespace

namespace {

TEST_F(RigScanTest, AvailableMemoryIsWholeKilobytesRoundedDown) {
    machine.SetMemoryTop(0x9FFF);  // 607 KB and 1,023 paragraphs above the prefix
    EXPECT_EQ(RunProgram(Main_RIGSCAN), 0);
    EXPECT_NE(Output().find("640 KB of conventional memory installed - 607 KB available.\r\n"), std::string::npos);
}

}  // namespace
