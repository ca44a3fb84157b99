// The text of a field file with new memory for one tag line: the pure half of saving, which
// touches no file and no world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "world.h"

namespace stsim {

// Puts `blocks` into `memory` from block `start` on; the caller has checked that they fit.
void OverwriteBlocks(std::vector<Block>& memory, uint32_t start, const std::vector<Block>& blocks);

// `current` with `blocks` written from block `start` on into the memory of its tag line `tag`
// (0 for the first "tag" line); every other byte stays. The line must still be the tag that
// was loaded: the same ID and `block_count` blocks. `memory` receives the tag's whole memory.
// False with the reason in `error` when the text no longer parses or the line has changed.
bool RewriteTagLine(const std::string& current, int tag,
                    const std::optional<std::vector<uint8_t>>& id, size_t block_count,
                    uint32_t start, const std::vector<Block>& blocks, std::vector<Block>& memory,
                    std::string& replacement, std::string& error);

}  // namespace stsim
