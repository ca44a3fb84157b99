/*
 * Takes the library's survey and check texts apart strictly: one malformed part makes the whole
 * result nothing, so a caller does not get half a survey.
 */
#include "tag_texts.h"

#include <charconv>

namespace korvel::tool {

std::optional<std::vector<TagDate>> ParseSurveyText(std::string_view text) {
    std::vector<TagDate> entries;
    while (!text.empty()) {
        const size_t end = text.find(';');
        if (end == std::string_view::npos) {
            return std::nullopt;  // every entry ends with ';'
        }
        const std::string_view entry = text.substr(0, end);
        // ID texts are hexadecimal, so the first ':' ends the ID; the date may hold anything.
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        entries.push_back(
            {std::string(entry.substr(0, colon)), std::string(entry.substr(colon + 1))});
        // Drops the entry with its ';'. "A1:2024-01-05;B2:;" gives A1 with its date, then B2 with
        // an empty one.
        text.remove_prefix(end + 1);
    }
    return entries;
}

std::optional<SignRecordText> ParseCheckText(std::string_view text) {
    if (text.empty() || text.front() != '/') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const size_t slash = text.find('/');
    // The mark may not be empty, but the date may: "/7/" is mark 7 without a date.
    if (slash == std::string_view::npos || slash == 0) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(0, slash);
    SignRecordText record;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), record.mark);
    // Refuses overflow, trailing characters as in "7x", and a mark that does not fit one byte.
    if (error != std::errc() || end != digits.data() + digits.size() || record.mark > 255) {
        return std::nullopt;
    }
    record.date = std::string(text.substr(slash + 1));
    return record;
}

}  // namespace korvel::tool
