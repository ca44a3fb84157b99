/*
 * Simulates how long reader operations take. Each Spend function adds up a cost from the current
 * latencies and passes it to one place that counts it and, unless the virtual clock is on, sleeps
 * for it. All of them share one state, which also remembers the latencies set at load so that
 * later changes can be undone.
 */
#include "latency.h"

#include <chrono>
#include <thread>

namespace stsim {
namespace {

// A reader on USB or a serial line answers a command in a few milliseconds; an inventory round
// adds the air protocol and a slot per tag; a block write waits for the tag's EEPROM.
constexpr StsimLatency REALISTIC{
    .call_us = 2000,
    .inventory_us = 20000,
    .tag_us = 500,
    .block_read_us = 1000,
    .block_write_us = 4000,
    .parameter_us = 500,
};

struct LatencyState {
    StsimLatency load{};
    StsimLatency current{};
    bool virtual_clock = false;
    std::uint64_t spent_us = 0;
};

LatencyState& State() {
    static LatencyState state;
    return state;
}

void Spend(std::uint64_t microseconds) {
    if (microseconds == 0) {
        return;
    }
    LatencyState& state = State();
    // The total grows with the virtual clock as well, so simulated time can be read without
    // waiting for it.
    state.spent_us += microseconds;
    if (!state.virtual_clock) {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    }
}

}  // namespace

std::optional<StsimLatency> LatencyProfile(std::string_view name) {
    if (name == "zero") {
        return StsimLatency{};
    }
    if (name == "realistic") {
        return REALISTIC;
    }
    return std::nullopt;
}

void SetLoadLatency(const StsimLatency& latency) {
    State().load = latency;
    State().current = latency;
}

// This also returns to real sleeping, but the time spent so far is kept.
void RestoreLoadLatency() {
    LatencyState& state = State();
    state.current = state.load;
    state.virtual_clock = false;
}

void SetLatency(const StsimLatency& latency) { State().current = latency; }

const StsimLatency& CurrentLatency() { return State().current; }

void SetVirtualLatency(bool on) { State().virtual_clock = on; }

std::uint64_t LatencySpentUs() { return State().spent_us; }

void SpendCall() { Spend(State().current.call_us); }

void SpendInventory(std::uint32_t tags) {
    const StsimLatency& latency = State().current;
    // With the realistic profile, 10 tags cost 2000 + 20000 + 500 * 10 = 27000 microseconds. The
    // product is taken in 64 bits so that many tags cannot wrap it.
    Spend(latency.call_us + latency.inventory_us + std::uint64_t{latency.tag_us} * tags);
}

void SpendBlocks(bool is_write, std::uint32_t blocks) {
    const StsimLatency& latency = State().current;
    const std::uint32_t per_block = is_write ? latency.block_write_us : latency.block_read_us;
    // Writing 4 blocks realistically costs 2000 + 4 * 4000 = 18000 microseconds.
    Spend(latency.call_us + std::uint64_t{per_block} * blocks);
}

void SpendParameter() {
    const StsimLatency& latency = State().current;
    Spend(latency.call_us + latency.parameter_us);
}

}  // namespace stsim
