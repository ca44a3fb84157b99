// The library's own status values. Any other status is an SDK status, kept unchanged.
#pragma once

#include <cstdint>

#include "korvel.h"

namespace korvel {

inline constexpr std::int32_t STATUS_SUCCESS = KORVEL_STATUS_SUCCESS;
inline constexpr std::int32_t STATUS_NO_READER = KORVEL_STATUS_NO_READER;
inline constexpr std::int32_t STATUS_TAG_NOT_FOUND = KORVEL_STATUS_TAG_NOT_FOUND;
inline constexpr std::int32_t STATUS_BAD_POWER = KORVEL_STATUS_BAD_POWER;

}  // namespace korvel
