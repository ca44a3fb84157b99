#include "ops/read_tags.h"

#include "config/power_settings.h"
#include "ops/survey_pass.h"
#include "ops/tag_date_list.h"
#include "power/power.h"
#include "reader/readiness.h"
#include "status/last_error.h"
#include "status/log.h"
#include "util/decimal_text.h"
#include "util/host_buffer.h"

namespace korvel {

int SurveyTags(char* buffer, int attempts) {
    if (!EnsureReaderReady() || buffer == nullptr) {
        return 0;
    }
    LogLine("ReadTags");
    SurveyList list;
    if (Power1 == Power2) {
        LogLine({"Powers are equal. Using default: ", DecimalText(Power1)});
        SurveyPass(list, attempts);
    } else {
        // Both series fill the same list, so a tag seen only at Power2 comes after the others.
        // The power is not set back afterwards; ApplyPowerDb's results are not looked at.
        LogLine("Powers are differs. Trying two times.");
        ApplyPowerDb(Power1);
        SurveyPass(list, attempts);
        ApplyPowerDb(Power2);
        SurveyPass(list, attempts);
    }
    if (list && !list->Empty()) {
        AppendToHostBuffer(buffer, list->TagDateText());
    }
    return 1;
}

}  // namespace korvel
