#include "config/power_settings.h"

#include "config/ini_file.h"
#include "platform/platform.h"
#include "status/log.h"
#include "util/decimal_text.h"

namespace korvel {

std::int32_t Power1 = DEFAULT_POWER1;
std::int32_t Power2 = DEFAULT_POWER2;

std::string HostDirectory() {
    std::string path = platform::ExecutablePath();
    const std::size_t separator = path.rfind(platform::DIRECTORY_SEPARATOR);
    if (separator != std::string::npos) {
        path.resize(separator);
    }
    return path;
}

void LoadPowerSettings() { LoadPowerSettingsFrom(HostDirectory()); }

void LoadPowerSettingsFrom(const std::string& directory) {
    Power1 = DEFAULT_POWER1;
    Power2 = DEFAULT_POWER2;
    // The file name is always joined with '/', which Windows accepts as well.
    const IniFile settings(directory + "/Korvel.ini");
    if (!settings.Exists()) {
        return;
    }
    Power1 = settings.GetInt("Options", "Power1");
    Power2 = settings.GetInt("Options", "Power2");
    LogLine("Have power values from INI: " + DecimalText(Power1) + ", " + DecimalText(Power2));
}

}  // namespace korvel
