// The suite's help file as shipped: within the limits the viewer keeps, every
// line read back as written, the MAIN topic's list and the topics agreeing,
// and each tool's syntax lines as its own /? prints them.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Machine.h"
#include "tools/vqguide/HelpFile.h"

void Main_MIRRIX();
void Main_CLOKEX();
void Main_RIGSCAN();
void Main_VOLSCAN();
void Main_SHREDIX();
void Main_HIDE();
void Main_WEEKPICK();
void Main_PAGPROBE();
void Main_SNAPKEY();

namespace {

using namespace helpfile;

constexpr size_t kWidth = 70;
constexpr size_t kTopicLines = 100;

std::string FileBytes() {
    std::ifstream in(VELQUOR_HELP_FILE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Topic {
    std::string name;
    std::string title;
    std::vector<std::string> lines;
};

// The file cut at CR LF; false when a line ends otherwise.
bool SplitLines(const std::string& bytes, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) return false;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return true;
}

std::vector<Topic> Topics(const std::vector<std::string>& lines) {
    std::vector<Topic> topics;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '.') {
            size_t blank = line.find(' ');
            Topic topic{line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1), "", {}};
            if (blank != std::string::npos) topic.title = line.substr(line.find_first_not_of(' ', blank));
            topics.push_back(topic);
        } else if (!topics.empty()) {
            topics.back().lines.push_back(line);
        }
    }
    return topics;
}

std::string S(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

class HelpTextTest : public MachineTest {
protected:
    HelpTextTest() : bytes(FileBytes()) {
        machine.Files().AddFile("C:\\VQGUIDE.HLP", bytes);
        SplitLines(bytes, lines);
        topics = Topics(lines);
    }

    // The topic as the viewer loads it.
    Topic Load(const std::string& name) {
        Topic topic{name, "", {}};
        RunProgram([&] {
            HelpText file;
            TopicName = ShortStr(name.c_str());
            ASSERT_EQ(OpenHelpText(ShortStr("C:\\VQGUIDE.HLP"), file), 0);
            LoadTopic(file);
            EXPECT_TRUE(HelpValid);
            EXPECT_LE(MaxLineLen, kWidth) << name;
            topic.title = S(TopicTitle);
            for (HelpLine* line = FirstLine; line != nullptr; line = line->next) topic.lines.push_back(S(LineText(*line)));
            FreeHelpLines();
        });
        return topic;
    }

    std::string bytes;
    std::vector<std::string> lines;
    std::vector<Topic> topics;
};

TEST_F(HelpTextTest, TheFileKeepsTheFormatsLimitsAndTheViewerReadsItAsWritten) {
    std::vector<std::string> split;
    ASSERT_TRUE(SplitLines(bytes, split)) << "every line ends with CR LF";
    ASSERT_FALSE(split.empty());
    EXPECT_EQ(split[0].substr(0, 13), "\\\\HELPFILE// ");
    EXPECT_LE(topics.size(), 101u);
    std::set<std::string> names;
    for (size_t i = 0; i < split.size(); ++i) {
        EXPECT_LE(split[i].size(), kWidth) << "line " << i + 1 << ": " << split[i];
        for (char c : split[i]) EXPECT_TRUE(c >= ' ' && c < 127) << "line " << i + 1 << " holds code " << int(uint8_t(c));
    }
    for (const Topic& topic : topics) {
        EXPECT_TRUE(names.insert(topic.name).second) << "two topics " << topic.name;
        EXPECT_FALSE(topic.title.empty()) << topic.name;
        EXPECT_LE(topic.lines.size(), kTopicLines) << topic.name;
        EXPECT_FALSE(topic.lines.empty() || topic.lines.back().empty()) << topic.name << " ends in text";

        Topic loaded = Load(topic.name);
        EXPECT_EQ(loaded.title, topic.title);
        EXPECT_EQ(loaded.lines, topic.lines);
    }

    std::vector<std::string> index;
    RunProgram([&] {
        EXPECT_EQ(ScanTopics(ShortStr("C:\\VQGUIDE.HLP")), 0);
        for (TopicEntry* entry = FirstEntry; entry != nullptr; entry = entry->next) index.push_back(S(EntryText(*entry)));
        FreeTopicEntries();
    });
    ASSERT_EQ(index.size(), topics.size());
    for (size_t i = 0; i < index.size(); ++i) EXPECT_EQ(index[i], topics[i].name + " " + topics[i].title);
}

TEST_F(HelpTextTest, TheMainTopicListsEveryOtherTopicAndNothingElse) {
    ASSERT_FALSE(topics.empty());
    ASSERT_EQ(topics[0].name, "MAIN") << "the first topic";
    // Its list: lines of two blanks, a name in capitals and two blanks more.
    std::vector<std::string> listed;
    for (const std::string& line : topics[0].lines) {
        if (line.size() < 4 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        size_t end = line.find("  ", 2);
        std::string name = line.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) listed.push_back(name);
    }
    std::vector<std::string> others;
    for (size_t i = 1; i < topics.size(); ++i) others.push_back(topics[i].name);
    EXPECT_EQ(listed, others) << "the list in the file's order";
    for (const std::string& name : listed) EXPECT_NE(Load(name).title, "No Help") << name;
}

// A /? line too wide for the viewer is cut at its last blank within the
// width, and goes on under its description.
std::vector<std::string> Wrapped(const std::string& line) {
    size_t word = line.find_first_not_of(' ');
    size_t description = line.find_first_not_of(' ', line.find(' ', word));
    std::vector<std::string> parts;
    std::string rest = line;
    while (rest.size() > kWidth) {
        size_t cut = rest.rfind(' ', kWidth);
        parts.push_back(rest.substr(0, cut));
        rest = std::string(description, ' ') + rest.substr(cut + 1);
    }
    parts.push_back(rest);
    return parts;
}

// From the "Syntax:" line on, trailing blank lines left off.
std::vector<std::string> SyntaxBlock(const std::vector<std::string>& lines, bool stopAtProse) {
    std::vector<std::string> block;
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, 8, "Syntax: ") != 0) ++i;
    for (; i < lines.size(); ++i) {
        if (stopAtProse && !block.empty() && !lines[i].empty() && lines[i][0] != ' ') break;
        block.push_back(lines[i]);
    }
    while (!block.empty() && block.back().empty()) block.pop_back();
    return block;
}

TEST_F(HelpTextTest, EachToolsSyntaxLinesAreThoseOfItsOwnHelp) {
    struct Tool {
        const char* name;
        vpc::VirtualPc::Program main;
        const char* asking;  // the command tail that shows the syntax
    } tools[] = {
        {"MIRRIX", Main_MIRRIX, " /?"},   {"CLOKEX", Main_CLOKEX, " /?"},     {"RIGSCAN", Main_RIGSCAN, " /?"},
        {"VOLSCAN", Main_VOLSCAN, " /?"}, {"SHREDIX", Main_SHREDIX, " /?"},   {"HIDE", Main_HIDE, " /?"},
        {"WEEKPICK", Main_WEEKPICK, " /?"}, {"PAGPROBE", Main_PAGPROBE, " /?"}, {"SNAPKEY", Main_SNAPKEY, " /?"},
    };
    for (const Tool& tool : tools) {
        RunProgram(tool.main, tool.asking);
        std::vector<std::string> printed;
        ASSERT_TRUE(SplitLines(Output(), printed)) << tool.name;
        std::vector<std::string> expected;
        for (const std::string& line : SyntaxBlock(printed, false)) {
            for (const std::string& part : Wrapped(line)) expected.push_back(part);
        }
        ASSERT_FALSE(expected.empty()) << tool.name << " printed no syntax";
        EXPECT_EQ(SyntaxBlock(Load(tool.name).lines, true), expected) << tool.name;
    }
}

}  // namespace
