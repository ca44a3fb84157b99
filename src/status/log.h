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

// While one of these lives, lines are kept and written together with one call: when
// WriteHeldLogLines is called, or before they would pass 64 KiB. Its end writes nothing: a
// write blocks and is a cancellation point, and a cancelled thread's unwinding cannot leave a
// destructor. Its owner writes the lines before it ends; lines still held when an exception ends
// it go out with the next line. A scan holds the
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
// For a call left without returning, whose holders never ended: lines are written as they come
// again, the held ones with the next.
void StopHoldingLogLines();

}  // namespace korvel
