#pragma once
#include "inner.h"

inline int Answer() { return INNER; }
