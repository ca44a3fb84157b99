// The simulator's own statuses with their names and a short phrase for the call log.
#pragma once

#include <cstdint>
#include <string>

namespace stsim {

// "STSIM_STATUS_BAD_BLOCK", or nullptr for a status that is not the simulator's.
const char* StatusName(int32_t status);

// How the call log shows a status: "1", "104 (bad block)", or "9" for a status a fault chose.
std::string StatusText(int32_t status);

}  // namespace stsim
