#include "recording.h"

#include <span>

#include "real_sdk.h"
#include "trace_writer.h"

namespace korvel::record {
namespace {

struct Recorder {
    std::mutex mutex;
    HandleNumbers numbers;
    TraceWriter writer;
    bool started = false;
    int64_t calls = 0;
};

Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

// A real SDK that calls its own exported functions reaches ours again on the same thread; such
// a call is forwarded unrecorded, as the SDK's own business.
thread_local int depth = 0;

}  // namespace

KORVEL_CATCHES_FORCED_UNWIND Recording::Recording(trace::Function function) {
    nested_ = depth++ > 0;
    if (nested_) {
        return;
    }
    Recorder& recorder = TheRecorder();
    lock_ = std::unique_lock(recorder.mutex);
    if (!recorder.started) {
        recorder.started = true;
        const RealSdk* sdk = TheRealSdk();
        try {
            recorder.writer.Start(sdk != nullptr ? sdk->path : std::string());
        } catch (ForcedUnwind&) {
            throw;
        } catch (...) {
            recorder.writer.Abandon("out of memory");
        }
    }
    active_ = recorder.writer.Writing();
    call_.function = function;
}

Recording::~Recording() { --depth; }

HandleNumbers& Recording::Numbers() { return TheRecorder().numbers; }

void Recording::Abandon() {
    active_ = false;
    TheRecorder().writer.Abandon("out of memory while recording");
}

void Recording::Finish() {
    Record([&](trace::Call& call, HandleNumbers&) {
        Recorder& recorder = TheRecorder();
        call.number = ++recorder.calls;
        recorder.writer.Append(trace::ToLine(trace::CallLine(call)));
    });
}

trace::Value DataBytes(const StData* data) {
    if (data == nullptr) {
        return trace::Value();
    }
    // An object without its bytes has nothing to read, whatever its length says.
    const uint32_t length = data->bytes != nullptr ? data->length : 0;
    return trace::BytesJson(std::span<const uint8_t>(data->bytes, length));
}

}  // namespace korvel::record
