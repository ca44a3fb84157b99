// The world's inventory: the list of tags the reader sees, and its release.
#include <cstring>

#include "faults.h"
#include "latency.h"
#include "releases.h"
#include "sdk_support.h"
#include "statuses.h"
#include "world_backend.h"

namespace stsim {
namespace {

// The tags the call-th inventory lists: the order set for that call (or for every call, 0), or
// else every visible tag in order of adding.
std::vector<int> InventoryTags(uint32_t call) {
    const World& world = TheWorld();
    std::vector<int> tags;
    auto order = world.inventory_orders.find(call);
    if (order == world.inventory_orders.end()) {
        order = world.inventory_orders.find(0);
    }
    if (order != world.inventory_orders.end()) {
        for (int tag : order->second) {
            if (FindTag(tag) != nullptr) {
                tags.push_back(tag);
            }
        }
    } else {
        for (size_t i = 0; i < world.tags.size(); ++i) {
            if (Visible(world.tags[i])) {
                tags.push_back(static_cast<int>(i));
            }
        }
    }
    // The count the SDK delivers is 16 bits wide.
    if (tags.size() > UINT16_MAX) {
        tags.resize(UINT16_MAX);
    }
    return tags;
}

const InventoryFault* FaultFor(uint32_t call) {
    const auto& faults = TheFaults().inventory_faults;
    auto it = faults.find(call);
    if (it == faults.end()) {
        it = faults.find(0);
    }
    return it == faults.end() ? nullptr : &it->second;
}

// Fresh tag records with copies of the IDs, so that nothing the caller does to them can reach
// the world's tags.
std::unique_ptr<Handout> NewTagList(const Reader* reader, const std::vector<int>& tag_indexes) {
    auto handout = NewHandout(Kind::TAG_LIST);
    auto& list = std::get<TagList>(handout->payload);
    const size_t count = tag_indexes.size();
    list.reader = reader;
    list.tag_indexes = tag_indexes;
    list.records.resize(count);
    list.ids.resize(count);
    list.id_bytes.resize(count);
    list.pointers.assign(count + 1, nullptr);
    for (size_t i = 0; i < count; ++i) {
        const Tag& tag = *FindTag(tag_indexes[i]);
        list.records[i].reserved = 0;
        list.records[i].id = nullptr;
        if (tag.id) {
            list.id_bytes[i] = *tag.id;
            list.id_bytes[i].push_back(0);  // never an empty vector: bytes is not NULL
            list.ids[i].bytes = list.id_bytes[i].data();
            list.ids[i].length = static_cast<uint32_t>(tag.id->size());
            list.records[i].id = &list.ids[i];
        }
        list.pointers[i] = &list.records[i];
    }
    return handout;
}

// The count as the SDK declares it, 16 bits, or as an SDK that fills a 32-bit place does.
void WriteCount(uint16_t* place, size_t count) {
    const auto count16 = static_cast<uint16_t>(count);
    if (const auto high = TheFaults().count_high_half) {
        const uint32_t wide = uint32_t{*high} << 16 | count16;
        std::memcpy(place, &wide, sizeof wide);
    } else {
        *place = count16;
    }
}

}  // namespace

int32_t WorldBackend::GetTags(CallRecord& call, const ArmedCall& injected, StReader reader,
                              uint32_t tag_type, StTag*** tags, uint16_t* count) {
    const uint32_t call_number = ++get_tags_calls_;
    auto fail = [&](int32_t status) {
        call.Result(status, StatusText(status)).Commit();
        return status;
    };

    const Reader* live_reader = HandedOutReader(reader);
    if (live_reader == nullptr) {
        return fail(STSIM_STATUS_BAD_READER);
    }
    if (tags == nullptr || count == nullptr) {
        return fail(STSIM_STATUS_NULL_ARGUMENT);
    }
    if (tag_type != STAPI_TAG_TYPE_INVENTORY) {
        return fail(STSIM_STATUS_BAD_TAG_TYPE);
    }
    if (injected) {
        return fail(injected->status);
    }
    const std::vector<int> listed = InventoryTags(call_number);
    const InventoryFault* fault = FaultFor(call_number);
    SpendInventory(fault != nullptr ? 0 : static_cast<uint32_t>(listed.size()));
    if (fault != nullptr) {
        call.Result(fault->status, StatusText(fault->status));
        if (fault->deliver_count) {
            WriteCount(count, listed.size());
            call.Note("count=" + std::to_string(listed.size()));
        }
        call.Commit();
        return fault->status;
    }
    Handout& live = TheHandouts().Add(NewTagList(live_reader, listed));
    *tags = std::get<TagList>(live.payload).pointers.data();
    WriteCount(count, listed.size());
    call.Result(1, "1").Note("count=" + std::to_string(listed.size()) + " " + live.Name()).Commit();
    return 1;
}

int32_t WorldBackend::FreeTags(CallRecord& call, const ArmedCall& injected, StReader reader,
                               StTag** tags, uint16_t count) {
    return ReleaseTagList(call, injected, reader, tags, count);
}

}  // namespace stsim
