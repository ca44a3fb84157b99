#include "commands.h"

#include <algorithm>

#include "checked_input.h"
#include "library_texts.h"
#include "output.h"

namespace korvel::tool {
namespace {

// ---- Arguments ----------------------------------------------------------------------------

// The clear mark: WriteTag clears the record instead of writing a mark.
constexpr uint64_t CLEAR_MARK = KORVEL_MARK_CLEAR;

// The tag keeps one byte of the mark, so a mark that does not fit is refused, not cut.
std::optional<korvel_mark_t> ParseMark(std::string_view text, std::string& problem) {
    // The number is tested at 64 bits, before the cast, so 4294967296 is refused and can't wrap
    // round to 0. 255 and 0xFF pass, 256 does not.
    const std::optional<uint64_t> mark = ParseNumber(text);
    if (mark && (*mark <= 255 || *mark == CLEAR_MARK)) {
        return static_cast<korvel_mark_t>(*mark);
    }
    problem =
        "MARK must be a number from 0 to 255 (decimal, or hex with 0x), or 4294967295 "
        "(0xFFFFFFFF) for a cleared record; not '" +
        Printable(text) + "'";
    return std::nullopt;
}

// For commands that take no words. Stray words need no check here, because the line parser refuses
// them before it calls a parse function.
std::string ParseNothing(const Given&, Request&) { return ""; }

// The word given for `name`, or nothing.
std::optional<std::string> Word(const Given& given, std::string_view name) {
    // A word that was given but is empty still counts as given; nothing is returned only when the
    // name is absent.
    const auto found = given.find(name);
    return found == given.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string ParseTraceFile(const Given& given, Request& request) {
    const std::optional<std::string> file = Word(given, "FILE");
    if (!file) {
        return "missing trace FILE";
    }
    // Only the name is stored. Whether the file exists or can be read is not checked at this
    // point.
    request.file = *file;
    return "";
}

std::string ParseProbe(const Given& given, Request& request) {
    request.file = Word(given, "--pack").value_or("");
    if (given.contains("--pack") && request.file.empty()) {
        return "--pack needs a folder";
    }
    const std::optional<std::string> id = Word(given, "--write");
    if (!id) {
        return "";
    }
    request.id = *id;
    return IdProblem(request.id);
}

// This is reached when "trace" stands without "show", since the parser prefers the deeper command.
// It refuses in every case, so the TRACE kind comes through with a complete request only from
// "trace show".
std::string ParseTraceAlone(const Given&, Request&) { return "say what to do: trace show FILE"; }

std::string ParseHelp(const Given& given, Request& request) {
    // No word means an empty topic, which stands for all commands and is accepted.
    request.topic = Word(given, "COMMAND").value_or("");
    const std::vector<Command>& table = CommandTable();
    const bool known = request.topic.empty() ||
                       std::any_of(table.begin(), table.end(), [&](const Command& command) {
                           // The whole name has to match, so a beginning such as "pow" is refused.
                           return command.name == request.topic;
                       });
    return known ? "" : "no command '" + Printable(request.topic) + "'";
}

std::string ParseCompletion(const Given& given, Request& request) {
    request.topic = Word(given, "SHELL").value_or("");
    // The comparison is exact, so "Bash" is refused. An empty word is reported as missing, the
    // same as no word at all.
    if (request.topic == "bash" || request.topic == "zsh") {
        return "";
    }
    return request.topic.empty()
               ? "missing SHELL (bash or zsh)"
               : "SHELL must be bash or zsh, not '" + Printable(request.topic) + "'";
}

std::string ParseId(const Given& given, Request& request) {
    const std::optional<std::string> id = Word(given, "ID");
    if (!id) {
        return "missing tag ID";
    }
    // The ID is stored before it is checked, so request.id may be used only when the returned
    // message is empty.
    request.id = *id;
    return IdProblem(request.id);
}

std::string ParseIdAndMark(const Given& given, Request& request) {
    const std::optional<std::string> id = Word(given, "ID");
    const std::optional<std::string> mark_text = Word(given, "MARK");
    // Both words must be there before either is looked at. After that the ID is checked first, so
    // with two bad words the user hears about the ID.
    if (!id || !mark_text) {
        return "missing tag ID or MARK";
    }
    request.id = *id;
    if (std::string problem = IdProblem(request.id); !problem.empty()) {
        return problem;
    }
    std::string problem;
    const std::optional<korvel_mark_t> mark = ParseMark(*mark_text, problem);
    // A refused mark is stored as 0, which is also a valid mark. Only `problem` tells the two
    // apart.
    request.mark = mark.value_or(0);
    return problem;
}

std::string ParsePowerSet(const Given& given, Request& request) {
    const std::optional<std::string> text = Word(given, "DB");
    if (!text) {
        return "missing DB";
    }
    std::string problem;
    // This checks only POWER_RANGE. A number inside it can still be refused by the library, and
    // RunPowerSet then reports that as a library failure, not as a usage error.
    request.number = static_cast<int>(NumberIn(*text, POWER_RANGE, "DB", problem).value_or(0));
    return problem;
}

std::string ParseSurvey(const Given& given, Request& request) {
    // The default goes in first because, unlike the arguments of the other commands, this option
    // may be left out without an error.
    request.number = DEFAULT_SURVEY_ATTEMPTS;
    const std::optional<std::string> text = Word(given, "--attempts");
    if (!text) {
        return "";
    }
    std::string problem;
    request.number =
        static_cast<int>(NumberIn(*text, ATTEMPTS_RANGE, "--attempts", problem).value_or(0));
    return problem;
}

// ---- Results ------------------------------------------------------------------------------

// `when_silent` says what a failure with status 1 and no error text means for this export.
Result LibraryFailure(std::string command, const Reader& reader,
                      std::string_view when_silent = {}) {
    // Call this straight after the failed Reader call, before another one can replace the last
    // error.
    LibraryError error = reader.LastError();
    // A failure may come without any text. The user would then see an empty message, so one is
    // made from the status and the caller's hint.
    if (error.text.empty()) {
        error.text = SilentFailureText(error.status, when_silent);
    }
    return Failure(std::move(command), error);
}

// A result text of the library that the tool cannot take apart: the library broke its word.
Result UnreadableText(std::string command, std::string_view export_name, std::string_view text) {
    // The call itself succeeded, so there is no library error to fetch; the failure is put
    // together here with status 1. The text is quoted through Printable because its content is
    // unknown.
    return Failure(
        std::move(command),
        {1,
         std::string(export_name) + " returned a text of unknown form: \"" + Printable(text) + "\"",
         ""});
}

// ---- Handlers -----------------------------------------------------------------------------

Result RunVersion(Reader& reader, const Request&) {
    const std::optional<std::string> version = reader.Version();
    if (!version) {
        return LibraryFailure("version", reader);
    }
    Result result = Success("version");
    // An empty version is still a success. The line says so in words, while the JSON field keeps
    // the empty string, so scripts can tell it from a real version.
    result.lines.push_back("reader version " + (version->empty() ? "(none reported)" : *version));
    result.fields["version"] = *version;
    return result;
}

Result RunPowerSet(Reader& reader, const Request& request) {
    if (!reader.SetPower(request.number)) {
        return LibraryFailure("power set", reader);
    }
    // The value is read back from the reader instead of being assumed. If that second call fails,
    // the command is reported as failed although the new power has already been set.
    const std::optional<int> now = reader.Power();
    if (!now) {
        return LibraryFailure("power set", reader);
    }
    Result result = Success("power set");
    // The reader may keep another value than asked for; say what it really holds.
    result.lines.push_back(*now == request.number
                               ? "power set to " + std::to_string(*now) + " dB"
                               : "asked for " + std::to_string(request.number) +
                                     " dB; the reader holds " + std::to_string(*now) + " dB");
    // Both numbers are reported, so a script can compare them and notice that the reader kept
    // another value.
    result.fields["requested_db"] = request.number;
    result.fields["power_db"] = *now;
    // The same number again, outside the JSON fields, so that code using the Result needn't look
    // it up by name.
    result.power_db = *now;
    return result;
}

// Both values are needed. If the optimal power can't be read, the command fails without reporting
// the current one.
Result RunPower(Reader& reader, const Request&) {
    const std::optional<int> power = reader.Power();
    if (!power) {
        return LibraryFailure("power", reader);
    }
    const std::optional<int> optimal = reader.OptimalPower();
    if (!optimal) {
        return LibraryFailure("power", reader);
    }
    Result result = Success("power");
    result.lines.push_back("power " + std::to_string(*power) + " dB, optimal " +
                           std::to_string(*optimal) + " dB");
    result.fields["power_db"] = *power;
    result.fields["optimal_db"] = *optimal;
    result.power_db = *power;
    return result;
}

// Sign and clear differ only in the export they call and the word they report.
Result RunTagChange(const char* command, bool changed, const char* done, Reader& reader,
                    const Request& request) {
    // `changed` is the outcome of a library call that the caller has already made. No other Reader
    // call comes in between, so the last error still belongs to it.
    if (!changed) {
        return LibraryFailure(command, reader);
    }
    Result result = Success(command);
    result.lines.push_back(std::string(done) + " " + request.id);
    result.fields["id"] = request.id;
    return result;
}

Result RunSign(Reader& reader, const Request& request) {
    // The tag is signed while the arguments are evaluated, before RunTagChange starts.
    return RunTagChange("sign", reader.Sign(request.id), "signed", reader, request);
}

Result RunWrite(Reader& reader, const Request& request) {
    if (!reader.Write(request.id, request.mark)) {
        return LibraryFailure("write", reader);
    }
    Result result = Success("write");
    // The clear mark gets its own wording because no mark is written for it; "wrote mark
    // 4294967295" would mislead. The JSON field below still carries the number that was asked for.
    result.lines.push_back(request.mark == KORVEL_MARK_CLEAR
                               ? "cleared " + request.id + " (this mark asks for a cleared record)"
                               : "wrote mark " + std::to_string(request.mark) + " to " +
                                     request.id);
    result.fields["id"] = request.id;
    result.fields["mark"] = request.mark;
    return result;
}

Result RunClear(Reader& reader, const Request& request) {
    return RunTagChange("clear", reader.Clear(request.id), "cleared", reader, request);
}

// A date, or null for a tag without one.
Json DateJson(const std::string& date) { return date.empty() ? Json(nullptr) : Json(date); }

Result RunCheck(Reader& reader, const Request& request) {
    // There are three outcomes: no text is a library failure, a text that ParseCheckText can't
    // take apart is reported as unreadable, and anything else is a record.
    const std::optional<std::string> text = reader.Check(request.id);
    if (!text) {
        // CheckTag fails silently when it saw tags but no accepted one with this ID.
        return LibraryFailure("check", reader, "no accepted tag with this ID in the field");
    }
    const std::optional<SignRecordText> record = ParseCheckText(*text);
    if (!record) {
        return UnreadableText("check", "CheckTag", *text);
    }
    Result result = Success("check");
    // A record without a date is still a success: the line says "with no date" and the JSON field
    // is null.
    result.lines.push_back(request.id + ": signed " +
                           (record->date.empty() ? "with no date" : "on " + record->date) +
                           ", mark " + std::to_string(record->mark));
    result.fields["id"] = request.id;
    result.fields["mark"] = record->mark;
    result.fields["date"] = DateJson(record->date);
    return result;
}

Json JsonOfTags(const std::vector<TagDate>& tags) {
    // Starting from an explicit array makes an empty list come out as an empty array, not as null.
    Json array = Json::array();
    for (const TagDate& tag : tags) {
        array.push_back({{"id", tag.id}, {"date", DateJson(tag.date)}});
    }
    return array;
}

Result RunSurvey(Reader& reader, const Request& request) {
    const std::optional<std::string> text = reader.Survey(request.number);
    if (!text) {
        return LibraryFailure("survey", reader);
    }
    // An empty list and an unreadable text are different things: the first is a success with "no
    // tags listed", the second a failure.
    std::optional<std::vector<TagDate>> tags = ParseSurveyText(*text);
    if (!tags) {
        return UnreadableText("survey", "ReadTags", *text);
    }
    Result result = Success("survey");
    // The longest ID sets the column width. With IDs of 8 and 12 digits, the shorter is padded by
    // four blanks, and two more separate it from the date.
    size_t width = 0;
    for (const TagDate& tag : *tags) {
        width = std::max(width, tag.id.size());
    }
    for (const TagDate& tag : *tags) {
        std::string line = tag.id;
        line.resize(width, ' ');
        result.lines.push_back(line + "  " + (tag.date.empty() ? "not signed" : tag.date));
    }
    if (tags->empty()) {
        result.lines.push_back("no tags listed");
    }
    // ReadTags reports that it ran, not what its SDK calls achieved: the last status tells.
    const LibraryError after = reader.LastError();
    // The status is reported on each successful run, but the name and the texts are added only
    // when it is not success. Scripts should test "status" before they look for "error".
    result.fields["status"] = after.status;
    result.fields["tags"] = JsonOfTags(*tags);
    // A bad last status does not turn the Result into a failure: the tags that were listed are
    // kept, and the status is added as a closing line.
    if (after.status != KORVEL_STATUS_SUCCESS) {
        const std::string text_after =
            after.text.empty() ? SilentFailureText(after.status) : after.text;
        result.lines.push_back("(last status " + StatusLabel(after.status) + ": " +
                               WithEnglish(text_after, after.english) + ")");
        result.fields["status_name"] = NameOrNull(after.status);
        result.fields["error"] = text_after;
        // Without a separate English text, the library's own text is repeated, so "message_en" is
        // there whenever "error" is.
        result.fields["message_en"] = after.english.empty() ? text_after : after.english;
    }
    // This has to come last, because the lines and the JSON above still read the list that is
    // moved away here.
    result.tags = std::move(*tags);
    return result;
}

}  // namespace

// Square brackets mark what may be left out, which gives "write ID MARK", "help [COMMAND]" and
// "survey [--attempts N]". Options are bracketed without exception, so a required value has to be
// an argument.
std::string Command::Usage() const {
    std::string usage(name);
    for (const CommandArgument& argument : arguments) {
        usage += argument.optional ? " [" + std::string(argument.name) + "]"
                                   : " " + std::string(argument.name);
    }
    for (const CommandOption& option : options) {
        usage += " [" + std::string(option.name) + " " + std::string(option.value) + "]";
    }
    return usage;
}

std::string Command::Help() const {
    std::string text = Usage() + "\n\n" + std::string(summary) + "\n";
    // The blank line is added only when rows follow, so a command without arguments or options
    // ends right after its summary.
    if (!arguments.empty() || !options.empty()) {
        text += "\n";
    }
    for (const CommandArgument& argument : arguments) {
        text += HelpRow(argument.name, argument.help);
    }
    for (const CommandOption& option : options) {
        text += HelpRow(std::string(option.name) + " " + std::string(option.value), option.help);
    }
    return text;
}

// Sets `left` in a column of 26 characters and `right` beside it, with further lines of `right`
// indented to the same column.
std::string HelpRow(std::string_view left, std::string_view right) {
    constexpr size_t COLUMN = 26;
    std::string first = "  " + std::string(left);
    // A long left part is not cut. Beyond 22 characters it pushes its own first line to the right,
    // keeping two blanks between: 30 characters start the help at column 34, while the lines below
    // stay at 26.
    first.resize(std::max(COLUMN, first.size() + 2), ' ');
    std::string row;
    size_t start = 0;
    // The "<=" gives an empty `right` one row of its own. For "a\nb" the start goes 0, 2, 4, and 4
    // is past the size of 3, which ends the loop.
    while (start <= right.size()) {
        const size_t end = std::min(right.find('\n', start), right.size());
        row += (row.empty() ? first : std::string(COLUMN, ' ')) +
               std::string(right.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return row;
}

const std::vector<Command>& CommandTable() {
    static const CommandArgument ID = {
        "ID",
        "the tag's ID text as survey lists it: upper-case hex, two digits a byte,\n"
        "starting with the accepted prefix " KORVEL_ACCEPTED_PREFIX};
    static const std::vector<Command> table = {
        {"version", {}, {}, "the reader's version", CommandKind::READER, ParseNothing, RunVersion},
        {"power",
         {},
         {},
         "current and optimal transmit power",
         CommandKind::READER,
         ParseNothing,
         RunPower},
        {"power set",
         {{"DB", "the power in dB, 0 to 255; the library takes 10 to 30 and refuses others"}},
         {},
         "set the transmit power (the library accepts 10 to 30 dB)",
         CommandKind::READER,
         ParsePowerSet,
         RunPowerSet},
        {"sign",
         {ID},
         {},
         "sign a tag: mark 1 and today's date",
         CommandKind::READER,
         ParseId,
         RunSign},
        {"write",
         {ID, {"MARK", "0 to 255 (the tag keeps one byte), or 4294967295 for a cleared record"}},
         {},
         "sign a tag with a mark of your own",
         CommandKind::READER,
         ParseIdAndMark,
         RunWrite},
        {"clear", {ID}, {}, "clear a tag's signature", CommandKind::READER, ParseId, RunClear},
        {"check",
         {ID},
         {},
         "check a tag's signature: its mark and sign date",
         CommandKind::READER,
         ParseId,
         RunCheck},
        {"survey",
         {},
         {{"--attempts", "N", "inventories per power setting, 1 to 100 (default 3)"}},
         "list the tags in the field with their sign dates",
         CommandKind::READER,
         ParseSurvey,
         RunSurvey},
        {"shell",
         {},
         {},
         "read commands from standard input, one per line, on one open reader",
         CommandKind::SHELL,
         ParseNothing,
         nullptr},
        {"demo",
         {},
         {},
         "a short tour on the simulator's built-in field",
         CommandKind::DEMO,
         ParseNothing,
         nullptr},
        {"trace",
         {},
         {},
         "work with a trace that --record wrote (trace show)",
         CommandKind::TRACE,
         ParseTraceAlone,
         nullptr},
        {"trace show",
         {{"FILE", "a trace written by --record or by the recording stapi at a site"}},
         {},
         "print a trace readably: calls, statuses, tag IDs, sign records",
         CommandKind::TRACE,
         ParseTraceFile,
         nullptr},
        {"probe",
         {},
         {{"--write", "ID",
           "also write a record on this one tag, read it back and put its\n"
           "original bytes back"},
          {"--pack", "DIR",
           "write the report, probe.trace, the version and the settings into\n"
           "DIR, a new or empty folder, to bring home"}},
         "check the SDK and reader against what the library relies on (at a site)",
         CommandKind::PROBE,
         ParseProbe,
         nullptr},
        {"help",
         {{"COMMAND", "a command to explain; without it, all of them", true}},
         {},
         "explain the commands, or one of them",
         CommandKind::HELP,
         ParseHelp,
         nullptr},
        {"completion",
         {{"SHELL", "bash or zsh"}},
         {},
         "print the completion script for bash or zsh",
         CommandKind::DOCUMENT,
         ParseCompletion,
         nullptr},
        {"manpage",
         {},
         {},
         "print the man page korvel(1), in roff",
         CommandKind::DOCUMENT,
         ParseNothing,
         nullptr},
        {"quit",
         {},
         {},
         "in the shell: close the reader and leave",
         CommandKind::QUIT,
         ParseNothing,
         nullptr},
        {"exit",
         {},
         {},
         "in the shell: the same as quit",
         CommandKind::QUIT,
         ParseNothing,
         nullptr},
    };
    return table;
}

// Takes the full name, such as "power set", and returns null when there is none. The pointer leads
// into the table itself, so it can serve as a key for the same command elsewhere.
const Command* FindCommand(std::string_view name) {
    const std::vector<Command>& table = CommandTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == table.end() ? nullptr : &*found;
}

// The request must name a command of kind READER and must have passed that command's parse
// function. Neither a null command nor a row without a handler is checked for here.
Result RunRequest(Reader& reader, const Request& request) {
    return request.command->run(reader, request);
}

}  // namespace korvel::tool
