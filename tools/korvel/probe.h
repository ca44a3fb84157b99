// korvel probe: a fixed sequence of checks of the SDK and reader against what the library relies
// on, made by calling the SDK directly (docs/record-replay.md, "Before and at a site"). Each
// check says what the library relies on, what the SDK answered, and its verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "probe_sdk.h"

namespace korvel::tool {

enum class Verdict { OK, DIFFERS, NOT_CHECKED };

// "ok", "differs", "not checked".
const char* VerdictName(Verdict verdict);

struct Check {
    std::string name;
    std::string relies;                // what the library relies on
    std::string answer;                // what the SDK answered
    Verdict verdict = Verdict::OK;     // until something differs or cannot be checked
    std::string why;                   // for differs and not checked: why
    std::vector<std::string> details;  // one line each: tags, blocks, statuses
};

// The settings file the library would read, and the powers it would take from it.
struct ProbeSettings {
    std::string path;
    bool exists = false;
    int32_t power1 = 15;
    int32_t power2 = 20;
    bool from_site = false;  // taken from a pack's report beside a replayed trace
};

struct ProbeRequest {
    int attempts = 3;  // discovery attempts, as korvel gives OpenReader
    ProbeSettings settings;
    std::string write_id;  // --write ID, or empty
};

struct ProbeReport {
    std::vector<Check> checks;
    // With --write: empty when the tag's original bytes are back; otherwise the first line of
    // the report.
    std::string restore_failure;
    uint32_t calls = 0;

    bool AllOk() const;
};

// Runs every check in order; `done` is called with each check as it is decided.
ProbeReport RunProbe(const ProbeSdk& sdk, const ProbeRequest& request,
                     const std::function<void(const Check&)>& done);

}  // namespace korvel::tool
