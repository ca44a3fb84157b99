// SetPower, GetPower and GetOptimalPower.
#include "api/call_barrier.h"
#include "korvel.h"
#include "power/power.h"

using korvel::CallBarrier;

// An exception in the body reaches the host as 0.
int SetPower(int power_db) KORVEL_NOEXCEPT {
    return CallBarrier(0, [power_db] { return korvel::ApplyPowerDb(power_db); });
}

// Here an exception gives -1 instead, which keeps it apart from a power of 0 dB.
int GetPower() KORVEL_NOEXCEPT { return CallBarrier(-1, korvel::CurrentPowerDb); }

int GetOptimalPower() KORVEL_NOEXCEPT { return CallBarrier(-1, korvel::OptimalPowerDb); }
