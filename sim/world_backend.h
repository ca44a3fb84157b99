// The virtual world's answers to the SDK calls: a reader and the tags in its field as the world
// holds them (world.h), with the faults armed against it (faults.h), everything handed out
// accounted (handouts.h) and written tag memory saved into the attached field file
// (field_save.h). One file per group of calls: world_discovery.cpp, world_inventory.cpp,
// world_blocks.cpp, world_parameters.cpp, world_data.cpp. A reset starts a new one, which
// counts its calls from 0 again.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "backend.h"

namespace stsim {

class WorldBackend final : public Backend {
  public:
    uint32_t DiscoverDevices(CallRecord& call, const ArmedCall& injected,
                             StDevice** devices) override;
    uint32_t DiscoverReaders(CallRecord& call, const ArmedCall& injected, StDevice* devices,
                             uint32_t device_count, StReader** readers) override;
    void FreeDevices(CallRecord& call, StDevice* devices, uint32_t count) override;
    void FreeReaders(CallRecord& call, StReader* readers, uint32_t count) override;

    int32_t GetTags(CallRecord& call, const ArmedCall& injected, StReader reader, uint32_t tag_type,
                    StTag*** tags, uint16_t* count) override;
    int32_t FreeTags(CallRecord& call, const ArmedCall& injected, StReader reader, StTag** tags,
                     uint16_t count) override;

    int32_t ReadTagData(CallRecord& call, const ArmedCall& injected, StReader reader, StTag* tag,
                        StAddress* address, uint8_t flags, uint8_t lock, StData** data) override;
    int32_t WriteTagData(CallRecord& call, const ArmedCall& injected, StReader reader, StTag* tag,
                         StAddress* address, uint8_t flags, uint8_t lock, StData* data,
                         const PassedBytes& bytes) override;

    int32_t GetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                               uint32_t parameter, StData** data) override;
    int32_t SetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                               uint32_t parameter, StData* data, const PassedBytes& bytes) override;

    StData* AllocateData(CallRecord& call, const ArmedCall& injected, uint32_t size) override;
    void FreeData(CallRecord& call, StData* data) override;

  private:
    // The calls served so far, by which the readers appear (World::reader_from_call), inventory
    // orders are chosen and faults fire.
    uint32_t discover_readers_calls_ = 0;
    uint32_t get_tags_calls_ = 0;
    uint32_t allocate_calls_ = 0;
    uint32_t free_data_calls_ = 0;
    // Attempts so far per (tag, block, read or write), keyed by BlockAttemptKey: hashed, so that
    // a survey of a full field counts its reads in constant time each.
    std::unordered_map<uint64_t, uint32_t> block_attempts_;
};

}  // namespace stsim
