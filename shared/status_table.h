// The status table as C++: a constant per status, the table itself, and the name and text of a
// value. Header-only and free of the rest of the library, so that the korvel tool can name the
// statuses it reports from the same list.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

#define KORVEL_STATUS(value, name, text, english) inline constexpr std::int32_t name = value;
#include "status_table.inc"
#undef KORVEL_STATUS

struct StatusEntry {
    std::int32_t value;
    std::string_view name;
    std::string_view text;     // Windows-1251 bytes
    std::string_view english;  // what the text means, in English
};

inline constexpr StatusEntry STATUS_TABLE[] = {
#define KORVEL_STATUS(value, name, text, english) {value, #name, text, english},
#include "status_table.inc"
#undef KORVEL_STATUS
};

// The entry of a library status, or nullptr for a status of the SDK's.
constexpr const StatusEntry* FindStatus(std::int32_t value) {
    for (const StatusEntry& entry : STATUS_TABLE) {
        if (entry.value == value) {
            return &entry;
        }
    }
    return nullptr;
}

// "STATUS_BAD_POWER" for 8; empty for a status of the SDK's.
constexpr std::string_view StatusName(std::int32_t value) {
    const StatusEntry* entry = FindStatus(value);
    return entry != nullptr ? entry->name : std::string_view{};
}

// The text a library status is left with (before any wanted ID); empty for an SDK status.
constexpr std::string_view StatusText(std::int32_t value) {
    const StatusEntry* entry = FindStatus(value);
    return entry != nullptr ? entry->text : std::string_view{};
}

// What a library status's text means in English; empty for an SDK status.
constexpr std::string_view StatusEnglish(std::int32_t value) {
    const StatusEntry* entry = FindStatus(value);
    return entry != nullptr ? entry->english : std::string_view{};
}

}  // namespace korvel
