// Progress lines on standard output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace korvel {

// Writes "** ", the text and a line end to standard output, with no flush of its own.
void LogLine(std::string_view text);
// The same for a text given in parts, joined without separators: LogLine({"Tag: ", id_text}).
void LogLine(std::initializer_list<std::string_view> parts);
// The text followed by the bytes in hexadecimal, two upper-case digits each, written straight
// into the line: a scan's "Tag: " line of an entry whose ID text it needs for nothing else.
void LogHexLine(std::string_view text, std::span<const std::uint8_t> bytes);

// While one of these lives, lines are kept and written together with one call: when the last
// one ends, when WriteHeldLogLines is called, or before they would pass 64 KiB. A scan holds the
// lines of its walk over the list, where many lines follow each other with no SDK call between;
// whoever makes an SDK call inside the walk writes the held lines first, so that every line
// is out before the reader is asked for anything, as it is without holding.
class HeldLogLines {
  public:
    HeldLogLines();
    ~HeldLogLines();
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;
};
void WriteHeldLogLines();

}  // namespace korvel
