#include "runtime/Heap.h"

#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace runtime {
namespace {

// Free blocks below the top are kept in address order; each holds the link
// and its size in its own first paragraph.
constexpr uint16_t kNextField = 0;
constexpr uint16_t kSizeField = 2;
constexpr uint32_t kSegmentWindow = pc::memory::kSegmentParagraphs;

uint16_t heapTop;
uint16_t heapEnd;
uint16_t firstFree;  // 0: none
uint32_t nearLimit;  // first paragraph past the data segment's window

uint16_t Field(uint16_t segment, uint16_t field) { return platform::PeekWord(platform::FarPtr{field, segment}); }

void SetBlock(uint16_t segment, uint16_t next, uint16_t size) {
    platform::PokeWord(platform::FarPtr{kNextField, segment}, next);
    platform::PokeWord(platform::FarPtr{kSizeField, segment}, size);
}

uint16_t ParagraphOf(platform::FarPtr address) { return uint16_t(address.segment + (address.offset >> pc::memory::kParagraphShift)); }

uint16_t Paragraphs(uint16_t bytes) {
    return bytes == 0 ? 1 : uint16_t((uint32_t(bytes) + pc::memory::kParagraphBytes - 1) >> pc::memory::kParagraphShift);
}

// First fit below `limit`; 0 when nothing fits.
uint16_t Take(uint16_t size, uint32_t limit) {
    uint16_t previous = 0;
    for (uint16_t block = firstFree; block != 0; previous = block, block = Field(block, kNextField)) {
        uint16_t blockSize = Field(block, kSizeField);
        if (blockSize < size || uint32_t(block) + size > limit) continue;
        uint16_t next = Field(block, kNextField);
        if (blockSize > size) {
            next = uint16_t(block + size);
            SetBlock(next, Field(block, kNextField), uint16_t(blockSize - size));
        }
        if (previous == 0) firstFree = next;
        else platform::PokeWord(platform::FarPtr{kNextField, previous}, next);
        return block;
    }
    uint32_t end = heapEnd < limit ? heapEnd : limit;
    if (uint32_t(heapTop) + size > end) return 0;
    uint16_t block = heapTop;
    heapTop = uint16_t(heapTop + size);
    return block;
}

void Give(uint16_t block, uint16_t size) {
    uint16_t previous = 0;
    uint16_t next = firstFree;
    while (next != 0 && next < block) {
        previous = next;
        next = Field(next, kNextField);
    }
    if (next != 0 && uint32_t(block) + size == next) {
        size = uint16_t(size + Field(next, kSizeField));
        next = Field(next, kNextField);
    }
    if (previous != 0 && uint32_t(previous) + Field(previous, kSizeField) == block) {
        block = previous;
        size = uint16_t(size + Field(previous, kSizeField));
        // Find the link into the merged block again.
        previous = 0;
        for (uint16_t scan = firstFree; scan != block; scan = Field(scan, kNextField)) previous = scan;
    }
    if (uint32_t(block) + size == heapTop) {
        heapTop = block;  // the block was the last below the top
        next = 0;
        if (previous == 0) firstFree = 0;
        else platform::PokeWord(platform::FarPtr{kNextField, previous}, 0);
        return;
    }
    SetBlock(block, next, size);
    if (previous == 0) firstFree = block;
    else platform::PokeWord(platform::FarPtr{kNextField, previous}, block);
}

}  // namespace

void HeapStart() {
    platform::ProgramLayout layout = platform::Layout();
    heapTop = layout.heapStart;
    heapEnd = layout.memoryTop;
    nearLimit = uint32_t(layout.dataSegment) + kSegmentWindow;
}

platform::FarPtr HeapAllocate(uint16_t bytes) {
    uint16_t block = Take(Paragraphs(bytes), heapEnd);
    if (block == 0) RunError(error::kHeapOverflow);
    return platform::FarPtr{0, block};
}

void HeapFree(platform::FarPtr block, uint16_t bytes) { Give(ParagraphOf(block), Paragraphs(bytes)); }

void* NearAllocate(uint16_t bytes) {
    uint16_t block = Take(Paragraphs(bytes), nearLimit);
    if (block == 0) RunError(error::kHeapOverflow);
    return platform::NearPointer(platform::FarPtr{0, block});
}

void NearFree(void* block, uint16_t bytes) { Give(ParagraphOf(platform::AddressOf(block)), Paragraphs(bytes)); }

uint32_t LargestFreeBlock() {
    uint32_t largest = heapEnd > heapTop ? uint32_t(heapEnd - heapTop) : 0;
    for (uint16_t block = firstFree; block != 0; block = Field(block, kNextField)) {
        uint16_t size = Field(block, kSizeField);
        if (size > largest) largest = size;
    }
    return largest * pc::memory::kParagraphBytes;
}

uint32_t LargestNearBlock() {
    uint32_t end = heapEnd < nearLimit ? heapEnd : nearLimit;
    uint32_t largest = end > heapTop ? end - heapTop : 0;
    for (uint16_t block = firstFree; block != 0 && block < nearLimit; block = Field(block, kNextField)) {
        uint32_t size = Field(block, kSizeField);
        if (uint32_t(block) + size > nearLimit) size = nearLimit - block;
        if (size > largest) largest = size;
    }
    return largest * pc::memory::kParagraphBytes;
}

platform::FarPtr HeapTop() { return platform::FarPtr{0, heapTop}; }
platform::FarPtr HeapEnd() { return platform::FarPtr{0, heapEnd}; }

void LimitHeapEnd(uint16_t segment) {
    if (segment < heapEnd) heapEnd = segment;
}

}  // namespace runtime
