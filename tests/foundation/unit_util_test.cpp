// The small pieces under everything: the error texts, DecimalText, LogLine and GrowArray.
// HostDirectory is tested through a real host in host_settings_test.cpp.
#include <iconv.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "status/error_texts.h"
#include "status/log.h"
#include "stdout_capture.h"
#include "util/decimal_text.h"
#include "util/grow_array.h"

namespace korvel::test {
namespace {

TEST(DecimalTextTest, SignedBaseTenWithoutFill) {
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

// The text in Windows-1251 as the system's converter makes it from UTF-8; nullopt when the
// system has no such converter.
std::optional<std::string> Windows1251(std::string_view utf8) {
    iconv_t converter = iconv_open("CP1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string in(utf8);
    std::string out(in.size() + 1, '\0');
    char* in_next = in.data();
    char* out_next = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    const std::size_t converted = iconv(converter, &in_next, &in_left, &out_next, &out_left);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
}

// Hosts compare the error texts byte for byte; the tables of bytes are checked against the
// Russian texts themselves.
TEST(ErrorTextTest, TextsAreTheirWindows1251Bytes) {
    const std::pair<const char*, const char*> texts[] = {
        {error_text::kNoReader, "Считыватель не найден"},
        {error_text::kTagNotFound, "Не найдена метка "},
        {error_text::kBadPower, "10 < Мощность > 30"},
        {error_text::kWriteError, "Ошибка записи памяти"},
        {error_text::kReadError, "Ошибка чтения памяти"},
        {error_text::kBadRecord, "Неправильная метка"},
    };
    for (const auto& [bytes, russian] : texts) {
        const std::optional<std::string> expected = Windows1251(russian);
        if (!expected) {
            GTEST_SKIP() << "no UTF-8 to CP1251 converter on this system";
        }
        EXPECT_EQ(std::string(bytes), *expected) << russian;
    }
}

TEST(LogLineTest, PrintsEachTextLiterallyAfterTheMarker) {
    std::string printed;
    {
        StdoutCapture capture;
        LogLine("Reader not initialized.");
        LogLine("");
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
        for (std::uint32_t i = 0; i < appends; ++i) {
            ASSERT_EQ(array[i], static_cast<std::int32_t>(i * 3)) << "element " << i;
        }
    }
}

TEST(GrowArrayTest, ClearKeepsTheStorage) {
    ByteArray array;
    for (std::uint8_t i = 0; i < 15; ++i) {
        array.Append(i);
    }
    const std::uint8_t* storage = array.begin();
    ASSERT_EQ(array.Capacity(), 20u);

    array.Clear();

    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.begin(), array.end());
    EXPECT_EQ(array.Capacity(), 20u);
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
    for (std::uint32_t i = pairs.Count(); i < pairs.Capacity(); ++i) {
        EXPECT_EQ(pairs[i].first, "") << "slot " << i;
        EXPECT_EQ(pairs[i].second, "") << "slot " << i;
    }
}

}  // namespace
}  // namespace korvel::test
