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

// The ID bytes of an entry; none for an entry without an ID record, whose ID text is empty and
// which no prefix test accepts.
struct IdBytes {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t count = 0;
};
IdBytes IdBytesOf(const StTag* tag) {
    if (tag == nullptr || tag->id == nullptr || tag->id->bytes == nullptr) {
        return {};
    }
    return {tag->id->bytes, tag->id->length};
}

// Both scans. The text of an entry is made only when it is handed to `step`, which with a
// wanted ID are the entries whose bytes it matches; other entries' lines come from their bytes.
ScanOutcome Scan(const ScanLines& lines, const WantedIdBytes* wanted, const AcceptedTagStep& step) {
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
    // Its lines are written at the end of the walk, before the list goes back.
    HeldLogLines held;
    for (std::uint16_t index = 0; index < walkable; ++index) {
        const IdBytes id = IdBytesOf(tags[index]);
        // On the bytes: the text starts with the prefix exactly when they start with its bytes.
        const bool accepted = HasAcceptedPrefix(id.bytes, id.count);
        const bool handed = accepted && (wanted == nullptr || wanted->Matches(id.bytes, id.count));
        if (handed) {
            AssignTagIdText(id_text, id.bytes, id.count);
        }
        if (lines.tags) {
            if (handed) {
                LogLine({"Tag: ", id_text});
            } else {
                LogHexLine("Tag: ", std::span(id.bytes, id.count));
            }
        }
        if (!accepted) {
            LogLine("Bad mask. Tag skipped.");
            continue;
        }
        if (!handed) {
            if (lines.not_wanted) {
                LogLine("Found not wanted tag.");
            }
            continue;
        }
        if (step(tags[index], id_text) == WalkStep::STOP) {
            break;
        }
    }
    // Here, not from a destructor: a thread cancelled in this write unwinds from here.
    WriteHeldLogLines();
    return {status, count};
}

}  // namespace

ScanOutcome InventoryScan(const ScanLines& lines, const AcceptedTagStep& step) {
    return Scan(lines, nullptr, step);
}

ScanOutcome InventoryScan(const ScanLines& lines, const WantedIdBytes& wanted,
                          const AcceptedTagStep& step) {
    return Scan(lines, &wanted, step);
}

}  // namespace korvel
