#pragma once

inline constexpr int INNER = 0;
