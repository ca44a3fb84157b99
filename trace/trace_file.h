// Trace files on disk. A trace is read from a regular file alone, and at most
// MAX_TRACE_BYTES of it; it is written to a regular file alone, never through a symlink in its
// place and never waiting on a FIFO or a device.
#pragma once

#include <cstddef>
#include <cstdint>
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
// symlink, a FIFO, a device (on Windows also a device name such as NUL or COM1.trace), a folder
// or a file of several hard links in its place is left alone. The file open for writing, or
// nullptr with what is wrong in `error`.
std::FILE* CreateTraceFile(const std::string& path, std::string& error);

// Closes `file` (from CreateTraceFile) and removes it, when `path` names it still: a trace
// that could not be written in full must not be taken for the session.
void RemoveTraceFile(std::FILE* file, const std::string& path);

// What CreateTraceFile and HeldTraceFile say of a Windows device name in the trace's place.
inline constexpr const char* A_DEVICE_NAME =
    "a device name on Windows; a trace is written to a regular file only";

// True when the last part of `path` is a name Windows takes for a device in any folder: NUL,
// CON, PRN, AUX, COM0 to COM9, LPT0 to LPT9 (also with the superscript digits), CONIN$ and
// CONOUT$, in any case, with any extension and blanks before it ("nul.trace", "Com1 .txt").
bool IsWindowsDeviceName(const std::string& path);

// A file's identity whatever name or link reaches it: device and inode on POSIX, volume serial
// number and file index on Windows.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed); false when it cannot be opened.
bool IdentityOf(const std::string& path, FileIdentity& identity);

// The trace file korvel --record names, held open from before the command until after it: what
// is checked, emptied, read back and removed is that one file, whatever its name comes to name
// meanwhile. Closed when destroyed.
class HeldTraceFile {
  public:
    HeldTraceFile() = default;
    ~HeldTraceFile();
    HeldTraceFile(const HeldTraceFile&) = delete;
    HeldTraceFile& operator=(const HeldTraceFile&) = delete;

    // Opens the file at `path` for reading and writing, creating it when there is none; refuses
    // what CreateTraceFile refuses, with its words. False with what is wrong in `error`.
    bool Open(const std::string& path, std::string& error);
    // Whether Open made the file (there was none).
    bool Created() const { return created_; }
    const FileIdentity& Identity() const { return identity_; }
    // Its whole content, read through the open file, at most MAX_TRACE_BYTES (else TOO_LARGE).
    bool Read(std::string& content, std::string& error) const;
    // Empties it through the open file.
    bool Empty(std::string& error);
    // Whether the path still names this file; false with why not ("...: No such file or
    // directory", or that it names another file).
    bool StillNamed(std::string& why) const;
    // Removes the file when Open made it and the path still names it; otherwise leaves it.
    void RemoveIfMade();

  private:
    std::string path_;
    intptr_t native_ = -1;  // the descriptor, or the Windows handle
    bool created_ = false;
    FileIdentity identity_;
};

// What HeldTraceFile::StillNamed says of a path that names another file than the one held.
inline constexpr const char* NAMES_ANOTHER_FILE =
    "it names another file now than the one the trace was written to";

}  // namespace korvel::trace
