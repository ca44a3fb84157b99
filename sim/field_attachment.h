// The field file a world was loaded from, kept so that tag memory can be written back into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace stsim {

// Where a tag's memory stands on its line: [begin, end) covers "memory" and its blocks. With no
// memory on the line, begin == end is where " memory ..." goes (after the line's last word).
struct MemorySpan {
    size_t line = 0;
    size_t begin = 0;
    size_t end = 0;
    bool present = false;
};

// Other processes may change the file after it was loaded, so a save reads it again rather
// than keeping its lines here.
struct FieldAttachment {
    std::string path;
    size_t tags_in_file = 0;  // world tags 0 .. tags_in_file - 1 are the file's tag lines
    // Why the last save failed, as stderr was told: a write the library retries fails the same
    // way each time, and once is enough to say so.
    std::string save_failure;
};

// The field file the world was loaded from, while one is: field_file.cpp attaches it when it
// loads the file, field_save.cpp saves tag memory into it under its lock, a reset detaches it.
std::optional<FieldAttachment>& AttachedField();

}  // namespace stsim
