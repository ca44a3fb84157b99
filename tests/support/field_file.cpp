/*
 * Keeps one field file in a temporary folder of its own, and formats a tag's sign record as the
 * memory text such a file holds.
 */
#include "field_file.h"

#include <cstdio>

namespace korvel::test {

// folder_ must stay declared before path_: members initialise in that order, and the file needs
// its folder.
FieldFile::FieldFile(const std::string& text)
    : path_(WriteFile(folder_.Path(), "field.txt", text)) {}

std::string FieldFile::Read() const { return ReadFile(path_); }

size_t FieldFile::OtherFiles() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        count += entry.path() != path_ ? 1 : 0;
    }
    return count;
}

std::string SignedBlocks(const std::string& id_text, uint16_t days, uint8_t mark) {
    const uint8_t high = static_cast<uint8_t>(days >> 8);
    const uint8_t low = static_cast<uint8_t>(days & 0xFF);
    uint8_t check = high ^ low ^ mark;
    // Needs at least 24 hex digits; on a shorter text substr or stoul throws.
    for (size_t i = 0; i < 24; i += 2) {
        check ^= static_cast<uint8_t>(std::stoul(id_text.substr(i, 2), nullptr, 16));
    }
    char blocks[16];
    std::snprintf(blocks, sizeof blocks, "%02X%02X %02X%02X", high, low, mark, check);
    return blocks;
}

}  // namespace korvel::test
