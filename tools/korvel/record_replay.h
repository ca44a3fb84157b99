// korvel --record and --replay: the recording stapi put in front of the SDK before the library
// is loaded, and the simulator's replay checked after the command ran.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"
#include "library_loader.h"
#include "trace_file.h"

namespace korvel::tool {

// What is wrong with the options' --record, --replay and --sdk together, or "".
std::string RecordReplayProblem(const Options& options);

// Before the library is loaded: with --record, opens the trace's file in `trace_file` (made
// when there is none; an existing one only when it is empty or a trace, and never the field
// file, the library or the SDK, and left as it is until EmptyTraceBeforeCommand), loads the
// recording stapi (from the first of RecordLayouts that has it: record/ next to
// korvel, else ../lib/korvel/record/) so that the library binds to it, points it at the SDK
// (--sdk, else the simulator of the same layout: next to korvel, else ../lib/) and the trace,
// and loads that SDK too, for its control functions when it is the simulator. With --replay,
// names the trace for the simulator to replay. On failure returns false with the reason in
// `error`, having removed a trace file it made.
bool PrepareRecordReplay(const Options& options, std::optional<SimControl>& recorded_sdk,
                         trace::HeldTraceFile& trace_file, std::string& error);

// With --record, when everything before the command went well: empties the trace's file, so
// that what it holds afterwards is this command's calls alone. False with why it could not.
bool EmptyTraceBeforeCommand(const Options& options, trace::HeldTraceFile& trace_file,
                             std::string& error);

// After loading: the reason a replay (--replay, or STAPI_SIM_REPLAY) cannot go on: not the
// simulator, or the trace refused; or "".
std::string ReplayLoadProblem(const Options& options, const SimControl& sim);

// After the command: with --record, the exit code `code` becomes a failure when the file the
// trace was written to is not a whole trace (the recorder could not write it in full) or its
// path no longer names it (the recorder removed it, or wrote elsewhere), said in `complaint`.
int RecordOutcome(const Options& options, const trace::HeldTraceFile& trace_file, int code,
                  std::string& complaint);

// After the command: while the simulator replays, the exit code `code` becomes a failure when
// the replay diverged (the simulator has said where) or left recorded calls unmade (said in
// `complaint`).
int ReplayOutcome(const SimControl& sim, int code, std::string& complaint);

}  // namespace korvel::tool
