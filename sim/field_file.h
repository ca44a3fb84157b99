// Loading a field file into the world and attaching it for saving tag memory back.
#pragma once

#include <string>

namespace stsim {

// Replaces the world by the field file at `path`. On failure returns false with
// "FILE:LINE: what is wrong" (or "FILE: ..." when the file cannot be read) in `error`, and the
// world is as it was.
bool LoadFieldFile(const std::string& path, std::string& error);

}  // namespace stsim
