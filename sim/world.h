// The simulated world: the devices and readers discovery finds, the reader's system parameters,
// and the tags in its field. The faults armed against it are in faults.h, what was handed out in
// handouts.h, the call log in call_log.h, the field file it was loaded from in
// field_attachment.h; reset.h clears them all.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stapi_sim.h"

namespace stsim {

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

struct World {
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Reader>> readers;
    uint32_t reader_from_call = 0;  // discovery finds the readers from this call on (0: never)

    std::map<uint32_t, std::vector<uint8_t>> parameters;

    std::vector<Tag> tags;
    std::map<uint32_t, std::vector<int>> inventory_orders;  // key 0: every call
};

World& TheWorld();

// An empty world with default parameters. Handles of the devices and readers it had stay
// harmless: their objects are kept.
void ClearWorld();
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
