// Replay of a recorded trace: while a trace is loaded, the SDK functions answer each call with
// what the trace recorded for it, in order, and hand out objects with the recorded bytes,
// accounted like any other. A call that is not the one the trace has next diverges: the first
// divergence is kept and reported, that call and every later one fail with
// STSIM_STATUS_REPLAY_DIVERGED, and releases go on taking objects back as the simulator does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "call_log.h"
#include "handouts.h"
#include "stapi.h"

namespace stsim {

bool Replaying();
// Replaces the world by a replay of the trace file at `path`, or says in `error` why not and
// leaves the world as it was.
bool StartReplay(const std::string& path, std::string& error);

// Each takes the call-log entry the SDK function began (its arguments), finishes and commits
// it, and answers the call from the trace.
uint32_t ReplayDiscoverDevices(CallRecord& call, StDevice** devices);
uint32_t ReplayDiscoverReaders(CallRecord& call, StDevice* devices, uint32_t device_count,
                               StReader** readers);
int32_t ReplayGetTags(CallRecord& call, StReader reader, uint32_t tag_type, StTag*** tags,
                      uint16_t* count);
int32_t ReplayReadTagData(CallRecord& call, StReader reader, StTag* tag, StAddress* address,
                          uint8_t flags, uint8_t lock, StData** data);
int32_t ReplayWriteTagData(CallRecord& call, StReader reader, StTag* tag, StAddress* address,
                           uint8_t flags, uint8_t lock, StData* data);
int32_t ReplayGetSystemParameter(CallRecord& call, StReader reader, uint32_t parameter,
                                 StData** data);
int32_t ReplaySetSystemParameter(CallRecord& call, StReader reader, uint32_t parameter,
                                 StData* data);
StData* ReplayAllocateData(CallRecord& call, uint32_t size);

// Releases: matched against the trace here; the simulator's own release then takes the object
// back. ReplayFreeTags answers with the recorded status (and gives the list back when that is
// 1); after a divergence it returns nothing and the simulator's release answers instead.
void ReplayFreeList(Kind kind, const void* list, uint32_t count);
std::optional<int32_t> ReplayFreeTags(CallRecord& call, StReader reader, StTag** tags,
                                      uint16_t count);
void ReplayFreeData(const StData* data);

}  // namespace stsim
