// The faults injected into the world: what the stsim_fail_* functions and a field file's fault
// lines arm, and the world backend consults as it answers. A reset clears them all.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace stsim {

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

struct Faults {
    // SDK calls since the reset, and the one that is to fail (0: none).
    uint32_t sdk_calls = 0;
    uint32_t failing_call = 0;
    CallFailure call_failure;

    std::map<uint32_t, InventoryFault> inventory_faults;  // key 0: every call
    std::vector<BlockFault> block_faults;
    std::set<uint32_t> allocate_faults;  // 0: every call
    std::map<uint32_t, int32_t> parameter_read_faults;
    std::set<uint32_t> parameters_read_without_data;
    std::set<uint32_t> parameter_writes_refused;
    // SkyeTek_FreeData calls that leave their object handed out, as a leaking SDK does (0: every).
    std::set<uint32_t> free_data_kept;
    // Failed parameter and block reads still hand back a data object, which the caller owes.
    bool data_on_failed_reads = false;
    // Inventories fill the count's place with 32 bits: this high half above the 16-bit count.
    std::optional<uint16_t> count_high_half;
};

Faults& TheFaults();

// Counts one SDK call; every SDK function calls it once, first. Returns the failure that
// stsim_fail_call armed for this call, if any.
std::optional<CallFailure> ArmedFailure();

}  // namespace stsim
