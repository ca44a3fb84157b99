#include "config/ini_file.h"

#include "platform/platform.h"

namespace korvel {

bool IniFile::Exists() const { return platform::FileReadable(path_); }

std::int32_t IniFile::GetInt(const std::string& section, const std::string& key) const {
    return GetInts(section, {key}).front();
}

std::vector<std::int32_t> IniFile::GetInts(const std::string& section,
                                           const std::vector<std::string>& keys) const {
    // A missing key reads as 0 and a present one as its value, whatever that value is.
    return platform::ReadProfileInts(path_, section, keys, 0);
}

std::optional<std::vector<std::int32_t>> IniFile::ReadInts(
    const std::string& section, const std::vector<std::string>& keys) const {
    return platform::ReadSettingsInts(path_, section, keys, 0);
}

}  // namespace korvel
