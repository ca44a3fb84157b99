#include "status/log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "hex.h"

namespace korvel {
namespace {

constexpr std::size_t HELD_LINES_LIMIT = 64 * 1024;

// Lines not yet written. Without a holder it holds one line at a time, put together once and
// written with one call. The library runs on one thread at a time.
char unwritten[HELD_LINES_LIMIT];
std::size_t unwritten_size = 0;
int holders = 0;

void WriteUnwritten() {
    const std::size_t size = unwritten_size;
    if (size != 0) {
        // Counted as written before the write: a thread cancelled inside it leaves stdio with
        // what it took, which is not to be written twice.
        unwritten_size = 0;
        std::fwrite(unwritten, 1, size, stdout);
    }
}

constexpr std::string_view LINE_START = "** ";

// Opens room for a line of `length` bytes, its start and end included, behind the held lines
// (writing them first where it would not fit), and writes its start; returns where the text goes.
inline char* StartHeldLine(std::size_t length) {
    if (unwritten_size + length > HELD_LINES_LIMIT) {
        WriteUnwritten();
    }
    char* out = unwritten + unwritten_size;
    std::memcpy(out, LINE_START.data(), LINE_START.size());
    return out + LINE_START.size();
}

// Ends the line opened by StartHeldLine at `end`, and writes it unless a holder holds lines.
inline void EndHeldLine(char* end, std::size_t length) {
    *end = '\n';
    unwritten_size += length;
    if (holders == 0) {
        WriteUnwritten();
    }
}

// Copies a line's part. Parts are mostly short (a tag's ID text, a fixed phrase): up to 32
// bytes are moved in two overlapping pieces of fixed size, which the compiler does in place of
// a call, and only longer parts go through memcpy.
inline void CopyPart(char* out, std::string_view part) {
    const char* in = part.data();
    const std::size_t n = part.size();
    if (n >= 16 && n <= 32) {
        std::memcpy(out, in, 16);
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = in[i];
        }
    } else {
        std::memcpy(out, in, n);
    }
}

// A line longer than the whole buffer, such as a tag ID of thousands of bytes, is put together
// on its own, still to be written with one call.
void WriteLongLine(const std::string_view* parts, std::size_t count) {
    WriteUnwritten();
    std::string line(LINE_START);
    for (std::size_t i = 0; i < count; ++i) {
        line.append(parts[i]);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The line of `count` parts behind the held lines. A template, so that the usual lines of one
// to three parts get loops of known length: a scan logs one or two lines per tag.
template <std::size_t COUNT>
void PutLine(const std::string_view* parts, std::size_t count = COUNT) {
    std::size_t length = LINE_START.size() + 1;
    for (std::size_t i = 0; i < count; ++i) {
        length += parts[i].size();
    }
    if (length > HELD_LINES_LIMIT) {
        WriteLongLine(parts, count);
        return;
    }
    char* out = StartHeldLine(length);
    for (std::size_t i = 0; i < count; ++i) {
        CopyPart(out, parts[i]);
        out += parts[i].size();
    }
    EndHeldLine(out, length);
}

}  // namespace

void LogLine(std::string_view text) { PutLine<1>(&text); }

void LogLine(std::initializer_list<std::string_view> parts) {
    switch (parts.size()) {
        case 1:
            PutLine<1>(parts.begin());
            return;
        case 2:
            PutLine<2>(parts.begin());
            return;
        case 3:
            PutLine<3>(parts.begin());
            return;
        default:
            PutLine<0>(parts.begin(), parts.size());
    }
}

void LogHexLine(std::string_view text, std::span<const std::uint8_t> bytes) {
    const std::size_t hex_size = bytes.size() * 2;
    const std::size_t length = LINE_START.size() + text.size() + hex_size + 1;
    if (length > HELD_LINES_LIMIT) {
        const std::string hex = HexBytesText(bytes);
        const std::string_view parts[] = {text, hex};
        WriteLongLine(parts, 2);
        return;
    }
    char* out = StartHeldLine(length);
    CopyPart(out, text);
    out += text.size();
    WriteHexBytes(out, bytes);
    EndHeldLine(out + hex_size, length);
}

HeldLogLines::HeldLogLines() { ++holders; }

HeldLogLines::~HeldLogLines() {
    // Not below 0: a call from a signal handler may have stopped the holding of the call it
    // interrupted (StopHoldingLogLines), whose holder then ends here.
    if (holders > 0) {
        --holders;
    }
}

void WriteHeldLogLines() { WriteUnwritten(); }

void StopHoldingLogLines() { holders = 0; }

}  // namespace korvel
