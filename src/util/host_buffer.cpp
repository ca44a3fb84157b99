#include "util/host_buffer.h"

#include <cstring>

namespace korvel {

void AppendToHostBuffer(char* buffer, std::string_view text) {
    char* end = buffer + std::strlen(buffer);
    // An empty view may have no data at all, and memcpy from null is undefined even for 0 bytes.
    if (!text.empty()) {
        std::memcpy(end, text.data(), text.size());
    }
    end[text.size()] = '\0';
}

}  // namespace korvel
