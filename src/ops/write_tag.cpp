// WriteTag, SignTag and ClearSign: the exports that change a tag's sign record.
#include "config/power_settings.h"
#include "korvel.h"
#include "ops/write_pass.h"
#include "status/log.h"
#include "tagdata/sign_record.h"
#include "util/decimal_text.h"

using namespace korvel;

int WriteTag(char* wanted_id, korvel_mark_t mark) noexcept {
    LogLine("WriteTag");
    if (Power1 == Power2) {
        LogLine("Powers are equal. Using default: " + DecimalText(Power1));
        return WritePass(wanted_id, mark);
    }
    LogLine("Powers are differs. Trying two times if first one will failed.");
    // SetPower's results are not looked at: each pass starts with its own readiness check, and a
    // rejected power leaves the reader at the power it had.
    SetPower(Power1);
    const int first = WritePass(wanted_id, mark);
    if (first != 0) {
        return first;
    }
    SetPower(Power2);
    return WritePass(wanted_id, mark);
}

// WriteTag never writes through the ID; its char* is fixed by the exported signature.
int SignTag(const char* wanted_id) noexcept {
    LogLine("SignTag");
    return WriteTag(const_cast<char*>(wanted_id), 1);
}

int ClearSign(const char* wanted_id) noexcept {
    return WriteTag(const_cast<char*>(wanted_id), CLEAR_MARK);
}
