/*
 * Reads and sets the first reader's transmit power, converting between dB and the raw byte. The dB
 * functions run the readiness check before touching the reader; the raw ones do not, so they may
 * be called only while a reader is open.
 */
#include "power/power.h"

#include "reader/reader_state.h"
#include "reader/readiness.h"
#include "reader/system_parameter.h"
#include "status/last_error.h"
#include "status/log.h"
#include "util/decimal_text.h"

namespace korvel {
namespace {

std::int32_t FirstByteOf(std::uint32_t parameter) {
    IntArray values;
    ReadSystemParameter(FirstReader(), parameter, values);
    return values.Empty() ? 0 : values[0];
}

}  // namespace

void SetRawPower(std::int32_t raw) {
    IntArray values;
    values.Append(raw);
    WriteSystemParameter(FirstReader(), POWER_PARAMETER, values);
}

std::int32_t GetRawPower() { return FirstByteOf(POWER_PARAMETER); }

std::int32_t GetRawOptimalPower() { return FirstByteOf(OPTIMAL_POWER_PARAMETER); }

int ApplyPowerDb(int power_db) {
    if (!EnsureReaderReady()) {
        return 0;
    }
    if (power_db < MIN_POWER_DB || power_db > MAX_POWER_DB) {
        SetLibraryStatus(STATUS_BAD_POWER);
        return 0;
    }
    LogLine("Setting power: " + DecimalText(power_db) + " db.");
    // The range check above keeps the raw value within one byte: 10 dB sends 50 and 30 dB sends
    // 250.
    SetRawPower(RawFromDb(power_db));
    // Read back rather than echo: a reader may refuse or round the value.
    LogLine("Have current power: " + DecimalText(CurrentPowerDb()) + " db.");
    return 1;
}

int CurrentPowerDb() {
    if (!EnsureReaderReady()) {
        return -1;
    }
    // Integer division drops tenths: raw 155 gives 20 dB. An unreadable parameter arrives as 0 and
    // gives 5.
    return DbFromRaw(GetRawPower());
}

int OptimalPowerDb() {
    if (!EnsureReaderReady()) {
        return -1;
    }
    return DbFromRaw(GetRawOptimalPower());
}

}  // namespace korvel
