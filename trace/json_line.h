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

// Parses exactly one value filling `text` (blanks around it allowed), taking the characters
// U+EF80..U+EFFF of its texts back as bytes; raw bytes outside UTF-8 are read as they are.
// Refuses a member twice in one object, fractions, integers beyond 64 bits and nesting
// deeper than a trace needs. On failure returns false with "column N: what is wrong".
bool ParseLine(std::string_view text, Value& value, std::string& error);

// The member `key` of an object, or nullptr (also for a value that is no object).
const Value* Find(const Value& object, std::string_view key);

}  // namespace korvel::trace
