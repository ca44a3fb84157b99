// SetPower, GetPower and GetOptimalPower.
#include "api/call_barrier.h"
#include "korvel.h"
#include "power/power.h"

using korvel::CallBarrier;

int SetPower(int power_db) noexcept {
    return CallBarrier(0, [power_db] { return korvel::ApplyPowerDb(power_db); });
}

int GetPower() noexcept { return CallBarrier(-1, korvel::CurrentPowerDb); }

int GetOptimalPower() noexcept { return CallBarrier(-1, korvel::OptimalPowerDb); }
