#include "tools/vqguide/HelpFile.h"

#include "common/DosFile.h"
#include "common/OpenMode.h"
#include "common/TextHelpers.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"

namespace helpfile {

namespace {
constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;
constexpr char kFullStop = '.';
}  // namespace

const char kSignature[] = "\\\\HELPFILE//";

HelpLine* FirstLine;
HelpLine* LastLine;
uint16_t LineCount;
uint16_t MaxLineLen;
ShortStr TopicTitle;
ShortStr TopicName;
bool HelpValid;
bool HelpHasTopics;

TopicEntry* FirstEntry;
TopicEntry* LastEntry;
uint16_t TopicCount;
uint16_t TopicMaxLen;

uint16_t OpenHelpText(const ShortStr& name, HelpText& file) {
    file.filled = 0;
    file.next = 0;
    file.atEnd = false;
    SetOpenMode(OpenAccess::kRead, OpenShare::kCompatibility);
    uint16_t error = dosfile::Open(name, file.handle);
    RestoreOpenMode();
    return error;
}

void CloseHelpText(HelpText& file) { dosfile::CloseUnwritten(file.handle); }

namespace {

// The next character without taking it; false at the end of the file.
bool Peek(HelpText& file, char& c) {
    if (file.atEnd) return false;
    if (file.next == file.filled) {
        uint16_t done = 0;
        if (dosfile::Read(file.handle, platform::AddressOf(file.buffer), kBufferBytes, done) != 0) {
            CloseHelpText(file);
            runtime::RunError(runtime::error::kDiskRead);
        }
        file.filled = done;
        file.next = 0;
        if (done == 0) {
            file.atEnd = true;
            return false;
        }
    }
    c = file.buffer[file.next];
    if (c == kCtrlZ) {
        file.atEnd = true;
        return false;
    }
    return true;
}

}  // namespace

bool HelpTextEnd(HelpText& file) {
    char c;
    return !Peek(file, c);
}

ShortStr ReadHelpLine(HelpText& file) {
    ShortStr line;
    char c;
    while (Peek(file, c)) {
        ++file.next;
        if (c == kCr) {
            if (Peek(file, c) && c == kLf) ++file.next;
            break;
        }
        if (c == kLf) break;
        if (line.Length() < ShortStr::kMaxLength) line.Append(c);
    }
    return line;
}

ShortStr LineText(const HelpLine& line) { return ShortStr(line.text, line.length); }

namespace {

void Append(TextRecord*& first, TextRecord*& last, const ShortStr& text) {
    auto* record = static_cast<TextRecord*>(runtime::NearAllocate(sizeof(TextRecord)));
    record->next = nullptr;
    record->prev = last;
    record->length = text.Length() < kStoredWidth ? text.Length() : kStoredWidth;
    for (uint8_t i = 0; i < record->length; ++i) record->text[i] = text[uint16_t(i + 1)];
    if (last != nullptr) {
        last->next = record;
    } else {
        first = record;
    }
    last = record;
}

void FreeAll(TextRecord*& first, TextRecord*& last) {
    while (first != nullptr) {
        TextRecord* next = first->next;
        runtime::NearFree(first, sizeof(TextRecord));
        first = next;
    }
    last = nullptr;
}

bool IsHeader(const ShortStr& line) { return !line.Empty() && line.First() == kFullStop; }

// A record the near heap cannot hold ends the program as the heap itself
// would, but with the file closed first.
void EnsureRoom(HelpText& file) {
    if (runtime::LargestNearBlock() >= sizeof(TextRecord)) return;
    CloseHelpText(file);
    runtime::RunError(runtime::error::kHeapOverflow);
}

void DropLastLine() {
    HelpLine* line = LastLine;
    LastLine = line->prev;
    if (LastLine != nullptr) {
        LastLine->next = nullptr;
    } else {
        FirstLine = nullptr;
    }
    runtime::NearFree(line, sizeof(HelpLine));
    --LineCount;
}

}  // namespace

void AddHelpLine(const ShortStr& text) {
    ++LineCount;
    if (text.Length() > MaxLineLen) MaxLineLen = text.Length();
    Append(FirstLine, LastLine, text);
}

void AddTopicEntry(const ShortStr& text) {
    ++TopicCount;
    if (text.Length() > TopicMaxLen) TopicMaxLen = text.Length();
    Append(FirstEntry, LastEntry, text);
}

void FreeHelpLines() {
    FreeAll(FirstLine, LastLine);
    LineCount = 0;
}

void FreeTopicEntries() {
    FreeAll(FirstEntry, LastEntry);
    TopicCount = 0;
}

void LoadTopic(HelpText& file) {
    FreeHelpLines();
    MaxLineLen = 0;
    TopicTitle = ShortStr();

    HelpValid = WordAt(ReadHelpLine(file), 1) == kSignature;
    if (!HelpValid) {
        CloseHelpText(file);
        return;
    }

    // A name with a blank in it is no word of any header.
    ShortStr wanted = UpperStr(TopicName);
    ShortStr header;
    bool found = false;
    HelpHasTopics = false;
    while (!found && !HelpTextEnd(file)) {
        header = ReadHelpLine(file);
        if (!IsHeader(header)) continue;
        HelpHasTopics = true;
        found = UpperStr(WordAt(header.Sub(2, ShortStr::kMaxLength), 1)) == wanted;
    }
    if (!found) {
        CloseHelpText(file);
        AddHelpLine(ShortStr());
        ShortStr text("No help found on topic \"");
        text.Append(TopicName).Append('"');
        AddHelpLine(text);
        TopicTitle = "No Help";
        return;
    }

    TopicTitle = TrimBlanks(DeleteWordAt(header, 1));
    while (!HelpTextEnd(file) && LineCount < kMaxKept) {
        ShortStr line = ReadHelpLine(file);
        if (IsHeader(line)) break;
        EnsureRoom(file);
        AddHelpLine(line);
    }
    CloseHelpText(file);

    while (LastLine != nullptr && TrimBlanks(LineText(*LastLine)).Empty()) DropLastLine();
}

uint16_t ScanTopics(const ShortStr& name) {
    FreeTopicEntries();
    TopicMaxLen = 0;
    static HelpText file;  // its buffer kept off the stack
    uint16_t error = OpenHelpText(name, file);
    if (error != 0) return error;
    while (!HelpTextEnd(file) && TopicCount < kMaxKept) {
        ShortStr line = ReadHelpLine(file);
        if (!IsHeader(line)) continue;
        EnsureRoom(file);
        AddTopicEntry(TrimBlanks(line.Sub(2, ShortStr::kMaxLength)));
    }
    CloseHelpText(file);
    return 0;
}

}  // namespace helpfile
