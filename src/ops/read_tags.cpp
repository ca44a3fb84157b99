// ReadTags: lists every accepted tag in the field with its sign date.
#include "config/power_settings.h"
#include "korvel.h"
#include "ops/survey_pass.h"
#include "ops/tag_date_list.h"
#include "reader/readiness.h"
#include "status/last_error.h"
#include "status/log.h"
#include "util/decimal_text.h"
#include "util/host_buffer.h"

using namespace korvel;

int ReadTags(char* buffer, int attempts) noexcept {
    if (!EnsureReaderReady() || buffer == nullptr) {
        return 0;
    }
    LogLine("ReadTags");
    TagDateList list;
    if (Power1 == Power2) {
        LogLine("Powers are equal. Using default: " + DecimalText(Power1));
        SurveyPass(list, attempts);
    } else {
        // Both series fill the same list, so a tag seen only at Power2 comes after the others.
        // The power is not set back afterwards; SetPower's results are not looked at.
        LogLine("Powers are differs. Trying two times.");
        SetPower(Power1);
        SurveyPass(list, attempts);
        SetPower(Power2);
        SurveyPass(list, attempts);
    }
    if (!list.Empty()) {
        AppendToHostBuffer(buffer, list.TagDateText());
    }
    return 1;
}
