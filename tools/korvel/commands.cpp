#include "commands.h"

#include <algorithm>
#include <charconv>

namespace korvel::tool {
namespace {

// ---- Arguments ----------------------------------------------------------------------------

// IDs go to the library as bytes and may come back inside its Windows-1251 error text, so
// only printable ASCII survives that trip unchanged. Case is left alone: the library decides
// what matches.
std::string check_id(const std::string& id) {
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    return printable ? "" : "ID must be printable ASCII without spaces, like the survey lists it";
}

std::optional<korvel_mark_t> parse_mark(std::string_view text) {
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

std::string parse_nothing(const Words& arguments, Request&) {
    return arguments.empty() ? "" : "unexpected argument '" + arguments.front() + "'";
}

std::string parse_id(const Words& arguments, Request& request) {
    if (arguments.size() != 1) {
        return arguments.empty() ? "missing tag ID" : "too many arguments";
    }
    request.id = arguments[0];
    return check_id(request.id);
}

std::string parse_id_and_mark(const Words& arguments, Request& request) {
    if (arguments.size() != 2) {
        return arguments.size() < 2 ? "missing tag ID or MARK" : "too many arguments";
    }
    request.id = arguments[0];
    const std::optional<korvel_mark_t> mark = parse_mark(arguments[1]);
    if (!mark) {
        return "MARK must be a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF)";
    }
    request.mark = *mark;
    return check_id(request.id);
}

std::string parse_power(const Words& arguments, Request& request) {
    if (arguments.empty()) {
        return "";
    }
    if (arguments.size() != 2 || arguments[0] != "set") {
        return "expected nothing, or 'set DB'";
    }
    const std::optional<int> power_db = parse_int(arguments[1]);
    if (!power_db) {
        return "DB must be a whole number of decibels";
    }
    request.set_power = true;
    request.number = *power_db;
    return "";
}

std::string parse_survey(const Words& arguments, Request& request) {
    request.number = kDefaultSurveyAttempts;
    if (arguments.empty()) {
        return "";
    }
    if (arguments.size() != 2 || arguments[0] != "--attempts") {
        return "expected nothing, or '--attempts N'";
    }
    const std::optional<int> attempts = parse_int(arguments[1]);
    if (!attempts) {
        return "N must be a whole number";
    }
    request.number = *attempts;
    return "";
}

// ---- Results ------------------------------------------------------------------------------

// `when_silent` says what a failure with status 1 and no error text means for this export.
Result library_failure(std::string command, const Reader& reader,
                       std::string_view when_silent = {}) {
    LibraryError error = reader.last_error();
    if (error.text.empty()) {
        error.text = error.status == KORVEL_STATUS_SUCCESS && !when_silent.empty()
                         ? std::string(when_silent)
                         : silent_failure_text(error.status);
    }
    return failure(std::move(command), error);
}

// A result text of the library that the tool cannot take apart: the library broke its word.
Result unreadable_text(std::string command, std::string_view export_name, std::string_view text) {
    return failure(std::move(command),
                   {1, std::string(export_name) + " returned a text of unknown form: \"" +
                           std::string(text) + "\""});
}

// ---- Handlers -----------------------------------------------------------------------------

Result run_version(Reader& reader, const Request&) {
    const std::optional<std::string> version = reader.version();
    if (!version) {
        return library_failure("version", reader);
    }
    Result result = success("version");
    result.lines.push_back("reader version " + (version->empty() ? "(none reported)" : *version));
    result.fields.add_string("version", *version);
    return result;
}

Result run_power(Reader& reader, const Request& request) {
    if (request.set_power) {
        if (!reader.set_power(request.number)) {
            return library_failure("power set", reader);
        }
        const std::optional<int> now = reader.power();
        if (!now) {
            return library_failure("power set", reader);
        }
        Result result = success("power set");
        // The reader may keep another value than asked for; say what it really holds.
        result.lines.push_back(*now == request.number
                                   ? "power set to " + std::to_string(*now) + " dB"
                                   : "asked for " + std::to_string(request.number) +
                                         " dB; the reader holds " + std::to_string(*now) + " dB");
        result.fields.add_number("requested_db", request.number).add_number("power_db", *now);
        return result;
    }
    const std::optional<int> power = reader.power();
    if (!power) {
        return library_failure("power", reader);
    }
    const std::optional<int> optimal = reader.optimal_power();
    if (!optimal) {
        return library_failure("power", reader);
    }
    Result result = success("power");
    result.lines.push_back("power " + std::to_string(*power) + " dB, optimal " +
                           std::to_string(*optimal) + " dB");
    result.fields.add_number("power_db", *power).add_number("optimal_db", *optimal);
    return result;
}

Result run_sign(Reader& reader, const Request& request) {
    if (!reader.sign(request.id)) {
        return library_failure("sign", reader);
    }
    Result result = success("sign");
    result.lines.push_back("signed " + request.id);
    result.fields.add_string("id", request.id);
    return result;
}

Result run_write(Reader& reader, const Request& request) {
    if (!reader.write(request.id, request.mark)) {
        return library_failure("write", reader);
    }
    Result result = success("write");
    result.lines.push_back(request.mark == KORVEL_MARK_CLEAR
                               ? "cleared " + request.id + " (this mark asks for a cleared record)"
                               : "wrote mark " + std::to_string(request.mark) + " to " +
                                     request.id);
    result.fields.add_string("id", request.id).add_number("mark", request.mark);
    return result;
}

Result run_clear(Reader& reader, const Request& request) {
    if (!reader.clear(request.id)) {
        return library_failure("clear", reader);
    }
    Result result = success("clear");
    result.lines.push_back("cleared " + request.id);
    result.fields.add_string("id", request.id);
    return result;
}

Result run_check(Reader& reader, const Request& request) {
    const std::optional<std::string> text = reader.check(request.id);
    if (!text) {
        // CheckTag fails silently when it saw tags but no accepted one with this ID.
        return library_failure("check", reader, "no accepted tag with this ID in the field");
    }
    const std::optional<SignRecordText> record = parse_check_text(*text);
    if (!record) {
        return unreadable_text("check", "CheckTag", *text);
    }
    Result result = success("check");
    result.lines.push_back(request.id + ": signed " +
                           (record->date.empty() ? "with no date" : "on " + record->date) +
                           ", mark " + std::to_string(record->mark));
    result.fields.add_string("id", request.id).add_number("mark", record->mark);
    if (record->date.empty()) {
        result.fields.add_null("date");
    } else {
        result.fields.add_string("date", record->date);
    }
    return result;
}

std::string json_of_tags(const std::vector<TagDate>& tags) {
    std::string array = "[";
    for (const TagDate& tag : tags) {
        if (array.size() > 1) {
            array += ',';
        }
        JsonObject entry;
        entry.add_string("id", tag.id);
        if (tag.date.empty()) {
            entry.add_null("date");
        } else {
            entry.add_string("date", tag.date);
        }
        array += entry.text();
    }
    return array + "]";
}

Result run_survey(Reader& reader, const Request& request) {
    const std::optional<std::string> text = reader.survey(request.number);
    if (!text) {
        return library_failure("survey", reader);
    }
    std::optional<std::vector<TagDate>> tags = parse_survey_text(*text);
    if (!tags) {
        return unreadable_text("survey", "ReadTags", *text);
    }
    Result result = success("survey");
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
    const LibraryError after = reader.last_error();
    result.fields.add_number("status", after.status).add_raw("tags", json_of_tags(*tags));
    if (after.status != KORVEL_STATUS_SUCCESS) {
        const std::string text_after =
            after.text.empty() ? silent_failure_text(after.status) : after.text;
        result.lines.push_back("(last status " + std::to_string(after.status) + ": " + text_after +
                               ")");
        result.fields.add_string("error", text_after);
    }
    result.tags = std::move(*tags);
    return result;
}

}  // namespace

std::string Command::usage() const {
    return arguments.empty() ? std::string(name) : std::string(name) + " " + std::string(arguments);
}

const std::vector<Command>& command_table() {
    static const std::vector<Command> table = {
        {"version", "", "the reader's version", CommandKind::reader, parse_nothing, run_version},
        {"power", "[set DB]", "current and optimal transmit power, or set it (10 to 30 dB)",
         CommandKind::reader, parse_power, run_power},
        {"sign", "ID", "sign a tag: mark 1 and today's date", CommandKind::reader, parse_id,
         run_sign},
        {"write", "ID MARK", "sign a tag with your own mark (low 8 bits kept; 4294967295 clears)",
         CommandKind::reader, parse_id_and_mark, run_write},
        {"clear", "ID", "clear a tag's signature", CommandKind::reader, parse_id, run_clear},
        {"check", "ID", "check a tag's signature: its mark and sign date", CommandKind::reader,
         parse_id, run_check},
        {"survey", "[--attempts N]", "list the tags in the field with their sign dates",
         CommandKind::reader, parse_survey, run_survey},
        {"shell", "", "read commands from standard input, one per line, on one open reader",
         CommandKind::shell, parse_nothing, nullptr},
        {"demo", "", "a short tour on the simulator's built-in field", CommandKind::demo,
         parse_nothing, nullptr},
    };
    return table;
}

ParsedCommand parse_command(const Words& words) {
    ParsedCommand parsed;
    if (words.empty()) {
        parsed.usage_error = usage_error("", "no command given", "COMMAND [ARGS]");
        return parsed;
    }
    const std::vector<Command>& table = command_table();
    const auto command = std::find_if(table.begin(), table.end(),
                                      [&](const Command& c) { return c.name == words.front(); });
    if (command == table.end()) {
        parsed.usage_error =
            usage_error(words.front(), "unknown command '" + words.front() + "'", "COMMAND [ARGS]");
        return parsed;
    }
    parsed.request.command = &*command;
    const Words arguments(words.begin() + 1, words.end());
    const std::string problem = command->parse(arguments, parsed.request);
    if (!problem.empty()) {
        parsed.usage_error =
            usage_error(std::string(command->name), std::string(command->name) + ": " + problem,
                        command->usage());
    }
    return parsed;
}

Result run_request(Reader& reader, const Request& request) {
    return request.command->run(reader, request);
}

std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string silent_failure_text(int status) {
    if (status == KORVEL_STATUS_SUCCESS) {
        return "the call failed and the library gave no error text";
    }
    return "the reader SDK reported status " + std::to_string(status) +
           " (the library has no text for SDK statuses)";
}

}  // namespace korvel::tool
