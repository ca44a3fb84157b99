#include "util/host_buffer.h"

#include <cstring>

namespace korvel {

void AppendToHostBuffer(char* buffer, std::string_view text) {
    char* end = buffer + std::strlen(buffer);
    std::memcpy(end, text.data(), text.size());
    end[text.size()] = '\0';
}

}  // namespace korvel
