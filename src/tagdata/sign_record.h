// The sign record: four bytes in tag memory that say the library signed the tag, with which
// mark and on which day.
//
//   byte 0, 1  days since SignEpoch, big-endian, low 16 bits only (0: no date)
//   byte 2     the low 8 bits of the mark
//   byte 3     CheckByte: XOR of bytes 0-2 and of the first 12 ID bytes
//
// A cleared record is ten zero bytes, of which the first four reach the tag. Day counts and
// date texts follow the host's local time zone through the platform clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/grow_array.h"

namespace korvel {

// The mark that asks for a cleared record instead of a sign record.
inline constexpr std::uint32_t CLEAR_MARK = 0xFFFFFFFFu;

inline constexpr std::int64_t SECONDS_PER_DAY = 86400;

// 2006-01-01 00:00:00 local standard time, in seconds since 1970-01-01 00:00:00 UTC.
std::int64_t SignEpoch();

// Whole days from SignEpoch to now, truncated toward zero (negative before the epoch).
std::int32_t DaysSinceEpoch();

// Replaces the content of `record` by the sign record of the tag with `id_text` for `mark`,
// dated today; for CLEAR_MARK by the cleared record, without reading the clock.
void BuildSignRecord(ByteArray& record, std::string_view id_text, std::uint32_t mark);

// XOR of record bytes 0-2 and of the byte values of the first 24 ID text characters taken in
// pairs. Record bytes, text positions that do not exist and characters that are no upper-case
// hex digit (lower-case letters included) count as 0.
std::uint8_t CheckByte(const ByteArray& record, std::string_view id_text);

// True when the record has its four bytes and byte 3 is the check byte for `id_text`.
bool VerifySignRecord(const ByteArray& record, std::string_view id_text);

// True for an empty array or one of zero bytes only.
bool IsAllZero(const ByteArray& bytes);

// The local date of the record's day, as LocalDateText; empty when the record has fewer than
// two bytes or day count 0.
std::string SignDateText(const ByteArray& record);
// The same with SignEpoch worked out once by the caller: the conversion behind it reads the
// time-zone rules each time, which a survey would otherwise do once per tag.
std::string SignDateText(const ByteArray& record, std::int64_t sign_epoch);

// "YYYY-MM-DD" of the time value in the local zone, or "INCORRECT TIME VALUE [X]." with the
// value's low 32 bits in hexadecimal when it has no local time.
std::string LocalDateText(std::int64_t time_value);

// Byte `index` of the record, 0 past its end, so that no caller reads beyond a short record.
inline std::uint8_t RecordByte(const ByteArray& record, std::uint32_t index) {
    return index < record.Count() ? record[index] : 0;
}

}  // namespace korvel
