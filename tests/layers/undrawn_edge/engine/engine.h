/*
 * Hands on PART_COUNT as the result its caller gets.
 */
#pragma once
#include "parts.h"

inline int Run() { return PART_COUNT; }
