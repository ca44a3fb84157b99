/*
 * Carries one probe run from the option check to the exit code. Settings come from Korvel.ini and,
 * on a replay, are overwritten by the report beside the trace. The steps that can refuse the run
 * come before RunProbe, and two local guards, made_pack and made_trace, tidy up when one of them
 * returns early. After the probe the result is emitted first, then the pack is written, and the
 * replay and record outcomes may still change the exit code.
 */
#include "probe_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "checked_input.h"
#include "environment.h"
#include "environment_names.h"
#include "korvel_build_config.h"
#include "library_loader.h"
#include "probe.h"
#include "probe_report.h"
#include "probe_sdk.h"
#include "profile_text.h"
#include "record_replay.h"
#include "trace_file.h"

namespace korvel::tool {
namespace {

namespace fs = std::filesystem;

// Both names are part of the pack's format: TakeSiteRun looks for PACK_REPORT beside a replayed
// trace, so a renamed report would no longer be found in packs already made. The messages below
// spell the names out and must change with them.
constexpr const char* PACK_TRACE = "probe.trace";
constexpr const char* PACK_REPORT = "report.json";

// Text cut at its line ends; a final line end gives no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // The min turns npos into the text's size, so a last line without a line end is still
        // taken: "a\n\nb" gives "a", "" and "b". After it, start is past the size and the loop
        // ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Nothing means no regular file or one that cannot be opened; an empty file gives an empty string,
// so callers can tell the two apart. Binary mode keeps line ends as they are, which makes the
// pack's Korvel.ini an exact copy.
std::optional<std::string> FileText(const fs::path& path) {
    std::error_code failure;
    if (!fs::is_regular_file(path, failure)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Korvel.ini beside korvel, the host, read as the library reads it when it opens the reader:
// the defaults without the file, and 0 for a key the file lacks.
ProbeSettings ReadSettings() {
    ProbeSettings settings;
    const std::string directory = ExecutableDirectory();
    // Without a known directory the path becomes ./Korvel.ini, taken from the current directory.
    settings.path = (directory.empty() ? std::string(".") : directory) + "/Korvel.ini";
    const std::optional<std::string> content = FileText(settings.path);
    settings.exists = content.has_value();
    if (settings.exists) {
        const auto powers =
            korvel::platform::ProfileInts(*content, "Options", {"Power1", "Power2"});
        // A file that is there replaces both defaults, even for a missing key: with just Power1=20
        // the result is 20 and 0, not 20 and the default Power2.
        settings.power1 = powers[0].value_or(0);
        settings.power2 = powers[1].value_or(0);
    }
    return settings;
}

// A replayed trace from a pack replays with the site's settings, attempts and --write, which
// its report beside the trace holds: the home's Korvel.ini would make other calls.
void TakeSiteRun(const std::string& trace, ProbeRequest& request) {
    // For a bare file name such as probe.trace the parent path is empty, so report.json is looked
    // for in the current directory.
    const std::optional<std::string> text = FileText(fs::path(trace).parent_path() / PACK_REPORT);
    if (!text) {
        return;
    }
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which is
    // no object, and the request stays as it was.
    const Json report = Json::parse(*text, nullptr, false);
    if (!report.is_object() || !report.contains("settings") || !report["settings"].is_object()) {
        return;
    }
    const Json& settings = report["settings"];
    // Both powers are checked before either is taken, so the request never mixes a site's power
    // with one from home. A missing key becomes null here and fails the integer test.
    if (!settings.value("power1", Json()).is_number_integer() ||
        !settings.value("power2", Json()).is_number_integer()) {
        return;
    }
    request.settings.power1 = settings["power1"].get<int32_t>();
    request.settings.power2 = settings["power2"].get<int32_t>();
    request.settings.exists = settings.value("exists", false);
    request.settings.path = settings.value("file", request.settings.path);
    // Makes the report's header say that the powers are the site's instead of naming a file on
    // this machine.
    request.settings.from_site = true;
    if (report.value("attempts", Json()).is_number_integer()) {
        request.attempts = report["attempts"].get<int>();
    }
    // An id given on the command line wins over the site's. A read-only site run has null under
    // "write", which leaves the id empty and the replay read-only too.
    if (request.write_id.empty() && report.value("write", Json()).is_string()) {
        request.write_id = report["write"].get<std::string>();
    }
}

// The pack's folder: a new one (`made`), or an empty one. Anything else may hold a user's files.
std::string PreparePack(const std::string& folder, bool& made) {
    std::error_code failure;
    // A path that is missing, or whose status cannot be read, counts as not existing and goes on
    // to create_directory, whose error text then tells the reason.
    const fs::file_status status = fs::status(folder, failure);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            return Printable(folder) + " is not a folder; --pack writes into a new or empty folder";
        }
        // A folder that cannot be listed is refused like a full one, since nothing shows that it
        // is empty.
        if (!fs::is_empty(folder, failure) || failure) {
            return Printable(folder) +
                   " is not empty; --pack writes only into a new or empty folder, so "
                   "that no file of yours is replaced";
        }
        return "";
    }
    // Makes one level only: for a/b the folder a must exist already.
    if (!fs::create_directory(folder, failure) || failure) {
        return "cannot make the folder " + Printable(folder) + ": " + failure.message();
    }
    // Set after the folder was really created, so that MadeFolder does not remove an empty folder
    // the user had made.
    made = true;
    return "";
}

// Writes a new file of the pack; never over one that is there.
bool WriteNew(const fs::path& path, const std::string& text, std::string& error) {
    std::error_code failure;
    // Looks at the link itself, not its target: a link to a missing file would otherwise count as
    // absent, and the stream would create the file it points to.
    if (fs::exists(fs::symlink_status(path, failure))) {
        error = Printable(path.string()) + " is there already; it is left alone";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing writes out what is still buffered, so the test must come after it; a full disk may
    // show up only here. A failed open is caught by the same test.
    file.close();
    if (!file) {
        error = "cannot write " + Printable(path.string());
        return false;
    }
    return true;
}

// Adds the files around probe.trace, which the run itself has recorded by now. The first file that
// fails ends the writing and is named in `error`; files written before it stay.
bool WritePack(const std::string& folder, const std::string& report_text, const Json& report,
               const ProbeSettings& settings, const std::string& library, const std::string& sdk,
               std::string& error) {
    const fs::path dir(folder);
    std::error_code failure;
    const std::string version =
        "korvel " KORVEL_VERSION ", built with its library " KORVEL_VERSION
        " and the accepted prefix " KORVEL_ACCEPTED_PREFIX "\nthe library korvel would load: " +
        library +
        (fs::exists(library, failure) ? "" : " (not there: the system's search path decides)") +
        "\nthe SDK probed: " + sdk + "\n";
    const std::string settings_text =
        "settings file " + settings.path + ": " +
        (settings.exists ? "there, copied as Korvel.ini" : "not there, so the defaults") + "\n" +
        "Power1 " + std::to_string(settings.power1) + ", Power2 " +
        std::to_string(settings.power2) + " dB\n";
    if (!WriteNew(dir / "report.txt", report_text, error) ||
        !WriteNew(dir / PACK_REPORT, JsonText(report) + "\n", error) ||
        !WriteNew(dir / "version.txt", version, error) ||
        !WriteNew(dir / "settings.txt", settings_text, error)) {
        return false;
    }
    // These settings are the ones ReadSettings found here, since --pack is refused together with
    // --replay, so the path names a file on this machine.
    if (settings.exists) {
        if (const std::optional<std::string> ini = FileText(settings.path)) {
            return WriteNew(dir / "Korvel.ini", *ini, error);
        }
    }
    return true;
}

// A folder made for the pack goes again, while still empty, when the probe does not run.
struct MadeFolder {
    std::string path;
    bool made = false;
    // Set once the probe is about to start; from then on the folder stays, whatever the checks
    // say.
    bool kept = false;
    ~MadeFolder() {
        if (made && !kept) {
            std::error_code ignored;
            fs::remove(path, ignored);  // removes only an empty folder
        }
    }
};

// What stops the probe before it starts: options that do not go with it.
std::string ProbeOptionProblem(const Options& options, const Request& request) {
    // For this command request.file holds the --pack folder, empty without --pack.
    if (!request.file.empty() && !options.record.empty()) {
        return "--pack records probe.trace itself; leave out --record";
    }
    if (!request.file.empty() && !options.replay.empty()) {
        return "--pack is for the site; leave out --replay";
    }
    return "";
}

}  // namespace

// Returns 2 for options that do not go together and for a replay problem that begins with
// "korvel:", 1 for other refusals, a check that is not ok or a pack that cannot be written. The
// outcome calls at the end have the last word.
int RunProbeCommand(const Options& options, const Request& request, Output& output) {
    if (const std::string problem = ProbeOptionProblem(options, request); !problem.empty()) {
        output.Emit(UsageError("probe", "probe: " + problem, request.command->Usage()));
        return 2;
    }
    ProbeRequest probe;
    probe.attempts = options.open_attempts;
    probe.settings = ReadSettings();
    probe.write_id = request.id;
    std::string trace = options.record;
    if (!options.replay.empty()) {
        // Must be set before LoadProbeSdk, because the simulator takes up the trace while it is
        // being loaded.
        platform::SetEnvironment(platform::SIM_REPLAY_VARIABLE, options.replay);
        TakeSiteRun(options.replay, probe);
    }
    const std::string& pack = request.file;
    // Declared before trace_file and made_trace, hence destroyed after them: the folder can be
    // removed only when empty, so a trace inside it has to go first.
    MadeFolder made_pack{pack};
    if (!pack.empty()) {
        if (const std::string problem = PreparePack(pack, made_pack.made); !problem.empty()) {
            output.Refused("probe", "error: " + problem);
            return 1;
        }
        trace = (fs::path(pack) / PACK_TRACE).string();
    }
    // The trace is written as --record writes one, to --record FILE or the pack's probe.trace.
    Options recorded = options;
    recorded.record = trace;
    std::string error;
    const std::optional<ProbeSdkPlace> place = FindProbeSdk(options.sdk, !trace.empty(), error);
    if (!place) {
        output.Refused("probe", "error: " + error);
        return 1;
    }
    trace::HeldTraceFile trace_file;
    TraceRemovedUnlessRun made_trace{trace_file};
    // Opened before LoadProbeSdk, so a trace that cannot be opened ends the run before any code of
    // the SDK has been loaded.
    if (!trace.empty() &&
        !OpenTraceToRecord(trace, LibraryPath(options.library), place->sdk, trace_file, error)) {
        output.Refused("probe", "error: " + error);
        return 1;
    }
    const std::optional<ProbeSdk> sdk = LoadProbeSdk(*place, trace, error);
    if (!sdk) {
        output.Refused("probe", "error: " + error);
        return 1;
    }
    // Another SDK has no control functions, so field_error may be called only after this test.
    if (sdk->sim.ReportsField()) {
        if (const char* field_error = sdk->sim.field_error(); field_error != nullptr) {
            output.Refused("probe", "error: field file refused: " + Printable(field_error));
            return 1;
        }
    }
    if (const std::string problem = ReplayLoadProblem(options, sdk->sim); !problem.empty()) {
        output.Refused("probe", problem);
        return problem.starts_with("korvel:") ? 2 : 1;
    }
    if (!EmptyTraceBeforeCommand(recorded, trace_file, error)) {
        output.Refused("probe", "error: " + error);
        return 1;
    }
    made_trace.run = true;

    // Filled in the order of ProbeSetting's fields, after TakeSiteRun, so the report names the
    // values really used. Its trace is the one replayed, not the one being recorded.
    ProbeSetting setting{sdk->path, options.replay, probe.settings, probe.write_id, probe.attempts};
    made_pack.kept = true;
    const bool human = output.GetFormat() == Format::HUMAN;
    if (human) {
        for (const std::string& line : Lines(ProbeHeader(setting))) {
            output.Line(line);
        }
    }
    const ProbeReport report = RunProbe(*sdk, probe, [&](const Check& check) {
        // Progress is for the human format; in any other, the emitted result is not mixed with
        // lines of text.
        if (human) {
            for (const std::string& line : Lines(CheckText(check))) {
                output.Line(line);
            }
        }
    });
    const Json json = ReportJson(setting, report);
    // The result is a success even when checks differ, because the command did its work; the "ok"
    // field and the exit code tell how the checks went.
    Result result = Success("probe");
    result.fields = json;
    if (!report.restore_failure.empty()) {
        result.lines.push_back(report.restore_failure);
    }
    for (const std::string& line : Lines(SummaryTable(report))) {
        result.lines.push_back(line);
    }
    output.Emit(result);
    int code = report.AllOk() ? 0 : 1;

    if (!pack.empty()) {
        // The result has been emitted by now, so a pack failure goes out as an error line and
        // turns even an all-ok run into exit code 1.
        if (!WritePack(pack, ReportText(setting, report), json, probe.settings,
                       LibraryPath(options.library), sdk->path, error)) {
            output.ErrorLine("error: --pack: " + error);
            code = 1;
        } else if (human) {
            output.Line("packed into " + Printable(pack) +
                        ": report.txt, report.json, probe.trace, "
                        "version.txt, settings.txt" +
                        (probe.settings.exists ? ", Korvel.ini" : ""));
        }
    }
    std::string complaint;
    // The code is passed through both outcomes in turn, so the record outcome starts from what the
    // replay made of it. The complaint is cleared in between so that the first is not printed
    // twice.
    code = ReplayOutcome(sdk->sim, code, complaint);
    if (!complaint.empty()) {
        output.ErrorLine(complaint);
    }
    complaint.clear();
    code = RecordOutcome(recorded, trace_file, code, complaint);
    if (!complaint.empty()) {
        output.ErrorLine(complaint);
    }
    return code;
}

}  // namespace korvel::tool
