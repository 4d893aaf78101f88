// The matching files of a run, in the order DOS found them or sorted. Each
// entry lives in far memory, so that a directory of thousands of files fits
// beside the 64 KB data segment; entries are read by position through a
// cursor that steps one link for each next position.
#pragma once

#include "base/ShortStr.h"

enum class SortKey : uint8_t { None, Size, Date, Name, Ext };

void FileListClear();
// Lists what a search for `filespec` with `attributes` finds. False when memory
// ran out before the last entry could be kept (the list is then incomplete).
bool FileListBuild(const ShortStr& filespec, uint8_t attributes);
int16_t FileListCount();
ShortStr FileListName(int16_t i);
int32_t FileListTime(int16_t i);
uint32_t FileListSize(int16_t i);  // up to 4 GB - 1: unsigned
uint8_t FileListAttr(int16_t i);
void FileListSort(SortKey key);
