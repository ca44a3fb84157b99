// POSIX implementation of the platform seam.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "profile_text.h"

namespace korvel::platform {

namespace {

// The settings file opened for reading, or -1: without following a FIFO's wait for a writer,
// and only when it is a regular file (a directory opens for reading too).
int OpenSettingsFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Everything the descriptor reads, up to an error or the end.
std::string ReadAll(int descriptor) {
    std::string content;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got > 0) {
            content.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return content;
        }
    }
}

}  // namespace

std::optional<std::vector<std::int32_t>> ReadSettingsInts(const std::string& path,
                                                          const std::string& section,
                                                          const std::vector<std::string>& keys,
                                                          std::int32_t fallback) {
    const int descriptor = OpenSettingsFile(path);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string content;
    try {
        content = ReadAll(descriptor);
    } catch (...) {
        close(descriptor);
        throw;
    }
    close(descriptor);
    const std::vector<std::optional<std::int32_t>> read = ProfileInts(content, section, keys);
    std::vector<std::int32_t> values(keys.size(), fallback);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        values[i] = read[i].value_or(fallback);
    }
    return values;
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

bool FileReadable(const std::string& path) {
    const int descriptor = OpenSettingsFile(path);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

void RealSleep(std::uint32_t milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a nanosecond part of a full second
    // or more.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the unslept time in `remaining`, so the next round
    // sleeps only the rest. Any other error ends the pause.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::int64_t RealCurrentTime() { return static_cast<std::int64_t>(time(nullptr)); }

std::optional<std::tm> LocalTime(std::int64_t time_value) {
    const time_t value = static_cast<time_t>(time_value);
    std::tm local{};
    if (localtime_r(&value, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

// mktime normalizes the struct it is given; `local` is a copy, so the caller's fields stay as they
// were.
std::int64_t MakeLocalTime(std::tm local) { return static_cast<std::int64_t>(mktime(&local)); }

}  // namespace korvel::platform
