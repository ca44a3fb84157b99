// The date texts of one survey attempt, each made once per day count.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "util/grow_array.h"

namespace korvel {

// SignDateText for many records with one SignEpoch. The text of a day count depends only on
// the epoch and on the time-zone rules, which the attempt's SignEpoch has just read, so within
// the attempt a day count's text is made once and then looked up. Each attempt makes a new one,
// so a change of zone is followed from the next attempt on, as it is without it.
class SignDateTexts {
  public:
    explicit SignDateTexts(std::int64_t sign_epoch) : sign_epoch_(sign_epoch) {}

    // SignDateText(record, sign_epoch); valid until the next call.
    const std::string& Of(const ByteArray& record);

  private:
    // Direct-mapped by day count: a field's dates cluster on a few days, and a miss costs no
    // more than making the text without the table.
    static constexpr std::size_t SLOTS = 64;
    struct Slot {
        std::uint16_t days = 0;  // 0: empty, as day count 0 has the empty text and is not kept
        std::string text;
    };

    std::int64_t sign_epoch_;
    std::array<Slot, SLOTS> slots_{};
    std::string none_;  // the empty text of a record without a date
};

}  // namespace korvel
