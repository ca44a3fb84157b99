// The built-in demo field, the world a host sees when no field file is named.
#pragma once

namespace stsim {

// Resets the world, then: one device and one reader found at once; version 01 2A FF, power
// 15 dB, optimal power 20 dB; six tags with 12-byte IDs (see demo_field.cpp).
void LoadDemoField();

}  // namespace stsim
