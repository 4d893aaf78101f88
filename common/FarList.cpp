#include "common/FarList.h"

#include "runtime/Heap.h"

namespace {

constexpr uint16_t kNextField = 0;

platform::FarPtr NextField(uint16_t block) { return platform::FarPtr{kNextField, block}; }

}  // namespace

uint16_t FarListAppend(FarList& list, uint16_t bytes) {
    uint16_t block = runtime::HeapAllocate(uint16_t(kFarRecordOffset + bytes)).segment;
    platform::PokeWord(NextField(block), 0);
    if (list.last == 0) list.first = block;
    else platform::PokeWord(NextField(list.last), block);
    list.last = block;
    return block;
}

uint16_t FarListNext(uint16_t block) { return platform::PeekWord(NextField(block)); }

void FarListFree(FarList& list, uint16_t (*recordBytes)(platform::FarPtr record)) {
    while (list.first != 0) {
        uint16_t block = list.first;
        list.first = FarListNext(block);
        runtime::HeapFree(platform::FarPtr{0, block}, uint16_t(kFarRecordOffset + recordBytes(FarListRecord(block))));
    }
    list.last = 0;
}
