// The frame every export's body runs in. Nothing thrown inside the library may cross the C
// boundary, and nothing may end the host: whatever escapes a body becomes the export's failure
// result, with a status and text that say why. The library's state is global, so the frame also
// serves the calls one at a time, whichever threads they come from.
#pragma once

#include <new>

#include "api/call_lock.h"
#include "forced_unwind.h"
#include "status/last_error.h"
#include "status/log.h"

namespace korvel {

// The call lock for one export's run. Nothing inside the library calls an export, so a call
// never waits for itself; a call left without returning is taken over (CallLock), and what it
// left half done in the log is ended.
class [[nodiscard]] CallHold {
  public:
    CallHold() {
        bool left_call = false;
        ticket_ = TheCallLock().Acquire(left_call);
        if (left_call) {
            StopHoldingLogLines();
        }
    }
    ~CallHold() { TheCallLock().Release(ticket_); }
    CallHold(const CallHold&) = delete;
    CallHold& operator=(const CallHold&) = delete;

  private:
    CallLock::Ticket ticket_;
};

// Runs `body` under the call lock. When it throws, runs `undo` (which must not throw) so that
// the call leaves no half-made state, then leaves STATUS_OUT_OF_MEMORY or STATUS_INTERNAL_ERROR
// and returns `failure_result`. Recording the status allocates nothing, so running out of memory
// is reported like any other failure.
//
// A thread cancelled inside the call unwinds on through the barrier to its end, after `undo`;
// the lock is released on the way. Such a call returns nothing and leaves the status as far as
// it got; the next guarded call resets it. This is why the barrier, and on POSIX the exports,
// are not noexcept: unwinding through a noexcept function ends the process.
template <typename Body, typename Undo>
KORVEL_CATCHES_FORCED_UNWIND int CallBarrier(int failure_result, Body&& body, Undo&& undo) {
    const CallHold one_call_at_a_time;
    try {
        return body();
    } catch (ForcedUnwind&) {
        undo();
        throw;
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
int CallBarrier(int failure_result, Body&& body) {
    return CallBarrier(failure_result, static_cast<Body&&>(body), [] {});
}

}  // namespace korvel
