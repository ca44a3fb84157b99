// The stsim_ functions that shape the world: discovery, parameters, tags and faults.
#include <algorithm>

#include "call_log.h"
#include "demo_field.h"
#include "faults.h"
#include "latency.h"
#include "reset.h"
#include "simulator_lock.h"
#include "world.h"

using namespace stsim;

extern "C" {

STAPI_API void stsim_reset(void) {
    const SimulatorLock lock;
    ResetWorld();
    // The field loaders share ResetWorld but keep the logging switch as it was, so it is turned on
    // here and not left to ResetWorld.
    TheCallLog().SetEnabled(true);
    RestoreLoadLatency();
}

STAPI_API void stsim_set_discovery(uint32_t devices, uint32_t readers, uint32_t reader_from_call) {
    const SimulatorLock lock;
    SetDiscovery(devices, readers, reader_from_call);
}

STAPI_API void stsim_load_demo_field(void) {
    const SimulatorLock lock;
    LoadDemoField();
}

STAPI_API void stsim_set_parameter(uint32_t parameter, const uint8_t* bytes, uint32_t length) {
    const SimulatorLock lock;
    // Null with a length is ignored. A length of 0 is different: it stores an empty value, so the
    // parameter exists but has no bytes.
    if (bytes == nullptr && length != 0) {
        return;
    }
    TheWorld().parameters[parameter] =
        length == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>(bytes, bytes + length);
}

// Returns the full length of the value, so a call with null `bytes` asks for the size. An unset
// parameter and an empty one both give 0.
STAPI_API uint32_t stsim_get_parameter(uint32_t parameter, uint8_t* bytes, uint32_t capacity) {
    const SimulatorLock lock;
    const auto& parameters = TheWorld().parameters;
    auto it = parameters.find(parameter);
    if (it == parameters.end()) {
        return 0;
    }
    const auto& value = it->second;
    if (bytes != nullptr) {
        std::copy_n(value.begin(), std::min<size_t>(capacity, value.size()), bytes);
    }
    return static_cast<uint32_t>(value.size());
}

STAPI_API void stsim_fail_parameter_read(uint32_t parameter, int32_t status) {
    const SimulatorLock lock;
    auto& faults = TheFaults().parameter_read_faults;
    // Status 1 means success, so it can't be a fault and serves to disarm one.
    if (status == 1) {
        faults.erase(parameter);
    } else {
        faults[parameter] = status;
    }
}

STAPI_API void stsim_parameter_read_without_data(uint32_t parameter, int on) {
    const SimulatorLock lock;
    auto& set = TheFaults().parameters_read_without_data;
    // Both branches are cast to void because insert and erase return different types, which the
    // conditional operator could not join.
    on ? void(set.insert(parameter)) : void(set.erase(parameter));
}

STAPI_API void stsim_refuse_parameter_write(uint32_t parameter, int on) {
    const SimulatorLock lock;
    auto& set = TheFaults().parameter_writes_refused;
    on ? void(set.insert(parameter)) : void(set.erase(parameter));
}

STAPI_API int stsim_add_tag(const uint8_t* id, uint32_t id_length, int32_t min_power_db,
                            uint32_t blocks) {
    const SimulatorLock lock;
    // Length 0 makes a tag with an empty ID, which is not the same as a tag without one: the ID is
    // then present but has no bytes.
    if (id == nullptr && id_length != 0) {
        return -1;
    }
    std::vector<uint8_t> bytes;
    if (id_length != 0) {
        bytes.assign(id, id + id_length);
    }
    return AddTag(std::move(bytes), min_power_db, blocks);
}

STAPI_API int stsim_add_tag_without_id(int32_t min_power_db, uint32_t blocks) {
    const SimulatorLock lock;
    return AddTag(std::nullopt, min_power_db, blocks);
}

// Sets the memory directly: nothing goes into the write log, and no block fault is consulted.
STAPI_API int stsim_set_block(int tag, uint32_t block, const uint8_t bytes[2]) {
    const SimulatorLock lock;
    Tag* found = FindTag(tag);
    if (found == nullptr || bytes == nullptr || block >= found->memory.size()) {
        return 0;
    }
    found->memory[block] = {bytes[0], bytes[1]};
    return 1;
}

STAPI_API int stsim_get_block(int tag, uint32_t block, uint8_t bytes[2]) {
    const SimulatorLock lock;
    const Tag* found = FindTag(tag);
    if (found == nullptr || bytes == nullptr || block >= found->memory.size()) {
        return 0;
    }
    bytes[0] = found->memory[block][0];
    bytes[1] = found->memory[block][1];
    return 1;
}

STAPI_API void stsim_set_inventory_order(uint32_t call, const int* tags, uint32_t count) {
    const SimulatorLock lock;
    if (tags == nullptr && count != 0) {
        return;
    }
    // A count of 0 stores an empty list for this call; it does not remove the entry.
    TheWorld().inventory_orders[call] =
        count == 0 ? std::vector<int>{} : std::vector<int>(tags, tags + count);
}

STAPI_API void stsim_fail_inventory(uint32_t call, int32_t status, int deliver_count) {
    const SimulatorLock lock;
    auto& faults = TheFaults().inventory_faults;
    if (status == 1) {
        faults.erase(call);
    } else {
        // Arming the same call again replaces its earlier fault.
        faults[call] = InventoryFault{status, deliver_count != 0};
    }
}

STAPI_API void stsim_fail_block(int tag, uint32_t block, int is_write, uint32_t attempt,
                                int32_t status) {
    const SimulatorLock lock;
    auto& faults = TheFaults().block_faults;
    const bool write = is_write != 0;
    if (status == 1) {
        // Disarming needs the same tag, block, direction and attempt as arming: a fault armed for
        // attempt 0 stays when attempt 2 is named. Several equal entries all go at once.
        std::erase_if(faults, [&](const BlockFault& fault) {
            return fault.tag == tag && fault.block == block && fault.is_write == write &&
                   fault.attempt == attempt;
        });
        return;
    }
    // Appended without a search, so arming the same attempt twice leaves two entries, in the order
    // they were armed.
    faults.push_back(BlockFault{tag, block, write, attempt, status});
}

STAPI_API void stsim_short_block_read(int tag, uint32_t block, uint32_t length) {
    const SimulatorLock lock;
    Tag* found = FindTag(tag);
    if (found == nullptr || length > 255) {
        return;
    }
    // Two bytes are a whole block, so length 2 takes the short read away.
    if (length == 2) {
        found->short_reads.erase(block);
    } else {
        found->short_reads[block] = length;
    }
}

STAPI_API void stsim_fail_allocate(uint32_t call) {
    const SimulatorLock lock;
    // Numbers add up: after 2 and then 5, both are armed. Passing 0 adds the key for every call
    // and disarms nothing.
    TheFaults().allocate_faults.insert(call);
}

STAPI_API void stsim_fail_call(uint32_t n, int32_t status, int without_object) {
    const SimulatorLock lock;
    Faults& faults = TheFaults();
    // `n` counts from now: with 7 calls made so far, n = 1 arms call 8, the next one. ArmedFailure
    // counts first and compares afterwards, so this sum is the number it will reach.
    faults.failing_call = n == 0 ? 0 : faults.sdk_calls + n;
    faults.call_failure = CallFailure{status, without_object != 0};
}

STAPI_API void stsim_data_on_failed_reads(int on) {
    const SimulatorLock lock;
    TheFaults().data_on_failed_reads = on != 0;
}

STAPI_API void stsim_write_count_as_32_bits(int on, uint16_t high_half) {
    const SimulatorLock lock;
    // A high half of 0 is still a value and keeps the mode on; only nullopt turns it off.
    TheFaults().count_high_half = on != 0 ? std::optional<uint16_t>(high_half) : std::nullopt;
}

}  // extern "C"
