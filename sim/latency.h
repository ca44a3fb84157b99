// How long the simulated reader takes: per call to the reader, per inventory and per tag it
// lists, per block read or written, per parameter access. The delays are spent by sleeping the
// calling thread, or only counted on a virtual clock when a benchmark asks for that.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stapi_sim.h"

namespace stsim {

// The named profiles: "zero" (no delay at all) and "realistic" (a reader over USB or serial).
std::optional<StsimLatency> LatencyProfile(std::string_view name);

// The profile a reset returns to: the one STAPI_SIM_LATENCY named at load, else "zero".
void SetLoadLatency(const StsimLatency& latency);
void RestoreLoadLatency();

void SetLatency(const StsimLatency& latency);
const StsimLatency& CurrentLatency();
void SetVirtualLatency(bool on);
std::uint64_t LatencySpentUs();

// The cost of one SDK call that goes to the reader.
void SpendCall();
void SpendInventory(std::uint32_t tags);
void SpendBlocks(bool is_write, std::uint32_t blocks);
void SpendParameter();

}  // namespace stsim
