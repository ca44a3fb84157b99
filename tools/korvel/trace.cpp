/*
 * Copies the simulator's call log into values of its own and then empties it, so each Take starts
 * where the previous one ended.
 */
#include "trace.h"

namespace korvel::tool {

std::vector<TraceCall> Trace::Take() {
    std::vector<TraceCall> calls;
    const size_t count = sim_.call_count();
    for (size_t index = 0; index < count; ++index) {
        StsimCall call{};
        if (sim_.call(index, &call) == 0) {
            break;
        }
        TraceCall traced;
        traced.function = call.function ? call.function : "";
        // At most 6 arguments are copied, even if the log gives a higher count.
        const uint32_t arg_count = call.arg_count < 6 ? call.arg_count : 6;
        traced.args.assign(call.args, call.args + arg_count);
        traced.result = call.result;
        traced.text = call.text ? call.text : traced.function;
        calls.push_back(std::move(traced));
    }
    // Cleared last, once the texts are copied into strings.
    sim_.clear_calls();
    return calls;
}

}  // namespace korvel::tool
