#include "tagdata/tag_id.h"

#include "util/hex.h"

namespace korvel {

std::string TagIdText(const std::uint8_t* bytes, std::uint32_t count) {
    std::string text;
    if (bytes != nullptr) {
        AppendHexBytes(text, bytes, count);
    }
    return text;
}

bool HasAcceptedPrefix(std::string_view id_text) { return id_text.starts_with(AcceptedPrefix); }

bool MatchesWantedId(std::string_view id_text, const char* wanted_id) {
    return wanted_id != nullptr && id_text == std::string_view(wanted_id);
}

}  // namespace korvel
