// ConOut: immediate writes to a device, 128-byte blocks to a file, and a
// failed write ending the tool.
#include <string>
#include <vector>

#include "Machine.h"
#include "common/ConOut.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace {

std::vector<size_t> WriteSizes(const vpc::VirtualPc& machine) {
    std::vector<size_t> sizes;
    for (const vpc::OutputWrite& write : machine.StdOutWrites()) sizes.push_back(write.bytes.size());
    return sizes;
}

bool earlierStepRan;
runtime::ExitProc beforeEarlierStep;
void EarlierStep() {
    runtime::ExitStep = beforeEarlierStep;
    earlierStepRan = true;
}
// An exit step installed before ConOut's, as the run time's own would be.
void InstallEarlierStep() {
    earlierStepRan = false;
    beforeEarlierStep = runtime::ExitStep;
    runtime::ExitStep = EarlierStep;
}

const std::string kLine50(48, 'x');  // with CR LF: 50 bytes a line

class ConOutTest : public MachineTest {};

TEST_F(ConOutTest, ADeviceGetsEachTextAtOnce) {
    machine.SetStdOut(vpc::StdOut::Device);
    size_t writesBeforeEnd = 0;
    RunProgram([&] {
        ConOutStart();
        ConWrite("Print-screen was ");
        ConWriteLn("ON (enabled).");
        writesBeforeEnd = machine.StdOutWrites().size();
    });
    EXPECT_EQ(writesBeforeEnd, 3u);
    EXPECT_EQ(Output(), "Print-screen was ON (enabled).\r\n");
}

TEST_F(ConOutTest, AFileGetsBlocksOf128BytesAndTheRestAtTheEnd) {
    machine.SetStdOut(vpc::StdOut::File);
    RunProgram([&] {
        ConOutStart();
        for (int i = 0; i < 6; ++i) ConWriteLn(kLine50.c_str());
    });
    EXPECT_EQ(WriteSizes(machine), (std::vector<size_t>{128, 128, 44}));
    EXPECT_EQ(Output().size(), 300u);
}

TEST_F(ConOutTest, AnEmptyLineIsCarriageReturnAndLineFeedOnly) {
    RunProgram([] {
        ConOutStart();
        ConWriteLn("");
        ConWriteLn();
    });
    EXPECT_EQ(Output(), "\r\n\r\n");
}

TEST_F(ConOutTest, AToolThatPrintsNothingNeverOpensStandardOutput) {
    bool opened = true;
    RunProgram([&] {
        ConOutStart();
        opened = ConOutOpen;
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(machine.StdOutWrites().empty());
}

struct WriteFailure {
    const char* name;
    vpc::StdOut kind;
    uint32_t acceptedBytes;
    uint16_t dosError;
    int exitCode;
    size_t bytesWritten;
};

constexpr uint16_t kAccessDenied = pc::dos::kErrorAccessDenied;
constexpr uint16_t kNotReady = pc::dos::kCriticalErrorBase + pc::dos::kCriticalNotReady;

const WriteFailure kFailures[] = {
    {"full disk while a block is written", vpc::StdOut::File, 100, 0, 101, 100},
    {"full disk at the final write in the exit step", vpc::StdOut::File, 290, 0, 101, 290},
    {"DOS error on a device", vpc::StdOut::Device, 0, kAccessDenied, kAccessDenied, 0},
    {"critical error under redirection", vpc::StdOut::File, 128, kNotReady, kNotReady, 128},
};

TEST_F(ConOutTest, AFailedWriteEndsTheToolAndTheExitStepsStillRun) {
    for (const WriteFailure& failure : kFailures) {
        vpc::VirtualPc fresh;
        fresh.SetStdOut(failure.kind);
        fresh.FailStdOutAfter(failure.acceptedBytes, failure.dosError);
        bool reachedEnd = false;
        int code = fresh.Run([&] {
            InstallEarlierStep();
            ConOutStart();
            for (int i = 0; i < 6; ++i) ConWriteLn(kLine50.c_str());
            reachedEnd = true;
        }, "");
        EXPECT_EQ(code, failure.exitCode) << failure.name;
        EXPECT_TRUE(earlierStepRan) << failure.name;
        EXPECT_EQ(fresh.StdOutBytes().size(), failure.bytesWritten) << failure.name;
        EXPECT_EQ(reachedEnd, failure.acceptedBytes >= 290) << failure.name;
    }
}

}  // namespace
