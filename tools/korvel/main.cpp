// korvel: a host for libKorvel on the command line. It loads the library at run time, binds
// its twelve exports by name and does everything through them, so whatever it can do, any
// host can do with the exported interface alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "checked_input.h"
#include "command_line.h"
#include "commands.h"
#include "demo.h"
#include "environment.h"
#include "environment_names.h"
#include "generated_docs.h"
#include "guarded_buffer.h"
#include "json.h"
#include "korvel_build_config.h"
#include "library_loader.h"
#include "output.h"
#include "probe_command.h"
#include "reader.h"
#include "record_replay.h"
#include "session.h"
#include "shell.h"
#include "terminal.h"
#include "trace.h"
#include "trace_show.h"

namespace korvel::tool {
namespace {

int UsageFailure(const std::string& problem, const std::string& usage) {
    const std::string text = "korvel: " + problem + "\n" + usage + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 2;
}

// For what main prints itself: a text that did not reach standard output is a failure.
int PrintedOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : FailedWrite("standard output");
}

// A standard stream its caller closed would be taken over by the first file opened: the null
// device that hides the library's log would become standard output and swallow every result,
// a field file would become the shell's input. So this runs before anything opens a file.
// Closed input reads as empty; closed output or error is a failure, as a full disk is (and
// with standard error closed nobody can be told).
int CheckStandardStreams() {
    if (!platform::IsOpen(platform::STANDARD_INPUT)) {
        const int null = platform::OpenNullInput();
        if (null > platform::STANDARD_INPUT) {
            platform::Redirect(null, platform::STANDARD_INPUT);
            platform::Close(null);
        }
    }
    if (!platform::IsOpen(platform::STANDARD_ERROR)) {
        return 1;
    }
    return platform::IsOpen(platform::STANDARD_OUTPUT) ? 0 : FailedWrite("standard output", EBADF);
}

// Options that only our simulator can serve; a real SDK has no control functions.
std::string UnsupportedOption(const Options& options, const SimControl& sim) {
    if (!options.field.empty() && !sim.ReportsField()) {
        return "--field needs the stapi simulator; the SDK behind the library is another one";
    }
    if (options.trace && !sim.Traces()) {
        return "--trace needs the stapi simulator; the SDK behind the library is another one";
    }
    return "";
}

// With a field file or a trace to replay named, whatever the simulator prints while loading is
// about that file, and korvel reports its error itself after loading: once is enough.
std::optional<LoadedLibrary> LoadQuietlyAboutField(const Options& options, std::string& error) {
    std::optional<SilencedStderr> quiet;
    if (!korvel::platform::EnvironmentValue(korvel::platform::SIM_FIELD_VARIABLE).empty() ||
        !korvel::platform::EnvironmentValue(korvel::platform::SIM_REPLAY_VARIABLE).empty()) {
        quiet.emplace();
    }
    return LoadKorvelLibrary(LibraryPath(options.library), error);
}

int RunLoaded(const Options& options, const Request& request, Output& output);
int RunSession(const Options& options, const Request& request, Output& output, const KorvelApi& api,
               const SimControl& sim);

int Run(const Options& options, const Request& request) {
    const CommandKind kind = request.command->kind;
    if (kind == CommandKind::QUIT) {
        return UsageFailure("quit ends a shell session; there is none to end",
                            "usage: korvel shell");
    }
    if (kind == CommandKind::DEMO && !options.field.empty()) {
        return UsageFailure("demo runs on the built-in field; leave out --field",
                            "usage: korvel demo");
    }
    if (kind == CommandKind::DEMO && options.json) {
        return UsageFailure("demo is a tour for people; use the commands with --json",
                            "usage: korvel demo");
    }
    if (const std::string problem = RecordReplayProblem(options, kind == CommandKind::PROBE);
        !problem.empty()) {
        return UsageFailure(problem, SHORT_USAGE);
    }
    if (kind == CommandKind::TRACE) {
        return ShowTrace(request.file, options.json);
    }

    // The simulator picks its field when it is loaded, so this comes before loading.
    if (kind == CommandKind::DEMO) {
        korvel::platform::UnsetEnvironment(korvel::platform::SIM_FIELD_VARIABLE);
    } else if (!options.field.empty()) {
        korvel::platform::SetEnvironment(korvel::platform::SIM_FIELD_VARIABLE, options.field);
    }

    // Progress is for people watching a terminal; scripts and --json get none of it.
    const bool progress =
        !options.json && !options.quiet && platform::IsTerminal(platform::STANDARD_ERROR);
    Output output(options.json ? Format::JSON : Format::HUMAN, options.log, progress);
    try {
        // The probe calls the SDK itself and loads no library.
        return output.Outcome(kind == CommandKind::PROBE ? RunProbeCommand(options, request, output)
                                                         : RunLoaded(options, request, output));
    } catch (const BufferUnavailable& failure) {
        output.ErrorLine("korvel: " + std::string(failure.what()));
    } catch (const std::bad_alloc&) {
        output.ErrorLine("korvel: out of memory");
    }
    return output.Outcome(1);
}

int RunLoaded(const Options& options, const Request& request, Output& output) {
    const std::string command(request.command->name);
    std::string error;
    // With --record, the simulator's control functions come from the SDK being recorded.
    std::optional<SimControl> recorded_sdk;
    trace::HeldTraceFile trace_file;
    if (!PrepareRecordReplay(options, recorded_sdk, trace_file, error)) {
        output.Refused(command, "error: " + error);
        return 1;
    }
    TraceRemovedUnlessRun made{trace_file};
    const std::optional<LoadedLibrary> library = LoadQuietlyAboutField(options, error);
    if (!library) {
        output.Refused(command, "error: " + error);
        return 1;
    }
    const SimControl& sim = recorded_sdk ? *recorded_sdk : library->sim;
    if (const std::string unsupported = UnsupportedOption(options, sim); !unsupported.empty()) {
        output.Refused(command, "korvel: " + unsupported);
        return 2;
    }
    if (sim.ReportsField()) {
        // Said once here, as the simulator's own line was silenced with the rest of loading.
        if (const char* warning = sim.field_warning ? sim.field_warning() : nullptr) {
            output.ErrorLine("warning: " + Printable(warning));
        }
        if (const char* field_error = sim.field_error(); field_error != nullptr) {
            output.Refused(command, "error: field file refused: " + Printable(field_error));
            return 1;
        }
    }
    if (const std::string problem = ReplayLoadProblem(options, sim); !problem.empty()) {
        output.Refused(command, problem);
        return problem.starts_with("korvel:") ? 2 : 1;
    }
    if (!EmptyTraceBeforeCommand(options, trace_file, error)) {
        output.Refused(command, "error: " + error);
        return 1;
    }
    made.run = true;
    const int code = RunSession(options, request, output, library->api, sim);
    std::string complaint;
    int outcome = ReplayOutcome(sim, code, complaint);
    if (!complaint.empty()) {
        output.ErrorLine(complaint);
    }
    complaint.clear();
    outcome = RecordOutcome(options, trace_file, outcome, complaint);
    if (!complaint.empty()) {
        output.ErrorLine(complaint);
    }
    return outcome;
}

int RunSession(const Options& options, const Request& request, Output& output, const KorvelApi& api,
               const SimControl& sim) {
    const CommandKind kind = request.command->kind;
    Reader reader(api);
    reader.SetProgress(output.GetProgress());
    std::optional<Trace> trace;
    if (options.trace) {
        trace.emplace(sim);
        trace->Clear();
    }
    Session session(reader, output, trace ? &*trace : nullptr, options.open_attempts);
    switch (kind) {
        case CommandKind::SHELL:
            return RunShell(session, stdin, platform::IsTerminal(platform::STANDARD_INPUT));
        case CommandKind::DEMO:
            return RunDemo(session);
        case CommandKind::READER:
        case CommandKind::HELP:
        case CommandKind::DOCUMENT:
        case CommandKind::QUIT:
        case CommandKind::TRACE:
        case CommandKind::PROBE:
            break;
    }
    if (!session.Open()) {
        return 1;
    }
    const int code = session.Run(request);
    session.Close();
    return code;
}

}  // namespace
}  // namespace korvel::tool

int main(int argc, char* argv[]) {
    using namespace korvel::tool;
    if (const int closed = CheckStandardStreams(); closed != 0) {
        return closed;
    }
    const std::vector<std::string> arguments = korvel::platform::Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    pointers.push_back(nullptr);
    const ParsedLine parsed = ParseCommandLine(static_cast<int>(arguments.size()), pointers.data());
    const CommandKind kind =
        parsed.request.command ? parsed.request.command->kind : CommandKind::READER;
    if (parsed.options.help || (kind == CommandKind::HELP && !parsed.usage_error)) {
        const std::string help = HelpFor(parsed.request.topic, "korvel ");
        if (parsed.options.json) {
            // One object as for every command, the help's text in it as printed without --json.
            const Json object = {{"command", "help"}, {"ok", true}, {"text", help}};
            return PrintedOut(JsonText(object) + "\n");
        }
        return PrintedOut(help);
    }
    if (kind == CommandKind::DOCUMENT && !parsed.usage_error) {
        return PrintedOut(parsed.request.command->name == "manpage" ? ManPage()
                          : parsed.request.topic == "bash"          ? BashCompletion()
                                                                    : ZshCompletion());
    }
    if (parsed.options.version) {
        return PrintedOut("korvel " KORVEL_VERSION "\n");
    }
    if (parsed.usage_error) {
        const Result& error = *parsed.usage_error;
        const bool about_command =
            parsed.request.command != nullptr && error.command == parsed.request.command->name;
        return UsageFailure(error.problem,
                            about_command ? "usage: korvel " + error.usage : SHORT_USAGE);
    }
    return Run(parsed.options, parsed.request);
}
