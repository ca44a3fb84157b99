// Transmit power: the reader holds it as one raw byte, tenths of a dB above 5 dB.
#pragma once

#include <cstdint>

#include "stapi.h"

namespace korvel {

inline constexpr std::uint32_t POWER_PARAMETER = STAPI_PARAMETER_POWER;
inline constexpr std::uint32_t OPTIMAL_POWER_PARAMETER = STAPI_PARAMETER_OPTIMAL_POWER;
inline constexpr std::int32_t MIN_POWER_DB = 10;
inline constexpr std::int32_t MAX_POWER_DB = 30;

constexpr std::int32_t RawFromDb(std::int32_t db) { return db * 10 - 50; }
constexpr std::int32_t DbFromRaw(std::int32_t raw) { return raw / 10 + 5; }

// Sends one raw byte (the low 8 bits of `raw`) to the power parameter of the first reader.
void SetRawPower(std::int32_t raw);
// The first byte of the power parameter, or 0 when it cannot be read.
std::int32_t GetRawPower();
std::int32_t GetRawOptimalPower();

// After the readiness check, refuses a power outside MIN_POWER_DB..MAX_POWER_DB with
// STATUS_BAD_POWER, or sends it and logs the power the reader reports back. 1 when sent.
int ApplyPowerDb(int power_db);

// After the readiness check, the reader's power or optimal power in dB; -1 with no reader open.
int CurrentPowerDb();
int OptimalPowerDb();

}  // namespace korvel
