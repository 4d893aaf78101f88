// The heap: all memory from the top of the stack to the end of the program's
// DOS block, handed out in whole paragraphs. Blocks that must be reached with
// near pointers come from the part that lies inside the data segment's 64 KB
// window; other blocks (file lists, copy buffers, saved screens) may lie
// anywhere, also far above it. A request that cannot be met ends the program
// with run-time error 203.
#pragma once

#include "platform/Platform.h"

namespace runtime {

void HeapStart();

platform::FarPtr HeapAllocate(uint16_t bytes);
void HeapFree(platform::FarPtr block, uint16_t bytes);

void* NearAllocate(uint16_t bytes);
void NearFree(void* block, uint16_t bytes);

// The largest block that one request could get, in bytes.
uint32_t LargestFreeBlock();
// The same for a request of NearAllocate.
uint32_t LargestNearBlock();

// The first paragraph above everything handed out, and the end of the heap:
// a child program can be given the memory between them.
platform::FarPtr HeapTop();
platform::FarPtr HeapEnd();
// After the DOS block could not be grown back, the heap must stay inside it.
void LimitHeapEnd(uint16_t segment);

}  // namespace runtime
