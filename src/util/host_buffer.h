// Text results for the host: appended behind the terminated text its buffer already holds.
#pragma once

#include <string_view>

namespace korvel {

// The buffer's room is the host's affair; it must hold the old text, `text` and a terminator.
void AppendToHostBuffer(char* buffer, std::string_view text);

}  // namespace korvel
