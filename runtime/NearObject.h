// What a type with virtual operations needs to live in the near heap: its
// own allocation and release, so that `new` and `delete` on it need no C++
// library. The freestanding build has no exceptions and no RTTI; a type
// that keeps to plain virtual functions (no virtual destructor, none pure)
// needs nothing more from the run time than this.
#pragma once

#include "runtime/Heap.h"

namespace runtime {

struct NearObject {
    static void* operator new(__SIZE_TYPE__ bytes) { return NearAllocate(uint16_t(bytes)); }
    static void operator delete(void* block, __SIZE_TYPE__ bytes) { NearFree(block, uint16_t(bytes)); }
};

}  // namespace runtime
