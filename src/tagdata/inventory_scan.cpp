#include "tagdata/inventory_scan.h"

#include "reader/reader_state.h"
#include "status/last_error.h"
#include "status/log.h"
#include "tagdata/tag_id.h"
#include "util/decimal_text.h"
#include "util/on_scope_exit.h"

namespace korvel {
namespace {

// An entry without an ID record has the empty ID text, which no prefix test accepts.
std::string IdTextOf(const StTag* tag) {
    if (tag == nullptr || tag->id == nullptr) {
        return {};
    }
    return TagIdText(tag->id->bytes, tag->id->length);
}

}  // namespace

ScanOutcome InventoryScan(const ScanLines& lines, const AcceptedTagStep& step) {
    StTag** tags = nullptr;
    std::uint16_t count = 0;
    const std::int32_t status = SkyeTek_GetTags(FirstReader(), INVENTORY_TAG_TYPE, &tags, &count);
    KeepSdkStatus(status);
    if (lines.getting_tags) {
        LogLine("Getting Tags ..");
    }
    if (status != STATUS_SUCCESS) {
        return {status, count};
    }
    // Given back when the walk is over, also when an exception ends it: the per-tag steps read
    // and write tags through their entries in this list until then.
    const OnScopeExit give_back([&] { SkyeTek_FreeTags(FirstReader(), tags, count); });
    if (lines.tags) {
        LogLine("Found " + DecimalText(count) + " tag(s).");
    }
    // A list that came without its array has nothing to walk, but is still given back.
    const std::uint16_t walkable = tags != nullptr ? count : 0;
    for (std::uint16_t index = 0; index < walkable; ++index) {
        const std::string id_text = IdTextOf(tags[index]);
        if (lines.tags) {
            LogLine("Tag: " + id_text);
        }
        if (!HasAcceptedPrefix(id_text)) {
            LogLine("Bad mask. Tag skipped.");
            continue;
        }
        if (step(tags[index], id_text) == WalkStep::kStop) {
            break;
        }
    }
    return {status, count};
}

}  // namespace korvel
