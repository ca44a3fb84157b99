// The stsim_ functions that set how long the simulated reader takes.
#include "latency.h"

using namespace stsim;

extern "C" {

STAPI_API int stsim_set_latency_profile(const char* name) {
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

STAPI_API void stsim_set_latency(const StsimLatency* latency) {
    if (latency != nullptr) {
        SetLatency(*latency);
    }
}

STAPI_API void stsim_get_latency(StsimLatency* latency) {
    if (latency != nullptr) {
        *latency = CurrentLatency();
    }
}

STAPI_API void stsim_set_virtual_latency(int on) { SetVirtualLatency(on != 0); }

STAPI_API uint64_t stsim_latency_spent_us(void) { return LatencySpentUs(); }

}  // extern "C"
