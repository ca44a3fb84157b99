// Reader system parameters travel as integer arrays of byte values, in the parameter's order.
#pragma once

#include <cstdint>
#include <string>

#include "stapi.h"
#include "util/grow_array.h"

namespace korvel {

inline constexpr std::uint32_t VERSION_PARAMETER = STAPI_PARAMETER_VERSION;

// Fills `values` with the parameter's bytes; a failed read leaves it empty. The SDK status is
// deliberately not passed on: callers treat an unreadable parameter as an empty one.
void ReadSystemParameter(StReader reader, std::uint32_t parameter, IntArray& values);

// Sends the low byte of each element as the parameter's value. The SDK status is not looked at.
void WriteSystemParameter(StReader reader, std::uint32_t parameter, const IntArray& values);

// The version bytes of the reader as hexadecimal text; empty when they cannot be read.
std::string VersionText(StReader reader);

}  // namespace korvel
