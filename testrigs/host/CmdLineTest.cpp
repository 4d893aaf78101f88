// The command tail as the tools see it: switches taken out first, then
// blank-separated parameters.
#include <string>
#include <vector>

#include "Machine.h"
#include "common/CmdLine.h"
#include "platform/Pc.h"

namespace {

using Items = std::vector<std::string>;

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

struct Parsed {
    Items switches, params;
};

struct TailCase {
    const char* tail;
    Items switches, params;
};

class CmdLineTest : public MachineTest {
protected:
    static Parsed Collect() {
        Parsed parsed;
        for (int16_t n = 1; n <= CmdSwitchCount(); ++n) parsed.switches.push_back(Text(CmdSwitch(n)));
        for (int16_t n = 1; n <= CmdParamCount(); ++n) parsed.params.push_back(Text(CmdParam(n)));
        return parsed;
    }

    Parsed Parse(const std::string& tail) {
        Parsed parsed;
        RunProgram([&] {
            CmdLineStart();
            parsed = Collect();
        }, tail);
        return parsed;
    }

    // The rig refuses tails DOS could not build; these go into the prefix by hand.
    void WriteRawTail(uint8_t length, const std::string& bytes) {
        machine.Byte(vpc::layout::kPrefix, pc::psp::kCommandTail) = length;
        for (size_t i = 0; i < bytes.size(); ++i)
            machine.Byte(vpc::layout::kPrefix, uint16_t(pc::psp::kCommandTail + 1 + i)) = uint8_t(bytes[i]);
    }

    void ExpectParses(const std::vector<TailCase>& cases) {
        for (const TailCase& c : cases) {
            SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
            Parsed parsed = Parse(c.tail);
            EXPECT_EQ(parsed.switches, c.switches);
            EXPECT_EQ(parsed.params, c.params);
        }
    }
};

TEST_F(CmdLineTest, SwitchesAreUpperCasedAndTakenOutWhereverTheyStand) {
    ExpectParses({
        {"/A/B", {"A", "B"}, {}},
        {" /v", {"V"}, {}},
        {" /sort:name", {"SORT:NAME"}, {}},
        {" FILE.TXT/X", {"X"}, {"FILE.TXT"}},
        {" mon /v tue", {"V"}, {"mon", "tue"}},
        {" a/b/c d", {"B", "C"}, {"a", "d"}},
        {" /x:a/b", {"X:A", "B"}, {}},
        {" /A /B c", {"A", "B"}, {"c"}},
        {" /a b", {"A"}, {"b"}},
    });
}

TEST_F(CmdLineTest, ASlashWithNothingAfterItIsAnEmptySwitch) {
    ExpectParses({
        {" /", {""}, {}},
        {" //", {"", ""}, {}},
        {" / X", {""}, {"X"}},
        {" x/", {""}, {"x"}},
    });
}

TEST_F(CmdLineTest, OnlyLettersAToZAreUpperCasedInSwitches) {
    // '`' and '{' border a-z; 0x84 and 0x81 are accented letters of code page 437.
    ExpectParses({
        {" /`az{1-_", {"`AZ{1-_"}, {}},
        {" /\x84\x81z", {"\x84\x81Z"}, {}},
    });
}

TEST_F(CmdLineTest, BlanksAndTabsSeparateParametersAndNothingElseDoes) {
    ExpectParses({
        {" one\ttwo", {}, {"one", "two"}},
        {"   one    two   ", {}, {"one", "two"}},
        {" \tone\t", {}, {"one"}},
        {" /a\tb", {"A"}, {"b"}},
        {" Mixed CASE", {}, {"Mixed", "CASE"}},
        {" \"a b\"", {}, {"\"a", "b\""}},
        {" a,b;c=d", {}, {"a,b;c=d"}},
        {" a\x0b" "b\x0c" "c", {}, {"a\x0b" "b\x0c" "c"}},
    });
}

TEST_F(CmdLineTest, AnEmptyOrBlankTailHasNoItems) {
    ExpectParses({
        {"", {}, {}},
        {"    ", {}, {}},
        {" \t \t", {}, {}},
    });
}

TEST_F(CmdLineTest, ItemsOutsideOneToTheCountAreEmpty) {
    std::vector<std::string> seen;
    RunProgram([&] {
        CmdLineStart();
        for (int16_t n : {int16_t(0), int16_t(-1), int16_t(-32768), int16_t(3), int16_t(32767)}) {
            seen.push_back(Text(CmdSwitch(n)));
            seen.push_back(Text(CmdParam(n)));
        }
        seen.push_back(Text(CmdSwitch(2)));
        seen.push_back(Text(CmdParam(2)));
    }, " one /X two /Y");
    std::vector<std::string> expected(10, "");
    expected.push_back("Y");
    expected.push_back("two");
    EXPECT_EQ(seen, expected);
}

TEST_F(CmdLineTest, ARunDoesNotSeeTheItemsOfTheRunBefore) {
    Parse(" first /A /B");
    Parsed second = Parse(" second /C");
    EXPECT_EQ(second.switches, Items{"C"});
    EXPECT_EQ(second.params, Items{"second"});
}

TEST_F(CmdLineTest, AFullTailOfSlashesFitsInTheHeap) {
    Parsed parsed;
    int errorLevel = RunProgram([&] {
        WriteRawTail(127, std::string(127, '/'));
        CmdLineStart();
        parsed = Collect();
    });
    EXPECT_EQ(errorLevel, 0);
    EXPECT_EQ(parsed.switches, Items(127, ""));
    EXPECT_TRUE(parsed.params.empty());
}

TEST_F(CmdLineTest, OnlyTheFirst127CharactersOfTheTailCount) {
    Parsed parsed;
    RunProgram([&] {
        WriteRawTail(130, std::string(126, ' ') + "A/B");
        CmdLineStart();
        parsed = Collect();
    });
    EXPECT_TRUE(parsed.switches.empty());
    EXPECT_EQ(parsed.params, Items{"A"});
}

}  // namespace
