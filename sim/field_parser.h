// The field file format: a line-based text that describes a reader and the tags in its field.
// docs/field-files.md gives the format as users write it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "faults.h"
#include "field_attachment.h"
#include "world.h"

namespace stsim {

struct FieldTag {
    std::optional<std::vector<uint8_t>> id;
    int32_t min_power_db = 0;
    std::vector<Block> memory;
    MemorySpan memory_span;  // where the memory stands on the tag's line, for saving it back
};

struct FieldShortRead {
    int tag = 0;
    uint32_t block = 0;
    uint32_t length = 0;
};

// Everything a field file says, tags named by their index in order of the file.
struct Field {
    std::vector<std::string> lines;
    std::string line_end = "\n";  // what ends the lines: "\n", or "\r" in a file without LF
    std::map<uint32_t, std::vector<uint8_t>> parameters;  // only those the file sets
    uint32_t reader_from_call = 1;
    std::vector<FieldTag> tags;
    std::map<uint32_t, InventoryFault> inventory_faults;
    std::vector<BlockFault> block_faults;
    std::vector<FieldShortRead> short_reads;
    std::set<uint32_t> allocate_faults;
    std::map<uint32_t, int32_t> parameter_read_faults;
    std::set<uint32_t> parameters_read_without_data;
    std::set<uint32_t> parameter_writes_refused;
    std::set<uint32_t> free_data_kept;  // fault free-data call N
};

struct FieldError {
    size_t line = 0;  // 1-based
    std::string message;
};

// Parses a whole file. Either everything in it is valid and `field` holds it, or `error` says
// what is wrong on which line.
bool ParseField(std::string_view text, Field& field, FieldError& error);

}  // namespace stsim
