// korvel --record and --replay: the recording stapi put in front of the SDK before the library
// is loaded, and the simulator's replay checked after the command ran.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "library_loader.h"

namespace korvel::tool {

// What is wrong with the options' --record, --replay and --sdk together, or "".
std::string RecordReplayProblem(const Options& options);

// Before the library is loaded: with --record, loads the recording stapi (from the first of
// platform::RecordLayouts that has it: record/ next to korvel, else ../lib/korvel/record/) so
// that the library binds to it, points it at the SDK (--sdk, else the simulator of the same
// layout: next to korvel, else ../lib/) and the trace, and loads that SDK too, for its control
// functions when it is the simulator. With --replay, names the trace for the simulator to replay.
// On failure returns false with the reason in `error`.
bool PrepareRecordReplay(const Options& options, std::optional<SimControl>& recorded_sdk,
                         std::string& error);

// After loading: the reason a replay (--replay, or STAPI_SIM_REPLAY) cannot go on: not the
// simulator, or the trace refused; or "".
std::string ReplayLoadProblem(const Options& options, const SimControl& sim);

// After the command: with --record, the exit code `code` becomes a failure when the trace is
// not a whole trace (the recorder could not write it in full), said in `complaint`.
int RecordOutcome(const Options& options, int code, std::string& complaint);

// After the command: while the simulator replays, the exit code `code` becomes a failure when
// the replay diverged (the simulator has said where) or left recorded calls unmade (said in
// `complaint`).
int ReplayOutcome(const SimControl& sim, int code, std::string& complaint);

}  // namespace korvel::tool
