#include "shell_input.h"

#include <cerrno>
#include <cstring>

namespace korvel::tool {

LineRead ReadShellLine(std::FILE* input, std::string& line, std::string& error) {
    line.clear();
    errno = 0;
    for (;;) {
        const int c = std::getc(input);
        if (c == '\n') {
            return LineRead::LINE;
        }
        if (c == EOF) {
            if (std::ferror(input) != 0) {
                error = errno != 0 ? std::strerror(errno) : "read error";
                return LineRead::FAILED;
            }
            return line.empty() ? LineRead::END : LineRead::LINE;
        }
        if (line.size() == MAX_SHELL_LINE_BYTES) {
            line.clear();
            return LineRead::TOO_LONG;
        }
        line += static_cast<char>(c);
    }
}

}  // namespace korvel::tool
