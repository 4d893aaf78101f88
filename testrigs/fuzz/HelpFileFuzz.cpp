// The help-file reader alone: any bytes as VQGUIDE.HLP, or a well-formed
// file made from the input, a topic name, and failing DOS file calls. A
// topic is loaded and the index scanned; the lists hold what their counts
// say, linked both ways, within the limits of 101 records of 70
// characters, the file is closed afterwards and the heap has every byte
// back once the lists are freed. A well-formed file gives back exactly its
// topic's title and lines and its headers, whatever its line ends and
// wherever the reader's buffer ends.
#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "runtime/Heap.h"
#include "tools/vqguide/HelpFile.h"

namespace {

using namespace helpfile;

const char kFile[] = "C:\\VQGUIDE.HLP";
const char kSignatureLine[] = "\\\\HELPFILE//\r\n";

// Walks a list both ways; returns its length.
uint16_t CheckList(const TextRecord* first, const TextRecord* last, uint16_t count, uint16_t longest, const char* what) {
    uint16_t forwards = 0;
    const TextRecord* previous = nullptr;
    for (const TextRecord* record = first; record != nullptr; record = record->next) {
        if (record->prev != previous) fuzz::Fail(std::string(what) + ": a record not linked back to the one before");
        if (record->length > kStoredWidth) fuzz::Fail(std::string(what) + ": a record longer than it can hold");
        if (record->length > longest) fuzz::Fail(std::string(what) + ": a record longer than the longest read");
        previous = record;
        if (++forwards > kMaxKept) fuzz::Fail(std::string(what) + ": more records than kept");
    }
    if (previous != last) fuzz::Fail(std::string(what) + ": the last record is not the list's end");
    if (forwards != count)
        fuzz::Fail(std::string(what) + ": " + std::to_string(forwards) + " records, counted " + std::to_string(count));
    return forwards;
}

std::vector<std::string> Texts(const TextRecord* first) {
    std::vector<std::string> texts;
    for (; first != nullptr; first = first->next) texts.emplace_back(first->text, first->length);
    return texts;
}

struct Topic {
    std::string name, title;
    std::vector<std::string> lines;
};

// A word of letters and digits, never empty.
std::string Word(fuzz::Input& in, size_t longest) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string word;
    for (size_t i = 0, length = in.Byte() % longest + 1; i < length; ++i) word += kLetters[in.Byte() % 36];
    return word;
}

// A text line: printable, neither a header nor blank at either end.
std::string TextLine(fuzz::Input& in) {
    std::string line;
    for (size_t i = 0, length = in.Byte() % kStoredWidth + 1; i < length; ++i) {
        char c = char(' ' + in.Byte() % 95);
        bool end = i == 0 || i + 1 == length;
        line += end && (c == ' ' || (i == 0 && c == '.')) ? 'x' : c;
    }
    return line;
}

// Up to 12 topics of unique names, each line ended by CR LF, LF or CR.
std::vector<Topic> WellFormed(fuzz::Input& in, std::string& bytes) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    auto end = [&] { return kEnds[in.Byte() % 3]; };
    std::vector<Topic> topics;
    bytes = std::string(kSignature) + end();
    for (uint8_t i = 0, count = uint8_t(in.Byte() % 12 + 1); i < count; ++i) {
        Topic topic{Word(in, 8) + std::to_string(i), Word(in, 20) + " " + Word(in, 20), {}};
        bytes += "." + topic.name + " " + topic.title + end();
        for (uint8_t j = 0, lines = uint8_t(in.Byte() % 16); j < lines; ++j) {
            topic.lines.push_back(TextLine(in));
            bytes += topic.lines.back() + end();
        }
        topics.push_back(topic);
    }
    return topics;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    vpc::VirtualPc machine;
    fuzz::Setup setup;
    std::string topic = in.Text(40);
    uint8_t shape = in.Byte();
    std::string bytes = shape & 1 ? kSignatureLine : "";
    std::vector<Topic> topics;
    const Topic* wanted = nullptr;
    if (shape & 2) {
        topics = WellFormed(in, bytes);
        wanted = &topics[in.Byte() % topics.size()];
        topic = wanted->name;
        // The name in any case.
        for (char& c : topic)
            if (c >= 'A' && c <= 'Z' && (in.Byte() & 1)) c = char(c - 'A' + 'a');
    } else {
        bytes += in.Bytes(in.Word() % 3072);
    }
    machine.Files().AddFile(kFile, bytes);
    fuzz::SetUpFaults(machine, in, setup);
    fuzz::Context = "topic \"" + topic + "\"";

    int code = fuzz::Run(machine, fuzz::Tail{}, [&] {
        uint32_t free = runtime::LargestFreeBlock(), near = runtime::LargestNearBlock();
        TopicName = ShortStr(topic.c_str());
        HelpText file;
        if (OpenHelpText(ShortStr(kFile), file) == 0) {
            LoadTopic(file);
            CheckList(FirstLine, LastLine, LineCount, MaxLineLen, "the topic");
            if (wanted != nullptr && !setup.anyFault &&
                (!HelpValid || fuzz::Text(TopicTitle) != wanted->title || Texts(FirstLine) != wanted->lines))
                fuzz::Fail("the topic " + wanted->name + " read as \"" + fuzz::Text(TopicTitle) + "\" with " +
                           std::to_string(LineCount) + " lines, not " + std::to_string(wanted->lines.size()));
            FreeHelpLines();
            if (FirstLine != nullptr || LineCount != 0) fuzz::Fail("the topic's lines not all freed");
        }
        if (ScanTopics(ShortStr(kFile)) == 0) {
            CheckList(FirstEntry, LastEntry, TopicCount, TopicMaxLen, "the index");
            std::vector<std::string> headers;
            for (const Topic& t : topics) headers.push_back(t.name + " " + t.title);
            if (wanted != nullptr && !setup.anyFault && Texts(FirstEntry) != headers)
                fuzz::Fail("the index holds " + std::to_string(TopicCount) + " entries, not the " +
                           std::to_string(headers.size()) + " headers");
            FreeTopicEntries();
            if (FirstEntry != nullptr || TopicCount != 0) fuzz::Fail("the index not all freed");
        }
        if (runtime::LargestFreeBlock() != free || runtime::LargestNearBlock() != near)
            fuzz::Fail("the heap's largest blocks were " + std::to_string(free) + " and " + std::to_string(near) +
                       " bytes, now " + std::to_string(runtime::LargestFreeBlock()) + " and " +
                       std::to_string(runtime::LargestNearBlock()));
    });
    if (fuzz::Showing()) fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + machine.StdOutBytes());
    fuzz::CheckEnd(machine, setup, code, {0});
    return 0;
}
