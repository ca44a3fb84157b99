// Loading a field file into the world and attaching it for saving tag memory back.
#pragma once

#include <string>

namespace stsim {

// Replaces the world by the field file at `path`. On failure returns false with
// "FILE:LINE: what is wrong" (or "FILE: ..." when the file cannot be read) in `error`, and the
// world is as it was. A file that loads but holds more than an inventory can list leaves a
// warning saying so in `warning` (empty otherwise).
bool LoadFieldFile(const std::string& path, std::string& error, std::string& warning);

}  // namespace stsim
