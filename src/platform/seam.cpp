// The replaceable sleeper and clock, shared by every platform.
#include "platform/platform.h"

namespace korvel::platform {

// Each platform's source defines these two. They are declared here and not in platform.h, so
// callers go through Sleep and CurrentTime.
void RealSleep(std::uint32_t milliseconds);
std::int64_t RealCurrentTime();

namespace {
// nullptr selects the real function, so a setter's returned pointer can always be passed back to
// restore the earlier state.
Sleeper current_sleeper = nullptr;
Clock current_clock = nullptr;
}  // namespace

void Sleep(std::uint32_t milliseconds) {
    if (current_sleeper != nullptr) {
        current_sleeper(milliseconds);
    } else {
        RealSleep(milliseconds);
    }
}

std::int64_t CurrentTime() {
    return current_clock != nullptr ? current_clock() : RealCurrentTime();
}

Sleeper SetSleeper(Sleeper sleeper) {
    Sleeper previous = current_sleeper;
    current_sleeper = sleeper;
    return previous;
}

Clock SetClock(Clock clock) {
    Clock previous = current_clock;
    current_clock = clock;
    return previous;
}

}  // namespace korvel::platform
