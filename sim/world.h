// The simulated world: devices, readers, the reader's system parameters, the tags in the field,
// the faults to inject, and what the SDK calls did to it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_log.h"
#include "field_attachment.h"
#include "handouts.h"
#include "stapi_sim.h"

namespace stsim {

struct ReplayState;

using Block = std::array<uint8_t, 2>;

// Device and reader handles are pointers to these; the number is what the call log shows.
struct Device {
    uint32_t number = 0;
};
struct Reader {
    uint32_t number = 0;
};

struct Tag {
    std::optional<std::vector<uint8_t>> id;  // nullopt: the tag record carries no ID record
    int32_t min_power_db = 0;
    std::vector<Block> memory;
    std::map<uint32_t, uint32_t> short_reads;  // block -> bytes a successful read returns
};

struct InventoryFault {
    int32_t status = 0;
    bool deliver_count = false;
};

// The failure stsim_fail_call arms for one SDK call: the status to return (not 1), or, with
// without_object, status 1 and no object.
struct CallFailure {
    int32_t status = 0;
    bool without_object = false;
};

struct BlockFault {
    int tag = 0;
    uint32_t block = 0;
    bool is_write = false;
    uint32_t attempt = 0;  // 0: every attempt
    int32_t status = 0;
};

// Everything stsim_reset clears. Handed-out objects are not in here: they live in Handouts(),
// which outlasts resets so that stale pointers held by a caller stay harmless.
struct World {
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Reader>> readers;
    uint32_t reader_from_call = 0;

    std::map<uint32_t, std::vector<uint8_t>> parameters;
    std::map<uint32_t, int32_t> parameter_read_faults;
    std::set<uint32_t> parameters_read_without_data;
    std::set<uint32_t> parameter_writes_refused;
    // SDK calls since the reset, and the one that is to fail (0: none).
    uint32_t sdk_calls = 0;
    uint32_t failing_call = 0;
    CallFailure call_failure;
    // Failed parameter and block reads still hand back a data object, which the caller owes.
    bool data_on_failed_reads = false;
    // Inventories fill the count's place with 32 bits: this high half above the 16-bit count.
    std::optional<uint16_t> count_high_half;

    std::vector<Tag> tags;
    std::map<uint32_t, std::vector<int>> inventory_orders;
    std::map<uint32_t, InventoryFault> inventory_faults;  // key 0: every call
    std::vector<BlockFault> block_faults;
    std::set<uint32_t> allocate_faults;  // 0: every call
    // SkyeTek_FreeData calls that leave their object handed out, as a leaking SDK does (0: every).
    std::set<uint32_t> free_data_kept;
    uint32_t free_data_calls = 0;

    uint32_t discover_readers_calls = 0;
    uint32_t get_tags_calls = 0;
    uint32_t allocate_calls = 0;
    // Attempts so far per (tag, block, read or write), keyed by BlockAttemptKey: hashed, so that
    // a survey of a full field counts its reads in constant time each.
    std::unordered_map<uint64_t, uint32_t> block_attempts;

    CallLog calls;
    std::vector<StsimWrite> writes;
    std::optional<FieldAttachment> field;
    // While a trace is replayed (replay.h); shared_ptr, as the state is defined elsewhere.
    std::shared_ptr<ReplayState> replay;
};

inline uint64_t BlockAttemptKey(int tag, uint32_t block, bool is_write) {
    return uint64_t{static_cast<uint32_t>(tag)} << 33 | uint64_t{block} << 1 | (is_write ? 1 : 0);
}

World& TheWorld();
Handouts& TheHandouts();

// An empty world with default parameters; everything handed out is forgotten. Whether calls
// are logged stays as it was.
void ResetWorld();
// Replaces the devices and readers.
void SetDiscovery(uint32_t devices, uint32_t readers, uint32_t reader_from_call);

Tag* FindTag(int index);
int AddTag(std::optional<std::vector<uint8_t>> id, int32_t min_power_db, uint32_t blocks);

// The reader's current power: the first byte of parameter 18 (0 when it has none) as dB.
int32_t CurrentPowerDb();
bool Visible(const Tag& tag);

// Uppercase ID text of a tag, as the library forms it ("" for no ID record).
std::string IdText(const Tag& tag);

}  // namespace stsim
