// Numbers to text and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "common/NumberText.h"

namespace {

std::string Text(const ShortStr& s) { return std::string(s.Chars(), s.Length()); }

TEST(NumberTextTest, IntToStrWritesDecimalWithAMinusForNegatives) {
    const struct {
        int32_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},          {7, "7"},           {-7, "-7"},
        {-10, "-10"},      {1000000, "1000000"}, {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(IntToStr(c.value)), c.expected) << c.value;
}

TEST(NumberTextTest, WidthVariantsAlignRightAndKeepTheFirstCharactersWhenTooLong) {
    const struct {
        int16_t value, width;
        const char* blanks;
        const char* zeros;
    } cases[] = {
        {12345, 3, "123", "123"},
        {-5, 3, " -5", "0-5"},
        {7, 2, " 7", "07"},
        {42, 5, "   42", "00042"},
        {42, 2, "42", "42"},
        {0, 3, "  0", "000"},
        {-32768, 6, "-32768", "-32768"},
        {-32768, 3, "-32", "-32"},
        {32767, 7, "  32767", "0032767"},
        {7, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
        EXPECT_EQ(Text(IntToStrWidth(c.value, c.width)), c.blanks);
        EXPECT_EQ(Text(IntToStrZero(c.value, c.width)), c.zeros);
    }
}

TEST(NumberTextTest, HexDigitsGivesExactlyTheAskedNumberOfUpperCaseDigits) {
    const struct {
        uint16_t value;
        uint8_t digits;
        const char* expected;
    } cases[] = {
        {255, 4, "00FF"},    {255, 1, "F"},       {255, 6, "0000FF"}, {255, 0, ""},
        {0xABCD, 4, "ABCD"}, {0xABCD, 2, "CD"},   {0, 3, "000"},      {0xFFFF, 8, "0000FFFF"},
        {0x1234, 4, "1234"}, {0xF00F, 4, "F00F"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(HexDigits(c.value, c.digits)), c.expected) << c.value << " in " << int(c.digits);
}

struct ValidCase {
    const char* text;
    char kind;
    bool expected;
};

void ExpectValidity(const ValidCase* first, const ValidCase* last) {
    for (const ValidCase* c = first; c != last; ++c)
        EXPECT_EQ(IsValidAs(c->text, c->kind), c->expected) << '"' << c->text << "\" as " << c->kind;
}

TEST(NumberTextTest, IsValidAsChecksEveryCharacterAgainstItsClass) {
    const ValidCase cases[] = {
        {"aZ09", 'A', true},   {"a_b", 'A', false},   {"a b", 'A', false},  {"\x84", 'A', false},
        {"0110", 'B', true},   {"012", 'B', false},
        {"abz", 'L', true},    {"abC", 'L', false},   {"`", 'L', false},    {"{", 'L', false},
        {"AbZz", 'M', true},   {"Ab1", 'M', false},   {"@", 'M', false},    {"[", 'M', false},
        {"\x81", 'M', false},
        {"ABZ", 'U', true},    {"ABc", 'U', false},   {"@", 'U', false},    {"[", 'U', false},
        {"0123456789", 'W', true}, {"12a", 'W', false}, {"/", 'W', false},  {":", 'W', false},
        {" 1", 'W', false},
        {"09afAF", 'X', true}, {"0G", 'X', false},    {"g", 'X', false},    {"@", 'X', false},
        {"`", 'X', false},
    };
    ExpectValidity(std::begin(cases), std::end(cases));
}

TEST(NumberTextTest, IsValidAsTakesTheKindInEitherCaseAndRefusesUnknownKinds) {
    const ValidCase cases[] = {
        {"12", 'w', true},  {"12a", 'w', false}, {"ff", 'x', true},  {"aZ", 'm', true},
        {"ab", 'u', false}, {"12", 'n', true},
        {"", 'W', true},    {"", 'A', true},     {"", 'B', true},    {"", 'L', true},
        {"", 'M', true},    {"", 'U', true},     {"", 'X', true},
        {"12", 'Q', false}, {"", 'Q', false},    {"a", 'z', false},  {"1", '\0', false},
        {"1", '0', false},
    };
    ExpectValidity(std::begin(cases), std::end(cases));
}

TEST(NumberTextTest, IsValidAsNumberAcceptsIntegersAndRealsAfterLeadingBlanksOnly) {
    const ValidCase cases[] = {
        {"12", 'N', true},    {"-3.5", 'N', true},  {"1e10", 'N', true},   {" 7", 'N', true},
        {"+5", 'N', true},    {"$1F", 'N', true},   {"-$10", 'N', true},   {"1.5E-3", 'N', true},
        {"   -12", 'N', true}, {"99999999999", 'N', true},
        {"7 ", 'N', false},   {"abc", 'N', false},  {"", 'N', false},      {"1e", 'N', false},
        {"   ", 'N', false},  {"-", 'N', false},    {"1 2", 'N', false},   {"12a", 'N', false},
        {"$", 'N', false},    {"\t7", 'N', false},
    };
    ExpectValidity(std::begin(cases), std::end(cases));
}

TEST(NumberTextTest, StrToLongReadsTrimmedDecimalOrHexAndGivesZeroForAnythingElse) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {" 42 ", 42},            {"+7", 7},                  {"007", 7},
        {"-0", 0},               {"-2147483647", -2147483647}, {"2147483647", 2147483647},
        {"$1F", 31},             {"$1f", 31},                {"-$10", -16},
        {"+$ff", 255},           {"$7FFFFFFF", 2147483647},
        {"12a", 0},              {"", 0},                    {"   ", 0},
        {"99999999999", 0},      {"2147483648", 0},          {"-2147483648", 0},
        {"$80000000", 0},        {"$100000000", 0},          {"$", 0},
        {"-", 0},                {"+", 0},                   {"-$", 0},
        {"--1", 0},              {"$-1", 0},                 {"- 5", 0},
        {"1 2", 0},              {"\t5", 0},                 {"$G", 0},
        {"0x10", 0},             {"1.5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToLong(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
