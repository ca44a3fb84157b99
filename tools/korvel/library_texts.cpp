/*
 * Turns the library's status numbers and Windows-1251 error texts into English words for the user.
 * Texts are compared byte for byte without conversion, first as a whole with a few fixed texts,
 * then with the beginnings given in the status table.
 */
#include "library_texts.h"

#include "error_texts.h"
#include "status_table.h"

namespace korvel::tool {

std::string StatusLabel(int status) {
    const std::string_view name = StatusName(status);
    return std::to_string(status) + (name.empty() ? " (an SDK status)" : " " + std::string(name));
}

std::string StatusNameOf(int status) { return std::string(StatusName(status)); }

std::string EnglishOf(std::string_view cp1251_text) {
    struct Meaning {
        std::string_view text;
        std::string_view english;
    };
    static const Meaning OTHER_TEXTS[] = {
        {error_text::WRITE_ERROR, error_text::WRITE_ERROR_ENGLISH},
        {error_text::READ_ERROR, error_text::READ_ERROR_ENGLISH},
        {error_text::BAD_RECORD, error_text::BAD_RECORD_ENGLISH},
    };
    for (const Meaning& meaning : OTHER_TEXTS) {
        if (cp1251_text == meaning.text) {
            return std::string(meaning.english);
        }
    }
    for (const StatusEntry& entry : STATUS_TABLE) {
        // An empty text is a prefix of everything and has no last character for back() below, so
        // such entries are passed over.
        if (entry.text.empty() || !cp1251_text.starts_with(entry.text)) {
            continue;
        }
        // The tag-not-found text ends with the wanted ID, which the English names too.
        const std::string_view rest = cp1251_text.substr(entry.text.size());
        if (rest.empty()) {
            return std::string(entry.english);
        }
        // Only an entry ending in a blank may be followed by more: English "tag not found" and the
        // rest "A1" give "tag not found: A1". Otherwise the search goes on, as another entry may
        // still match.
        if (entry.text.back() == ' ') {
            return std::string(entry.english) + ": " + std::string(rest);
        }
    }
    return "";
}

std::string SilentFailureText(int status, std::string_view when_silent) {
    if (status == STATUS_SUCCESS) {
        return when_silent.empty() ? "the call failed and the library gave no error text"
                                   : std::string(when_silent);
    }
    return "the library gives no text with it";
}

}  // namespace korvel::tool
