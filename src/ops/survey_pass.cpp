#include "ops/survey_pass.h"

#include <string>

#include "platform/platform.h"
#include "reader/reader_state.h"
#include "status/last_error.h"
#include "status/log.h"
#include "tagdata/inventory_scan.h"
#include "tagdata/record_io.h"
#include "tagdata/sign_date_texts.h"
#include "tagdata/sign_record.h"
#include "util/decimal_text.h"

namespace korvel {
namespace {

// A tag is listed once its record was read; the date text only when the record is its own.
// `record` is the attempt's one record array; each read empties it first.
WalkStep ReadIntoList(SurveyList& list, StTag* tag, const std::string& id_text, ByteArray& record,
                      SignDateTexts& date_texts) {
    WriteHeldLogLines();
    const std::int32_t status = ReadSignRecord(FirstReader(), tag, record);
    KeepSdkStatus(status);
    if (status == STATUS_SUCCESS) {
        static const std::string NO_DATE;
        const std::string& date_text =
            VerifySignRecord(record, id_text) ? date_texts.Of(record) : NO_DATE;
        if (!list) {
            list.emplace();
        }
        list->PutTagDate(id_text, date_text);
    }
    return WalkStep::GO_ON;
}

}  // namespace

int SurveyPass(SurveyList& list, std::int32_t attempts) {
    LogLine({"Reading tags. Number of attempts = ", DecimalText(attempts)});
    // A 32-bit counter would overflow after the last of INT32_MAX attempts.
    for (std::int64_t attempt = 1; attempt <= attempts; ++attempt) {
        LogLine({"Attempt ", DecimalText(static_cast<std::int32_t>(attempt)), " of ",
                 DecimalText(attempts)});
        ByteArray record;
        // Each tag's date in the zone of its moment; texts made once while the zone stays.
        SignDateTexts date_texts;
        InventoryScan(SURVEY_LINES, [&](StTag* tag, const std::string& id_text) {
            return ReadIntoList(list, tag, id_text, record, date_texts);
        });
        platform::Sleep(SURVEY_PAUSE_MS);
    }
    return 1;
}

}  // namespace korvel
