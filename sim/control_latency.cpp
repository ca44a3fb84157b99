// The stsim_ functions that set how long the simulated reader takes.
#include "latency.h"
#include "simulator_lock.h"

using namespace stsim;

extern "C" {

// Returns 0 for a null or unknown name and then leaves the latency in force as it was; the profile
// is applied only once it has been found.
STAPI_API int stsim_set_latency_profile(const char* name) {
    const SimulatorLock lock;
    if (name == nullptr) {
        return 0;
    }
    const auto profile = LatencyProfile(name);
    if (!profile) {
        return 0;
    }
    SetLatency(*profile);
    return 1;
}

// Takes the values directly instead of by profile name. A null pointer changes nothing, and the
// caller gets no sign of it.
STAPI_API void stsim_set_latency(const StsimLatency* latency) {
    const SimulatorLock lock;
    if (latency != nullptr) {
        SetLatency(*latency);
    }
}

STAPI_API void stsim_get_latency(StsimLatency* latency) {
    const SimulatorLock lock;
    if (latency != nullptr) {
        *latency = CurrentLatency();
    }
}

STAPI_API void stsim_set_virtual_latency(int on) {
    const SimulatorLock lock;
    SetVirtualLatency(on != 0);
}

STAPI_API uint64_t stsim_latency_spent_us(void) {
    const SimulatorLock lock;
    return LatencySpentUs();
}

}  // extern "C"
