/*
 * Holds the armed faults and counts SDK calls against them.
 */
#include "faults.h"

namespace stsim {

Faults& TheFaults() {
    static Faults faults;
    return faults;
}

std::optional<CallFailure> ArmedFailure() {
    Faults& faults = TheFaults();
    if (++faults.sdk_calls != faults.failing_call) {
        return std::nullopt;
    }
    // Disarms itself, so the failure happens once.
    faults.failing_call = 0;
    return faults.call_failure;
}

}  // namespace stsim
