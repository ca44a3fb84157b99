// POSIX implementation of the platform seam.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "profile_text.h"

namespace korvel::platform {

std::vector<std::int32_t> ReadProfileInts(const std::string& path, const std::string& section,
                                          const std::vector<std::string>& keys,
                                          std::int32_t fallback) {
    std::vector<std::int32_t> values(keys.size(), fallback);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return values;
    }
    const std::string content{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    const std::vector<std::optional<std::int32_t>> read = ProfileInts(content, section, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        values[i] = read[i].value_or(fallback);
    }
    return values;
}

std::int32_t ReadProfileInt(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t fallback) {
    return ReadProfileInts(path, section, {key}, fallback).front();
}

bool FileReadable(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    // A directory opens for reading here too, but it is no settings file.
    struct stat status {};
    const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    return regular;
}

void RealSleep(std::uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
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

std::int64_t MakeLocalTime(std::tm local) { return static_cast<std::int64_t>(mktime(&local)); }

}  // namespace korvel::platform
