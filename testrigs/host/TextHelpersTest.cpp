// Text helpers: only the blank separates words and is trimmed; TAB is an
// ordinary character.
#include <gtest/gtest.h>

#include <string>

#include "common/TextHelpers.h"

namespace {

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(TextHelpersTest, TrimBlanksRemovesBlanksAtBothEndsButKeepsTabs) {
    const TextCase cases[] = {
        {"  ab  ", "ab"},  {"   ", ""},      {"", ""},
        {"a  b", "a  b"},  {"\tab\t", "\tab\t"}, {" \ta b\t ", "\ta b\t"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Text(TrimBlanks(c.input)), c.expected) << '"' << c.input << '"';
}

TEST(TextHelpersTest, UpperStrChangesOnlyLettersAToZ) {
    const TextCase cases[] = {
        {"abcxyz", "ABCXYZ"},
        {"MiXeD 123", "MIXED 123"},
        {"`a{z@A[", "`A{Z@A["},        // the neighbours of both ranges stay
        {"\x84\x81\x94", "\x84\x81\x94"},  // code-page-437 accented letters stay
    };
    for (const TextCase& c : cases) EXPECT_EQ(Text(UpperStr(c.input)), c.expected) << c.input;
}

TEST(TextHelpersTest, CenterTextPutsTheOddBlankOnTheLeft) {
    const std::string longText(46, 'x');
    struct {
        std::string input;
        int16_t width;
        std::string expected;
    } const cases[] = {
        {"ab", 5, "  ab "},
        {"abc", 5, " abc "},
        {"a", 4, "  a "},
        {"abc", 4, " abc"},
        {"ab", 4, " ab "},
        {longText, 57, std::string(6, ' ') + longText + std::string(5, ' ')},
        {"  ab  ", 6, "  ab  "},  // trimmed before it is placed
        {"\tx", 4, " \tx "},
        {"", 3, "   "},
        {"abcdef", 3, "abc"},
        {"  abcdef", 3, "abc"},   // trimmed before it is cut
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        ShortStr input(c.input.c_str());
        EXPECT_EQ(Text(CenterText(input, c.width)), c.expected) << '"' << c.input << "\" in " << c.width;
    }
}

TEST(TextHelpersTest, RepeatTextIsEmptyBelowOneAndCutAt255) {
    EXPECT_EQ(Text(RepeatText("ab", 3)), "ababab");
    EXPECT_EQ(Text(RepeatText("ab", 1)), "ab");
    EXPECT_EQ(Text(RepeatText("ab", 0)), "");
    EXPECT_EQ(Text(RepeatText("ab", -1)), "");
    EXPECT_EQ(Text(RepeatText("", 5)), "");

    std::string expected;
    while (expected.size() < 255) expected += "abc";
    expected.resize(255);
    EXPECT_EQ(Text(RepeatText("abc", 100)), expected);
    EXPECT_EQ(Text(RepeatText("x", 32767)), std::string(255, 'x'));
}

TEST(TextHelpersTest, RepeatCharIsEmptyBelowOneAndCutAt255) {
    struct {
        char c;
        int16_t n;
        std::string expected;
    } const cases[] = {
        {'x', 3, "xxx"},   {' ', 1, " "},    {'x', 0, ""},
        {'x', -1, ""},     {'x', -32768, ""}, {'\xC4', 255, std::string(255, '\xC4')},
        {'x', 256, std::string(255, 'x')},    {'x', 32767, std::string(255, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(RepeatChar(c.c, c.n)), c.expected) << c.c << " x " << c.n;
}

struct JustifyCase {
    const char* input;
    int16_t width;
    char fill;
    const char* expected;
};

TEST(TextHelpersTest, LeftJustifyTrimsThenCutsOrFillsOnTheRight) {
    const JustifyCase cases[] = {
        {"  x", 3, '.', "x.."},   {"abcdef", 3, '.', "abc"}, {"abc", 3, '*', "abc"},
        {"", 2, '-', "--"},       {"  ab  ", 4, ' ', "ab  "}, {" ab", 0, '.', ""},
        {"\tx", 3, '.', "\tx."},
    };
    for (const JustifyCase& c : cases)
        EXPECT_EQ(Text(LeftJustify(c.input, c.width, c.fill)), c.expected) << '"' << c.input << "\" in " << c.width;
}

TEST(TextHelpersTest, RightJustifyTrimsThenKeepsTheLastCharactersOrFillsOnTheLeft) {
    const JustifyCase cases[] = {
        {"12345", 3, ' ', "345"}, {"7", 3, '0', "007"},   {"  ab  ", 4, '.', "..ab"},
        {"abc", 3, '.', "abc"},   {"", 2, '-', "--"},     {"12 ", 2, '0', "12"},
        {"ab", 0, '.', ""},
    };
    for (const JustifyCase& c : cases)
        EXPECT_EQ(Text(RightJustify(c.input, c.width, c.fill)), c.expected) << '"' << c.input << "\" in " << c.width;
}

TEST(TextHelpersTest, WordsAreFoundCutOutAndDeletedByNumber) {
    struct {
        const char* text;
        int16_t n;
        uint16_t start;
        const char* word;
        const char* afterDelete;
    } const cases[] = {
        {"  one two", 2, 7, "two", "  one "},
        {"  one two", 1, 3, "one", "   two"},
        {"  one two", 3, 0, "", "  one two"},
        {"  one two", 0, 0, "", "  one two"},
        {"  one two", -1, 0, "", "  one two"},
        {"one  two  ", 2, 6, "two", "one    "},
        {"a b c", 2, 3, "b", "a  c"},
        {"a\tb c", 1, 1, "a\tb", " c"},  // the tab is part of the word
        {"a\tb c", 2, 5, "c", "a\tb "},
        {"x", 1, 1, "x", ""},
        {"", 1, 0, "", ""},
        {"   ", 1, 0, "", "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("word ") + std::to_string(c.n) + " of \"" + c.text + "\"");
        EXPECT_EQ(WordStart(c.text, c.n), c.start);
        EXPECT_EQ(Text(WordAt(c.text, c.n)), c.word);
        EXPECT_EQ(Text(DeleteWordAt(c.text, c.n)), c.afterDelete);
    }
}

TEST(TextHelpersTest, FieldsOutsideZeroTo255StayInsideAText) {
    EXPECT_EQ(Text(CenterText("abc", -1)), "");
    EXPECT_EQ(Text(LeftJustify("abc", -1, '.')), "");
    EXPECT_EQ(Text(CenterText("abc", 600)), std::string(126, ' ') + "abc" + std::string(126, ' '));
    EXPECT_EQ(Text(LeftJustify("abc", 300, '.')), "abc" + std::string(252, '.'));
    EXPECT_EQ(Text(RightJustify("abc", 300, '.')), std::string(252, '.') + "abc");
}

}  // namespace
