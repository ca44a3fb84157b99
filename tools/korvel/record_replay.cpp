#include "record_replay.h"

#include <cstdio>
#include <cstdlib>

#include "checked_input.h"
#include "environment.h"
#include "environment_names.h"
#include "files.h"
#include "output.h"
#include "trace_file.h"
#include "trace_format.h"

namespace korvel::tool {

std::vector<RecordLayout> RecordLayouts(const std::string& executable_directory) {
    std::vector<RecordLayout> layouts = {{executable_directory + "/record", executable_directory}};
#if defined(KORVEL_BIN_TO_LIB)
    const std::string library_directory = executable_directory + "/" + KORVEL_BIN_TO_LIB;
    layouts.push_back({library_directory + "/korvel/record", library_directory});
#endif
    return layouts;
}

std::optional<RecordLayout> FindRecordLayout(std::string& error) {
    std::string looked_at;
    for (const RecordLayout& layout : RecordLayouts(ExecutableDirectory())) {
        const std::string recorder = layout.recorder_directory + "/" + SDK_FILE_NAME;
        if (platform::FileExists(recorder)) {
            return layout;
        }
        looked_at += (looked_at.empty() ? "" : " or ") + Printable(recorder);
    }
    error = "cannot load the recording stapi: there is none at " + looked_at;
    return std::nullopt;
}

namespace {

// Why the existing file `trace_file` must not take the trace, or "": it is one of the files
// the command itself reads, or holds something other than a trace (korvel replaces only what
// a recording made).
std::string NotToBeReplaced(const trace::HeldTraceFile& trace_file, const std::string& library,
                            const std::string& sdk) {
    const struct {
        std::string path;
        const char* what;
    } kept[] = {
        {korvel::platform::EnvironmentValue(korvel::platform::SIM_FIELD_VARIABLE),
         "the field file"},
        {library, "the library"},
        {sdk, "the SDK"},
    };
    for (const auto& file : kept) {
        trace::FileIdentity identity;
        if (!file.path.empty() && trace::IdentityOf(file.path, identity) &&
            identity == trace_file.Identity()) {
            return std::string("it is ") + file.what + " korvel would use; a trace goes elsewhere";
        }
    }
    std::string content;
    std::string error;
    if (!trace_file.Read(content, error)) {
        return error;
    }
    trace::Trace header;
    if (!content.empty() &&
        !trace::ParseTrace(content.substr(0, content.find('\n')), header, error)) {
        return "it holds something other than a trace; korvel replaces only a trace or an "
               "empty file";
    }
    return "";
}

}  // namespace

bool OpenTraceToRecord(const std::string& path, const std::string& library, const std::string& sdk,
                       trace::HeldTraceFile& trace_file, std::string& error) {
    // Opened before the command, so that a path the recorder would refuse is said before it
    // runs; held open, so that what is read back afterwards is the file checked now.
    std::string why;
    if (!trace_file.Open(path, why) ||
        (!trace_file.Created() && !(why = NotToBeReplaced(trace_file, library, sdk)).empty())) {
        error = "cannot write the trace " + Printable(path) + ": " + why;
        return false;
    }
    return true;
}

std::string RecordReplayProblem(const Options& options, bool sdk_alone) {
    if (!options.record.empty() && !options.replay.empty()) {
        return "--record and --replay do not go together";
    }
    if (sdk_alone && !options.sdk.empty() && !options.replay.empty()) {
        return "--replay answers from the trace; leave out --sdk";
    }
    if (!sdk_alone && !options.sdk.empty() && options.record.empty()) {
        return "--sdk names the SDK to record; it goes with --record";
    }
    if (!options.replay.empty() && !options.field.empty()) {
        return "--replay answers from the trace; leave out --field";
    }
    return "";
}

bool PrepareRecordReplay(const Options& options, std::optional<SimControl>& recorded_sdk,
                         trace::HeldTraceFile& trace_file, std::string& error) {
    if (!options.replay.empty()) {
        korvel::platform::SetEnvironment(korvel::platform::SIM_REPLAY_VARIABLE, options.replay);
        return true;
    }
    if (options.record.empty()) {
        return true;
    }
    std::string why;
    const std::optional<RecordLayout> layout = FindRecordLayout(error);
    if (!layout) {
        return false;
    }
    const std::string recorder = layout->recorder_directory + "/" + SDK_FILE_NAME;
    const std::string sdk =
        options.sdk.empty() ? layout->sdk_directory + "/" + SDK_FILE_NAME : options.sdk;
    if (!OpenTraceToRecord(options.record, LibraryPath(options.library), sdk, trace_file, error)) {
        return false;
    }
    korvel::platform::SetEnvironment(korvel::platform::RECORD_SDK_VARIABLE, sdk);
    korvel::platform::SetEnvironment(korvel::platform::RECORD_TRACE_VARIABLE, options.record);
    // Loaded first, the recording stapi is the stapi the library's import binds to.
    if (LoadSharedLibrary(recorder, why) == nullptr) {
        trace_file.RemoveIfMade();
        error = "cannot load the recording stapi: " + Printable(why);
        return false;
    }
    // The same SDK the recording stapi loads on its first call: loading it here as well only
    // counts it twice, and gives its control functions when it is the simulator. A field file
    // it refuses is reported after loading, as without --record.
    std::optional<SilencedStderr> quiet;
    if (!korvel::platform::EnvironmentValue(korvel::platform::SIM_FIELD_VARIABLE).empty()) {
        quiet.emplace();
    }
    void* real = LoadSharedLibrary(sdk, why);
    if (real == nullptr) {
        trace_file.RemoveIfMade();
        error = "cannot load the SDK to record: " + Printable(why);
        return false;
    }
    recorded_sdk = BindSimControl(real);
    return true;
}

std::string ReplayLoadProblem(const Options& options, const SimControl& sim) {
    if (!sim.Replays()) {
        return options.replay.empty() ? ""
                                      : "korvel: --replay needs the stapi simulator; the SDK "
                                        "behind the library is another one";
    }
    if (const char* refused = sim.replay_error(); refused != nullptr) {
        return "error: trace refused: " + Printable(refused);
    }
    return "";
}

bool EmptyTraceBeforeCommand(const Options& options, trace::HeldTraceFile& trace_file,
                             std::string& error) {
    if (options.record.empty() || trace_file.Empty(error)) {
        return true;
    }
    error = "cannot write the trace " + Printable(options.record) + ": " + error;
    return false;
}

int RecordOutcome(const Options& options, const trace::HeldTraceFile& trace_file, int code,
                  std::string& complaint) {
    if (options.record.empty()) {
        return code;
    }
    // Empty, and still under its name: the command made no SDK call. Gone: the recorder removed
    // a trace it could not write in full (and said why). Another file under the name: the
    // recorder, which opens the path on the first call, did not write this one.
    std::string content;
    std::string error;
    trace::Trace recorded;
    if (!trace_file.StillNamed(error) || !trace_file.Read(content, error)) {
        error = options.record + ": " + error;
    } else if (content.empty() || trace::ParseTrace(content, recorded, error)) {
        return code;
    }
    complaint = "korvel: --record: the trace was not written in full: " + Printable(error);
    return code == 0 ? 1 : code;
}

int ReplayOutcome(const SimControl& sim, int code, std::string& complaint) {
    StsimReplay state{};
    if (!sim.Replays() || sim.replay_state(&state) == 0) {
        return code;
    }
    if (state.divergence != 0) {
        return code == 0 ? 1 : code;
    }
    if (state.answered < state.calls) {
        complaint = "korvel: replay: the trace has " + std::to_string(state.calls) +
                    " calls and only the first " + std::to_string(state.answered) + " were made";
        return code == 0 ? 1 : code;
    }
    return code;
}

}  // namespace korvel::tool
