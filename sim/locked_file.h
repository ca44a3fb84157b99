// Reading and replacing a file that several processes share: every access holds a lock on the
// file, a replacement is written to a fresh temporary next to the real file and renamed over
// it, so readers see the old file or the new one, never a mix. The only operating-system code
// of the simulator.
#pragma once

#include <functional>
#include <string>

namespace stsim {

// Makes the new content from the current one; false with the reason in `error` leaves the
// file alone.
using ContentChange =
    std::function<bool(const std::string& current, std::string& replacement, std::string& error)>;

// Reads the file at `path` while no replacement is under way, and removes the temporaries that
// killed replacements left behind. False with the reason in `error` when it cannot be read or
// is not a regular file.
bool ReadSharedFile(const std::string& path, std::string& content, std::string& error);

// Holds an exclusive lock on the real file behind `path` (symlinks resolved) for the whole
// read-modify-write: reads the current content, lets `change` make the new one, writes it to a
// temporary of a unique name in the real file's folder with the file's mode and owner, syncs
// it, renames it over the file and syncs the folder. A read-only file, one with several hard
// links, or one whose owner cannot be kept is refused. On failure returns false with the
// reason in `error`, and the file is as it was.
bool ReplaceSharedFile(const std::string& path, const ContentChange& change, std::string& error);

// The prefix of the temporaries of `file_name` ("field.txt.saving."); a random suffix follows.
std::string TemporaryPrefix(const std::string& file_name);

}  // namespace stsim
