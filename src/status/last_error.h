// The last status and error text that GetError reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "status/status_table.h"

namespace korvel {

// Status of the last failure, or STATUS_SUCCESS. An SDK status is stored as it came.
extern std::int32_t LastStatus;
// Text of the last failure in Windows-1251 bytes; empty after success.
extern std::string LastErrorText;

// Replaces both at once.
void SetFailure(std::int32_t status, std::string_view text);

}  // namespace korvel
