// InventoryScan: the one way the library lists the tags in the field. The write pass, CheckTag
// and each survey attempt run it; they differ only in the lines it logs and in what they do with
// each accepted tag.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "stapi.h"
#include "tagdata/tag_id.h"

namespace korvel {

// Tag-type selector of every inventory call; its meaning is the SDK's.
inline constexpr std::uint32_t INVENTORY_TAG_TYPE = STAPI_TAG_TYPE_INVENTORY;
static_assert(INVENTORY_TAG_TYPE == 0x8200u);

// Which progress lines a scan logs. "Bad mask. Tag skipped." is logged for every caller.
struct ScanLines {
    bool getting_tags;  // "Getting Tags .." once the inventory call has returned
    bool tags;          // "Found N tag(s)." and one "Tag: " line per entry
    bool not_wanted;    // "Found not wanted tag." for an accepted entry a wanted ID passes over
};

inline constexpr ScanLines WRITE_PASS_LINES{.getting_tags = true, .tags = true, .not_wanted = true};
inline constexpr ScanLines CHECK_LINES{.getting_tags = false, .tags = false, .not_wanted = false};
inline constexpr ScanLines SURVEY_LINES{.getting_tags = false, .tags = true, .not_wanted = false};

enum class WalkStep { GO_ON, STOP };

// Called for each entry that carries the accepted prefix, in list order. The tag reference is
// valid only during the call: the list is released once the walk is over. The walk holds its
// log lines (HeldLogLines): a step calls WriteHeldLogLines before it makes an SDK call.
//
// A reference to the caller's callable, not a copy of it: the step is called once per tag of
// lists of up to 65535 entries, and lives on the caller's stack for the whole scan.
class AcceptedTagStep {
  public:
    template <typename Step>
    requires(!std::is_same_v<std::remove_cvref_t<Step>, AcceptedTagStep>)
        AcceptedTagStep(Step&& step)  // made implicitly from the caller's lambda
        : step_(const_cast<void*>(static_cast<const void*>(&step))),
          call_([](void* target, StTag* tag, const std::string& id_text) {
              return (*static_cast<std::remove_reference_t<Step>*>(target))(tag, id_text);
          }) {}

    WalkStep operator()(StTag* tag, const std::string& id_text) const {
        return call_(step_, tag, id_text);
    }

  private:
    void* step_;
    WalkStep (*call_)(void*, StTag*, const std::string&);
};

struct ScanOutcome {
    std::int32_t status;  // of the inventory call; 1 when a list was delivered
    std::uint16_t count;  // what the call left in the count, which it may set even on failure
};

// Lists the tags on the first reader, keeps the inventory status as the last status, hands each
// accepted entry to `step` until it answers STOP, and releases a delivered list exactly once
// after the walk. A failed inventory call is left to the caller: nothing is walked or released.
// Only to be run while a reader is open.
ScanOutcome InventoryScan(const ScanLines& lines, const AcceptedTagStep& step);

// The same, handing `step` only the accepted entries whose ID text equals the wanted ID; the
// others get the line "Found not wanted tag." when `lines` ask for it. Entries are compared by
// their ID bytes, and only the texts of matches are made: the "Tag: " line of any other entry
// is written from its bytes.
ScanOutcome InventoryScan(const ScanLines& lines, const WantedIdBytes& wanted,
                          const AcceptedTagStep& step);

}  // namespace korvel
