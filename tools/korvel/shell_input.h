// The shell's input, one line at a time in memory bounded by the longest line it takes, with a
// read error told apart from the end of input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace korvel::tool {

// Far more than any command line of the shell (an ID of 128 digits, a mark, options).
inline constexpr std::size_t MAX_SHELL_LINE_BYTES = 65536;

enum class LineRead {
    LINE,      // `line` holds the next line, without its line end
    END,       // the input ended (a last line without a line end came before as a LINE)
    TOO_LONG,  // a line longer than MAX_SHELL_LINE_BYTES: nothing of it is kept
    FAILED,    // the input could not be read; `error` says why
};

LineRead ReadShellLine(std::FILE* input, std::string& line, std::string& error);

}  // namespace korvel::tool
