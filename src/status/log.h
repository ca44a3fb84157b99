// Progress lines on standard output.
#pragma once

#include <string_view>

namespace korvel {

// Writes "** ", the text and a line end to standard output, with no flush of its own.
void LogLine(std::string_view text);

}  // namespace korvel
