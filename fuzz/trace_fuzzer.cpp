// The trace reader on any text: it must not fail, and a trace it accepts must read back as
// the same calls once written out again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "trace_format.h"

namespace trace = korvel::trace;

namespace {

bool SameCall(const trace::Call& a, const trace::Call& b) {
    return a.number == b.number && a.function == b.function && a.args == b.args &&
           a.result == b.result && a.out == b.out && a.microseconds == b.microseconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    trace::Trace read;
    std::string error;
    if (!trace::ParseTrace(text, read, error)) {
        if (error.rfind("line ", 0) != 0) {
            std::abort();  // every refusal names its line
        }
        return 0;
    }
    std::string written = trace::ToLine(trace::HeaderLine(read.sdk)) + "\n";
    for (const trace::Call& call : read.calls) {
        written += trace::ToLine(trace::CallLine(call)) + "\n";
    }
    trace::Trace again;
    if (!trace::ParseTrace(written, again, error) || again.sdk != read.sdk ||
        again.calls.size() != read.calls.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < read.calls.size(); ++i) {
        if (!SameCall(read.calls[i], again.calls[i])) {
            std::abort();
        }
    }
    return 0;
}
