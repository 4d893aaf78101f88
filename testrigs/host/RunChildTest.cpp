// RunChild: the child gets the memory above the heap's top and the system's
// handlers; the tool gets both back.
#include <string>

#include "Machine.h"
#include "common/RunChild.h"
#include "runtime/Heap.h"

namespace {

const char kFlag[] = "C:\\PUBLIC\\FLAG.EXE";

class RunChildTest : public MachineTest {
protected:
    void AddChild(vpc::ChildEnd end) {
        machine.AddProgram(kFlag, [end](const vpc::ChildRun&) { return end; });
    }
};

TEST_F(RunChildTest, TheChildGetsEverythingAboveTheHeapTopAndTheSystemsHandlers) {
    AddChild({});
    uint16_t heapTop = 0, endDuringTool = 0;
    bool oursAgain = false;
    RunProgram([&] {
        runtime::HeapAllocate(60000);
        heapTop = runtime::HeapTop().segment;
        RunChild(kFlag, " DATA.DBF +S");
        oursAgain = machine.RuntimeVectorsInPlace();
        endDuringTool = machine.ProgramBlockEnd();
    });
    ASSERT_EQ(machine.ChildRuns().size(), 1u);
    const vpc::ChildRun& child = machine.ChildRuns()[0];
    EXPECT_EQ(child.tail, " DATA.DBF +S");
    EXPECT_EQ(child.freeParagraphs, vpc::layout::kConventionalTop - heapTop);
    EXPECT_FALSE(child.runtimeVectorsInPlace);
    EXPECT_TRUE(oursAgain);
    EXPECT_EQ(endDuringTool, vpc::layout::kConventionalTop);
}

TEST_F(RunChildTest, AMissingProgramLeavesError2AndTheWholeHeapUsable) {
    uint16_t startError = 0, memError = 1;
    int code = RunProgram([&] {
        RunChild("C:\\NOWHERE.EXE", "");
        startError = ChildStartError;
        memError = ChildMemError;
        for (uint32_t left = runtime::LargestFreeBlock(); left >= 65520; left -= 65520) runtime::HeapAllocate(65520);
    });
    EXPECT_EQ(code, 0);  // no heap overflow: the block grew back to its old end
    EXPECT_EQ(startError, 2);
    EXPECT_EQ(memError, 0);
    EXPECT_EQ(machine.ProgramBlockEnd(), vpc::layout::kConventionalTop);
}

TEST_F(RunChildTest, TheReturnWordHoldsTheCodeAndHowTheChildEnded) {
    struct Ending {
        vpc::ChildEnd end;
        uint16_t returnWord;
    } endings[] = {{{3, pc::dos::kEndNormal, 0}, 0x0003},
                   {{0, pc::dos::kEndCtrlC, 0}, 0x0100},
                   {{255, pc::dos::kEndNormal, 0}, 0x00FF}};
    for (const Ending& ending : endings) {
        vpc::VirtualPc fresh;
        fresh.AddProgram(kFlag, [&](const vpc::ChildRun&) { return ending.end; });
        uint16_t returnWord = 0;
        fresh.Run([&] {
            RunChild(kFlag, "");
            returnWord = ChildReturnWord();
        }, "");
        EXPECT_EQ(returnWord, ending.returnWord);
    }
}

TEST_F(RunChildTest, AFailedShrinkStartsNothingAndKeepsTheEarlierResults) {
    AddChild({3, pc::dos::kEndNormal, 0});
    uint16_t memError = 0, startError = 99, returnWord = 0;
    RunProgram([&] {
        RunChild("C:\\NOWHERE.EXE", "");  // earlier results: error 2
        machine.FailNextResize(7);
        RunChild(kFlag, "");
        memError = ChildMemError;
        startError = ChildStartError;
        returnWord = ChildReturnWord();
    });
    EXPECT_EQ(memError, 7);
    EXPECT_EQ(startError, 2);
    EXPECT_EQ(returnWord, 0);
    EXPECT_TRUE(machine.ChildRuns().empty());
}

TEST_F(RunChildTest, AfterAChildStaysResidentTheHeapEndsWithTheBlockStillOwned) {
    AddChild({0, pc::dos::kEndResident, 0x0800});  // 32 KB kept just above the tool
    uint16_t memError = 0, heapEnd = 0, blockEnd = 0;
    int code = RunProgram([&] {
        runtime::HeapAllocate(1000);
        RunChild(kFlag, "");
        memError = ChildMemError;
        heapEnd = runtime::HeapEnd().segment;
        blockEnd = machine.ProgramBlockEnd();
        runtime::HeapAllocate(1000);  // beyond the block: the heap must refuse it
    });
    EXPECT_EQ(memError, 8);
    EXPECT_EQ(heapEnd, blockEnd);
    EXPECT_EQ(code, 203);
}

}  // namespace
