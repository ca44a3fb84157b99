/*
 * Holds one constant, zero, shared by every file including it.
 */
#pragma once

inline constexpr int PART_COUNT = 0;
