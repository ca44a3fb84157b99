/*
 * Turns ID bytes into hex text and a wanted text back into bytes, so either form can be compared.
 */
#include "tagdata/tag_id.h"

#include "hex_digit.h"

namespace korvel {

std::string TagIdText(const std::uint8_t* bytes, std::uint32_t count) {
    std::string text;
    AssignTagIdText(text, bytes, count);
    return text;
}

bool HasAcceptedPrefix(std::string_view id_text) { return id_text.starts_with(AcceptedPrefix); }

WantedIdBytes::WantedIdBytes(std::string_view wanted_id) {
    if (wanted_id.size() % 2 != 0) {
        possible_ = false;
        return;
    }
    bytes_.reserve(wanted_id.size() / 2);
    for (std::size_t i = 0; i < wanted_id.size(); i += 2) {
        const int high = HexDigitValue(wanted_id[i], HexLetters::UPPER_CASE);
        const int low = HexDigitValue(wanted_id[i + 1], HexLetters::UPPER_CASE);
        // Pairs already stored stay in bytes_, but Matches tests possible_ first.
        if (high < 0 || low < 0) {
            possible_ = false;
            return;
        }
        // '3' and 'A' give 3 * 16 + 10 = 58, the byte 0x3A.
        bytes_.push_back(static_cast<char>(high * 16 + low));
    }
}

bool MatchesWantedId(std::string_view id_text, const char* wanted_id) {
    // The null test comes first because a string_view cannot be built from a null pointer.
    return wanted_id != nullptr && MatchesWantedId(id_text, std::string_view(wanted_id));
}

bool MatchesWantedId(std::string_view id_text, std::string_view wanted_id) {
    return id_text == wanted_id;
}

}  // namespace korvel
