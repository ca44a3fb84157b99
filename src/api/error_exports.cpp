// GetError: hands the last failure to the host without changing it.
#include "api/call_barrier.h"
#include "korvel.h"
#include "status/last_error.h"
#include "status_table.h"
#include "util/host_buffer.h"

// The exported header spells each status of the table with the table's value.
#define KORVEL_STATUS(value, name, text, english) \
    static_assert(KORVEL_##name == (value), "korvel.h and the status table differ on " #name);
#include "status_table.inc"
#undef KORVEL_STATUS

int GetError(char* buffer) KORVEL_NOEXCEPT {
    using namespace korvel;
    // Nothing here allocates or throws; the barrier is there all the same, as for every export,
    // and its lock keeps the status and text of one call together. Were anything to throw, the
    // barrier would leave the internal error, which is then the status to report.
    return CallBarrier(STATUS_INTERNAL_ERROR, [buffer] {
        // With no buffer there is nothing to append to; the status is still worth returning.
        if (buffer != nullptr) {
            AppendToHostBuffer(buffer, LastErrorText());
        }
        return LastStatus();
    });
}
