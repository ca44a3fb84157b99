// What stsim_reset clears, and every load of a new world before it fills it in.
#pragma once

namespace stsim {

// An empty world with default parameters, no faults, nothing handed out, an empty call log and
// no attached field file, answered by the world backend. Whether calls are logged stays as it
// was.
void ResetWorld();

}  // namespace stsim
