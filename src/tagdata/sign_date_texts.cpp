#include "tagdata/sign_date_texts.h"

#include "platform/platform.h"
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
    const char* zone = platform::ZoneRulesText();
    if (zone == nullptr) {
        made_ = SignDateText(record);
        return made_;
    }
    if (!zone_known_ || zone_ != zone) {
        zone_ = zone;
        zone_known_ = true;
        for (Slot& slot : slots_) {
            slot.days = 0;
        }
    }
    Slot& slot = slots_[days % SLOTS];
    if (slot.days != days) {
        // Made as SignDateText makes it, its epoch worked out anew, so that it follows the zone
        // the C library takes now; kept only when the TZ text did not change meanwhile.
        slot.text = SignDateText(record);
        const char* after = platform::ZoneRulesText();
        slot.days = after != nullptr && zone_ == after ? days : 0;
    }
    return slot.text;
}

}  // namespace korvel
