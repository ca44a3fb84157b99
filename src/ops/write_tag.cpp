#include "ops/write_tag.h"

#include "config/power_settings.h"
#include "ops/write_pass.h"
#include "power/power.h"
#include "status/log.h"
#include "tagdata/sign_record.h"
#include "util/decimal_text.h"

namespace korvel {

int WriteTagRecord(const char* wanted_id, std::uint32_t mark) {
    LogLine("WriteTag");
    if (Power1 == Power2) {
        LogLine("Powers are equal. Using default: " + DecimalText(Power1));
        return WritePass(wanted_id, mark);
    }
    LogLine("Powers are differs. Trying two times if first one will failed.");
    // ApplyPowerDb's results are not looked at: each pass starts with its own readiness check,
    // and a rejected power leaves the reader at the power it had.
    ApplyPowerDb(Power1);
    const int first = WritePass(wanted_id, mark);
    if (first != 0) {
        return first;
    }
    ApplyPowerDb(Power2);
    return WritePass(wanted_id, mark);
}

int SignTagRecord(const char* wanted_id) {
    LogLine("SignTag");
    return WriteTagRecord(wanted_id, 1);
}

int ClearTagRecord(const char* wanted_id) { return WriteTagRecord(wanted_id, CLEAR_MARK); }

}  // namespace korvel
