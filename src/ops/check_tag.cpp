#include "ops/check_tag.h"

#include <string>

#include "reader/reader_state.h"
#include "reader/readiness.h"
#include "status/last_error.h"
#include "status/log.h"
#include "tagdata/inventory_scan.h"
#include "tagdata/record_io.h"
#include "tagdata/sign_record.h"
#include "tagdata/tag_id.h"
#include "util/decimal_text.h"
#include "util/host_buffer.h"

namespace korvel {
namespace {

inline constexpr std::uint32_t MARK_BYTE = 2;

// The record of the matching tag decides the call; returns its result.
int CheckRecord(StTag* tag, const std::string& id_text, char* buffer) {
    ByteArray record;
    const std::int32_t status = ReadSignRecord(FirstReader(), tag, record);
    if (status != STATUS_SUCCESS) {
        SetRecordReadFailed(status);
        return 0;
    }
    KeepSdkStatus(status);
    // Zeros first: a cleared tag is refused whatever its check byte works out to.
    if (IsAllZero(record) || !VerifySignRecord(record, id_text)) {
        SetWrongTag();
        return 0;
    }
    // Built by appending: "/255/2009-03-15" fits the string's own buffer.
    std::string text = "/";
    text += DecimalText(record[MARK_BYTE]);
    text += '/';
    text += SignDateText(record);
    AppendToHostBuffer(buffer, text);
    return 1;
}

}  // namespace

int CheckTagRecord(const char* wanted_id, char* buffer) {
    if (!EnsureReaderReady() || wanted_id == nullptr || buffer == nullptr) {
        return 0;
    }
    bool matched = false;
    int result = 0;
    const WantedIdBytes wanted(wanted_id);
    const ScanOutcome scan =
        InventoryScan(CHECK_LINES, wanted, [&](StTag* tag, const std::string& id_text) {
            matched = true;
            WriteHeldLogLines();
            result = CheckRecord(tag, id_text, buffer);
            return WalkStep::STOP;
        });
    if (matched) {
        return result;
    }
    // Only the count tells an empty field from one without the wanted tag; a failed inventory
    // that delivered a count keeps the SDK's status.
    if (scan.count == 0) {
        SetTagNotFound(wanted_id);
    }
    return 0;
}

}  // namespace korvel
