// The simulator's log of SDK calls, read for --trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library_loader.h"

namespace korvel::tool {

struct TraceCall {
    std::string function;
    std::vector<int64_t> args;
    int64_t result = 0;
    std::string text;  // the simulator's readable line: function, arguments, result
};

class Trace {
  public:
    // `sim` must trace (SimControl::Traces). Turns the simulator's call log on, which is off
    // unless asked for, and the log is emptied at every Take, so it holds one command's calls.
    explicit Trace(const SimControl& sim) : sim_(sim) { sim_.set_call_logging(1); }

    // Forgets the calls made so far.
    void Clear() { sim_.clear_calls(); }

    // The calls since the last Take or Clear, in order; the log is emptied afterwards.
    std::vector<TraceCall> Take();

  private:
    const SimControl& sim_;
};

}  // namespace korvel::tool
