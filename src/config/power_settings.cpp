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
    // Tested and read through one opening of the file, so that a file put in its place between
    // the two can neither be read unchecked nor make the read wait. Both keys from that one
    // reading; both settings change together, also when running out of memory stops the load.
    const std::optional<std::vector<std::int32_t>> powers =
        settings.ReadInts("Options", {"Power1", "Power2"});
    if (!powers) {
        Power1 = DEFAULT_POWER1;
        Power2 = DEFAULT_POWER2;
        return;
    }
    Power1 = (*powers)[0];
    Power2 = (*powers)[1];
    LogLine("Have power values from INI: " + DecimalText(Power1) + ", " + DecimalText(Power2));
}

}  // namespace korvel
