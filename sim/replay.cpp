#include "replay.h"

#include <cstdio>
#include <memory>
#include <new>

#include "replay_backend.h"
#include "reset.h"
#include "sdk_support.h"
#include "simulator_lock.h"
#include "trace_format.h"

namespace stsim {

bool StartReplay(const std::string& path, std::string& error) {
    korvel::trace::Trace trace;
    // Running out of memory refuses the trace, as a trace: the caller says so and leaves an
    // empty world.
    try {
        if (!korvel::trace::ReadTraceFile(path, trace, error)) {
            return false;
        }
        ResetWorld();
        ChooseBackend(std::make_unique<ReplayBackend>(std::move(trace)));
    } catch (const std::bad_alloc&) {
        korvel::trace::DismantleCalls(trace);
        ResetWorld();
        error = path + ": out of memory for the trace";
        return false;
    }
    return true;
}

}  // namespace stsim

using namespace stsim;

// ---- Control functions --------------------------------------------------------------------

extern "C" {

// Returns 1 when the replay is in place, else 0 with the reason in `error`. The text is cut to fit
// and always terminated: an `error_size` of 8 leaves room for 7 characters.
STAPI_API int stsim_replay_load(const char* path, char* error, size_t error_size) {
    return Guarded(
        [&] {
            std::string why;
            if (path != nullptr && StartReplay(path, why)) {
                return 1;
            }
            if (path == nullptr) {
                why = "no trace file named";
            }
            if (error != nullptr && error_size > 0) {
                std::snprintf(error, error_size, "%s", why.c_str());
            }
            return 0;
        },
        0);
}

STAPI_API int stsim_replay_state(StsimReplay* replay) {
    const SimulatorLock lock;
    const ReplayBackend* active = ActiveReplay();
    if (active == nullptr || replay == nullptr) {
        return 0;
    }
    replay->calls = active->Calls();
    replay->answered = active->Answered();
    replay->divergence = active->Divergence();
    replay->expected = active->Divergence() != 0 ? active->Expected().c_str() : nullptr;
    replay->got = active->Divergence() != 0 ? active->Got().c_str() : nullptr;
    return 1;
}

}  // extern "C"
