// Opening and closing the reader.
#pragma once

#include <cstdint>

namespace korvel {

// Pause after every failed discovery attempt: the SDK needs a moment before devices re-enumerate.
inline constexpr std::uint32_t DISCOVERY_PAUSE_MS = 100;

}  // namespace korvel
