#include "tools/mirrix/NameTable.h"

#include "common/DosFile.h"
#include "common/FilePath.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/Heap.h"
#include "tools/mirrix/FileList.h"

namespace {

constexpr uint8_t kKeyBytes = pc::dos::kNameLength + pc::dos::kExtensionLength;

// A name as a directory entry holds it: name and extension padded with blanks.
struct Key {
    uint8_t bytes[kKeyBytes];
};

// One output of the files to copy. Records lie in one block after the
// bucket heads, chained by number (counted from 1) within a bucket.
struct Record {
    uint16_t chain;  // 0 at the end of the bucket
    Key key;
    Listed listed;
    uint8_t attributes;
    uint32_t time;
    uint32_t size;
} __attribute__((packed));

constexpr uint16_t kMostBuckets = 512;
constexpr uint16_t kBlockMost = 65520;
constexpr uint8_t kAnyEntry = dosfile::attr::kArchive | dosfile::attr::kHidden | dosfile::attr::kSystem |
                              dosfile::attr::kDirectory;
// A find next starts again from the directory's first cluster, so reading n
// entries costs DOS about n * n / 2 of a step, where one search for a name
// that is not there costs n of its own entries compared; on FreeDOS a step
// costs about a thirtieth of a compare. Past this many entries for each file
// left, the searches are cheaper than reading on.
constexpr uint32_t kEntriesWorthReading = 64;

uint16_t table;  // segment of the block; 0 while there is none
uint16_t tableBytes;
uint16_t bucketCount;  // a power of two
uint16_t recordCount;
bool readWhole;  // to its end: a name it did not meet is not there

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
        c = UpperChar(c);
        if (filled == limit) return false;
        key.bytes[at++] = uint8_t(c);
        ++filled;
    }
    return inExtension || filled > 0;
}

platform::FarPtr Head(const Key& key) {
    uint16_t hash = 0;
    for (uint8_t byte : key.bytes) hash = uint16_t(hash * 31 + byte);
    return platform::FarPtr{uint16_t((hash & (bucketCount - 1)) * 2), table};
}

platform::FarPtr RecordAt(uint16_t number) {
    return platform::FarPtr{uint16_t(bucketCount * 2 + (number - 1) * sizeof(Record)), table};
}

// The number of the record of `key`, read into `record`; 0 when none has it.
uint16_t FindRecord(const Key& key, Record& record) {
    for (uint16_t number = platform::PeekWord(Head(key)); number != 0; number = record.chain) {
        platform::CopyFar(platform::AddressOf(&record), RecordAt(number), sizeof record);
        bool same = true;
        for (uint8_t i = 0; i < kKeyBytes; ++i) same = same && record.key.bytes[i] == key.bytes[i];
        if (same) return number;
    }
    return 0;
}

void WriteRecord(uint16_t number, const Record& record) {
    platform::CopyFar(RecordAt(number), platform::AddressOf(&record), sizeof record);
}

// The names of the table as one search pattern: a "?" wherever they differ.
Key pattern;

void AddOutput(const ShortStr& leaf) {
    Record record{};
    Key key;
    if (!MakeKey(leaf.Chars(), leaf.Length(), KeyUse::Asked, key) || FindRecord(key, record) != 0) return;
    for (uint8_t i = 0; i < kKeyBytes; ++i)
        pattern.bytes[i] = recordCount == 0 || pattern.bytes[i] == key.bytes[i] ? key.bytes[i] : '?';
    record = Record{};
    record.chain = platform::PeekWord(Head(key));
    record.key = key;
    record.listed = Listed::Absent;
    WriteRecord(++recordCount, record);
    platform::PokeWord(Head(key), recordCount);
}

// The pattern as a name: the blanks it keeps are those at the end of a part,
// where every name of the table has them.
ShortStr PatternText() {
    ShortStr text;
    for (uint8_t i = 0; i < kKeyBytes; ++i) {
        if (i == pc::dos::kNameLength && pattern.bytes[i] != ' ') text.Append('.');
        if (pattern.bytes[i] != ' ') text.Append(char(pattern.bytes[i]));
    }
    return text;
}

// A second entry under one name (two spellings a redirector folds to one)
// leaves the name to its own search, and so does a directory in its place.
void NoteEntry(const dosfile::FindRecord& found, const Key& key) {
    Record record;
    uint16_t number = FindRecord(key, record);
    if (number == 0) return;
    bool aFile = (found.attributes & (dosfile::attr::kDirectory | dosfile::attr::kVolume)) == 0;
    record.listed = record.listed == Listed::Absent && aFile ? Listed::Present : Listed::Unknown;
    record.attributes = found.attributes;
    record.time = found.time;
    record.size = found.size;
    WriteRecord(number, record);
}

}  // namespace

void NameTableClear() {
    if (table != 0) runtime::HeapFree(platform::FarPtr{0, table}, tableBytes);
    table = 0;
}

bool NameTableRead(const ShortStr& directory, int16_t first) {
    NameTableClear();
    uint16_t left = uint16_t(FileListCount() - first + 1);
    bucketCount = 16;
    while (bucketCount < kMostBuckets && bucketCount * 2 < left) bucketCount = uint16_t(bucketCount * 2);
    // The copy's buffer keeps its place: without the table a copy would have it.
    uint32_t spare = runtime::LargestFreeBlock();
    uint32_t kept = uint32_t(kCopyBufferSize) + pc::memory::kParagraphBytes + bucketCount * 2;
    spare = spare > kept ? spare - kept : 0;
    if (spare > uint32_t(kBlockMost - bucketCount * 2)) spare = kBlockMost - bucketCount * 2;
    uint16_t most = uint16_t(spare / sizeof(Record));
    if (most > left) most = left;
    if (most < 2) return false;  // one file's own search costs less than the read
    tableBytes = uint16_t(bucketCount * 2 + most * sizeof(Record));
    table = runtime::HeapAllocate(tableBytes).segment;
    platform::FillFarWords(platform::FarPtr{0, table}, 0, bucketCount);
    recordCount = 0;
    for (uint16_t n = 0; n < most; ++n) {
        SplitPath(FileListName(int16_t(first + n)), PathKind::NotDirectory);
        AddOutput(ShortStr(SplitName).Append(SplitExt));
    }
    if (recordCount == 0) {
        NameTableClear();
        return false;
    }

    uint32_t worth = uint32_t(most) * kEntriesWorthReading, entries = 0;
    dosfile::FindRecord found;
    // DOS's own match of the pattern passes over every entry that none of the
    // names could be, without a call for each.
    uint16_t result = dosfile::FindFirst(JoinPath(directory, PatternText()), kAnyEntry, found);
    for (; result == 0; result = dosfile::FindNext(found)) {
        if (found.name[0] == '.') continue;  // a subdirectory's "." and ".."
        uint8_t length = 0;
        while (length < sizeof found.name && found.name[length] != 0) ++length;
        Key key;
        if (++entries > worth || !MakeKey(found.name, length, KeyUse::Listed, key)) break;
        NoteEntry(found, key);
    }
    // Some DOS versions say "file not found" where others say "no more files".
    readWhole = result == dosfile::error::kNoMoreFiles || result == dosfile::error::kFileNotFound;
    if (!readWhole && result != 0) {
        NameTableClear();
        return false;
    }
    return true;
}

Listed NameTableFind(const ShortStr& leaf, ListedOutput& found) {
    Key key;
    Record record;
    if (table == 0 || !MakeKey(leaf.Chars(), leaf.Length(), KeyUse::Asked, key) || FindRecord(key, record) == 0)
        return Listed::Unknown;
    found = ListedOutput{record.attributes, record.time, record.size};
    // Read in part: what it found is there, what it did not find may be yet.
    return record.listed == Listed::Absent && !readWhole ? Listed::Unknown : record.listed;
}
