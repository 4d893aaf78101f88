// The names the destination directory held when the copies began, read in
// one pass, so that a name that was not there needs no search of its own: on
// FAT a search for a missing name reads the whole directory, which for
// thousands of copies into one directory is most of what the run costs.
// The table only ever says "not there at the start"; whatever it holds, and
// every name it cannot vouch for, is still looked up when its turn comes.
#pragma once

#include "base/ShortStr.h"

// Reads the names in `directory`. False, with nothing kept, when the table
// could not be read whole (a DOS error, a name it cannot vouch for), when it
// would leave less heap than a copy needs, or when it grew past `worthEntries`
// entries: a table larger than the files to copy costs more than it saves.
bool NameTableRead(const ShortStr& directory, uint16_t worthEntries);
void NameTableClear();
// True only when the table was read and `leaf` ("NAME.EXT", as DOS's own
// upper-case 8.3 form) was not among its names.
bool NameTableLacks(const ShortStr& leaf);
