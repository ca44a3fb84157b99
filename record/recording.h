// One SDK call on its way to the real SDK and into the trace. A Recording holds the recorder
// for the whole call, so that the trace's order is the order of the calls and a handle is
// numbered before anyone can give it back. Whatever goes wrong while recording ends the trace
// and never the call: the host sees exactly what the real SDK answered.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "forced_unwind.h"
#include "handle_numbers.h"
#include "stapi.h"
#include "trace_format.h"

namespace korvel::record {

using trace::HandleNumbers;

class Recording {
  public:
    explicit Recording(trace::Function function);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Runs `step` against the call being recorded; does nothing when the call is not recorded
    // (the trace is not written, or the real SDK called back into this library).
    template <class Step>
    KORVEL_CATCHES_FORCED_UNWIND void Record(Step step) {
        if (!active_) {
            return;
        }
        try {
            step(call_, Numbers());
        } catch (ForcedUnwind&) {
            throw;  // a cancelled host thread unwinds on to its end
        } catch (...) {
            Abandon();
        }
    }

    // Makes the real call and keeps how long it took.
    template <class Forward>
    auto Time(Forward forward) {
        const auto start = std::chrono::steady_clock::now();
        struct Stop {
            Recording& recording;
            std::chrono::steady_clock::time_point start;
            ~Stop() {
                recording.call_.microseconds =
                    std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
            }
        } stop{*this, start};
        return forward();
    }

    // Writes the call to the trace.
    void Finish();

  private:
    static HandleNumbers& Numbers();
    void Abandon();

    trace::Call call_;
    std::unique_lock<std::mutex> lock_;
    bool nested_ = false;
    bool active_ = false;
};

// The bytes of a data object as the trace shows them (none when its bytes are NULL), or null
// for no object.
trace::Value DataBytes(const StData* data);

}  // namespace korvel::record
