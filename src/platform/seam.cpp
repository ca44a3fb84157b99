// What every platform shares: the replaceable sleeper and clock, and the profile reads over
// the platform's ReadSettingsInts.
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

std::vector<std::int32_t> ReadProfileInts(const std::string& path, const std::string& section,
                                          const std::vector<std::string>& keys,
                                          std::int32_t fallback) {
    return ReadSettingsInts(path, section, keys, fallback)
        .value_or(std::vector<std::int32_t>(keys.size(), fallback));
}

std::int32_t ReadProfileInt(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t fallback) {
    return ReadProfileInts(path, section, {key}, fallback).front();
}

}  // namespace korvel::platform
