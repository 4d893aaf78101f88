#include "tools/mirrix/FileList.h"

#include "common/DosFile.h"
#include "common/FarList.h"
#include "common/FilePath.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Heap.h"

namespace {

constexpr uint8_t kNameMax = 128;
constexpr uint8_t kExtMax = pc::dos::kExtensionLength;

// An entry: one paragraph of its own, its name and extension in a second
// block beside it ("length, text" twice). The sort swaps all but the link
// back, which the list's own link forward goes with.
struct EntryRecord {
    uint16_t prev;  // entry segment; 0 for none
    uint16_t names;
    uint8_t attributes;
    int32_t time;
    uint32_t size;  // a file of 2 GB or more is no negative size
} __attribute__((packed));
static_assert(kFarRecordOffset + sizeof(EntryRecord) <= pc::memory::kParagraphBytes, "an entry fills one paragraph");

struct EntryNames {
    ShortStr name;
    ShortStr ext;
};

FarList entries;
int16_t count;
uint16_t cursor;        // entry segment, 0 on none
int16_t cursorPosition;  // 1-based; 0 on none

platform::FarPtr At(uint16_t segment) { return platform::FarPtr{0, segment}; }

EntryRecord ReadRecord(uint16_t entry) {
    EntryRecord record;
    platform::CopyFar(platform::AddressOf(&record), FarListRecord(entry), sizeof record);
    return record;
}

void WriteRecord(uint16_t entry, const EntryRecord& record) {
    platform::CopyFar(FarListRecord(entry), platform::AddressOf(&record), sizeof record);
}

uint16_t NamesBytes(uint8_t nameLength, uint8_t extLength) { return uint16_t(2 + nameLength + extLength); }

void ReadNames(uint16_t names, EntryNames& out) {
    uint8_t nameLength = platform::PeekByte(At(names));
    platform::CopyFar(platform::AddressOf(&out.name), At(names), uint16_t(nameLength + 1));
    platform::FarPtr ext{uint16_t(nameLength + 1), names};
    platform::CopyFar(platform::AddressOf(&out.ext), ext, uint16_t(platform::PeekByte(ext) + 1));
}

// Frees the entry's names block; the list frees the entry.
uint16_t FreeNames(platform::FarPtr entry) {
    EntryRecord record = ReadRecord(entry.segment);
    uint8_t nameLength = platform::PeekByte(At(record.names));
    uint8_t extLength = platform::PeekByte(platform::FarPtr{uint16_t(nameLength + 1), record.names});
    runtime::HeapFree(At(record.names), NamesBytes(nameLength, extLength));
    return sizeof(EntryRecord);
}

// Appends an entry; false when the heap cannot hold it.
bool Append(const ShortStr& name, const ShortStr& ext, const dosfile::FindRecord& found) {
    uint16_t namesBytes = NamesBytes(name.Length(), ext.Length());
    // Two blocks: each needs its own run of whole paragraphs.
    constexpr uint16_t kParagraph = pc::memory::kParagraphBytes;
    if (runtime::LargestFreeBlock() < uint32_t(namesBytes + kParagraph - 1) / kParagraph * kParagraph + kParagraph)
        return false;
    platform::FarPtr names = runtime::HeapAllocate(namesBytes);
    platform::CopyFar(names, platform::AddressOf(&name), uint16_t(name.Length() + 1));
    platform::CopyFar(platform::FarPtr{uint16_t(names.offset + name.Length() + 1), names.segment},
                      platform::AddressOf(&ext), uint16_t(ext.Length() + 1));
    uint16_t previous = entries.last;
    uint16_t entry = FarListAppend(entries, sizeof(EntryRecord));
    WriteRecord(entry, EntryRecord{previous, names.segment, found.attributes, int32_t(found.time), found.size});
    ++count;
    return true;
}

// Puts the cursor on entry i; 0 when there is none.
uint16_t Seek(int16_t i) {
    if (i > count || i < 1) {
        cursor = 0;
        cursorPosition = 0;
        return 0;
    }
    if (cursorPosition == 0) {
        cursor = entries.first;
        cursorPosition = 1;
    }
    while (cursor != 0 && cursorPosition < i) {
        cursor = FarListNext(cursor);
        ++cursorPosition;
    }
    while (cursor != 0 && cursorPosition > i) {
        cursor = ReadRecord(cursor).prev;
        --cursorPosition;
    }
    if (cursor == 0) cursorPosition = 0;
    return cursor;
}

// Byte by byte; a prefix comes first.
int Compare(const ShortStr& a, const ShortStr& b) {
    uint8_t shorter = a.Length() < b.Length() ? a.Length() : b.Length();
    for (uint16_t i = 1; i <= shorter; ++i)
        if (a[i] != b[i]) return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
    return a.Length() == b.Length() ? 0 : a.Length() < b.Length() ? -1 : 1;
}

EntryNames namesA, namesB;  // kept out of the stack: the sort compares often

bool InOrder(SortKey key, uint16_t a, uint16_t b) {
    EntryRecord ra = ReadRecord(a), rb = ReadRecord(b);
    ReadNames(ra.names, namesA);
    ReadNames(rb.names, namesB);
    bool namesInOrder = Compare(namesA.name, namesB.name) <= 0;
    switch (key) {
        case SortKey::Ext: {
            int ext = Compare(namesA.ext, namesB.ext);
            return ext < 0 || (ext == 0 && namesInOrder);
        }
        case SortKey::Date: return ra.time < rb.time || (ra.time == rb.time && namesInOrder);
        case SortKey::Size: return ra.size < rb.size || (ra.size == rb.size && namesInOrder);
        default: return namesInOrder;
    }
}

void SwapContents(uint16_t a, uint16_t b) {
    EntryRecord ra = ReadRecord(a), rb = ReadRecord(b);
    WriteRecord(a, EntryRecord{ra.prev, rb.names, rb.attributes, rb.time, rb.size});
    WriteRecord(b, EntryRecord{rb.prev, ra.names, ra.attributes, ra.time, ra.size});
}

}  // namespace

void FileListClear() {
    FarListFree(entries, FreeNames);
    count = 0;
    cursor = 0;
    cursorPosition = 0;
}

bool FileListBuild(const ShortStr& filespec, uint8_t attributes) {
    FileListClear();
    ShortStr directory = PathDir(filespec);
    dosfile::FindRecord found;
    for (uint16_t result = dosfile::FindFirst(filespec, attributes, found); result == 0; result = dosfile::FindNext(found)) {
        ShortStr name = directory;
        ShortStr leaf(found.name);
        name.Append(leaf);
        if (name.Length() > kNameMax) name.SetLength(kNameMax);
        ShortStr ext;
        uint8_t dot = leaf.Find('.');
        if (dot != 0) ext = leaf.Sub(uint16_t(dot + 1), kExtMax);
        if (!Append(name, ext, found)) return false;
    }
    cursor = entries.first;
    cursorPosition = entries.first != 0 ? 1 : 0;
    return true;
}

int16_t FileListCount() { return count; }

ShortStr FileListName(int16_t i) {
    uint16_t entry = Seek(i);
    if (entry == 0) return ShortStr();
    EntryNames names;
    ReadNames(ReadRecord(entry).names, names);
    return names.name;
}

int32_t FileListTime(int16_t i) {
    uint16_t entry = Seek(i);
    return entry == 0 ? 0 : ReadRecord(entry).time;
}

uint32_t FileListSize(int16_t i) {
    uint16_t entry = Seek(i);
    return entry == 0 ? 0 : ReadRecord(entry).size;
}

uint8_t FileListAttr(int16_t i) {
    uint16_t entry = Seek(i);
    return entry == 0 ? 0 : ReadRecord(entry).attributes;
}

void FileListSort(SortKey key) {
    if (count < 2) return;
    uint16_t a = entries.first;
    uint16_t b = FarListNext(a);
    while (b != 0) {
        if (!InOrder(key, a, b)) {
            // Carry the entry back towards the front until it meets its place.
            uint16_t remembered = a;
            for (;;) {
                SwapContents(a, b);
                a = ReadRecord(a).prev;
                if (a == 0) break;
                b = FarListNext(a);
                if (InOrder(key, a, b)) break;
            }
            a = remembered;
            b = FarListNext(a);
            continue;
        }
        a = b;
        b = FarListNext(a);
    }
}
