// The two transmit power settings and the settings file they come from.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

inline constexpr std::int32_t DEFAULT_POWER1 = 15;
inline constexpr std::int32_t DEFAULT_POWER2 = 20;

// Power in dB for the first try of a write and the first survey series, and for the second.
extern std::int32_t Power1;
extern std::int32_t Power2;

// Directory of the host executable: its path cut at the last directory separator, or the whole
// path when it has none.
std::string HostDirectory();

// Resets both settings to their defaults, then reads them from Korvel.ini in the host
// executable's directory when that file exists, and logs what it read.
void LoadPowerSettings();

// The same for the settings file of another directory.
void LoadPowerSettingsFrom(const std::string& directory);

}  // namespace korvel
