#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>

#include "environment_names.h"

namespace korvel::tool {
namespace {

// A refused value leaves open_attempts at 0, so the returned message has to be looked at before
// the options are used. Parse does so by turning it into a usage error.
std::string TakeOpenAttempts(const GlobalOption& option, const std::string& value,
                             Options& options) {
    std::string problem;
    options.open_attempts =
        static_cast<int>(NumberIn(value, ATTEMPTS_RANGE, option.name, problem).value_or(0));
    return problem;
}

template <bool Options::*flag>
std::string TakeFlag(const GlobalOption&, const std::string&, Options& options) {
    // The member is a template argument, not a captured value, so each instance is a plain
    // function that fits the `take` pointer of GlobalOption.
    options.*flag = true;
    return "";
}

// A FILE or PATH option, which an empty text cannot answer.
template <std::string Options::*text>
std::string TakeText(const GlobalOption& option, const std::string& value, Options& options) {
    // The text is stored even when it is empty; only the returned message marks it as refused.
    options.*text = value;
    if (!value.empty()) {
        return "";
    }
    return std::string(option.name) + " needs " +
           (option.value == "FILE" ? "a file name" : "a path");
}

// The words of one line for CLI11: a command and everything after it.
class LineParser {
  public:
    // `with_globals` is true for the command line and false for a shell line, where an option such
    // as "--json" is not registered and ends up among the leftover words.
    explicit LineParser(bool with_globals);

    // Call this once per object: each return moves parsed_ out, and the collected words are not
    // reset. The move is spelled out because a member, unlike a local variable, is not moved
    // implicitly on return.
    ParsedLine Parse(std::vector<std::string> words);

  private:
    // The deepest command the words named: "power set" rather than "power".
    const Command* Chosen() const;
    // The command that "help" or "--help" names, deepest first: "power set"; or "".
    std::string HelpTopic() const;
    std::optional<Result> Problem(const Command* chosen, const std::string& problem) const;

    // The callbacks registered here hold `this` and references to parsed_ and given_, so the
    // object has to stay where it is until parsing is over.
    CLI::App app_;
    bool with_globals_;
    ParsedLine parsed_;
    // The first refusal by a global option, or "". Callbacks run inside CLI11, so they leave the
    // message here for Parse to pick up.
    std::string option_problem_;
    // Keyed by the address of the table row, which is stable because the table is a static that is
    // never changed.
    std::map<const Command*, CLI::App*> commands_;
    // The words each command received, by argument or option name. A std::map keeps references to
    // its elements valid while others are added, and the callbacks depend on that.
    std::map<const Command*, Given> given_;
};

LineParser::LineParser(bool with_globals) : with_globals_(with_globals) {
    // Called without a name, this removes CLI11's built-in help flag, which would end the parse
    // with an exception. The flag added below only sets a bool.
    app_.set_help_flag();
    // Unknown words are collected instead of raising an error, so that Parse can word the message
    // itself.
    app_.allow_extras();
    // "COMMAND --help" is "help COMMAND", on the command line and in the shell alike.
    app_.add_flag("-h,--help", parsed_.options.help);
    if (with_globals) {
        for (const GlobalOption& option : GlobalOptionTable()) {
            const std::string name(option.name);
            const auto take = [this, &option](const std::string& value) {
                // Once one option has been refused, later ones are no longer taken, and the user
                // sees the first problem, not the last.
                if (option_problem_.empty()) {
                    option_problem_ = option.take(option, value, parsed_.options);
                }
            };
            if (option.value.empty()) {
                app_.add_flag_callback(name, [take] { take(""); });
            } else {
                app_.add_option_function<std::string>(name, take);
            }
        }
    }
    // A parent must stand before its children in the table: for "power set", the part before the
    // last space is looked up in commands_, and at() throws if "power" has not been added yet.
    for (const Command& command : CommandTable()) {
        // "power set" hangs under "power"; every other command under the line itself.
        const size_t space = command.name.rfind(' ');
        CLI::App* parent = &app_;
        if (space != std::string_view::npos) {
            parent = commands_.at(FindCommand(command.name.substr(0, space)));
        }
        CLI::App* sub = parent->add_subcommand(std::string(
            space == std::string_view::npos ? command.name : command.name.substr(space + 1)));
        // Words the command does not know go up to the line, where they are reported.
        sub->allow_extras()->fallthrough();
        // This creates an entry even for a command without arguments, which is why given_.at() in
        // Parse finds one for whichever command was chosen.
        Given& given = given_[&command];
        // CLI11 takes a name without dashes, such as "ID", as a positional and "--attempts" as an
        // option. None is marked as required here, so a missing one is reported by the command's
        // own parse function.
        for (const CommandArgument& argument : command.arguments) {
            const std::string name(argument.name);
            sub->add_option_function<std::string>(
                name, [&given, name](const std::string& value) { given[name] = value; });
        }
        for (const CommandOption& option : command.options) {
            const std::string name(option.name);
            sub->add_option_function<std::string>(
                name, [&given, name](const std::string& value) { given[name] = value; });
        }
        commands_[&command] = sub;
    }
}

// For "power set" CLI11 marks both "power" and "set" as parsed. The scan keeps the last match in
// table order, so the child wins over its parent. Null means that no command was named.
const Command* LineParser::Chosen() const {
    const Command* chosen = nullptr;
    for (const Command& command : CommandTable()) {
        // A command comes after the one it hangs under; help comes after the commands it names.
        if (commands_.at(&command)->parsed()) {
            chosen = &command;
        }
    }
    return chosen;
}

// Help itself is left out, so "help power" yields "power", while a bare "help" or "--help" yields
// "", which stands for the whole help text.
std::string LineParser::HelpTopic() const {
    std::string topic;
    for (const Command& command : CommandTable()) {
        if (command.kind != CommandKind::HELP && commands_.at(&command)->parsed()) {
            topic = command.name;
        }
    }
    return topic;
}

// With a command, the message starts with its name, as in "power set: missing DB", and the usage
// is that command's own. Without one, the general usage is given.
std::optional<Result> LineParser::Problem(const Command* chosen, const std::string& problem) const {
    if (chosen == nullptr) {
        return UsageError("", problem, "COMMAND [ARGS]");
    }
    return UsageError(std::string(chosen->name), std::string(chosen->name) + ": " + problem,
                      chosen->Usage());
}

// The order of the checks decides which answer a line gets: CLI11's errors, then a refused global
// option, then help or version, then leftover words, and last the command's arguments. Help comes
// before the last two so that "sign --help" works without an ID.
ParsedLine LineParser::Parse(std::vector<std::string> words) {
    std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
    try {
        app_.parse(words);
    } catch (const CLI::ArgumentMismatch& error) {
        // ArgumentMismatch derives from ParseError, so its handler has to stay first or it would
        // never be reached.
        parsed_.request.command = Chosen();
        const std::string what = error.what();
        // CLI11 puts the option's name before the first colon of this message, and only that part
        // is kept, giving for example "--field takes one value".
        parsed_.usage_error =
            Problem(Chosen(), what.substr(0, what.find(':')) + " takes one value");
        return std::move(parsed_);
    } catch (const CLI::ParseError& error) {
        parsed_.request.command = Chosen();
        parsed_.usage_error = Problem(Chosen(), Printable(error.what()));
        return std::move(parsed_);
    }
    const Command* chosen = Chosen();
    parsed_.request.command = chosen;
    // A refused option value wins over --help and --version. It belongs to no command, so the
    // message is built without one.
    if (!option_problem_.empty()) {
        parsed_.usage_error = Problem(nullptr, option_problem_);
        return std::move(parsed_);
    }
    // The words after "help" name the command it explains, so they are commands of their own
    // to CLI11; the command named is not run, and its arguments are not checked.
    if (chosen != nullptr && chosen->kind == CommandKind::HELP && !HelpTopic().empty()) {
        // A bare "help" has no topic and does not come here; it goes on to ParseHelp below.
        parsed_.options.help = true;
    }
    if (parsed_.options.help || parsed_.options.version) {
        parsed_.request.topic = HelpTopic();
        return std::move(parsed_);
    }
    // Words are shown as the user gave them, with what a terminal would obey escaped.
    std::vector<std::string> extra = app_.remaining();
    for (std::string& word : extra) {
        word = Printable(word);
    }
    // A lone "-" counts as a word, not an option. In the shell, which has no global options, even
    // a leading "--json" is reported as an unknown command.
    if (chosen == nullptr) {
        if (extra.empty()) {
            parsed_.usage_error = Problem(nullptr, "no command given");
        } else if (extra.front().starts_with("-") && extra.front() != "-" && with_globals_) {
            parsed_.usage_error = Problem(nullptr, "unknown option '" + extra.front() + "'");
        } else {
            parsed_.usage_error = UsageError(
                extra.front(), "unknown command '" + extra.front() + "'", "COMMAND [ARGS]");
        }
        return std::move(parsed_);
    }
    if (!extra.empty()) {
        const bool option = extra.front().starts_with("-") && extra.front() != "-";
        parsed_.usage_error = Problem(
            chosen, (option ? "unknown option '" : "unexpected argument '") + extra.front() + "'");
        return std::move(parsed_);
    }
    // From here the words are complete but unchecked. The request counts only if the parse
    // function returns "", since it may already have stored a refused value.
    if (const std::string problem = chosen->parse(given_.at(chosen), parsed_.request);
        !problem.empty()) {
        parsed_.usage_error = Problem(chosen, problem);
    }
    return std::move(parsed_);
}

}  // namespace

const std::vector<GlobalOption>& GlobalOptionTable() {
    static const std::string library_help =
        std::string("the library to load (default: $") + korvel::platform::LIBRARY_VARIABLE +
        ", else\n"
        "libKorvel next to korvel, else the system's search path)";
    static const std::vector<GlobalOption> table = {
        {"--open-attempts", "N", "reader discovery attempts (default 3)", TakeOpenAttempts},
        {"--field", "FILE",
         "the simulator's field file, read and written back\n"
         "(default: the simulator's built-in field, in memory)",
         TakeText<&Options::field>},
        {"--library", "PATH", library_help, TakeText<&Options::library>},
        {"--record", "FILE",
         "record every SDK call into the trace FILE, through the\n"
         "recording stapi in front of the SDK (docs/record-replay.md)",
         TakeText<&Options::record>},
        {"--sdk", "PATH",
         "with --record: the SDK to record; with probe: the SDK to\n"
         "probe (default: the simulator next to korvel)",
         TakeText<&Options::sdk>},
        {"--replay", "FILE",
         "answer every SDK call from the trace FILE; the simulator\n"
         "reports the first call that differs from it",
         TakeText<&Options::replay>},
        {"--log", "", "show the library's own \"** \" progress lines", TakeFlag<&Options::log>},
        {"--trace", "", "after each command, the SDK calls the simulator saw",
         TakeFlag<&Options::trace>},
        {"--json", "", "one JSON object per result, for scripts", TakeFlag<&Options::json>},
        {"--quiet", "", "no progress line on a terminal during long work",
         TakeFlag<&Options::quiet>},
        {"--version", "", "the tool's version", TakeFlag<&Options::version>},
    };
    return table;
}

// The program name in argv[0] is skipped, so argc must be at least 1.
ParsedLine ParseCommandLine(int argc, const char* const argv[]) {
    return LineParser(true).Parse(std::vector<std::string>(argv + 1, argv + argc));
}

// A new parser for each line means that nothing given on one shell line carries over to the next.
ParsedLine ParseShellLine(const Words& words) { return LineParser(false).Parse(words); }

// A topic that matches no command gives an empty text, with no error of its own.
std::string HelpFor(const std::string& topic, std::string_view usage_prefix) {
    if (topic.empty()) {
        return HelpText();
    }
    std::string text;
    for (const Command& command : CommandTable()) {
        // "help power" explains "power set" too.
        if (command.name == topic || command.name.starts_with(topic + " ")) {
            // Help() ends with a line break, so the extra one before a second "usage: " leaves a
            // blank line between two commands.
            text += (text.empty() ? "usage: " : "\nusage: ") + std::string(usage_prefix) +
                    command.Help();
        }
    }
    return text;
}

std::string HelpText() {
    std::string text =
        "usage: korvel [OPTIONS] COMMAND [ARGS]\n"
        "\n"
        "Signs and checks RFID tags through libKorvel, loaded at run time like any host.\n"
        "Each command opens the reader, runs, and closes it again.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : CommandTable()) {
        text += HelpRow(command.Usage(), command.summary);
    }
    text += "\nOptions:\n";
    for (const GlobalOption& option : GlobalOptionTable()) {
        text += HelpRow(std::string(option.name) +
                            (option.value.empty() ? "" : " " + std::string(option.value)),
                        option.help);
    }
    // This row is written by hand because the flag is registered in the LineParser constructor and
    // has no row in the option table.
    text += HelpRow("-h, --help", "this text");
    text +=
        "\n"
        "Tag IDs are the upper-case hexadecimal ID texts that survey lists; numbers are\n"
        "decimal or 0x hex. \"korvel help COMMAND\" explains one command.\n"
        "Exit status: 0 success; 1 failure (\"error STATUS NAME: TEXT (ENGLISH)\" on standard\n"
        "error, or output that could not be written); 2 usage error; 3 the library wrote past\n"
        "a buffer korvel gave it.\n";
    return text;
}

}  // namespace korvel::tool
