// What the destination directory held, read in one pass, for the outputs of
// the files still to copy: whether each was there, and with which stamp, size
// and attributes. On FAT a search for one name reads the directory from its
// start, so in a directory of thousands of files that pass stands in for
// most of what a run costs. The table is only ever "what the directory held
// when it was read"; a file that will be replaced is still looked up fresh.
#pragma once

#include "base/ShortStr.h"

enum class Listed : uint8_t {
    Unknown,  // not in the table: look it up
    Absent,   // no entry of that name
    Present,  // a file, its details below
};

struct ListedOutput {
    uint8_t attributes;
    uint32_t time;
    uint32_t size;
};

// Reads `directory` for the outputs of list entries `first` on, as many of
// them as the heap holds beside a copy's buffer. False, with nothing kept, on
// a DOS error or when no memory is to spare. The read stops at a name it
// cannot vouch for, or where the directory proves so much larger than the
// files left that searching for each costs less than reading on: the outputs
// it found are kept, the others are left to their own searches.
bool NameTableRead(const ShortStr& directory, int16_t first);
void NameTableClear();
// `leaf` is "NAME.EXT" as DOS's own upper-case 8.3 form.
Listed NameTableFind(const ShortStr& leaf, ListedOutput& found);
