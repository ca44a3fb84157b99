// korvel probe's report: each check as a block of text (the progress a person watches), the
// summary table at the end, and the same facts as one JSON object.
#pragma once

#include <string>

#include "json.h"
#include "probe.h"

namespace korvel::tool {

// What the report says it was run on.
struct ProbeSetting {
    std::string sdk;
    std::string trace;  // the trace replayed, or empty
    ProbeSettings settings;
    std::string write_id;
    int attempts = 3;
};

// The lines of one check: "discovery: ok", what the library relies on, what the SDK answered,
// why, and the details, each indented.
std::string CheckText(const Check& check);
// The header: which SDK and which settings.
std::string ProbeHeader(const ProbeSetting& setting);
// The summary table: one row per check, and the totals.
std::string SummaryTable(const ProbeReport& report);
// The whole report as a person reads it: a failed restore first, then the header, every
// check and the table.
std::string ReportText(const ProbeSetting& setting, const ProbeReport& report);
Json ReportJson(const ProbeSetting& setting, const ProbeReport& report);

}  // namespace korvel::tool
