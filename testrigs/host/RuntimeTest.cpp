// The run time's frame: exit steps, run-time errors and the vectors it holds.
#include <string>

#include "Machine.h"
#include "common/CmdLine.h"
#include "common/ConOut.h"
#include "common/OpenMode.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"
#include "screen/Scr.h"

namespace {

// Three modules' exit steps, each putting back the one it replaced.
std::string stepsRun;
runtime::ExitProc beforeA, beforeB, beforeC;
void StepA() { runtime::ExitStep = beforeA; stepsRun += 'A'; }
void StepB() { runtime::ExitStep = beforeB; stepsRun += 'B'; }
void StepC() { runtime::ExitStep = beforeC; stepsRun += 'C'; }

void InstallThreeSteps() {
    stepsRun.clear();
    beforeA = runtime::ExitStep;
    runtime::ExitStep = StepA;
    beforeB = runtime::ExitStep;
    runtime::ExitStep = StepB;
    beforeC = runtime::ExitStep;
    runtime::ExitStep = StepC;
}

class RuntimeTest : public MachineTest {};

struct WayOut {
    const char* name;
    void (*end)();
    int exitCode;
};

const WayOut kWaysOut[] = {
    {"normal exit", [] { runtime::ExitProgram(7); }, 7},
    {"return from the main routine", [] {}, 0},
    {"run-time error", [] { runtime::RunError(runtime::error::kHeapOverflow); }, 203},
    {"heap overflow", [] { for (;;) runtime::HeapAllocate(65520); }, 203},
    {"Ctrl-Break", [] { RuntimeCtrlBreak(); }, 255},
    {"Ctrl-Break noticed by DOS", [] { vpc::VirtualPc::Active().CtrlBreak(); }, 255},
    {"division fault", [] {
         platform::Registers registers{};
         platform::CallInterrupt(pc::interrupt::kDivideError, registers);
     }, 200},
};

TEST_F(RuntimeTest, ExitStepsRunLastInstalledFirstOnEveryWayOut) {
    for (const WayOut& way : kWaysOut) {
        vpc::VirtualPc fresh;
        void (*end)() = way.end;
        int code = fresh.Run([end] { InstallThreeSteps(); end(); }, "");
        EXPECT_EQ(code, way.exitCode) << way.name;
        EXPECT_EQ(stepsRun, "CBA") << way.name;
    }
}

TEST(RuntimeErrorLineTest, FollowsWhatTheExitStepsWroteAndSaysAFullHeapInWords) {
    struct Error {
        uint16_t code;
        const char* line;
    };
    // The virtual PC has no code addresses: it places every error at 0000:0000.
    const Error errors[] = {
        {runtime::error::kDiskWrite, "Runtime error 101 at 0000:0000.\r\n"},
        {runtime::error::kHeapOverflow, "Insufficient memory\r\n"},
    };
    for (const Error& error : errors) {
        vpc::VirtualPc fresh;
        fresh.SetStdOut(vpc::StdOut::File);
        uint16_t code = error.code;
        int exitCode = fresh.Run([code] {
            ConOutStart();
            ConWrite("partial line");  // still in ConOut's buffer when the error strikes
            runtime::RunError(code);
        }, "");
        EXPECT_EQ(exitCode, error.code);
        EXPECT_EQ(fresh.StdOutBytes(), std::string("partial line") + error.line);
    }
}

TEST_F(RuntimeTest, TakesTheThreeVectorsWhileRunningAndPutsThemBack) {
    const uint8_t taken[] = {pc::interrupt::kDivideError, pc::interrupt::kCtrlBreak, pc::interrupt::kCriticalError};
    platform::FarPtr before[3];
    for (int i = 0; i < 3; ++i) before[i] = machine.Vector(taken[i]);
    bool allOursWhileRunning = true;
    RunProgram([&] {
        for (uint8_t number : taken)
            allOursWhileRunning &= machine.Vector(number).segment == vpc::layout::kRuntimeHandlers;
        runtime::RunError(runtime::error::kDiskWrite);  // the error path puts them back too
    });
    EXPECT_TRUE(allOursWhileRunning);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(machine.Vector(taken[i]).segment, before[i].segment);
        EXPECT_EQ(machine.Vector(taken[i]).offset, before[i].offset);
    }
}

TEST_F(RuntimeTest, SwapVectorsGivesAChildTheSystemsHandlersAndTakesThemBack) {
    uint16_t duringChild = 0, afterChild = 0;
    RunProgram([&] {
        runtime::SwapVectors();
        duringChild = machine.Vector(pc::interrupt::kCriticalError).segment;
        runtime::SwapVectors();
        afterChild = machine.Vector(pc::interrupt::kCriticalError).segment;
    });
    EXPECT_EQ(duringChild, vpc::layout::kBiosServices);
    EXPECT_EQ(afterChild, vpc::layout::kRuntimeHandlers);
    EXPECT_FALSE(machine.RuntimeVectorsInPlace());
}

TEST_F(RuntimeTest, CtrlBreakDuringConsoleOutputEndsWith255AfterTheExitSteps) {
    machine.SetStdOut(vpc::StdOut::Device);
    machine.CtrlBreakAtWrite(2);
    int code = RunProgram([] {
        InstallThreeSteps();
        ConOutStart();
        ConWriteLn("first");
        ConWriteLn("second");
        ConWriteLn("never");
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(stepsRun, "CBA");
    EXPECT_EQ(Output(), "first");  // the break came before the line end was written
}

// A break while breaks are held lets DOS finish the call; the release ends
// the program as the break would have. Without a break the release is nothing.
TEST_F(RuntimeTest, AHeldBreakWaitsForTheReleaseThenEndsWith255) {
    machine.SetStdOut(vpc::StdOut::Device);
    machine.CtrlBreakAtWrite(3);  // "held"
    int code = RunProgram([] {
        InstallThreeSteps();
        ConOutStart();
        ConWriteLn("first");
        runtime::HoldBreak();
        ConWriteLn("held");
        ConWriteLn("still held");
        runtime::ReleaseBreak();
        ConWriteLn("never");
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(stepsRun, "CBA");
    EXPECT_EQ(Output(), "first\r\nheld\r\nstill held\r\n");

    code = RunProgram([] {
        ConOutStart();
        runtime::HoldBreak();
        ConWrite("no break");
        runtime::ReleaseBreak();
        ConWrite(", so on");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Output(), "no break, so on");
}

TEST_F(RuntimeTest, EachRunFindsTheModulesAsLoadedWhateverTheRunBeforeLeft) {
    // Initialised data (the open mode) and zeroed data (the attribute, the
    // command line's lists), which no start step sets any more.
    RunProgram([&] {
        CmdLineStart();
        OpenMode = 0x42;
        ScrAttr = 0x1E;
    }, " /A B");
    uint8_t openMode = 0, attr = 0xFF;
    int16_t switches = -1, params = -1;
    RunProgram([&] {
        openMode = OpenMode;
        attr = ScrAttr;
        CmdLineStart();
        switches = CmdSwitchCount();
        params = CmdParamCount();
    });
    EXPECT_EQ(openMode, 2);
    EXPECT_EQ(attr, 0);
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(params, 0);
}

TEST_F(RuntimeTest, EachRunFindsTheHeapEmptyWithoutTheBlocksFreedBefore) {
    // A stale list of free blocks would hand its block out twice.
    uint16_t first = 0, second = 0;
    RunProgram([&] {
        first = runtime::HeapAllocate(16).segment;
        second = runtime::HeapAllocate(16).segment;
        runtime::HeapFree(platform::FarPtr{0, first}, 16);
    });
    uint16_t again = 0, next = 0;
    RunProgram([&] {
        again = runtime::HeapAllocate(16).segment;
        next = runtime::HeapAllocate(16).segment;
    });
    EXPECT_EQ(again, first);
    EXPECT_EQ(next, second);
}

TEST_F(RuntimeTest, AProgramCannotStartInsideAnotherRun) {
    vpc::VirtualPc other;
    EXPECT_THROW(RunProgram([&] { other.Run([] {}, ""); }), vpc::RigError);
    EXPECT_EQ(RunProgram([] { runtime::ExitProgram(3); }), 3) << "the next run starts";
}

// A write to a write-protected diskette and a free-space query of an empty
// drive, on DOS versions either side of 3.10. The tool sees the same codes on
// all; what differs is whether DOS finished its own work (Fail answered,
// DOS's own error 83) or was left holding the buffer it could not write, so
// that the next disk access of the batch, with the system's handler back,
// stops at DOS's question (a RigError here).
TEST_F(RuntimeTest, FromDos310OnACriticalErrorIsFailedAndDosKeepsNothingItCannotWrite) {
    struct Case {
        uint8_t major, minor;
        bool failAnswered;
    } cases[] = {{2, 10, false}, {3, 0, false}, {3, 10, true}, {3, 30, true}, {5, 0, true}, {7, 10, true}};
    for (const Case& c : cases) {
        const std::string version = std::to_string(c.major) + "." + std::to_string(c.minor);
        vpc::VirtualPc fresh;
        fresh.SetDosVersion(c.major, c.minor);
        vpc::DriveSetup protectedFloppy, emptyDrive;
        protectedFloppy.removable = emptyDrive.removable = true;
        protectedFloppy.writeProtected = true;
        emptyDrive.ready = false;
        fresh.Files().AddDrive('A', emptyDrive);
        fresh.Files().AddDrive('B', protectedFloppy);
        platform::Registers create{}, dosOwn{}, freeSpace{};
        fresh.Run(
            [&] {
                static const char name[] = "B:\\NEW.TXT";
                platform::FarPtr address = platform::AddressOf(name);
                create.setAh(pc::dos::kCreate);
                create.ds = address.segment;
                create.dx = address.offset;
                dosOwn = create;
                platform::CallInterrupt(pc::interrupt::kDos, create);
                vpc::VirtualPc::Active().Files().Serve(dosOwn);  // DOS's answer, past the gateway
                freeSpace.setAh(pc::dos::kGetFreeSpace);
                freeSpace.dx = 1;  // A:
                platform::CallInterrupt(pc::interrupt::kDos, freeSpace);
            },
            "");
        EXPECT_TRUE(create.carry()) << version;
        EXPECT_EQ(create.ax, pc::dos::kCriticalErrorBase + pc::dos::kCriticalWriteProtect) << version;
        EXPECT_EQ(dosOwn.ax, c.failAnswered ? pc::dos::kErrorFailOnCritical : pc::dos::kCriticalErrorBase) << version;
        EXPECT_TRUE(freeSpace.carry()) << version;
        EXPECT_EQ(freeSpace.ax, pc::dos::kFreeSpaceFailed) << version;
        EXPECT_FALSE(fresh.Files().Exists("B:\\NEW.TXT")) << version;
        platform::Registers reset{};
        reset.setAh(pc::dos::kDiskReset);
        if (c.failAnswered) {
            EXPECT_NO_THROW(fresh.CallInterrupt(pc::interrupt::kDos, reset)) << version;
        } else {
            EXPECT_THROW(fresh.CallInterrupt(pc::interrupt::kDos, reset), vpc::RigError) << version;
        }
    }
}

}  // namespace
