/*
 * Turns a finished probe into text and JSON without printing or writing anything itself.
 * ReportText is put together from the same header, check blocks and table that the command prints
 * on the terminal, so a change to one of them shows in both places. ReportJson is more than
 * output: a later replay reads its settings, attempts and write id back through TakeSiteRun.
 */
#include "probe_report.h"

#include <algorithm>

#include "checked_input.h"
#include "korvel_build_config.h"

namespace korvel::tool {
namespace {

std::string SettingsText(const ProbeSettings& settings) {
    const std::string powers =
        "Power1 " + std::to_string(settings.power1) + ", Power2 " + std::to_string(settings.power2);
    // Tested first because, for a site's run, path and exists describe a file on the site's
    // machine.
    if (settings.from_site) {
        return powers + " dB, as at the site (its report beside the trace)";
    }
    const std::string file = Printable(settings.path);
    return settings.exists ? powers + " dB from " + file
                           : "no " + file + ": the defaults, " + powers + " dB";
}

}  // namespace

// The block ends with an empty line, which Lines in the command keeps, so checks stay apart on the
// terminal as well as in report.txt.
std::string CheckText(const Check& check) {
    std::string text = check.name + ": " + VerdictName(check.verdict) + "\n";
    text += "  the library relies on: " + check.relies + "\n";
    if (!check.answer.empty()) {
        text += "  the SDK answered: " + check.answer + "\n";
    }
    if (!check.why.empty()) {
        // A reason is labelled "differs:" for that verdict alone; with any other verdict it reads
        // "why:".
        text += std::string("  ") + (check.verdict == Verdict::DIFFERS ? "differs: " : "why: ") +
                check.why + "\n";
    }
    for (const std::string& detail : check.details) {
        text += "    " + detail + "\n";
    }
    return text + "\n";
}

std::string ProbeHeader(const ProbeSetting& setting) {
    std::string text = "korvel probe " KORVEL_VERSION " of " + Printable(setting.sdk) + "\n";
    if (!setting.trace.empty()) {
        text += "  replaying " + Printable(setting.trace) + "\n";
    }
    text += "  settings: " + SettingsText(setting.settings) + "\n";
    text += "  accepted prefix " KORVEL_ACCEPTED_PREFIX ", " + std::to_string(setting.attempts) +
            " discovery attempts" +
            (setting.write_id.empty() ? std::string(", read-only")
                                      : ", writing and restoring " + setting.write_id) +
            "\n";
    return text;
}

std::string SummaryTable(const ProbeReport& report) {
    // Starts at the length of the heading "check", so short names cannot make the column narrower
    // than its title.
    size_t width = 5;
    for (const Check& check : report.checks) {
        width = std::max(width, check.name.size());
    }
    const auto row = [&](std::string left, const std::string& right) {
        // Pads a copy of the name; width is at least its length, so nothing is cut. With a longest
        // name of 9, the verdicts begin after 2 + 9 + 2 = 13 characters.
        left.resize(width + 2, ' ');
        return "  " + left + right + "\n";
    };
    std::string text = "summary\n" + row("check", "verdict");
    size_t counts[3] = {0, 0, 0};
    for (const Check& check : report.checks) {
        // The verdict's number is the index, so the enum must keep ok, differs and not checked at
        // 0, 1 and 2, as the totals line reads them. A fourth verdict needs a larger array.
        ++counts[static_cast<int>(check.verdict)];
        std::string verdict = VerdictName(check.verdict);
        if (check.verdict != Verdict::OK && !check.why.empty()) {
            verdict += ": " + check.why;
        }
        text += row(check.name, verdict);
    }
    text += "  " + std::to_string(report.checks.size()) + " checks: " + std::to_string(counts[0]) +
            " ok, " + std::to_string(counts[1]) + " differs, " + std::to_string(counts[2]) +
            " not checked; " + std::to_string(report.calls) + " SDK calls\n";
    return text;
}

std::string ReportText(const ProbeSetting& setting, const ProbeReport& report) {
    std::string text;
    // On the terminal this failure comes after the checks, just above the table; in the file it
    // leads, so that a reader meets it first.
    if (!report.restore_failure.empty()) {
        text += report.restore_failure + "\n\n";
    }
    text += ProbeHeader(setting) + "\n";
    for (const Check& check : report.checks) {
        text += CheckText(check);
    }
    return text + SummaryTable(report);
}

// Renaming "settings", "power1", "power2", "exists", "file", "attempts" or "write" here breaks the
// replay of a pack unless TakeSiteRun changes too. An absent write id or restore failure is null,
// while a check's empty answer or reason stays an empty string.
Json ReportJson(const ProbeSetting& setting, const ProbeReport& report) {
    // Starts as an array so that a report without checks gives [] and not null.
    Json checks = Json::array();
    for (const Check& check : report.checks) {
        checks.push_back({{"name", check.name},
                          {"verdict", VerdictName(check.verdict)},
                          {"relies", check.relies},
                          {"answer", check.answer},
                          {"why", check.why},
                          {"details", check.details}});
    }
    const ProbeSettings& settings = setting.settings;
    return {{"ok", report.AllOk()},
            {"restore_failure",
             report.restore_failure.empty() ? Json(nullptr) : Json(report.restore_failure)},
            {"korvel_version", KORVEL_VERSION},
            {"sdk", setting.sdk},
            {"accepted_prefix", KORVEL_ACCEPTED_PREFIX},
            {"settings",
             {{"file", settings.path},
              {"exists", settings.exists},
              {"power1", settings.power1},
              {"power2", settings.power2}}},
            {"attempts", setting.attempts},
            {"write", setting.write_id.empty() ? Json(nullptr) : Json(setting.write_id)},
            {"calls", report.calls},
            {"checks", std::move(checks)}};
}

}  // namespace korvel::tool
