// GetError: hands the last failure to the host without changing it.
#include "korvel.h"
#include "status/last_error.h"
#include "util/host_buffer.h"

int GetError(char* buffer) noexcept {
    using namespace korvel;
    // With no buffer there is nothing to append to; the status is still worth returning.
    if (buffer != nullptr) {
        AppendToHostBuffer(buffer, LastErrorText);
    }
    return LastStatus;
}
