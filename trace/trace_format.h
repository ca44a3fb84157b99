// The trace of SDK calls that the recording stapi writes and the simulator replays: a header
// line, then one JSON object a line per call, in the order the calls were made.
// docs/record-replay.md describes every member.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json_line.h"

namespace korvel::trace {

inline constexpr std::string_view FORMAT_NAME = "korvel-stapi-trace";
inline constexpr int64_t FORMAT_VERSION = 1;

// The twelve SDK functions, in the order of stapi.h.
enum class Function {
    DISCOVER_DEVICES,
    DISCOVER_READERS,
    FREE_DEVICES,
    FREE_READERS,
    GET_TAGS,
    FREE_TAGS,
    READ_TAG_DATA,
    WRITE_TAG_DATA,
    GET_SYSTEM_PARAMETER,
    SET_SYSTEM_PARAMETER,
    ALLOCATE_DATA,
    FREE_DATA,
};

// "SkyeTek_GetTags", ...
const char* FunctionName(Function function);
std::optional<Function> FunctionNamed(std::string_view name);
// False for the functions that return nothing (the list and data releases).
bool HasResult(Function function);

// One SDK call. Handles are small numbers per kind (reader 1, taglist 3, data 7), 0 for NULL
// and -1 for a pointer the SDK never handed out.
struct Call {
    int64_t number = 0;  // 1-based, in the order of the calls
    Function function = Function::DISCOVER_DEVICES;
    Value args = Value::object();
    std::optional<int64_t> result;  // the return value: status, count, or data number
    Value out = Value::object();    // what the call delivered through its result places
    int64_t microseconds = 0;       // how long the SDK took
};

Value HeaderLine(const std::string& sdk);
Value CallLine(const Call& call);

struct Trace {
    std::string sdk;  // the SDK the trace was recorded from, as the recorder was told
    std::vector<Call> calls;
};

// Parses a whole trace and checks every call for the members its function has, so that a
// replay can trust what it reads. On failure `error` is "line N: what is wrong".
bool ParseTrace(std::string_view text, Trace& trace, std::string& error);
// Empties the values of every call of `trace`, so that destroying it allocates nothing (for
// the moments after running out of memory; Dismantle in json_line.h says why).
void DismantleCalls(Trace& trace) noexcept;
// The same for a file (trace_file.h says which files are read); `error` is
// "FILE:N: what is wrong" or "FILE: what is wrong with the file".
bool ReadTraceFile(const std::string& path, Trace& trace, std::string& error);

// Bytes as trace lines hold them: two upper-case hexadecimal digits a byte, no spaces.
Value BytesJson(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> BytesOf(const Value* value);

// The integer member `key` of `object`, or `fallback` when it is absent or not an integer.
int64_t IntegerOf(const Value& object, std::string_view key, int64_t fallback = 0);

}  // namespace korvel::trace
