#include "commands.h"

#include <algorithm>
#include <charconv>

#include "output.h"

namespace korvel::tool {
namespace {

// ---- Arguments ----------------------------------------------------------------------------

// IDs go to the library as bytes and may come back inside its Windows-1251 error text, so
// only printable ASCII survives that trip unchanged. Case is left alone: the library decides
// what matches.
std::string CheckId(const std::string& id) {
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    return printable ? "" : "ID must be printable ASCII without spaces, like the survey lists it";
}

std::optional<korvel_mark_t> ParseMark(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<korvel_mark_t>(value);
}

std::string ParseNothing(const Given&, Request&) { return ""; }

// The word given for `name`, or nothing.
std::optional<std::string> Word(const Given& given, std::string_view name) {
    const auto found = given.find(name);
    return found == given.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string ParseId(const Given& given, Request& request) {
    const std::optional<std::string> id = Word(given, "ID");
    if (!id) {
        return "missing tag ID";
    }
    request.id = *id;
    return CheckId(request.id);
}

std::string ParseIdAndMark(const Given& given, Request& request) {
    const std::optional<std::string> id = Word(given, "ID");
    const std::optional<std::string> mark_text = Word(given, "MARK");
    if (!id || !mark_text) {
        return "missing tag ID or MARK";
    }
    request.id = *id;
    const std::optional<korvel_mark_t> mark = ParseMark(*mark_text);
    if (!mark) {
        return "MARK must be a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF)";
    }
    request.mark = *mark;
    return CheckId(request.id);
}

std::string ParsePowerSet(const Given& given, Request& request) {
    const std::optional<std::string> text = Word(given, "DB");
    if (!text) {
        return "missing DB";
    }
    const std::optional<int> power_db = ParseInt(*text);
    if (!power_db) {
        return "DB must be a whole number of decibels";
    }
    request.number = *power_db;
    return "";
}

std::string ParseSurvey(const Given& given, Request& request) {
    request.number = kDefaultSurveyAttempts;
    const std::optional<std::string> text = Word(given, "--attempts");
    if (!text) {
        return "";
    }
    const std::optional<int> attempts = ParseInt(*text);
    if (!attempts) {
        return "N must be a whole number";
    }
    request.number = *attempts;
    return "";
}

// ---- Results ------------------------------------------------------------------------------

// `when_silent` says what a failure with status 1 and no error text means for this export.
Result LibraryFailure(std::string command, const Reader& reader,
                      std::string_view when_silent = {}) {
    LibraryError error = reader.LastError();
    if (error.text.empty()) {
        error.text = error.status == KORVEL_STATUS_SUCCESS && !when_silent.empty()
                         ? std::string(when_silent)
                         : SilentFailureText(error.status);
    }
    return Failure(std::move(command), error);
}

// A result text of the library that the tool cannot take apart: the library broke its word.
Result UnreadableText(std::string command, std::string_view export_name, std::string_view text) {
    return Failure(std::move(command),
                   {1, std::string(export_name) + " returned a text of unknown form: \"" +
                           std::string(text) + "\""});
}

// ---- Handlers -----------------------------------------------------------------------------

Result RunVersion(Reader& reader, const Request&) {
    const std::optional<std::string> version = reader.Version();
    if (!version) {
        return LibraryFailure("version", reader);
    }
    Result result = Success("version");
    result.lines.push_back("reader version " + (version->empty() ? "(none reported)" : *version));
    result.fields["version"] = *version;
    return result;
}

Result RunPowerSet(Reader& reader, const Request& request) {
    if (!reader.SetPower(request.number)) {
        return LibraryFailure("power set", reader);
    }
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
    result.fields["requested_db"] = request.number;
    result.fields["power_db"] = *now;
    result.power_db = *now;
    return result;
}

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
    if (!changed) {
        return LibraryFailure(command, reader);
    }
    Result result = Success(command);
    result.lines.push_back(std::string(done) + " " + request.id);
    result.fields["id"] = request.id;
    return result;
}

Result RunSign(Reader& reader, const Request& request) {
    return RunTagChange("sign", reader.Sign(request.id), "signed", reader, request);
}

Result RunWrite(Reader& reader, const Request& request) {
    if (!reader.Write(request.id, request.mark)) {
        return LibraryFailure("write", reader);
    }
    Result result = Success("write");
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
    result.lines.push_back(request.id + ": signed " +
                           (record->date.empty() ? "with no date" : "on " + record->date) +
                           ", mark " + std::to_string(record->mark));
    result.fields["id"] = request.id;
    result.fields["mark"] = record->mark;
    result.fields["date"] = DateJson(record->date);
    return result;
}

Json JsonOfTags(const std::vector<TagDate>& tags) {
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
    std::optional<std::vector<TagDate>> tags = ParseSurveyText(*text);
    if (!tags) {
        return UnreadableText("survey", "ReadTags", *text);
    }
    Result result = Success("survey");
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
    result.fields["status"] = after.status;
    result.fields["tags"] = JsonOfTags(*tags);
    if (after.status != KORVEL_STATUS_SUCCESS) {
        const std::string text_after =
            after.text.empty() ? SilentFailureText(after.status) : after.text;
        result.lines.push_back("(last status " + StatusLabel(after.status) + ": " + text_after +
                               ")");
        result.fields["error"] = text_after;
    }
    result.tags = std::move(*tags);
    return result;
}

}  // namespace

std::string Command::Usage() const {
    std::string usage(name);
    for (const std::string_view argument : arguments) {
        usage += " " + std::string(argument);
    }
    for (const CommandOption& option : options) {
        usage += " [" + std::string(option.name) + " " + std::string(option.value) + "]";
    }
    return usage;
}

const std::vector<Command>& CommandTable() {
    static const std::vector<Command> table = {
        {"version", {}, {}, "the reader's version", CommandKind::reader, ParseNothing, RunVersion},
        {"power",
         {},
         {},
         "current and optimal transmit power",
         CommandKind::reader,
         ParseNothing,
         RunPower},
        {"power set",
         {"DB"},
         {},
         "set the transmit power (the library accepts 10 to 30 dB)",
         CommandKind::reader,
         ParsePowerSet,
         RunPowerSet},
        {"sign",
         {"ID"},
         {},
         "sign a tag: mark 1 and today's date",
         CommandKind::reader,
         ParseId,
         RunSign},
        {"write",
         {"ID", "MARK"},
         {},
         "sign a tag with your own mark (low 8 bits kept; 4294967295 clears)",
         CommandKind::reader,
         ParseIdAndMark,
         RunWrite},
        {"clear", {"ID"}, {}, "clear a tag's signature", CommandKind::reader, ParseId, RunClear},
        {"check",
         {"ID"},
         {},
         "check a tag's signature: its mark and sign date",
         CommandKind::reader,
         ParseId,
         RunCheck},
        {"survey",
         {},
         {{"--attempts", "N", "inventories per power setting (default 3)"}},
         "list the tags in the field with their sign dates",
         CommandKind::reader,
         ParseSurvey,
         RunSurvey},
        {"shell",
         {},
         {},
         "read commands from standard input, one per line, on one open reader",
         CommandKind::shell,
         ParseNothing,
         nullptr},
        {"demo",
         {},
         {},
         "a short tour on the simulator's built-in field",
         CommandKind::demo,
         ParseNothing,
         nullptr},
    };
    return table;
}

const Command* FindCommand(std::string_view name) {
    const std::vector<Command>& table = CommandTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == table.end() ? nullptr : &*found;
}

Result RunRequest(Reader& reader, const Request& request) {
    return request.command->run(reader, request);
}

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string SilentFailureText(int status) {
    if (status == KORVEL_STATUS_SUCCESS) {
        return "the call failed and the library gave no error text";
    }
    return "the reader SDK reported status " + std::to_string(status) +
           " (the library has no text for SDK statuses)";
}

}  // namespace korvel::tool
