// Writing a tag's sign record at one power or, when the two settings differ, at both.
#pragma once

#include <cstdint>

namespace korvel {

// One write pass when Power1 equals Power2; otherwise a pass at Power1 and, only when that one
// failed, a pass at Power2. Returns the result of the last pass run.
int WriteTagRecord(const char* wanted_id, std::uint32_t mark);

// WriteTagRecord with mark 1, after its own log line.
int SignTagRecord(const char* wanted_id);

// WriteTagRecord with CLEAR_MARK.
int ClearTagRecord(const char* wanted_id);

}  // namespace korvel
