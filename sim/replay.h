// Starting the replay of a recorded trace (replay_backend.h answers its calls).
#pragma once

#include <string>

namespace stsim {

// Replaces the world by a replay of the trace file at `path`, or says in `error` why not and
// leaves the world as it was.
bool StartReplay(const std::string& path, std::string& error);

}  // namespace stsim
