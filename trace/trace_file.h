// Trace files on disk. A trace is read from a regular file alone, and at most
// MAX_TRACE_BYTES of it; it is written to a regular file alone, never through a symlink in its
// place and never waiting on a FIFO or a device.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace korvel::trace {

// More than any recorded session needs; a larger file is refused before it fills the memory.
inline constexpr std::size_t MAX_TRACE_BYTES = std::size_t{256} << 20;  // TOO_LARGE says it

// What ReadTraceBytes says of a file it does not read.
inline constexpr const char* NOT_A_TRACE_FOLDER =
    "cannot read the file: it is a directory, not a trace";
inline constexpr const char* NOT_A_TRACE_FILE =
    "cannot read the file: it is not a regular file, not a trace";
inline constexpr const char* TOO_LARGE =
    "cannot read the file: it is larger than 256 MiB, more than a trace holds";

// The whole content of the trace file at `path`. False with what is wrong in `error`
// ("cannot read the file: ...", without the path).
bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error);

// Creates the trace file at `path`, or empties it when it is a regular file of one name. A
// symlink, a FIFO, a device, a folder or a file of several hard links in its place is left
// alone. The file open for writing, or nullptr with what is wrong in `error`.
std::FILE* CreateTraceFile(const std::string& path, std::string& error);

// Closes `file` (from CreateTraceFile) and removes it, when `path` names it still: a trace
// that could not be written in full must not be taken for the session.
void RemoveTraceFile(std::FILE* file, const std::string& path);

}  // namespace korvel::trace
