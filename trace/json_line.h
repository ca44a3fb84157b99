// The JSON that trace lines are made of, as nlohmann's JSON library holds it: objects keep
// their members in the order they were written. Traces never hold fractions; the reader
// refuses them, and integers out of the 64-bit signed range.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace korvel::trace {

using Value = nlohmann::ordered_json;

// Whether `a` and `b` are the same value, objects alike whatever the order of their members.
bool SameValue(const Value& a, const Value& b);

// One line of compact JSON, without the line end, valid UTF-8 whatever the texts hold: bytes
// of a text outside UTF-8 are written as the characters U+EF80..U+EFFF (U+EF00 + the byte),
// and a text's own characters of that range byte by byte the same way.
std::string ToLine(const Value& value);

// The most a trace line may hold, far beyond what a recording writes (an inventory of 65535
// tags with IDs of 64 bytes is under 12 MiB and 262,145 values), and what keeps a line's
// values in memory proportional to the line: each is refused before its value is built. (The
// values of a line bound its members anyway; their own bound is looser than a trace needs.)
inline constexpr size_t MAX_LINE_BYTES = size_t{16} << 20;
inline constexpr size_t MAX_LINE_VALUES = 65535 * 4 + 64;
inline constexpr size_t MAX_MEMBERS = 131072;              // of one object
inline constexpr size_t MAX_ELEMENTS = 65536;              // of one array
inline constexpr size_t MAX_TEXT_BYTES = size_t{1} << 20;  // of one text or member name

// Parses exactly one value filling `text` (blanks around it allowed), taking the characters
// U+EF80..U+EFFF of its texts back as bytes; raw bytes outside UTF-8 are read as they are.
// Refuses a NUL byte, a member twice in one object, fractions, integers beyond 64 bits,
// nesting deeper than a trace needs and anything beyond the bounds above, and says running out
// of memory as a refusal too. On failure returns false with "column N: what is wrong".
bool ParseLine(std::string_view text, Value& value, std::string& error);

// Empties `value` from its leaves up, so that destroying it allocates nothing: nlohmann's
// destructor moves the children of a container that still has some into a vector it
// allocates, and a failed allocation there ends the program.
void Dismantle(Value& value) noexcept;

// The member `key` of an object, or nullptr (also for a value that is no object).
const Value* Find(const Value& object, std::string_view key);

}  // namespace korvel::trace
