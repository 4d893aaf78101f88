// A list of records in far heap blocks, so that thousands of them fit beside
// the 64 KB data segment: each block is sized to its record and starts with
// the segment of the next block (0 after the last). The module that builds a
// list owns it, fills its records and frees it.
#pragma once

#include "platform/Platform.h"

struct FarList {
    uint16_t first;  // block segments; 0 when the list is empty
    uint16_t last;
};

constexpr uint16_t kFarRecordOffset = 2;  // where a block's record starts

// Links a new block for a record of `bytes` bytes after the last; the record
// is the caller's to fill. Returns the block's segment. No room on the heap
// ends the program with the heap-overflow error.
uint16_t FarListAppend(FarList& list, uint16_t bytes);
uint16_t FarListNext(uint16_t block);  // 0 after the last
inline platform::FarPtr FarListRecord(uint16_t block) { return platform::FarPtr{kFarRecordOffset, block}; }
// Frees every block, first to last, and empties the list. `recordBytes`
// gives each record's size, and may first free what the record holds.
void FarListFree(FarList& list, uint16_t (*recordBytes)(platform::FarPtr record));
