// One try at writing a sign record into the wanted tag, at whatever power the reader has.
#pragma once

#include <cstdint>

namespace korvel {

// Readiness check, one inventory scan, and the record built for `mark` written into the first
// accepted tag whose ID text is `wanted_id`. Returns 1 when it was written, 0 otherwise with
// the reason in the last status and text; a null `wanted_id` fails quietly (status 1).
int WritePass(const char* wanted_id, std::uint32_t mark);

}  // namespace korvel
