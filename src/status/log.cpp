#include "status/log.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace korvel {
namespace {

constexpr std::size_t HELD_LINES_LIMIT = 64 * 1024;

// Lines not yet written. Without a holder it holds one line at a time, put together once and
// written with one call. The library runs on one thread at a time.
char unwritten[HELD_LINES_LIMIT];
std::size_t unwritten_size = 0;
int holders = 0;

void WriteUnwritten() {
    if (unwritten_size != 0) {
        std::fwrite(unwritten, 1, unwritten_size, stdout);
        unwritten_size = 0;
    }
}

constexpr std::string_view LINE_START = "** ";

}  // namespace

void LogLine(std::string_view text) { LogLine({text}); }

void LogLine(std::initializer_list<std::string_view> parts) {
    std::size_t length = LINE_START.size() + 1;
    for (std::string_view part : parts) {
        length += part.size();
    }
    if (length > HELD_LINES_LIMIT) {
        // A line longer than the whole buffer, such as a tag ID of thousands of bytes, is put
        // together on its own, still to be written with one call.
        WriteUnwritten();
        std::string line(LINE_START);
        for (std::string_view part : parts) {
            line.append(part);
        }
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
        return;
    }
    if (unwritten_size + length > HELD_LINES_LIMIT) {
        WriteUnwritten();
    }
    char* out = unwritten + unwritten_size;
    std::memcpy(out, LINE_START.data(), LINE_START.size());
    out += LINE_START.size();
    for (std::string_view part : parts) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    *out = '\n';
    unwritten_size += length;
    if (holders == 0) {
        WriteUnwritten();
    }
}

HeldLogLines::HeldLogLines() { ++holders; }

HeldLogLines::~HeldLogLines() {
    if (--holders == 0) {
        WriteUnwritten();
    }
}

void WriteHeldLogLines() { WriteUnwritten(); }

}  // namespace korvel
