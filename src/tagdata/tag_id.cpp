#include "tagdata/tag_id.h"

#include "util/hex.h"

namespace korvel {

std::string TagIdText(const std::uint8_t* bytes, std::uint32_t count) {
    std::string text;
    AssignTagIdText(text, bytes, count);
    return text;
}

void AssignTagIdText(std::string& text, const std::uint8_t* bytes, std::uint32_t count) {
    text.clear();
    if (bytes != nullptr) {
        AppendHexBytes(text, std::span(bytes, count));
    }
}

bool HasAcceptedPrefix(std::string_view id_text) { return id_text.starts_with(AcceptedPrefix); }

bool MatchesWantedId(std::string_view id_text, const char* wanted_id) {
    return wanted_id != nullptr && MatchesWantedId(id_text, std::string_view(wanted_id));
}

bool MatchesWantedId(std::string_view id_text, std::string_view wanted_id) {
    return id_text == wanted_id;
}

}  // namespace korvel
