// The help viewer's file reading on the virtual PC: the signature, finding a
// topic, the cuts to 70 and 255 characters, the 101-line and 101-entry
// limits, Ctrl-Z, and the files that cannot be read.
#include <string>
#include <vector>

#include "Machine.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"
#include "tools/vqguide/HelpFile.h"

namespace {

namespace dos = pc::dos;
using namespace helpfile;

constexpr const char* kFile = "C:\\VQGUIDE.HLP";

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string S(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

struct Loaded {
    uint16_t openError = 0;
    bool valid = false;
    std::string title;
    std::vector<std::string> lines;
    uint16_t lineCount = 0;
    uint16_t maxLineLen = 0;
};

struct Index {
    uint16_t error = 0;
    std::vector<std::string> entries;
    uint16_t count = 0;
    uint16_t maxLen = 0;
};

class HelpFileTest : public MachineTest {
protected:
    void Write(const std::string& bytes) { machine.Files().AddFile(kFile, bytes); }

    Loaded Load(const std::string& topic) {
        Loaded result;
        RunProgram([&] {
            TopicName = ShortStr(topic.c_str());
            HelpText file;
            result.openError = OpenHelpText(ShortStr(kFile), file);
            if (result.openError != 0) return;
            LoadTopic(file);
            result.valid = HelpValid;
            result.title = S(TopicTitle);
            result.lineCount = LineCount;
            result.maxLineLen = MaxLineLen;
            std::vector<std::string> backwards;
            for (HelpLine* line = FirstLine; line != nullptr; line = line->next) result.lines.push_back(S(LineText(*line)));
            for (HelpLine* line = LastLine; line != nullptr; line = line->prev) backwards.insert(backwards.begin(), S(LineText(*line)));
            EXPECT_EQ(backwards, result.lines) << "the list linked both ways";
            FreeHelpLines();
        });
        return result;
    }

    Index Scan() {
        Index result;
        RunProgram([&] {
            result.error = ScanTopics(ShortStr(kFile));
            result.count = TopicCount;
            result.maxLen = TopicMaxLen;
            for (TopicEntry* entry = FirstEntry; entry != nullptr; entry = entry->next) result.entries.push_back(S(EntryText(*entry)));
            size_t back = 0;
            for (TopicEntry* entry = LastEntry; entry != nullptr; entry = entry->prev) ++back;
            EXPECT_EQ(back, result.entries.size()) << "the index linked both ways";
            FreeTopicEntries();
        });
        return result;
    }

    // Every open and close of the run pairs up: the file is never left open.
    void ExpectClosed() {
        int opens = 0, closes = 0;
        for (const auto& [called, name] : machine.Files().Calls()) {
            if (called == dos::kOpen) ++opens;
            if (called == dos::kClose) ++closes;
        }
        EXPECT_EQ(opens, closes);
    }
};

const std::string kSample = Lines({
    "\\\\HELPFILE// help for the suite",
    "text before any topic",
    ".MAIN-MENU Not the main one",
    "menu text",
    ".MAIN   Main help screen  ",
    "  indented line",
    "\tTab first",
    "",
    "second paragraph",
    "",
    "   ",
    ".MAIN Second main",
    "second main's text",
    ". LONE Title after a lone stop",
    "lone text",
    ".EMPTY Nothing in it",
    "",
    "   ",
});

TEST_F(HelpFileTest, TopicsAreFoundByTheirWholeNameInAnyCase) {
    Write(kSample);
    struct Case {
        const char* topic;
        const char* title;
        std::vector<std::string> lines;
    } cases[] = {
        {"main", "Main help screen", {"  indented line", "\tTab first", "", "second paragraph"}},
        {"MAIN", "Main help screen", {"  indented line", "\tTab first", "", "second paragraph"}},
        {"Main-Menu", "Not the main one", {"menu text"}},
        {"lone", "LONE Title after a lone stop", {"lone text"}},
        {"EMPTY", "Nothing in it", {}},
        {"MAI", "No Help", {"", "No help found on topic \"MAI\""}},
        {"MAIN Main", "No Help", {"", "No help found on topic \"MAIN Main\""}},
        {"\\\\HELPFILE//", "No Help", {"", "No help found on topic \"\\\\HELPFILE//\""}},
    };
    for (const Case& c : cases) {
        Loaded loaded = Load(c.topic);
        EXPECT_TRUE(loaded.valid) << c.topic;
        EXPECT_EQ(loaded.title, c.title) << c.topic;
        EXPECT_EQ(loaded.lines, c.lines) << c.topic;
        EXPECT_EQ(loaded.lineCount, c.lines.size()) << c.topic;
        ExpectClosed();
    }
}

TEST_F(HelpFileTest, OnlyTheExactSignatureAsFirstWordMakesAHelpFile) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {Lines({"\\\\HELPFILE//", ".MAIN M", "x"}), true},
        {Lines({"\\\\HELPFILE//   trailing words", ".MAIN M", "x"}), true},
        {Lines({"  \\\\HELPFILE//", ".MAIN M", "x"}), true},
        {Lines({"\\\\helpfile//", ".MAIN M", "x"}), false},
        {Lines({"x \\\\HELPFILE//", ".MAIN M", "x"}), false},
        {Lines({"\\\\HELPFILE//x", ".MAIN M", "x"}), false},
        {Lines({"\\HELPFILE//", ".MAIN M", "x"}), false},
        {Lines({"", "\\\\HELPFILE//", ".MAIN M", "x"}), false},
        {"", false},
        {"\x1a\\\\HELPFILE//\r\n.MAIN M\r\nx\r\n", false},
    };
    for (const Case& c : cases) {
        Write(c.bytes);
        Loaded loaded = Load("MAIN");
        EXPECT_EQ(loaded.valid, c.valid) << c.bytes;
        EXPECT_EQ(loaded.lines.empty(), !c.valid) << c.bytes;
        EXPECT_EQ(loaded.title, c.valid ? "M" : "") << c.bytes;
        ExpectClosed();
    }
}

TEST_F(HelpFileTest, ATopicKeepsItsFirst101LinesEachCutTo70) {
    std::vector<std::string> file = {"\\\\HELPFILE//", ".LONG A long topic"};
    for (int i = 1; i <= 150; ++i) file.push_back("line " + std::to_string(i));
    file.push_back(".NEXT");
    Write(Lines(file));
    Loaded loaded = Load("LONG");
    ASSERT_EQ(loaded.lines.size(), 101u);
    EXPECT_EQ(loaded.lineCount, 101);
    EXPECT_EQ(loaded.lines.front(), "line 1");
    EXPECT_EQ(loaded.lines.back(), "line 101");

    std::string ninety;
    for (int i = 0; i < 90; ++i) ninety += char('0' + i % 10);
    Write(Lines({"\\\\HELPFILE//", ".WIDE", "short", ninety, std::string(70, 'x'), "end"}));
    loaded = Load("WIDE");
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"short", ninety.substr(0, 70), std::string(70, 'x'), "end"}));
    EXPECT_EQ(loaded.maxLineLen, 90);
}

TEST_F(HelpFileTest, ALineOver255CharactersIsReadAsItsFirst255) {
    std::string huge = std::string(255, 'a') + std::string(200, 'b') + ".HIDDEN not a header";
    Write(Lines({"\\\\HELPFILE//", ".HUGE Huge " + std::string(300, 'T'), huge, "after", ".HIDDEN"}));
    Loaded loaded = Load("HUGE");
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{std::string(70, 'a'), "after"}));
    EXPECT_EQ(loaded.maxLineLen, 255);
    EXPECT_EQ(loaded.title, "Huge " + std::string(255 - 11, 'T'));

    // The long first line leaves its signature word intact.
    Write("\\\\HELPFILE// " + std::string(400, 'z') + "\r\n.MAIN M\r\nx\r\n");
    EXPECT_EQ(Load("MAIN").lines, std::vector<std::string>{"x"});
}

TEST_F(HelpFileTest, CtrlZEndsTheFileAndABareLastLineCounts) {
    Write("\\\\HELPFILE//\r\n.MAIN M\r\nfirst\r\nsec\x1aond\r\n.AFTER A\r\nhidden\r\n");
    EXPECT_EQ(Load("MAIN").lines, (std::vector<std::string>{"first", "sec"}));
    EXPECT_EQ(Load("AFTER").title, "No Help");
    Write("\\\\HELPFILE//\r\n.MAIN M\r\nfirst\r\nlast without line end");
    EXPECT_EQ(Load("MAIN").lines, (std::vector<std::string>{"first", "last without line end"}));
    Index index = Scan();
    EXPECT_EQ(index.entries, std::vector<std::string>{"MAIN M"});

    // Ctrl-Z also ends the index, across the buffer's edge.
    std::string text = "\\\\HELPFILE//\r\n.ONE 1\r\n" + std::string(600, 'p') + "\r\n\x1a.TWO 2\r\n";
    Write(text);
    EXPECT_EQ(Scan().entries, std::vector<std::string>{"ONE 1"});
}

TEST_F(HelpFileTest, TheIndexHoldsEveryHeaderInFileOrderUpTo101) {
    Write(kSample);
    Index index = Scan();
    EXPECT_EQ(index.error, 0);
    EXPECT_EQ(index.entries, (std::vector<std::string>{"MAIN-MENU Not the main one", "MAIN   Main help screen",
                                                       "MAIN Second main", "LONE Title after a lone stop",
                                                       "EMPTY Nothing in it"}));
    EXPECT_EQ(index.count, 5);
    EXPECT_EQ(index.maxLen, 28);
    ExpectClosed();

    std::vector<std::string> file = {"\\\\HELPFILE//"};
    for (int i = 1; i <= 120; ++i) {
        file.push_back(".T" + std::to_string(i) + " Topic number " + std::to_string(i) + std::string(i == 110 ? 80 : 0, '!'));
        file.push_back("text of topic " + std::to_string(i));
    }
    Write(Lines(file));
    index = Scan();
    ASSERT_EQ(index.entries.size(), 101u);
    EXPECT_EQ(index.count, 101);
    EXPECT_EQ(index.entries.front(), "T1 Topic number 1");
    EXPECT_EQ(index.entries.back(), "T101 Topic number 101");
    EXPECT_EQ(index.maxLen, 21);  // the long 110th is never read
    EXPECT_EQ(Load("t120").lines, std::vector<std::string>{"text of topic 120"});

    file[1] = ".T1 " + std::string(100, 'w');
    Write(Lines(file));
    index = Scan();
    EXPECT_EQ(index.entries.front(), "T1 " + std::string(67, 'w'));
    EXPECT_EQ(index.maxLen, 103);
}

TEST_F(HelpFileTest, AMissingOrUnopenableFileIsTheOpensError) {
    Index index = Scan();
    EXPECT_EQ(index.error, dos::kErrorFileNotFound);
    EXPECT_TRUE(index.entries.empty());
    EXPECT_EQ(Load("MAIN").openError, dos::kErrorFileNotFound);

    Write(kSample);
    machine.Files().FailCall(dos::kOpen, dos::kErrorAccessDenied, "VQGUIDE.HLP");
    index = Scan();
    EXPECT_EQ(index.error, dos::kErrorAccessDenied);
    EXPECT_TRUE(index.entries.empty());
    EXPECT_EQ(Scan().entries.size(), 5u);
}

// The near heap with room for one record more: the topic's lines and the
// index's entries run out of it, and the program ends as the heap would,
// with the file closed.
TEST_F(HelpFileTest, ANearHeapThatRunsOutEndsTheProgramWithTheFileClosed) {
    for (bool index : {false, true}) {
        SCOPED_TRACE(index ? "the index" : "a topic");
        vpc::VirtualPc fresh;
        fresh.Files().AddFile(kFile, kSample);
        int code = fresh.Run([index] {
            while (runtime::LargestNearBlock() >= 2 * sizeof(TextRecord)) runtime::NearAllocate(16);
            if (index) {
                ScanTopics(ShortStr(kFile));
                return;
            }
            TopicName = ShortStr("MAIN");
            HelpText file;
            if (OpenHelpText(ShortStr(kFile), file) == 0) LoadTopic(file);
        }, "");
        EXPECT_EQ(code, runtime::error::kHeapOverflow);
        EXPECT_EQ(fresh.StdOutBytes(), std::string(runtime::kInsufficientMemory) + "\r\n");
        EXPECT_EQ(fresh.Files().HandlesLeftOpen(), 0u);
    }
}

TEST_F(HelpFileTest, AReadErrorEndsTheProgramWithTheDiskReadErrorAndTheFileClosed) {
    Write(kSample);
    machine.Files().FailCall(dos::kReadHandle, dos::kErrorAccessDenied, "VQGUIDE.HLP");
    int code = RunProgram([] { static_cast<void>(ScanTopics(ShortStr(kFile))); });  // the run ends inside it
    EXPECT_EQ(code, 100);
    EXPECT_EQ(Output().substr(0, 19), "Runtime error 100 a");
    EXPECT_EQ(machine.Files().HandlesLeftOpen(), 0u);
}

}  // namespace
