/*
 * Looks up a record's date text by its day count, formatting it only on a miss.
 */
#include "tagdata/sign_date_texts.h"

#include "tagdata/sign_record.h"

namespace korvel {

const std::string& SignDateTexts::Of(const ByteArray& record) {
    if (record.Count() < 2) {
        return none_;
    }
    const auto days = static_cast<std::uint16_t>(record[0] * 256 + record[1]);
    if (days == 0) {
        return none_;
    }
    Slot& slot = slots_[days % SLOTS];
    // Day counts 64 apart share a slot: 8064 replaces 8000 in slot 0.
    if (slot.days != days) {
        slot.text = SignDateText(record, sign_epoch_);
        slot.days = days;
    }
    return slot.text;
}

}  // namespace korvel
