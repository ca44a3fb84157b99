#include "tagdata/inventory_scan.h"

#include <bit>

#include "reader/reader_state.h"
#include "status/last_error.h"
#include "status/log.h"
#include "tagdata/tag_id.h"
#include "util/decimal_text.h"
#include "util/on_scope_exit.h"

namespace korvel {
namespace {

// A 16-bit count written at the start of a 32-bit place is its low half only on little-endian
// machines, which are the ones the SDK exists for.
static_assert(std::endian::native == std::endian::little);

// An entry without an ID record has the empty ID text, which no prefix test accepts.
void IdTextOf(const StTag* tag, std::string& id_text) {
    if (tag == nullptr || tag->id == nullptr) {
        id_text.clear();
        return;
    }
    AssignTagIdText(id_text, tag->id->bytes, tag->id->length);
}

}  // namespace

ScanOutcome InventoryScan(const ScanLines& lines, const AcceptedTagStep& step) {
    StTag** tags = nullptr;
    // The count is 16 bits, but its place is 32 bits wide and zeroed, since an SDK may fill all
    // 32 of them; the count is the low half, where a 16-bit write lands.
    std::uint32_t count_place = 0;
    const std::int32_t status = SkyeTek_GetTags(FirstReader(), INVENTORY_TAG_TYPE, &tags,
                                                reinterpret_cast<std::uint16_t*>(&count_place));
    const auto count = static_cast<std::uint16_t>(count_place & 0xFFFF);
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
        LogLine({"Found ", DecimalText(count), " tag(s)."});
    }
    // A list that came without its array has nothing to walk, but is still given back.
    const std::uint16_t walkable = tags != nullptr ? count : 0;
    std::string id_text;  // one buffer for every entry's text
    // Declared after give_back, so ended before it: every held line is out before the list
    // goes back.
    HeldLogLines held;
    for (std::uint16_t index = 0; index < walkable; ++index) {
        IdTextOf(tags[index], id_text);
        if (lines.tags) {
            LogLine({"Tag: ", id_text});
        }
        if (!HasAcceptedPrefix(id_text)) {
            LogLine("Bad mask. Tag skipped.");
            continue;
        }
        if (step(tags[index], id_text) == WalkStep::STOP) {
            break;
        }
    }
    return {status, count};
}

}  // namespace korvel
