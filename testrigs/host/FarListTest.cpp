// Far lists: records of their own sizes, walked in the order appended, and
// every block given back.
#include <string>

#include "Machine.h"
#include "common/FarList.h"
#include "runtime/Heap.h"

namespace {

class FarListTest : public MachineTest {};

uint16_t TextBytes(platform::FarPtr record) { return uint16_t(platform::PeekByte(record) + 1); }

TEST_F(FarListTest, RecordsComeBackInOrderAndFreeingGivesTheHeapBackWhole) {
    std::string walked;
    uint32_t largestBefore = 0, largestAfter = 0;
    uint16_t topBefore = 0, topAfter = 0, secondList = 0;
    RunProgram([&] {
        largestBefore = runtime::LargestFreeBlock();
        topBefore = runtime::HeapTop().segment;
        FarList list{};
        // 13 and 14 bytes share a paragraph with the link; 15 does not.
        for (const char* text : {"", "abcdefghijkl", "abcdefghijklm", "abcdefghijklmn", "x"}) {
            uint8_t length = 0;
            while (text[length] != '\0') ++length;
            platform::FarPtr record = FarListRecord(FarListAppend(list, uint16_t(length + 1)));
            platform::PokeByte(record, length);
            for (uint8_t i = 0; i < length; ++i) platform::PokeByte(platform::FarPtr{uint16_t(record.offset + 1 + i), record.segment}, uint8_t(text[i]));
        }
        for (uint16_t block = list.first; block != 0; block = FarListNext(block)) {
            platform::FarPtr record = FarListRecord(block);
            walked += std::to_string(platform::PeekByte(record)) + "@" + std::to_string(block - topBefore) + " ";
        }
        FarListFree(list, TextBytes);
        EXPECT_EQ(list.first, 0);
        EXPECT_EQ(list.last, 0);
        secondList = FarListAppend(list, 1);
        FarListFree(list, TextBytes);
        largestAfter = runtime::LargestFreeBlock();
        topAfter = runtime::HeapTop().segment;
    });
    EXPECT_EQ(walked, "0@0 12@1 13@2 14@3 1@5 ");
    EXPECT_EQ(topAfter, topBefore);
    EXPECT_EQ(largestAfter, largestBefore);
    EXPECT_EQ(secondList, topBefore) << "the first block is free again";
}

}  // namespace
