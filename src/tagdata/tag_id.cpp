#include "tagdata/tag_id.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex.h"
#include "hex_digit.h"

namespace korvel {

std::string TagIdText(const std::uint8_t* bytes, std::uint32_t count) {
    std::string text;
    AssignTagIdText(text, bytes, count);
    return text;
}

void AssignTagIdText(std::string& text, const std::uint8_t* bytes, std::uint32_t count) {
    if (bytes == nullptr) {
        text.clear();
        return;
    }
    // The IDs of one field mostly have one length: the text keeps its size from entry to entry
    // and is only written over.
    text.resize(std::size_t{count} * 2);
    WriteHexBytes(text.data(), std::span(bytes, count));
}

bool HasAcceptedPrefix(std::string_view id_text) { return id_text.starts_with(AcceptedPrefix); }

bool HasAcceptedPrefix(const std::uint8_t* bytes, std::uint32_t count) {
    static constexpr std::array<std::uint8_t, 6> PREFIX_BYTES = {KORVEL_ACCEPTED_PREFIX_BYTES};
    return bytes != nullptr && count >= PREFIX_BYTES.size() &&
           std::equal(PREFIX_BYTES.begin(), PREFIX_BYTES.end(), bytes);
}

WantedIdBytes::WantedIdBytes(std::string_view wanted_id) {
    if (wanted_id.size() % 2 != 0) {
        possible_ = false;
        return;
    }
    bytes_.reserve(wanted_id.size() / 2);
    for (std::size_t i = 0; i < wanted_id.size(); i += 2) {
        const int high = HexDigitValue(wanted_id[i], HexLetters::UPPER_CASE);
        const int low = HexDigitValue(wanted_id[i + 1], HexLetters::UPPER_CASE);
        if (high < 0 || low < 0) {
            possible_ = false;
            return;
        }
        bytes_.push_back(static_cast<char>(high * 16 + low));
    }
}

bool WantedIdBytes::Matches(const std::uint8_t* bytes, std::uint32_t count) const {
    if (!possible_ || count != bytes_.size()) {
        return false;
    }
    return count == 0 || std::memcmp(bytes, bytes_.data(), count) == 0;
}

bool MatchesWantedId(std::string_view id_text, const char* wanted_id) {
    return wanted_id != nullptr && MatchesWantedId(id_text, std::string_view(wanted_id));
}

bool MatchesWantedId(std::string_view id_text, std::string_view wanted_id) {
    return id_text == wanted_id;
}

}  // namespace korvel
