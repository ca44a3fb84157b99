// Progress lines on standard output.
#pragma once

#include <initializer_list>
#include <string_view>

namespace korvel {

// Writes "** ", the text and a line end to standard output, with no flush of its own.
void LogLine(std::string_view text);
// The same for a text given in parts, joined without separators: LogLine({"Tag: ", id_text}).
void LogLine(std::initializer_list<std::string_view> parts);

}  // namespace korvel
