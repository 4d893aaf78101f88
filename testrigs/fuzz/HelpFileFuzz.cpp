// The help-file reader alone: any bytes as VQGUIDE.HLP, a topic name, and
// failing DOS file calls. A topic is loaded and the index scanned; the
// lists hold what their counts say, linked both ways, within the limits
// of 101 records of 70 characters, the file is closed afterwards and the
// heap has every byte back once the lists are freed.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    vpc::VirtualPc machine;
    fuzz::Setup setup;
    std::string topic = in.Text(40);
    uint8_t shape = in.Byte();
    std::string bytes = shape & 1 ? kSignatureLine : "";
    bytes += in.Bytes(in.Word() % 3072);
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
            FreeHelpLines();
            if (FirstLine != nullptr || LineCount != 0) fuzz::Fail("the topic's lines not all freed");
        }
        if (ScanTopics(ShortStr(kFile)) == 0) {
            CheckList(FirstEntry, LastEntry, TopicCount, TopicMaxLen, "the index");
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
