// Replacing a file's content so that readers see either the old file or the new one, never a
// mix: write a temporary file next to it, then rename it over. The only operating-system code
// of the simulator.
#pragma once

#include <string>

namespace stsim {

// On failure returns false with the reason in `error`; the old file is then left as it was.
bool ReplaceFileAtomically(const std::string& path, const std::string& content, std::string& error);

}  // namespace stsim
