#include "world.h"

#include "hex.h"

namespace stsim {
namespace {

// Devices and readers of earlier worlds. A caller may still hold their handles after a reset;
// keeping them means such a handle never names a new object by address reuse.
std::vector<std::unique_ptr<Device>>& RetiredDevices() {
    static std::vector<std::unique_ptr<Device>> retired;
    return retired;
}
std::vector<std::unique_ptr<Reader>>& RetiredReaders() {
    static std::vector<std::unique_ptr<Reader>> retired;
    return retired;
}

// Moving the unique_ptr leaves the object at its address, so old handles still point to live
// memory. The clear then drops the null pointers the moves left behind.
void RetireDevicesAndReaders(World& world) {
    for (auto& device : world.devices) {
        RetiredDevices().push_back(std::move(device));
    }
    for (auto& reader : world.readers) {
        RetiredReaders().push_back(std::move(reader));
    }
    world.devices.clear();
    world.readers.clear();
}

}  // namespace

World& TheWorld() {
    static World world;
    return world;
}

void ClearWorld() {
    World& world = TheWorld();
    RetireDevicesAndReaders(world);
    world = World{};
    world.parameters[STAPI_PARAMETER_VERSION] = {0x01, 0x2A, 0xFF};
    world.parameters[STAPI_PARAMETER_POWER] = {100};
    world.parameters[STAPI_PARAMETER_OPTIMAL_POWER] = {150};
}

void SetDiscovery(uint32_t devices, uint32_t readers, uint32_t reader_from_call) {
    World& world = TheWorld();
    RetireDevicesAndReaders(world);
    // Numbers start at 1 again on each call, so a retired device can share its number with a
    // current one.
    for (uint32_t i = 1; i <= devices; ++i) {
        world.devices.push_back(std::make_unique<Device>(Device{i}));
    }
    for (uint32_t i = 1; i <= readers; ++i) {
        world.readers.push_back(std::make_unique<Reader>(Reader{i}));
    }
    world.reader_from_call = reader_from_call;
}

// The pointer goes into the tags vector: a later AddTag may move the elements, and a reset
// destroys them.
Tag* FindTag(int index) {
    auto& tags = TheWorld().tags;
    if (index < 0 || static_cast<size_t>(index) >= tags.size()) {
        return nullptr;
    }
    return &tags[static_cast<size_t>(index)];
}

int AddTag(std::optional<std::vector<uint8_t>> id, int32_t min_power_db, uint32_t blocks) {
    auto& tags = TheWorld().tags;
    Tag tag;
    tag.id = std::move(id);
    tag.min_power_db = min_power_db;
    tag.memory.assign(blocks, Block{0, 0});
    tags.push_back(std::move(tag));
    return static_cast<int>(tags.size() - 1);
}

int32_t CurrentPowerDb() {
    const auto& parameters = TheWorld().parameters;
    auto it = parameters.find(STAPI_PARAMETER_POWER);
    const int32_t raw = (it == parameters.end() || it->second.empty()) ? 0 : it->second[0];
    // Integer division drops the remainder: 100 and 109 both give 15. A byte gives 5 to 30 dB, and
    // a missing or empty parameter gives 5.
    return raw / 10 + 5;
}

bool Visible(const Tag& tag) { return CurrentPowerDb() >= tag.min_power_db; }

std::string IdText(const Tag& tag) {
    return tag.id ? korvel::HexBytesText(*tag.id) : std::string();
}

}  // namespace stsim
