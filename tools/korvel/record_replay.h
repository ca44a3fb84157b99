// korvel --record and --replay: the recording stapi put in front of the SDK before the library
// is loaded, and the simulator's replay checked after the command ran.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "library_loader.h"
#include "trace_file.h"

namespace korvel::tool {

// What is wrong with the options' --record, --replay and --sdk together, or "". `sdk_alone`:
// the command (probe) loads the SDK itself, so --sdk needs no --record.
std::string RecordReplayProblem(const Options& options, bool sdk_alone = false);

// Where korvel --record finds the recording stapi, and the SDK it records when --sdk is not
// given: a directory for each and the stapi file in both.
struct RecordLayout {
    std::string recorder_directory;
    std::string sdk_directory;
};

// The layouts to try, in order, for korvel in `executable_directory`: the build tree's
// (record/ and the simulator beside korvel), then where the install rules put libraries apart
// from bin/ (POSIX: lib/korvel/record/ and lib/, reached from bin/ as the tool's run path is),
// the installed tree's. On Windows the install keeps the build tree's layout.
std::vector<RecordLayout> RecordLayouts(const std::string& executable_directory);

// The first of RecordLayouts that has the recording stapi; none, with the places looked at in
// `error`.
std::optional<RecordLayout> FindRecordLayout(std::string& error);

// Opens the file at `path` in `trace_file` to take the trace of a recording of the SDK at
// `sdk`: made when there is none; an existing one only when it is empty or a trace, and never
// the field file, the library or the SDK; left as it is until emptied. False with the reason in
// `error`.
bool OpenTraceToRecord(const std::string& path, const std::string& library, const std::string& sdk,
                       trace::HeldTraceFile& trace_file, std::string& error);

// Until the command runs, a failure takes back the trace file made for it.
struct TraceRemovedUnlessRun {
    trace::HeldTraceFile& file;
    bool run = false;
    ~TraceRemovedUnlessRun() {
        if (!run) {
            file.RemoveIfMade();
        }
    }
};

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
