#include "tagdata/sign_record.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "hex.h"
#include "hex_digit.h"
#include "platform/platform.h"

namespace korvel {
namespace {

inline constexpr std::uint32_t CLEARED_RECORD_SIZE = 10;
inline constexpr std::size_t CHECKED_ID_CHARACTERS = 24;

// The value of every character as an upper-case hex digit, 0 for any other character
// (lower-case letters included): a survey works out the check byte of every tag it reads.
struct DigitValues {
    std::uint8_t values[256];
    constexpr DigitValues() : values() {
        for (unsigned c = 0; c < 256; ++c) {
            const int value = HexDigitValue(static_cast<char>(c), HexLetters::UPPER_CASE);
            values[c] = static_cast<std::uint8_t>(value < 0 ? 0 : value);
        }
    }
};
inline constexpr DigitValues DIGIT_VALUES;

// The value of the upper-case hex digit at `index`; 0 past the end or for any other character.
std::uint8_t DigitAt(std::string_view text, std::size_t index) {
    return index < text.size() ? DIGIT_VALUES.values[static_cast<unsigned char>(text[index])] : 0;
}

}  // namespace

std::int64_t SignEpoch() {
    std::tm epoch{};
    epoch.tm_year = 2006 - 1900;
    epoch.tm_mon = 0;
    epoch.tm_mday = 1;
    epoch.tm_isdst = 0;  // standard time, even in a zone that keeps daylight saving in January
    return platform::MakeLocalTime(epoch);
}

std::int32_t DaysSinceEpoch() {
    // 64-bit seconds, so that a clock past 2038-01-19 still counts forward; the quotient fits.
    const std::int64_t elapsed = platform::CurrentTime() - SignEpoch();
    return static_cast<std::int32_t>(elapsed / SECONDS_PER_DAY);
}

void BuildSignRecord(ByteArray& record, std::string_view id_text, std::uint32_t mark) {
    record.Clear();
    if (mark == CLEAR_MARK) {
        for (std::uint32_t i = 0; i < CLEARED_RECORD_SIZE; ++i) {
            record.Append(0);
        }
        return;
    }
    // Only the low 16 bits of the day count are kept: a negative count is stored in two's
    // complement, and counts from 65536 on wrap.
    const auto days = static_cast<std::uint32_t>(DaysSinceEpoch());
    record.Append(static_cast<std::uint8_t>(days >> 8));
    record.Append(static_cast<std::uint8_t>(days));
    record.Append(static_cast<std::uint8_t>(mark));
    record.Append(CheckByte(record, id_text));
}

std::uint8_t CheckByte(const ByteArray& record, std::string_view id_text) {
    std::uint8_t check = RecordByte(record, 0) ^ RecordByte(record, 1) ^ RecordByte(record, 2);
    if (id_text.size() >= CHECKED_ID_CHARACTERS) {
        // The usual case, a 96-bit ID or longer: no position to test against the end.
        for (std::size_t i = 0; i < CHECKED_ID_CHARACTERS; i += 2) {
            check ^= static_cast<std::uint8_t>(
                DIGIT_VALUES.values[static_cast<unsigned char>(id_text[i])] * 16 +
                DIGIT_VALUES.values[static_cast<unsigned char>(id_text[i + 1])]);
        }
        return check;
    }
    for (std::size_t i = 0; i < CHECKED_ID_CHARACTERS; i += 2) {
        check ^= static_cast<std::uint8_t>(DigitAt(id_text, i) * 16 + DigitAt(id_text, i + 1));
    }
    return check;
}

bool VerifySignRecord(const ByteArray& record, std::string_view id_text) {
    return record.Count() >= 4 && CheckByte(record, id_text) == record[3];
}

bool IsAllZero(const ByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

std::string SignDateText(const ByteArray& record) { return SignDateText(record, SignEpoch()); }

std::string SignDateText(const ByteArray& record, std::int64_t sign_epoch) {
    if (record.Count() < 2) {
        return {};
    }
    const std::int64_t days = record[0] * 256 + record[1];
    if (days == 0) {
        return {};
    }
    // 64-bit seconds: counts past 2038-01-19 decode to their own date, not a wrapped one.
    return LocalDateText(sign_epoch + days * SECONDS_PER_DAY);
}

std::string LocalDateText(std::int64_t time_value) {
    const std::optional<std::tm> local = platform::LocalTime(time_value);
    if (!local) {
        return "INCORRECT TIME VALUE [" + HexText(static_cast<std::uint32_t>(time_value)) + "].";
    }
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d", &*local);
    return std::string(text.data(), length);
}

}  // namespace korvel
