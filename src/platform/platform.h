// The few things the library takes from the operating system, behind one seam: the host
// executable's path, the settings-file reader, a file-exists test, a pause, the clock with
// local-time conversions, and what threads need (fork, cancellation). One implementation per
// platform is compiled (platform_posix.cpp, platform_windows.cpp). Tests may replace the sleeper
// and the clock; the library never does.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "executable_path.h"

namespace korvel::platform {

// The separator the platform puts between directories of a path.
#if defined(_WIN32)
inline constexpr char DIRECTORY_SEPARATOR = '\\';
#else
inline constexpr char DIRECTORY_SEPARATOR = '/';
#endif

// The integer value of `key` in `section` of the INI file at `path`, read as the platform's
// profile reader reads it; `fallback` when the file, the section or the key is missing, or the
// key's value is empty.
std::int32_t ReadProfileInt(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t fallback);

// The values of `keys` in `section` of the INI file at `path`, each as ReadProfileInt reads it,
// with the file read once where the platform reads it itself.
std::vector<std::int32_t> ReadProfileInts(const std::string& path, const std::string& section,
                                          const std::vector<std::string>& keys,
                                          std::int32_t fallback);

// The values of `keys` in `section` of the settings file at `path`, each as ReadProfileInt
// reads it; nullopt when the file cannot be opened for reading (FileReadable). The file is
// opened once where the platform lets the library read it itself, so that what was tested is
// what is read.
std::optional<std::vector<std::int32_t>> ReadSettingsInts(const std::string& path,
                                                          const std::string& section,
                                                          const std::vector<std::string>& keys,
                                                          std::int32_t fallback);

// True when the file at `path` exists and can be opened for reading. Nothing is created.
bool FileReadable(const std::string& path);

// Blocks the calling thread for `milliseconds`, through the current sleeper.
void Sleep(std::uint32_t milliseconds);

// Seconds since 1970-01-01 00:00:00 UTC, through the current clock.
std::int64_t CurrentTime();

// Local broken-down time of a time value in the host's time zone; nullopt when it has none.
std::optional<std::tm> LocalTime(std::int64_t time_value);

// The TZ text the zone's rules are read from, or nullptr where the rules may change while it
// stays (no TZ: the C library checks the system's zone file at each conversion; Windows). Under
// one and the same text, every conversion follows the same rules, since the C library reads
// them again only when the text changes.
const char* ZoneRulesText();

// The time value of a broken-down local time (mktime), or -1 when it cannot be represented.
std::int64_t MakeLocalTime(std::tm local);

// Runs `handler` in the child of every fork of the process from now on, on the forking thread.
void AfterForkInChild(void (*handler)());

// While one lives, the calling thread is not cancelled: a cancel that arrives meanwhile waits
// for the first cancellation point after it ends. For the releases of destructors, through
// which a cancelled thread's unwinding cannot pass. Nothing where threads are not cancelled.
class [[nodiscard]] CancellationHeld {
  public:
    CancellationHeld();
    ~CancellationHeld();
    CancellationHeld(const CancellationHeld&) = delete;
    CancellationHeld& operator=(const CancellationHeld&) = delete;

  private:
    int previous_ = 0;
};

// Test seam. Each setter installs a replacement (nullptr restores the real one) and returns
// the one it replaced.
using Sleeper = void (*)(std::uint32_t milliseconds);
using Clock = std::int64_t (*)();
Sleeper SetSleeper(Sleeper sleeper);
Clock SetClock(Clock clock);

}  // namespace korvel::platform
