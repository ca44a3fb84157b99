#include "config/ini_file.h"

#include "platform/platform.h"

namespace korvel {

bool IniFile::Exists() const { return platform::FileReadable(path_); }

std::int32_t IniFile::GetInt(const std::string& section, const std::string& key) const {
    // A missing key reads as 0 and a present one as its value, whatever that value is.
    return platform::ReadProfileInt(path_, section, key, 0);
}

}  // namespace korvel
