// The stsim_ functions that report what the SDK calls did: call log, write log, accounting,
// and the tags of the world.
#include <algorithm>
#include <cstring>

#include "call_log.h"
#include "handouts.h"
#include "simulator_lock.h"
#include "statuses.h"
#include "world.h"

using namespace stsim;

extern "C" {

STAPI_API size_t stsim_call_count(void) {
    const SimulatorLock lock;
    return TheCallLog().Calls().size();
}

// The strings in `call` point into the log entry, so they hold only until the log is cleared or
// reset.
STAPI_API int stsim_call(size_t index, StsimCall* call) {
    const SimulatorLock lock;
    const auto& calls = TheCallLog().Calls();
    if (call == nullptr || index >= calls.size()) {
        return 0;
    }
    const LoggedCall& logged = calls[index];
    *call = StsimCall{};
    call->function = logged.function.c_str();
    // At most six numbers are copied: an entry with eight gives its first six and an arg_count of
    // 6.
    call->arg_count = static_cast<uint32_t>(std::min<size_t>(logged.args.size(), 6));
    std::copy_n(logged.args.begin(), call->arg_count, call->args);
    call->result = logged.result;
    call->text = logged.text.c_str();
    return 1;
}

// Empties the call log alone; the write log and the logging switch stay as they are.
STAPI_API void stsim_clear_calls(void) {
    const SimulatorLock lock;
    TheCallLog().Clear();
}

STAPI_API size_t stsim_count_calls(const char* function) {
    const SimulatorLock lock;
    // A null name counts as 0 here, because a string_view may not be built from a null pointer.
    return function == nullptr ? 0 : TheCallLog().Count(function);
}

STAPI_API void stsim_set_call_logging(int on) {
    const SimulatorLock lock;
    // Entries already logged stay when logging goes off; only new ones are dropped.
    TheCallLog().SetEnabled(on != 0);
}

STAPI_API size_t stsim_write_count(void) {
    const SimulatorLock lock;
    return TheCallLog().Writes().size();
}

STAPI_API int stsim_write(size_t index, StsimWrite* write) {
    const SimulatorLock lock;
    const auto& writes = TheCallLog().Writes();
    if (write == nullptr || index >= writes.size()) {
        return 0;
    }
    *write = writes[index];
    return 1;
}

STAPI_API uint32_t stsim_outstanding(void) {
    const SimulatorLock lock;
    return TheHandouts().Outstanding();
}

STAPI_API uint32_t stsim_release_errors(void) {
    const SimulatorLock lock;
    return static_cast<uint32_t>(TheHandouts().Errors().size());
}

// Null past the last error, so a caller can also loop until null.
STAPI_API const char* stsim_release_error(uint32_t index) {
    const SimulatorLock lock;
    const auto& errors = TheHandouts().Errors();
    return index < errors.size() ? errors[index].c_str() : nullptr;
}

STAPI_API const char* stsim_status_name(int32_t status) {
    const SimulatorLock lock;
    return StatusName(status);
}

STAPI_API uint32_t stsim_tag_count(void) {
    const SimulatorLock lock;
    return static_cast<uint32_t>(TheWorld().tags.size());
}

// Returns the full length of the ID even when `capacity` is smaller: with a 12-byte ID and room
// for 8, it copies 8 bytes and returns 12. An empty ID gives 0; an unknown tag or one without an
// ID gives -1.
STAPI_API int32_t stsim_tag_id(int tag, uint8_t* bytes, uint32_t capacity) {
    const SimulatorLock lock;
    const Tag* found = FindTag(tag);
    if (found == nullptr || !found->id) {
        return -1;
    }
    const auto& id = *found->id;
    if (bytes != nullptr) {
        std::copy_n(id.begin(), std::min<size_t>(capacity, id.size()), bytes);
    }
    return static_cast<int32_t>(id.size());
}

// An unknown tag gives 0 too, so the result alone does not tell it from a tag seen at 0 dB.
STAPI_API int32_t stsim_tag_min_power(int tag) {
    const SimulatorLock lock;
    const Tag* found = FindTag(tag);
    return found ? found->min_power_db : 0;
}

STAPI_API uint32_t stsim_tag_blocks(int tag) {
    const SimulatorLock lock;
    const Tag* found = FindTag(tag);
    return found ? static_cast<uint32_t>(found->memory.size()) : 0;
}

}  // extern "C"
