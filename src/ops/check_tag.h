// Checking the sign record of the wanted tag, at the reader's current power.
#pragma once

namespace korvel {

// After the readiness check, one scan for the wanted tag; when its record is its own, appends
// "/mark/date" to the buffer and returns 1. Otherwise 0, with the reason in the status.
int CheckTagRecord(const char* wanted_id, char* buffer);

}  // namespace korvel
