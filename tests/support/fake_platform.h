// Replaces the library's sleeper and clock for tests linked with korvel_internal: pauses are
// recorded instead of slept, and the time is whatever the test says.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvel::test {

class FakePlatform {
  public:
    FakePlatform() {
        Pauses().clear();
        previous_sleeper_ = platform::SetSleeper(&RecordPause);
        previous_clock_ = platform::SetClock(&FixedNow);
    }
    ~FakePlatform() {
        platform::SetSleeper(previous_sleeper_);
        platform::SetClock(previous_clock_);
    }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // The pauses asked for, in milliseconds, in order.
    static std::vector<std::uint32_t>& Pauses() {
        static std::vector<std::uint32_t> pauses;
        return pauses;
    }
    // The instant the clock reports, seconds since 1970-01-01 UTC.
    static std::int64_t& Now() {
        static std::int64_t now = 0;
        return now;
    }

  private:
    static void RecordPause(std::uint32_t milliseconds) { Pauses().push_back(milliseconds); }
    static std::int64_t FixedNow() { return Now(); }

    platform::Sleeper previous_sleeper_;
    platform::Clock previous_clock_;
};

// Sets the TZ of the process for the life of the object (POSIX zone strings, e.g. "UTC-3" is
// three hours east of UTC).
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had_old_ = true;
            old_ = old;
        }
        SetZone(zone);
    }
    ~ScopedTimeZone() { SetZone(had_old_ ? old_.c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    // Sets TZ (nullptr unsets it) and has the C library read it again.
    static void SetZone(const char* zone) {
#if defined(_WIN32)
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }

    bool had_old_ = false;
    std::string old_;
};

}  // namespace korvel::test
