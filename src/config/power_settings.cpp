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
    // The file name is always joined with '/', which Windows accepts as well.
    const IniFile settings(directory + "/Korvel.ini");
    if (!settings.Exists()) {
        Power1 = DEFAULT_POWER1;
        Power2 = DEFAULT_POWER2;
        return;
    }
    // Both keys from one reading of the file; both settings change together, also when running
    // out of memory stops the load half way.
    const std::vector<std::int32_t> powers = settings.GetInts("Options", {"Power1", "Power2"});
    Power1 = powers[0];
    Power2 = powers[1];
    LogLine("Have power values from INI: " + DecimalText(Power1) + ", " + DecimalText(Power2));
}

}  // namespace korvel
