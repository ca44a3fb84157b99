// The exception barrier every export's body runs in. Nothing thrown inside the library may
// cross the C boundary, and nothing may end the host: whatever escapes a body becomes the
// export's failure result, with a status and text that say why.
#pragma once

#include <new>

#include "status/last_error.h"

namespace korvel {

// Runs `body`. When it throws, runs `undo` (which must not throw) so that the call leaves no
// half-made state, then leaves STATUS_OUT_OF_MEMORY or STATUS_INTERNAL_ERROR and returns
// `failure_result`. Recording the status allocates nothing, so running out of memory is
// reported like any other failure.
template <typename Body, typename Undo>
int CallBarrier(int failure_result, Body&& body, Undo&& undo) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        undo();
        SetLibraryStatus(STATUS_OUT_OF_MEMORY);
    } catch (...) {
        undo();
        SetLibraryStatus(STATUS_INTERNAL_ERROR);
    }
    return failure_result;
}

// For the exports whose work leaves nothing to undo: every SDK object they take is given back
// by the layer that took it, also when an exception passes.
template <typename Body>
int CallBarrier(int failure_result, Body&& body) noexcept {
    return CallBarrier(failure_result, static_cast<Body&&>(body), [] {});
}

}  // namespace korvel
