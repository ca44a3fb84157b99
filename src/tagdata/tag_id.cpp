#include "tagdata/tag_id.h"

#include "hex_digit.h"

namespace korvel {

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

}  // namespace korvel
