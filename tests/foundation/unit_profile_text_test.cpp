// The POSIX settings reader on text in memory: how a value converts, and which line of which
// section counts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "named_cases.h"
#include "profile_text.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

using platform::ProfileInt;
using platform::ProfileInts;

struct ValueCase {
    const char* name;
    const char* value;  // as written after "Power1="
    // No value means the key counts as missing, which is not the same as 0: "abc" is present and
    // reads as 0, while an empty value is missing.
    std::optional<std::int32_t> expected;
};

class ProfileValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProfileValueTest, ConvertsTheValueText) {
    const ValueCase& c = GetParam();
    // Power2 follows directly so that the test also shows where the value ends. For an empty value
    // the text is "Power1=" and then "Power2=7", and the reader must not run on into the next
    // line.
    const std::string content = std::string("[Options]\nPower1=") + c.value + "\nPower2=7\n";

    EXPECT_EQ(ProfileInt(content, "Options", "Power1"), c.expected);
    EXPECT_EQ(ProfileInt(content, "Options", "Power2"), 7);
}

// Conversion stops at the first character that does not fit and keeps what it has: "25abc" gives
// 25, "1e3" gives 1, and "0x1G" gives 1 because G is no hex digit. With no digit at all, as in "-"
// or "0x", the result is 0. Blanks around the value are skipped, and a value of blanks alone is
// missing.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, ProfileValueTest,
    ::testing::Values(
        ValueCase{"Decimal", "25", 25}, ValueCase{"Zero", "0", 0},
        ValueCase{"LeadingZeros", "007", 7}, ValueCase{"DigitsThenLetters", "25abc", 25},
        ValueCase{"LettersOnly", "abc", 0}, ValueCase{"Plus", "+3", 3},
        ValueCase{"Minus", "-5", -5}, ValueCase{"MinusZero", "-0", 0},
        ValueCase{"SignAlone", "-", 0}, ValueCase{"StopsAtInnerBlank", "1 2", 1},
        ValueCase{"StopsAtExponent", "1e3", 1}, ValueCase{"Hex", "0x1F", 31},
        ValueCase{"HexUpperPrefix", "0X1f", 31}, ValueCase{"HexStopsAtNonDigit", "0x1G", 1},
        ValueCase{"HexPrefixAlone", "0x", 0}, ValueCase{"LargestInt", "2147483647", INT_MAX},
        ValueCase{"SmallestInt", "-2147483648", INT_MIN},
        ValueCase{"BlanksAround", " \t 42 \t ", 42}, ValueCase{"EmptyIsMissing", "", std::nullopt},
        ValueCase{"BlanksOnlyIsMissing", "   ", std::nullopt}),
    CaseName());

struct LayoutCase {
    const char* name;
    const char* content;
    // Only Power1 is listed; the test of several keys works out what Power2 should be by a pass of
    // its own.
    std::optional<std::int32_t> power1;
};

class ProfileLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ProfileLayoutTest, FindsTheKeyOfTheSection) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(ProfileInt(c.content, "Options", "Power1"), c.power1);
}

// One pass for both keys reads each exactly as a pass of its own does, in either order.
TEST_P(ProfileLayoutTest, OnePassForSeveralKeysReadsEachAsAlone) {
    const LayoutCase& c = GetParam();
    // Taken from a single-key pass, so the table needs no second expected value. In "CrLfLines"
    // this is 3, and the two passes below must give 12, 3 and then 3, 12.
    const std::optional<std::int32_t> power2 = ProfileInt(c.content, "Options", "Power2");
    EXPECT_EQ(ProfileInts(c.content, "Options", {"Power1", "Power2"}),
              (std::vector<std::optional<std::int32_t>>{c.power1, power2}));
    // Results come in the order the keys are asked for, not in the order they stand in the text.
    EXPECT_EQ(ProfileInts(c.content, "Options", {"Power2", "Power1"}),
              (std::vector<std::optional<std::int32_t>>{power2, c.power1}));
}

// Only the first section of the asked name counts, up to the next section line: when [OPTIONS]
// comes again later with Power1=11, the key is still missing. Names must match as a whole but in
// either case, so neither Power10 nor Power stands for Power1. Of two equal keys the first wins,
// giving 12 and not 13. A line starting with a semicolon is skipped, even if it holds a section
// name.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, ProfileLayoutTest,
    ::testing::Values(
        LayoutCase{"Plain", "[Options]\nPower1=12\n", 12},
        LayoutCase{"NamesIgnoreCase", "[oPTIONS]\nPOWER1=12\n", 12},
        LayoutCase{"BlanksAroundNames", "  [ Options ]  \n\t Power1 \t= 12\n", 12},
        LayoutCase{"CrLfLines", "[Options]\r\nPower2=3\r\nPower1=12\r\n", 12},
        LayoutCase{"CrLfEmptyValueIsMissing", "[Options]\r\nPower1=\r\nPower2=3\r\n", std::nullopt},
        LayoutCase{"LastLineWithoutLineEnd", "[Options]\nPower1=12", 12},
        LayoutCase{"CommentLineIgnored", "[Options]\n;Power1=11\nPower1=12\n", 12},
        LayoutCase{"CommentedSectionIgnored", ";[Options]\nPower1=11\n", std::nullopt},
        LayoutCase{"FirstOfTwoKeysCounts", "[Options]\nPower1=12\nPower1=13\n", 12},
        LayoutCase{"KeyWithLongerName", "[Options]\nPower10=12\n", std::nullopt},
        LayoutCase{"KeyWithShorterName", "[Options]\nPower=12\n", std::nullopt},
        LayoutCase{"LineWithoutEquals", "[Options]\nPower1 12\n", std::nullopt},
        LayoutCase{"KeyInAnotherSection", "[Other]\nPower1=11\n[Options]\nPower2=3\n",
                   std::nullopt},
        LayoutCase{"KeyBeforeAnySection", "Power1=11\n[Options]\nPower2=3\n", std::nullopt},
        LayoutCase{"KeyAfterTheSectionEnded", "[Options]\nPower2=3\n[Other]\nPower1=11\n",
                   std::nullopt},
        LayoutCase{"SecondSectionOfTheSameNameIgnored",
                   "[Options]\nPower2=3\n[Other]\n[OPTIONS]\nPower1=11\n", std::nullopt},
        LayoutCase{"SectionWithLongerName", "[Options2]\nPower1=11\n", std::nullopt},
        LayoutCase{"OtherSectionsAroundIt", "[A]\nPower1=1\n[Options]\nPower1=12\n[B]\nPower1=2\n",
                   12},
        LayoutCase{"NoSection", "Power1=12\n", std::nullopt},
        LayoutCase{"EmptyText", "", std::nullopt}),
    CaseName());

}  // namespace
}  // namespace korvel::test
