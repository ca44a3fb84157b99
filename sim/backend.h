// What answers the twelve SDK calls: the virtual world (world_backend.h) or the replay of a
// recorded trace (replay_backend.h). Each exported SkyeTek_ function (sdk_*.cpp) counts its call
// for stsim_fail_call, begins the call's log entry with the arguments, and hands both to the
// backend chosen now; the backend answers, finishing and committing the entry.
//
// The backend is chosen when the simulator loads (startup.cpp): a replay when STAPI_SIM_REPLAY
// names a trace, else the world. A control function chooses again only where it replaces the
// whole world: stsim_replay_load starts a replay, and stsim_reset, stsim_load_field and
// stsim_load_demo_field return to the world.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "call_log.h"
#include "faults.h"
#include "stapi.h"

namespace stsim {

// The failure stsim_fail_call armed for this call, if any.
using ArmedCall = std::optional<CallFailure>;
// What a data object the caller passes in holds, when it is one the simulator handed out and
// still points at its own storage (LiveDataBytes); nullopt otherwise.
using PassedBytes = std::optional<std::vector<uint8_t>>;

class Backend {
  public:
    virtual ~Backend() = default;

    virtual uint32_t DiscoverDevices(CallRecord& call, const ArmedCall& injected,
                                     StDevice** devices) = 0;
    virtual uint32_t DiscoverReaders(CallRecord& call, const ArmedCall& injected, StDevice* devices,
                                     uint32_t device_count, StReader** readers) = 0;
    virtual void FreeDevices(CallRecord& call, StDevice* devices, uint32_t count) = 0;
    virtual void FreeReaders(CallRecord& call, StReader* readers, uint32_t count) = 0;

    virtual int32_t GetTags(CallRecord& call, const ArmedCall& injected, StReader reader,
                            uint32_t tag_type, StTag*** tags, uint16_t* count) = 0;
    virtual int32_t FreeTags(CallRecord& call, const ArmedCall& injected, StReader reader,
                             StTag** tags, uint16_t count) = 0;

    virtual int32_t ReadTagData(CallRecord& call, const ArmedCall& injected, StReader reader,
                                StTag* tag, StAddress* address, uint8_t flags, uint8_t lock,
                                StData** data) = 0;
    virtual int32_t WriteTagData(CallRecord& call, const ArmedCall& injected, StReader reader,
                                 StTag* tag, StAddress* address, uint8_t flags, uint8_t lock,
                                 StData* data, const PassedBytes& bytes) = 0;

    virtual int32_t GetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                                       uint32_t parameter, StData** data) = 0;
    virtual int32_t SetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                                       uint32_t parameter, StData* data,
                                       const PassedBytes& bytes) = 0;

    virtual StData* AllocateData(CallRecord& call, const ArmedCall& injected, uint32_t size) = 0;
    virtual void FreeData(CallRecord& call, StData* data) = 0;
};

// The backend that answers now; the world's until another is chosen.
Backend& TheBackend();
// Answers every SDK call from now on with `backend`.
void ChooseBackend(std::unique_ptr<Backend> backend);
// The world answers from now on.
void ChooseWorldBackend();

}  // namespace stsim
