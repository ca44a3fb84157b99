// The settings file on Windows, read by the platform's profile reader, which opens the file
// itself: the probe and the read are two openings there.
#include "platform/platform.h"

namespace korvel::platform {

std::optional<std::vector<std::int32_t>> ReadSettingsInts(const std::string& path,
                                                          const std::string& section,
                                                          const std::vector<std::string>& keys,
                                                          std::int32_t fallback) {
    if (!FileReadable(path)) {
        return std::nullopt;
    }
    return ReadProfileInts(path, section, keys, fallback);
}

}  // namespace korvel::platform
