/*
 * Builds three texts from the command table and the global option table: a completion script for
 * bash, one for zsh, and a roff man page. Both scripts take their command words from TopWords and
 * what may follow each from WordsAfter and SubjectsOf, while the man page walks the whole command
 * table. Help texts and summaries are escaped for zsh or roff on the way in, but the scripts paste
 * most names as they stand, so a name in the tables must be a plain word without shell characters.
 * Nothing is kept between calls.
 */
#include "generated_docs.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "environment_names.h"
#include "korvel_build_config.h"

namespace korvel::tool {
namespace {

// The first word of each command that works on the command line, in table order, each once:
// "power" for "power set". quit and exit end a shell session and are refused anywhere else.
std::vector<std::string> TopWords() {
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (const Command& command : CommandTable()) {
        if (command.kind == CommandKind::QUIT) {
            continue;
        }
        // For a name without a blank, find gives npos and substr keeps the whole name: "shell"
        // stays "shell".
        const std::string word(command.name.substr(0, command.name.find(' ')));
        if (seen.insert(word).second) {
            words.push_back(word);
        }
    }
    return words;
}

// What may follow a command's first word: "set" after "power", and the command's options.
std::vector<std::string> WordsAfter(const std::string& word) {
    std::vector<std::string> after;
    for (const Command& command : CommandTable()) {
        // The blank is part of the prefix, so that one command's name being the start of another's
        // is no match. "power set" adds "set" for "power"; its own options are not added, since
        // they need the exact name below.
        if (command.name.starts_with(word + " ")) {
            after.emplace_back(command.name.substr(word.size() + 1));
        }
        if (command.name == word) {
            for (const CommandOption& option : command.options) {
                after.emplace_back(option.name);
            }
        }
    }
    return after;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// A help text on one line, for one-line descriptions.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// Options whose value names a file.
bool TakesFile(const GlobalOption& option) {
    return option.value == "FILE" || option.value == "PATH";
}

// `text` inside single quotes for a shell.
std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A single-quoted string cannot hold a quote, so the string is closed, an escaped quote
        // added and the string reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// zsh's _arguments and _describe give ':', '[' and ']' a meaning of their own.
std::string ZshText(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == ':' || c == '[' || c == ']' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// roff: a leading '.' or '\'' would be a request, '\' an escape, '-' a hyphen.
std::string Roff(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else if (c == '\n') {
            escaped += ' ';  // help texts break lines for the terminal; roff fills its own
        } else {
            escaped += c;
        }
    }
    // The zero-width \& keeps the dot or quote off the start of the line: ".ini" becomes "\&.ini".
    // A leading backslash or dash already starts an escape by now and needs none.
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\'')) {
        escaped.insert(0, "\\&");
    }
    return escaped;
}

// Argument values worth suggesting: shell names for a document command that takes an argument,
// command words for help. main compares the topic with "bash" and answers anything else with the
// zsh script, so another shell needs a branch there too.
std::vector<std::string> SubjectsOf(const Command& command) {
    if (command.kind == CommandKind::DOCUMENT && !command.arguments.empty()) {
        return {"bash", "zsh"};
    }
    if (command.kind == CommandKind::HELP) {
        return TopWords();
    }
    return {};
}

}  // namespace

// Collects the global options three ways: separated by blanks for compgen -W, and separated by '|'
// as case patterns for those with a value and those whose value is a file. The table must hold at
// least one file option, as bash rejects an empty case pattern.
std::string BashCompletion() {
    std::string options;
    std::string valued;
    std::string files;
    for (const GlobalOption& option : GlobalOptionTable()) {
        options += (options.empty() ? "" : " ") + std::string(option.name);
        if (!option.value.empty()) {
            valued += (valued.empty() ? "" : "|") + std::string(option.name);
        }
        if (TakesFile(option)) {
            files += (files.empty() ? "" : "|") + std::string(option.name);
        }
    }
    // The script looks at the previous word first, as an option's value must not be completed as a
    // command. File options are in both patterns, so their branch has to come before the one that
    // suggests nothing. The loop then finds the command, stepping over options and their values: a
    // valued option at word 1 moves i to 2, the loop's own step to 3.
    std::string text =
        "# bash completion for korvel, made from its command table. Source it, or install it as\n"
        "# /usr/share/bash-completion/completions/korvel.\n"
        "_korvel() {\n"
        "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "    local options=\"" +
        options +
        " --help\"\n"
        "    case \"$prev\" in\n"
        "        " +
        files +
        ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        "        " +
        valued +
        "|--attempts) return ;;\n"
        "    esac\n"
        "    local command=\"\" i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case \"${COMP_WORDS[i]}\" in\n"
        "            " +
        valued +
        ") ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=\"${COMP_WORDS[i]}\"; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case \"$command\" in\n"
        "        \"\") COMPREPLY=($(compgen -W \"" +
        Joined(TopWords()) + " $options\" -- \"$cur\")) ;;\n";
    for (const std::string& word : TopWords()) {
        std::vector<std::string> after = WordsAfter(word);
        const Command* command = FindCommand(word);
        if (command != nullptr) {
            const std::vector<std::string> subjects = SubjectsOf(*command);
            after.insert(after.end(), subjects.begin(), subjects.end());
        }
        // A word with nothing to add needs no branch: the final *) offers the global options, just
        // as its own would.
        if (!after.empty()) {
            text += "        " + word + ") COMPREPLY=($(compgen -W \"" + Joined(after) +
                    " $options\" -- \"$cur\")) ;;\n";
        }
    }
    text +=
        "        *) COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "complete -F _korvel korvel\n";
    return text;
}

std::string ZshCompletion() {
    // #compdef has to stay on the first line, where zsh's completion system looks for it.
    std::string text =
        "#compdef korvel\n"
        "# zsh completion for korvel, made from its command table. Install it as _korvel in a\n"
        "# folder of $fpath.\n"
        "_korvel() {\n"
        "    local -a commands\n"
        "    commands=(\n";
    for (const std::string& word : TopWords()) {
        // Both halves are escaped before they are joined, so the one bare ':' is what _describe
        // splits word and summary at. Shell quoting comes last and leaves those backslashes
        // intact.
        text += "        " +
                ShellQuoted(ZshText(word) + ":" + ZshText(FindCommand(word)->summary)) + "\n";
    }
    // _arguments reports through state; without the local it would leak into the user's shell.
    text +=
        "    )\n"
        "    local state\n"
        "    _arguments -C \\\n";
    for (const GlobalOption& option : GlobalOptionTable()) {
        std::string spec = std::string(option.name) + "[" + ZshText(OneLine(option.help)) + "]";
        if (!option.value.empty()) {
            // Gives NAME[help]:FILE:_files for a file option. For other values the last part is
            // empty, so zsh shows what is expected but completes nothing.
            spec += ":" + std::string(option.value) + ":" + (TakesFile(option) ? "_files" : "");
        }
        text += "        " + ShellQuoted(spec) + " \\\n";
    }
    // '(- *)' stops offering anything else once help is given, and the braces stand outside the
    // quotes so that the shell makes two specs of them. The double colon in '*::' narrows words to
    // the arguments that are not options, which makes $words[1] the command even after global
    // options.
    text +=
        "        '(- *)'{-h,--help}'[explain korvel or a command]' \\\n"
        "        '1: :->command' \\\n"
        "        '*:: :->argument'\n"
        "    case $state in\n"
        "        command) _describe command commands ;;\n"
        "        argument)\n"
        "            case $words[1] in\n";
    for (const std::string& word : TopWords()) {
        std::vector<std::string> after = WordsAfter(word);
        const std::vector<std::string> subjects = SubjectsOf(*FindCommand(word));
        after.insert(after.end(), subjects.begin(), subjects.end());
        if (!after.empty()) {
            // The -- makes compadd take option names as words to offer, not as options of its own.
            text += "                " + word + ") compadd -- " + Joined(after) + " ;;\n";
        }
    }
    // zsh runs the whole file as the function's body on first use, so it must also call the
    // function it has just defined, or the first completion would come up empty.
    text +=
        "            esac ;;\n"
        "    esac\n"
        "}\n"
        "_korvel \"$@\"\n";
    return text;
}

std::string ManPage() {
    std::string text =
        ".TH KORVEL 1 \"\" \"korvel " KORVEL_VERSION
        "\" \"User Commands\"\n"
        ".SH NAME\n"
        "korvel \\- sign and check RFID tags through libKorvel\n"
        ".SH SYNOPSIS\n"
        ".B korvel\n"
        "[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]\n"
        ".SH DESCRIPTION\n"
        "korvel loads libKorvel at run time like any host, binds its twelve exports by name and\n"
        "does everything through them. Each command opens the reader, runs, and closes it again;\n"
        ".B shell\n"
        "runs many on one open reader.\n"
        ".SH COMMANDS\n";
    // .TP takes the next line as the tag and what follows as its text; .RS and .RE indent
    // arguments and options below their command. Table texts go through Roff, while the fixed
    // texts here are written already escaped.
    for (const Command& command : CommandTable()) {
        text += ".TP\n.B " + Roff(command.Usage()) + "\n" + Roff(command.summary) + "\n";
        if (!command.arguments.empty() || !command.options.empty()) {
            text += ".RS\n";
            for (const CommandArgument& argument : command.arguments) {
                text += ".TP\n.I " + Roff(argument.name) + "\n" + Roff(argument.help) + "\n";
            }
            for (const CommandOption& option : command.options) {
                // .BI sets its arguments in bold and italic by turns and joins them without a
                // blank, so the blank before the value has to be inside the quotes.
                text += ".TP\n.BI " + Roff(option.name) + " \" " + Roff(option.value) + "\"\n" +
                        Roff(option.help) + "\n";
            }
            text += ".RE\n";
        }
    }
    text += ".SH OPTIONS\n";
    for (const GlobalOption& option : GlobalOptionTable()) {
        text += option.value.empty()
                    ? ".TP\n.B " + Roff(option.name) + "\n"
                    : ".TP\n.BI " + Roff(option.name) + " \" " + Roff(option.value) + "\"\n";
        text += Roff(option.help) + "\n";
    }
    text +=
        ".TP\n.BR \\-h \", \" \\-\\-help\n"
        "explain korvel; after a command, that command\n"
        ".SH EXIT STATUS\n"
        "0 success; 1 failure (\"error STATUS NAME: TEXT (ENGLISH)\" on standard error, or a\n"
        "result that could not be written); 2 usage error, nothing done; 3 the library wrote past\n"
        "a buffer.\n"
        ".SH ENVIRONMENT\n";
    // The names come from the constants that LibraryPath and main use, so the page follows when
    // one is renamed.
    text += ".TP\n.B " + Roff(korvel::platform::LIBRARY_VARIABLE) +
            "\nthe library to load when \\-\\-library is not given\n";
    text += ".TP\n.B " + Roff(korvel::platform::SIM_FIELD_VARIABLE) +
            "\nthe simulator's field file when \\-\\-field is not given\n";
    return text;
}

}  // namespace korvel::tool
