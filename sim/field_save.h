// Writing tag memory, and saving it back into the attached field file first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world.h"

namespace stsim {

// Writes `blocks` into the memory of world tag `tag` from block `start` on. When the tag has a
// line in the attached field file, the file is re-read under its lock, only that line's memory
// changes, and the file is replaced; the world's tag then holds the memory the file now has. A
// save that cannot be made returns false with the reason in `error`, and the world and the file
// keep what they had.
bool WriteTagMemory(int tag, uint32_t start, const std::vector<Block>& blocks, std::string& error);

}  // namespace stsim
