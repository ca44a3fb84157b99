// The small pieces under everything: the hex texts, DecimalText, LogLine and GrowArray.
// HostDirectory is tested through a real host in host_settings_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hex.h"
#include "hex_digit.h"
#include "status/log.h"
#include "stdout_capture.h"
#include "util/decimal_text.h"
#include "util/grow_array.h"

namespace korvel::test {
namespace {

TEST(HexDigitValueTest, DigitsOfTheAskedCaseAndNothingElse) {
    struct Case {
        char character;
        int upper_case;
        int either_case;
    };
    // The rejected characters sit right beside the accepted ranges: '/' and ':' around the digits,
    // '@' and 'G' around the capitals, '`' and 'g' around the small letters. A bound off by one
    // would let one of them in. -1 means not a digit; 'a' to 'f' count only when either case is
    // allowed.
    const Case cases[] = {{'0', 0, 0},   {'9', 9, 9},   {'A', 10, 10}, {'F', 15, 15}, {'a', -1, 10},
                          {'f', -1, 15}, {'G', -1, -1}, {'g', -1, -1}, {'/', -1, -1}, {':', -1, -1},
                          {'@', -1, -1}, {'`', -1, -1}, {' ', -1, -1}, {'\0', -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(HexDigitValue(c.character, HexLetters::UPPER_CASE), c.upper_case)
            << "character " << int(c.character);
        EXPECT_EQ(HexDigitValue(c.character, HexLetters::EITHER_CASE), c.either_case)
            << "character " << int(c.character);
    }
}

TEST(HexBytesTextTest, TwoUpperCaseDigitsPerByteWithTheSeparatorBetween) {
    const std::vector<std::uint8_t> id = {0x04, 0x91, 0xAF, 0x00};
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string separator;
        std::string text;
    };
    // The separator stands only between bytes, so none or one byte shows no separator at all, and
    // 0x0F keeps its leading zero.
    const Case cases[] = {{{}, "", ""},
                          {{}, " ", ""},
                          {{0x0F}, " ", "0F"},
                          {id, "", "0491AF00"},
                          {id, " ", "04 91 AF 00"},
                          {id, ", ", "04, 91, AF, 00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HexBytesText(c.bytes, c.separator), c.text)
            << "separator '" << c.separator << "'";
    }
}

TEST(HexBytesTextTest, EveryByteValueAcrossChunksAndAfterExistingText) {
    // 256 bytes cross the formatter's internal chunks; the text already there stays in front.
    std::vector<std::uint8_t> bytes(256);
    for (unsigned i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    std::string text = "ID ";
    AppendHexBytes(text, bytes);
    ASSERT_EQ(text.size(), 3 + 2 * bytes.size());
    EXPECT_EQ(text.substr(0, 3), "ID ");
    // Byte i has its high digit at 3 + 2i and its low digit at 4 + 2i, behind the three characters
    // of "ID ". Byte 171, 0xAB, is therefore 'A' at 345 and 'B' at 346.
    for (unsigned i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(HexDigitValue(text[3 + 2 * i], HexLetters::UPPER_CASE), int(i >> 4)) << i;
        EXPECT_EQ(HexDigitValue(text[4 + 2 * i], HexLetters::UPPER_CASE), int(i & 0x0F)) << i;
    }
    // Five bytes take ten digits and four spaces, 14 characters.
    EXPECT_EQ(HexBytesText(bytes, " ").substr(0, 14), "00 01 02 03 04");
    // Unlike the byte texts, HexText does not pad: zero is a single digit.
    EXPECT_EQ(HexText(0), "0");
    EXPECT_EQ(HexText(0x8000001A), "8000001A");
}

TEST(DecimalTextTest, SignedBaseTenWithoutFill) {
    // INT_MIN is the edge case: its magnitude does not fit in a signed 32-bit integer, so negating
    // it before taking digits would overflow.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {-100, "-100"},
        {1000000, "1000000"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(DecimalText(value), text);
    }
}

// Held lines reach standard output complete and in order: when asked for, and by themselves
// before they would pass 64 KiB; once no holder is left, with the next line. A holder's end
// writes nothing: a write there could not be left by a cancelled thread.
TEST(LogLineTest, HeldLinesAreWrittenLaterInOrderAndNoneIsLost) {
    StdoutCapture capture;
    {
        HeldLogLines held;
        LogLine("one");
        LogLine({"Tag: ", "two", ""});
        {
            HeldLogLines inner;
            LogLine("three");
        }
        EXPECT_EQ(capture.Text(), "");
        WriteHeldLogLines();
        EXPECT_EQ(capture.Text(), "** one\n** Tag: two\n** three\n");
        LogLine("four");
        EXPECT_EQ(capture.Text(), "** one\n** Tag: two\n** three\n");
    }
    EXPECT_EQ(capture.Text(), "** one\n** Tag: two\n** three\n");
    LogLine("five");
    EXPECT_EQ(capture.Text(), "** one\n** Tag: two\n** three\n** four\n** five\n");

    capture.Clear();
    std::string expected;
    {
        HeldLogLines held;
        for (int i = 0; i < 3000; ++i) {
            const std::string text = "Tag: 3074257BF7190000000" + std::to_string(i);
            LogLine(text);
            expected += "** " + text + "\n";
        }
        // About 100 KB: the first 64 KiB or so are out before the holder ends.
        const std::string early = capture.Text();
        EXPECT_GT(early.size(), 32u * 1024u);
        EXPECT_LT(early.size(), expected.size());
        EXPECT_EQ(early, expected.substr(0, early.size()));
        WriteHeldLogLines();
    }
    EXPECT_EQ(capture.Text(), expected);

    // A line longer than the whole buffer, after a held one.
    capture.Clear();
    const std::string long_text(70000, 'A');
    {
        HeldLogLines held;
        LogLine("before");
        LogLine({"Tag: ", long_text});
        LogLine("after");
        WriteHeldLogLines();
    }
    EXPECT_EQ(capture.Text(), "** before\n** Tag: " + long_text + "\n** after\n");
}

// Parts are copied by their length in differently sized moves: every length up to past the
// largest of them comes out whole, alone and between others.
TEST(LogLineTest, PartsOfEveryLengthComeOutWhole) {
    StdoutCapture capture;
    std::string expected;
    {
        HeldLogLines held;
        for (std::size_t length = 0; length <= 40; ++length) {
            std::string part;
            for (std::size_t i = 0; i < length; ++i) {
                part += static_cast<char>('a' + (length + i) % 26);
            }
            LogLine(part);
            LogLine({"<", part, ">"});
            LogLine({part, part, part, part});
            expected +=
                "** " + part + "\n** <" + part + ">\n** " + part + part + part + part + "\n";
        }
        WriteHeldLogLines();
    }
    EXPECT_EQ(capture.Text(), expected);
}

// LogHexLine writes what LogLine writes with the bytes' hex text as the last part, also for a
// line longer than the whole buffer.
TEST(LogLineTest, HexLineIsTheTextAndTheBytesHexText) {
    const std::vector<std::uint8_t> id = {0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19, 0x00, 0x0A};
    const std::vector<std::uint8_t> huge(40000, 0xAB);
    StdoutCapture capture;
    {
        HeldLogLines held;
        LogHexLine("Tag: ", id);
        LogHexLine("Tag: ", {});
        LogHexLine("", huge);
        LogLine("after");
        WriteHeldLogLines();
    }
    EXPECT_EQ(capture.Text(),
              "** Tag: 3074257BF719000A\n** Tag: \n** " + HexBytesText(huge) + "\n** after\n");
}

TEST(LogLineTest, PrintsEachTextLiterallyAfterTheMarker) {
    std::string printed;
    {
        StdoutCapture capture;
        LogLine("Reader not initialized.");
        LogLine("");
        // Percent signs must come out as they are; a text used as a printf format would look for
        // arguments that were not passed.
        LogLine("100% %s %d");
        LogLine(std::string("Found ") + "3" + " tag(s).");
        printed = capture.Text();
    }
    EXPECT_EQ(printed,
              "** Reader not initialized.\n"
              "** \n"
              "** 100% %s %d\n"
              "** Found 3 tag(s).\n");
}

TEST(GrowArrayTest, StartsEmptyWithRoomForTen) {
    const IntArray array;
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Capacity(), 10u);
    EXPECT_TRUE(array.Empty());
}

// Appending when count + 1 has reached the capacity grows to count + 1 + 10 first.
TEST(GrowArrayTest, GrowsByTheStepWhenCountPlusOneReachesCapacity) {
    // The rows are cumulative: the array is kept, and each row appends only what is missing to
    // reach its count. After 9 elements the capacity is still 10; the tenth append finds 9 + 1
    // equal to 10 and grows to 9 + 1 + 10 = 20 first.
    const std::pair<std::uint32_t, std::uint32_t> capacity_after_appends[] = {
        {1, 10}, {9, 10}, {10, 20}, {19, 20}, {20, 30}, {29, 30}, {30, 40}, {45, 50},
    };
    IntArray array;
    std::uint32_t appended = 0;
    for (const auto& [appends, capacity] : capacity_after_appends) {
        for (; appended < appends; ++appended) {
            array.Append(static_cast<std::int32_t>(appended * 3));
        }
        SCOPED_TRACE(appends);
        EXPECT_EQ(array.Count(), appends);
        EXPECT_EQ(array.Capacity(), capacity);
        // Checked from the first element again, so values lost or moved in a growth are noticed.
        for (std::uint32_t i = 0; i < appends; ++i) {
            ASSERT_EQ(array[i], static_cast<std::int32_t>(i * 3)) << "element " << i;
        }
    }
}

TEST(GrowArrayTest, ClearKeepsTheStorage) {
    ByteArray array;
    // The tenth append grows the capacity from 10 to 20, so the storage under test is no longer
    // the initial one.
    for (std::uint8_t i = 0; i < 15; ++i) {
        array.Append(i);
    }
    const std::uint8_t* storage = array.begin();
    ASSERT_EQ(array.Capacity(), 20u);

    array.Clear();

    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.begin(), array.end());
    EXPECT_EQ(array.Capacity(), 20u);
    // 18 elements stay below the point of growth, which is the twentieth append, so the same
    // storage must serve. The values start at 200 to differ from the old 0 to 14, and the last is
    // 217, still within a byte.
    for (std::uint8_t i = 0; i < 18; ++i) {
        array.Append(static_cast<std::uint8_t>(200 + i));
    }
    EXPECT_EQ(array.begin(), storage) << "storage was replaced although it had room";
    EXPECT_EQ(array[0], 200);
    EXPECT_EQ(array[17], 217);
}

TEST(GrowArrayTest, TextPairSlotsBeyondTheCountHoldEmptyTexts) {
    GrowArray<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 12; ++i) {
        pairs.Append({"ID" + std::to_string(i), "date" + std::to_string(i)});
    }
    ASSERT_EQ(pairs.Capacity(), 20u);

    for (std::uint32_t i = 0; i < pairs.Count(); ++i) {
        EXPECT_EQ(pairs[i].first, "ID" + std::to_string(i));
        EXPECT_EQ(pairs[i].second, "date" + std::to_string(i));
    }
    // Slots 12 to 19 are past the count but within the capacity, and can be read as empty texts:
    // growth must leave constructed strings there, not raw memory.
    for (std::uint32_t i = pairs.Count(); i < pairs.Capacity(); ++i) {
        EXPECT_EQ(pairs[i].first, "") << "slot " << i;
        EXPECT_EQ(pairs[i].second, "") << "slot " << i;
    }
}

}  // namespace
}  // namespace korvel::test
