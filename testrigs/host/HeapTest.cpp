// The heap: paragraphs from the top of the stack to the end of the DOS block,
// with a near window inside the data segment.
#include "Machine.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"

namespace {

using runtime::HeapAllocate;
using runtime::HeapFree;
using runtime::HeapTop;

class HeapTest : public MachineTest {};

constexpr uint16_t kNearLimit = vpc::layout::kData + pc::memory::kSegmentParagraphs;

TEST_F(HeapTest, BlocksAreWholeParagraphsFromTheStartOfTheHeap) {
    uint16_t first = 0, second = 0, top = 0;
    RunProgram([&] {
        first = HeapAllocate(1).segment;
        second = HeapAllocate(17).segment;
        top = HeapTop().segment;
    });
    EXPECT_EQ(first, vpc::layout::kHeapStart);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(top, second + 2);
}

TEST_F(HeapTest, FreedBlocksMergeAndTheTopComesDownAgain) {
    uint16_t start = 0, afterA = 0, afterAll = 0, reused = 0;
    RunProgram([&] {
        start = HeapTop().segment;
        platform::FarPtr a = HeapAllocate(100), b = HeapAllocate(200), c = HeapAllocate(300);
        HeapFree(b, 200);
        reused = HeapAllocate(150).segment;  // first fit: the hole b left
        HeapFree(platform::FarPtr{0, reused}, 150);
        HeapFree(c, 300);                    // merges with b's hole and reaches the top
        afterA = HeapTop().segment;
        HeapFree(a, 100);
        afterAll = HeapTop().segment;
    });
    EXPECT_EQ(reused, start + 7);
    EXPECT_EQ(afterA, start + 7);
    EXPECT_EQ(afterAll, start);
}

TEST_F(HeapTest, HolesBelowTheTopAreOfferedToTheLargestBlockQuestion) {
    uint32_t largest = 0, expected = 0;
    RunProgram([&] {
        platform::FarPtr big = HeapAllocate(60000);
        HeapAllocate(16);
        HeapFree(big, 60000);
        expected = uint32_t(runtime::HeapEnd().segment - HeapTop().segment) * 16;
        largest = runtime::LargestFreeBlock();
    });
    EXPECT_EQ(largest, expected);  // the space above the top is larger than the hole
    EXPECT_GT(largest, 60000u);
}

TEST_F(HeapTest, NearBlocksStayInsideTheDataSegmentWindow) {
    uint16_t lastNear = 0, farAfterWindowFull = 0;
    int code = RunProgram([&] {
        platform::FarPtr nearAddress{};
        for (;;) {
            if (runtime::HeapTop().segment + 0x20 > kNearLimit) break;
            nearAddress = platform::AddressOf(runtime::NearAllocate(500));
        }
        lastNear = uint16_t(nearAddress.segment + (nearAddress.offset >> 4));
        farAfterWindowFull = HeapAllocate(65520).segment;  // far memory goes on above the window
        runtime::NearAllocate(1024);                       // but near memory is gone
    });
    EXPECT_EQ(code, 203);
    EXPECT_LT(lastNear, kNearLimit);
    EXPECT_GE(farAfterWindowFull + 0u, kNearLimit - 0x20u);
}

TEST_F(HeapTest, TheNearQuestionCountsOnlyWhatLiesInsideTheWindow) {
    uint32_t atStart = 0, expected = 0, underAFarBlock = 0, inAHole = 0, total = 0;
    RunProgram([&] {
        expected = uint32_t(kNearLimit - HeapTop().segment) * 16;
        atStart = runtime::LargestNearBlock();
        platform::FarPtr low = HeapAllocate(16000);  // far blocks come from the bottom too
        platform::FarPtr across = HeapAllocate(65000);  // on past the window's end
        underAFarBlock = runtime::LargestNearBlock();
        HeapFree(low, 16000);
        inAHole = runtime::LargestNearBlock();
        HeapFree(across, 65000);
        total = runtime::LargestFreeBlock();
    });
    EXPECT_EQ(atStart, expected);
    EXPECT_EQ(underAFarBlock, 0u);
    EXPECT_EQ(inAHole, 16000u);
    EXPECT_GT(total, expected);
}

TEST_F(HeapTest, FileListsCanOutgrowTheDataSegment) {
    // 2,000 entries of 32 bytes: more than the 64 KB a near pointer can reach.
    uint16_t lastEntry = 0;
    int code = RunProgram([&] {
        for (int i = 0; i < 2000; ++i) lastEntry = HeapAllocate(32).segment;
    });
    EXPECT_EQ(code, 0);
    EXPECT_GT(lastEntry, kNearLimit);
}

TEST_F(HeapTest, ARequestBeyondTheEndOfMemoryIsRunTimeError203SaidAsInsufficientMemory) {
    machine.SetMemoryTop(vpc::layout::kHeapStart + 0x0800);  // 32 KB of heap
    int code = RunProgram([] {
        HeapAllocate(30000);
        HeapAllocate(3000);
    });
    EXPECT_EQ(code, 203);
    EXPECT_EQ(Output(), "Insufficient memory\r\n");
}

}  // namespace
