// One series of survey attempts at whatever power the reader has.
#pragma once

#include <cstdint>
#include <optional>

#include "ops/tag_date_list.h"

namespace korvel {

// The pause after every survey attempt, also after a failed or an empty one.
inline constexpr std::uint32_t SURVEY_PAUSE_MS = 100;

// The list of one ReadTags call, made when the first pair is put: a survey that lists nothing
// makes none.
using SurveyList = std::optional<TagDateList>;

// Runs `attempts` inventory scans (none for 0 or less), reads the record of every accepted tag
// each time and puts what was read into `list`. Always returns 1.
int SurveyPass(SurveyList& list, std::int32_t attempts);

}  // namespace korvel
