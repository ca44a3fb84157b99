#include "ops/write_pass.h"

#include <string>

#include "reader/reader_state.h"
#include "reader/readiness.h"
#include "status/last_error.h"
#include "status/log.h"
#include "tagdata/inventory_scan.h"
#include "tagdata/record_io.h"
#include "tagdata/sign_record.h"
#include "tagdata/tag_id.h"

namespace korvel {

int WritePass(const char* wanted_id, std::uint32_t mark) {
    if (!EnsureReaderReady() || wanted_id == nullptr) {
        return 0;
    }
    LogLine("WriteTag");
    enum class Outcome { NOT_FOUND, WRITTEN, WRITE_FAILED };
    Outcome outcome = Outcome::NOT_FOUND;
    const WantedIdBytes wanted(wanted_id);
    // Only the first tag with the wanted ID comes here; the scan logs "Found not wanted tag."
    // for each accepted tag before it.
    const ScanOutcome scan =
        InventoryScan(WRITE_PASS_LINES, wanted, [&](StTag* tag, const std::string& id_text) {
            LogLine("Found wanted tag.");
            WriteHeldLogLines();
            ByteArray record;
            BuildSignRecord(record, id_text, mark);
            const std::int32_t status = WriteSignRecord(FirstReader(), tag, record);
            if (status == STATUS_SUCCESS) {
                KeepSdkStatus(status);
                LogLine("Successfully signed.");
                outcome = Outcome::WRITTEN;
            } else {
                // Later tags, even ones with the same ID, are not tried after a failed write.
                LogLine("Memory write error.");
                SetRecordWriteFailed(status);
                outcome = Outcome::WRITE_FAILED;
            }
            return WalkStep::STOP;
        });
    if (scan.status != STATUS_SUCCESS) {
        return 0;
    }
    switch (outcome) {
        case Outcome::WRITTEN:
            return 1;
        case Outcome::WRITE_FAILED:
            return 0;
        case Outcome::NOT_FOUND:
            break;
    }
    SetTagNotFound(wanted_id);
    return 0;
}

}  // namespace korvel
