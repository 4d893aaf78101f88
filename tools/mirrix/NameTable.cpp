#include "tools/mirrix/NameTable.h"

#include "common/DosFile.h"
#include "common/FarList.h"
#include "common/FilePath.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Heap.h"

namespace {

constexpr uint8_t kKeyBytes = pc::dos::kNameLength + pc::dos::kExtensionLength;

// A name as a directory entry holds it: name and extension padded with blanks.
struct Key {
    uint8_t bytes[kKeyBytes];
};

// One name of the table, in a block of its own; entries whose keys share a
// bucket are chained by their blocks' segments.
struct NameRecord {
    uint16_t chain;  // 0 at the end of the bucket
    Key key;
} __attribute__((packed));

// About four names to a bucket in a directory of two thousand.
constexpr uint16_t kBuckets = 512;
constexpr uint16_t kBucketBytes = kBuckets * 2;
constexpr uint8_t kAnyEntry = dosfile::attr::kArchive | dosfile::attr::kHidden | dosfile::attr::kSystem |
                              dosfile::attr::kDirectory;

FarList names;
uint16_t buckets;  // segment of the chain heads; 0 while there is no table

// Characters that DOS takes in a name as they are, in every country: a name
// made only of these means one entry to every DOS and redirector.
bool PlainCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (const char* other = "!#$%&'()-@^_`{}~"; *other != 0; ++other)
        if (c == *other) return true;
    return false;
}

enum class KeyUse : uint8_t { Listed, Asked };

// False when the text has no 8.3 form the table can vouch for. A listed name
// is kept as a case-blind redirector would match it (a-z as A-Z); one with
// characters above 127, which some countries' tables fold to plain letters,
// cannot be kept at all. An asked name must be plain, so that "not the same
// bytes as any listed name" means "not the same file".
bool MakeKey(const char* text, uint8_t length, KeyUse use, Key& key) {
    for (uint8_t& byte : key.bytes) byte = ' ';
    uint8_t at = 0, filled = 0, limit = pc::dos::kNameLength;
    bool inExtension = false;
    for (uint8_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '.' && !inExtension && filled > 0) {
            inExtension = true;
            at = pc::dos::kNameLength;
            filled = 0;
            limit = pc::dos::kExtensionLength;
            continue;
        }
        if (use == KeyUse::Asked ? !PlainCharacter(c) : (c == '.' || uint8_t(c) > 127)) return false;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (filled == limit) return false;
        key.bytes[at++] = uint8_t(c);
        ++filled;
    }
    return inExtension || filled > 0;
}

uint16_t Bucket(const Key& key) {
    uint16_t hash = 0;
    for (uint8_t byte : key.bytes) hash = uint16_t(hash * 31 + byte);
    return hash % kBuckets;
}

platform::FarPtr Head(uint16_t bucket) { return platform::FarPtr{uint16_t(bucket * 2), buckets}; }

NameRecord ReadRecord(uint16_t block) {
    NameRecord record;
    platform::CopyFar(platform::AddressOf(&record), FarListRecord(block), sizeof record);
    return record;
}

uint16_t RecordBytes(platform::FarPtr) { return sizeof(NameRecord); }

// Heap enough for one more block and, after it, the copy's own buffer.
bool RoomFor(uint16_t bytes) {
    return runtime::LargestFreeBlock() >= uint32_t(bytes) + pc::memory::kParagraphBytes + kCopyBufferSize;
}

bool Keep(const dosfile::FindRecord& found) {
    uint8_t length = 0;
    while (length < sizeof found.name && found.name[length] != 0) ++length;
    NameRecord record;
    if (!MakeKey(found.name, length, KeyUse::Listed, record.key) || !RoomFor(sizeof record)) return false;
    uint16_t bucket = Bucket(record.key);
    record.chain = platform::PeekWord(Head(bucket));
    uint16_t block = FarListAppend(names, sizeof record);
    platform::CopyFar(FarListRecord(block), platform::AddressOf(&record), sizeof record);
    platform::PokeWord(Head(bucket), block);
    return true;
}

}  // namespace

void NameTableClear() {
    FarListFree(names, RecordBytes);
    if (buckets != 0) runtime::HeapFree(platform::FarPtr{0, buckets}, kBucketBytes);
    buckets = 0;
}

bool NameTableRead(const ShortStr& directory, uint16_t worthEntries) {
    NameTableClear();
    if (!RoomFor(kBucketBytes)) return false;
    buckets = runtime::HeapAllocate(kBucketBytes).segment;
    platform::FillFarWords(platform::FarPtr{0, buckets}, 0, kBuckets);
    dosfile::FindRecord found;
    uint16_t entries = 0;
    uint16_t result = dosfile::FindFirst(JoinPath(directory, "*.*"), kAnyEntry, found);
    for (; result == 0; result = dosfile::FindNext(found)) {
        if (found.name[0] == '.') continue;  // a subdirectory's "." and ".."
        if (++entries > worthEntries || !Keep(found)) break;
    }
    // Some DOS versions say "file not found" where others say "no more files".
    if (result != dosfile::error::kNoMoreFiles && result != dosfile::error::kFileNotFound) {
        NameTableClear();
        return false;
    }
    return true;
}

bool NameTableLacks(const ShortStr& leaf) {
    Key key;
    if (buckets == 0 || !MakeKey(leaf.Chars(), leaf.Length(), KeyUse::Asked, key)) return false;
    for (uint16_t block = platform::PeekWord(Head(Bucket(key))); block != 0;) {
        NameRecord record = ReadRecord(block);
        bool same = true;
        for (uint8_t i = 0; i < kKeyBytes; ++i) same = same && record.key.bytes[i] == key.bytes[i];
        if (same) return false;
        block = record.chain;
    }
    return true;
}
