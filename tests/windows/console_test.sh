#!/usr/bin/env bash
# korvel.exe on a console, as a person at a terminal runs it, and into a pipe, as a script does.
#   console_test.sh WINE_RUN KORVEL_EXE
# Wine gives a program started on a terminal a console that it draws on that terminal: script(1)
# provides one. What the console drew is read back with its control sequences taken out. Run in
# a UTF-8 locale, Wine draws the console's letters as UTF-8, so the Russian texts must come out
# as such: a program that wrote UTF-8 bytes to a console in an OEM code page would show others.
set -euo pipefail
wine_run=$1
korvel=$2
export LC_ALL=C.UTF-8

# What the console shows after the command ran on it; carriage returns become line ends, so that
# each state of a redrawn line is a line.
on_console() {
    script -qec "stty cols 200; $(printf '%q ' "$wine_run" "$korvel" "$@")" /dev/null </dev/null |
        sed -e 's/\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[?0-9;]*[A-Za-z]//g' | tr '\r' '\n'
}

expect() {
    local what=$1 pattern=$2 text=$3
    if ! grep -aq -- "$pattern" <<<"$text"; then
        printf 'FAIL: %s: no "%s" in:\n%s\n' "$what" "$pattern" "$text"
        exit 1
    fi
    echo "ok: $what"
}

# "Неправильная метка", the text of a cleared tag's check.
wrong_tag="Неправильная метка"
expect "the console shows the Russian text" "$wrong_tag" "$(on_console demo)"
expect "a pipe gets it as UTF-8" "$wrong_tag" "$("$wine_run" "$korvel" demo)"
# Twelve attempts at two power settings, with the library's pauses between them: more than the
# second after which the progress line shows.
expect "the console shows the survey's progress" \
    "korvel: survey, power setting [12] of 2: attempt [0-9]* of 12, [0-9]* tags so far" \
    "$(on_console survey --attempts 12)"
echo "korvel.exe on a console: as on a terminal"
