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
    // `sim` must trace (SimControl::Traces).
    explicit Trace(const SimControl& sim) : sim_(sim) {}

    // Forgets the calls made so far.
    void Clear() { sim_.clear_calls(); }

    // The calls since the last Take or Clear, in order; the log is emptied afterwards.
    std::vector<TraceCall> Take();

  private:
    const SimControl& sim_;
};

}  // namespace korvel::tool
