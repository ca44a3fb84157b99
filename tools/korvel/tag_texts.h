// The text results of CheckTag and ReadTags, taken apart into fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::tool {

// One entry of a survey: a tag's ID text and its sign date. The date is empty for a tag that
// carries no valid signature (never signed, or cleared).
struct TagDate {
    std::string id;
    std::string date;
};

// What CheckTag appends for a signed tag: its mark and sign date (empty for day count 0).
struct SignRecordText {
    unsigned mark = 0;
    std::string date;
};

// Splits ReadTags' "ID:DATE;ID:DATE;" into entries, in the library's order. The empty text is
// an empty survey. Nothing for a text that does not have that form.
std::optional<std::vector<TagDate>> ParseSurveyText(std::string_view text);

// Splits CheckTag's "/MARK/DATE". Nothing for a text that does not have that form.
std::optional<SignRecordText> ParseCheckText(std::string_view text);

}  // namespace korvel::tool
