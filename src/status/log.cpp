#include "status/log.h"

#include <cstdio>
#include <string>

namespace korvel {
namespace {

constexpr std::size_t HELD_LINES_LIMIT = 64 * 1024;

// Lines not yet written. Without holding it holds one line at a time, put together once and
// written with one call; its storage is kept for the next line. The library runs on one thread
// at a time.
std::string& Unwritten() {
    static std::string lines;
    return lines;
}

int holders = 0;

void WriteUnwritten() {
    std::string& lines = Unwritten();
    if (!lines.empty()) {
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        lines.clear();
    }
}

}  // namespace

void LogLine(std::string_view text) { LogLine({text}); }

void LogLine(std::initializer_list<std::string_view> parts) {
    std::string& lines = Unwritten();
    lines.append("** ");
    for (std::string_view part : parts) {
        lines.append(part);
    }
    lines.push_back('\n');
    if (holders == 0 || lines.size() >= HELD_LINES_LIMIT) {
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
