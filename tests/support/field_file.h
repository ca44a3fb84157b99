// Field files for the simulator, written by the tests into a private temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "korvel_build_config.h"
#include "temp_dir.h"

namespace korvel::test {

// The accepted prefix the library was built with, and IDs made from it.
inline const std::string PREFIX = KORVEL_ACCEPTED_PREFIX;
// A 12-byte ID text with the accepted prefix, ending in `last` (two hex digits).
inline std::string AcceptedId(const std::string& last) { return PREFIX + "0000000000" + last; }

class FieldFile {
  public:
    // Writes `text` to a new file in a new temporary folder.
    explicit FieldFile(const std::string& text);
    FieldFile(const FieldFile&) = delete;
    FieldFile& operator=(const FieldFile&) = delete;

    const std::string& Path() const { return path_; }
    std::string Read() const;
    // What the folder holds besides the field file (a temporary file left behind, say).
    size_t OtherFiles() const;

  private:
    TempDir folder_;
    std::string path_;
};

// The two memory blocks of a sign record, as a field file writes them ("0491 0188"), for the
// tag `id_text` signed with `mark` on day `days` since 2006-01-01: day count big-endian, mark,
// and the check byte, the XOR of those three bytes and the first 12 ID bytes.
std::string SignedBlocks(const std::string& id_text, uint16_t days, uint8_t mark);

}  // namespace korvel::test
