// SetPower, GetPower and GetOptimalPower.
#include "korvel.h"
#include "power/power.h"

int SetPower(int power_db) noexcept { return korvel::ApplyPowerDb(power_db); }

int GetPower() noexcept { return korvel::CurrentPowerDb(); }

int GetOptimalPower() noexcept { return korvel::OptimalPowerDb(); }
