// The simulator serves one call at a time, as a reader on one line does, whichever threads the
// calls come from: every exported function, SDK and control alike, holds this lock for its
// whole run. The simulated reader's delays are spent with it held, so that a call sees the world
// unchanged from its checks to its answer. A control function that reports into a text of the
// simulator's (stsim_call, stsim_release_error) hands out a pointer that stays valid only until
// the next call changes that text.
#pragma once

#include <mutex>

namespace stsim {

class [[nodiscard]] SimulatorLock {
  public:
    SimulatorLock() : hold_(Mutex()) {}

  private:
    // Recursive, so that nothing the simulator does inside a call can wait for itself.
    static std::recursive_mutex& Mutex() {
        static std::recursive_mutex mutex;
        return mutex;
    }

    std::lock_guard<std::recursive_mutex> hold_;
};

}  // namespace stsim
