// The field file a world was loaded from, kept so that tag memory can be written back into it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace stsim {

// Where a tag's memory stands on its line: [begin, end) covers "memory" and its blocks. With no
// memory on the line, begin == end is where " memory ..." goes (after the line's last word).
struct MemorySpan {
    size_t line = 0;
    size_t begin = 0;
    size_t end = 0;
    bool present = false;
};

struct FieldAttachment {
    std::string path;
    std::vector<std::string> lines;        // the file split at '\n'; joining with '\n' rebuilds it
    std::map<int, MemorySpan> tag_memory;  // world tag index -> its memory on the file's lines
};

}  // namespace stsim
