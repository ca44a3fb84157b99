// The date texts of one survey attempt, each made once per day count and zone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "util/grow_array.h"

namespace korvel {

// SignDateText for many records, each decoded in the zone of its moment, as SignDateText is.
// The text of a day count depends only on the zone's rules, and the C library reads those
// again only when the TZ text changes: so while that text stays, a day count's text is made
// once and then looked up, and a new text empties the table. Without a TZ text to go by (no
// TZ, where the system's zone file may be replaced between two tags) every text is made anew.
class SignDateTexts {
  public:
    // SignDateText(record); valid until the next call.
    const std::string& Of(const ByteArray& record);

  private:
    // Direct-mapped by day count: a field's dates cluster on a few days, and a miss costs no
    // more than making the text without the table.
    static constexpr std::size_t SLOTS = 64;
    struct Slot {
        std::uint16_t days = 0;  // 0: empty, as day count 0 has the empty text and is not kept
        std::string text;
    };

    bool zone_known_ = false;
    std::string zone_;  // the TZ text the slots were made under
    std::array<Slot, SLOTS> slots_{};
    std::string made_;  // a text made without the table
    std::string none_;  // the empty text of a record without a date
};

}  // namespace korvel
