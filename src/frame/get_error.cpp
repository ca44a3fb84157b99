// GetError: hands the last failure to the host without changing it.
#include <cstring>

#include "frame/frame.h"
#include "korvel.h"

int GetError(char* buffer) noexcept {
    using namespace korvel;
    // With no buffer there is nothing to append to; the status is still worth returning.
    if (buffer != nullptr) {
        char* end = buffer + std::strlen(buffer);
        std::memcpy(end, LastErrorText.data(), LastErrorText.size());
        end[LastErrorText.size()] = '\0';
    }
    return LastStatus;
}
