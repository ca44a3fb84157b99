#include "trace_format.h"

#include <array>
#include <initializer_list>
#include <new>
#include <utility>

#include "hex.h"
#include "hex_digit.h"
#include "trace_file.h"

namespace korvel::trace {
namespace {

// One row steers the checks of a call: args is both the list of required members and the list of
// allowed ones, and has_result decides whether "ret" must be present or must be absent.
struct FunctionEntry {
    Function function;
    const char* name;
    bool has_result;
    // The argument members every call of the function has; "bytes" may be missing (a data
    // object the recorder did not know).
    std::initializer_list<const char*> args;
};

// EntryOf indexes this table by enumerator value, so the rows must stay in the order of Function
// and cover each enumerator. A row out of place would give a function another one's name and
// argument list.
const std::array<FunctionEntry, 12> FUNCTIONS = {{
    {Function::DISCOVER_DEVICES, "SkyeTek_DiscoverDevices", true, {}},
    {Function::DISCOVER_READERS, "SkyeTek_DiscoverReaders", true, {"devicelist", "count"}},
    {Function::FREE_DEVICES, "SkyeTek_FreeDevices", false, {"devicelist", "count"}},
    {Function::FREE_READERS, "SkyeTek_FreeReaders", false, {"readerlist", "count"}},
    {Function::GET_TAGS, "SkyeTek_GetTags", true, {"reader", "type"}},
    {Function::FREE_TAGS, "SkyeTek_FreeTags", true, {"reader", "taglist", "count"}},
    {Function::READ_TAG_DATA,
     "SkyeTek_ReadTagData",
     true,
     {"reader", "tag", "start", "blocks", "flags", "lock"}},
    {Function::WRITE_TAG_DATA,
     "SkyeTek_WriteTagData",
     true,
     {"reader", "tag", "start", "blocks", "flags", "lock", "data", "bytes"}},
    {Function::GET_SYSTEM_PARAMETER, "SkyeTek_GetSystemParameter", true, {"reader", "parameter"}},
    {Function::SET_SYSTEM_PARAMETER,
     "SkyeTek_SetSystemParameter",
     true,
     {"reader", "parameter", "data", "bytes"}},
    {Function::ALLOCATE_DATA, "SkyeTek_AllocateData", true, {"size"}},
    {Function::FREE_DATA, "SkyeTek_FreeData", false, {"data"}},
}};

const FunctionEntry& EntryOf(Function function) { return FUNCTIONS[static_cast<size_t>(function)]; }

// Thrown inside the checks below and caught in ParseTrace: the message of a refused line.
struct Refusal {
    std::string message;
};

// Being noreturn, it lets callers use a pointer or optional right after the test that refuses an
// empty one.
[[noreturn]] void Refuse(std::string message) { throw Refusal{std::move(message)}; }

// The reference points into object, so it is good only while object lives and is not changed.
const Value& Member(const Value& object, std::string_view key) {
    const Value* member = Find(object, key);
    if (member == nullptr) {
        Refuse("\"" + std::string(key) + "\" is missing");
    }
    return *member;
}

// Both ends of the range are allowed: with -1 to 2147483647, -1 passes and -2 is refused.
int64_t IntegerIn(const Value& object, std::string_view key, int64_t low, int64_t high) {
    const Value& member = Member(object, key);
    if (!member.is_number_integer() || member.get<int64_t>() < low ||
        member.get<int64_t>() > high) {
        Refuse("\"" + std::string(key) + "\" must be a whole number from " + std::to_string(low) +
               " to " + std::to_string(high));
    }
    return member.get<int64_t>();
}

// A missing member is refused with the same message as a malformed one, since BytesOf takes a null
// pointer and answers nullopt.
std::vector<uint8_t> BytesIn(const Value& object, std::string_view key) {
    std::optional<std::vector<uint8_t>> bytes = BytesOf(Find(object, key));
    if (!bytes) {
        Refuse("\"" + std::string(key) + "\" must be hexadecimal bytes");
    }
    return *bytes;
}

// Refuses members outside the allowed list but does not ask for the listed ones to be present;
// Member, IntegerIn and BytesIn do that.
void OnlyMembers(const Value& object, std::string_view where,
                 std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            Refuse("unknown member \"" + key + "\" in " + std::string(where));
        }
    }
}

constexpr int64_t HANDLE_LOW = -1;
constexpr int64_t HANDLE_HIGH = INT32_MAX;
constexpr int64_t UINT32_HIGH = UINT32_MAX;

struct ArgRange {
    int64_t low;
    int64_t high;
};

// Handles are numbers from -1; an address's start and blocks are -1 for a NULL address;
// flags and lock are bytes; the rest (types, counts, sizes, parameters) are unsigned.
ArgRange RangeOf(std::string_view name) {
    for (const char* handle : {"devicelist", "readerlist", "reader", "taglist", "tag", "data"}) {
        if (name == handle) {
            return {HANDLE_LOW, HANDLE_HIGH};
        }
    }
    // Blocks of 4294967295 is still in range, which is why these values are held in 64 bits beside
    // the -1.
    if (name == "start" || name == "blocks") {
        return {-1, UINT32_HIGH};
    }
    if (name == "flags" || name == "lock") {
        return {0, UINT8_MAX};
    }
    // A name not listed above lands here, so a new handle argument has to be added to the loop or
    // its -1 will be refused.
    return {0, UINT32_HIGH};
}

void CheckArgs(const FunctionEntry& entry, const Value& args) {
    if (!args.is_object()) {
        Refuse("\"args\" must be an object");
    }
    // A misspelt optional "bytes" would otherwise pass as a missing one.
    OnlyMembers(args, "\"args\"", entry.args);
    for (const char* name : entry.args) {
        // The one argument that holds text instead of a number, and the one that may be absent.
        if (std::string_view(name) == "bytes") {
            if (Find(args, name) != nullptr) {
                BytesIn(args, name);
            }
        } else {
            const ArgRange range = RangeOf(name);
            IntegerIn(args, name, range.low, range.high);
        }
    }
}

// A device or reader list: its number, and as many handles as the result counts.
void CheckHandleList(const Value& out, const char* list_key, const char* handles_key,
                     int64_t count) {
    OnlyMembers(out, "\"out\"", {list_key, handles_key});
    const int64_t list = IntegerIn(out, list_key, 0, HANDLE_HIGH);
    const Value& handles = Member(out, handles_key);
    if (!handles.is_array()) {
        Refuse(std::string("\"") + handles_key + "\" must be an array");
    }
    for (const Value& handle : handles) {
        if (!handle.is_number_integer() || handle.get<int64_t>() < 1 ||
            handle.get<int64_t>() > HANDLE_HIGH) {
            Refuse(std::string("\"") + handles_key + "\" must hold handle numbers from 1");
        }
    }
    const auto length = static_cast<int64_t>(handles.size());
    // With a result of 2, list 1 and handles [1,2] pass, while list 1 with [1] and list 0 with
    // [1,2] are refused. A list that is not 0 may be empty when the result is 0.
    if (list == 0 ? (count != 0 || length != 0) : length != count) {
        Refuse(std::string("\"") + handles_key + "\" must hold one handle per device or reader " +
               "the result counts, in a list that is not 0");
    }
}

void CheckTagList(const Value& out) {
    OnlyMembers(out, "\"out\"", {"count", "taglist", "tags"});
    // The count comes from "out" because the return value of this function is a status, not a
    // number of tags.
    const int64_t count = IntegerIn(out, "count", 0, UINT16_MAX);
    // Without a list, "count" stands alone and "tags" may not appear.
    if (Find(out, "taglist") == nullptr) {
        if (Find(out, "tags") != nullptr) {
            Refuse("\"tags\" without \"taglist\"");
        }
        return;
    }
    IntegerIn(out, "taglist", 1, HANDLE_HIGH);
    const Value& tags = Member(out, "tags");
    // NULL entries count too: a count of 3 needs three elements even if one of them is tag 0.
    if (!tags.is_array() || static_cast<int64_t>(tags.size()) != count) {
        Refuse("\"tags\" must be an array of \"count\" tags");
    }
    for (const Value& tag : tags) {
        if (!tag.is_object()) {
            Refuse("each of \"tags\" must be an object");
        }
        // Tag 0 is a NULL entry of the list, with nothing more to say.
        if (IntegerIn(tag, "tag", 0, HANDLE_HIGH) == 0) {
            OnlyMembers(tag, "a NULL tag", {"tag"});
            continue;
        }
        OnlyMembers(tag, "a tag", {"tag", "reserved", "id"});
        IntegerIn(tag, "reserved", 0, UINT32_HIGH);
        // "id" must be present, either as null or as hexadecimal bytes.
        if (!Member(tag, "id").is_null()) {
            BytesIn(tag, "id");
        }
    }
}

// A data object handed out: its number (0 for none) and, when there is one, its bytes.
std::vector<uint8_t> CheckDelivered(const Value& out, const char* key, int64_t data) {
    OnlyMembers(out, "\"out\"", {key, "bytes"});
    if (data != 0) {
        return BytesIn(out, "bytes");
    }
    if (Find(out, "bytes") != nullptr) {
        Refuse("\"bytes\" without a data object");
    }
    return {};
}

// A new data object holds the bytes asked for: a host writes that many into it.
void CheckAllocated(const Value& out, const Value& args, int64_t data) {
    const size_t held = CheckDelivered(out, "", data).size();
    const int64_t size = IntegerOf(args, "size");
    // A size of 16 needs 32 hexadecimal digits in "bytes". CheckArgs has already made sure that
    // "size" is an integer from 0, so the fallback of IntegerOf and a negative cast cannot occur.
    // When no object was handed out, the size is not compared.
    if (data != 0 && held != static_cast<uint64_t>(size)) {
        Refuse("\"bytes\" must hold \"size\" bytes (" + std::to_string(size) + ")");
    }
}

// Expects args to have passed CheckArgs. The result is used as a count for the two discoveries and
// as a data number for the allocation; the other cases ignore it.
void CheckOut(Function function, const Value& out, const Value& args, int64_t result) {
    if (!out.is_object()) {
        Refuse("\"out\" must be an object");
    }
    switch (function) {
        case Function::DISCOVER_DEVICES:
            CheckHandleList(out, "devicelist", "devices", result);
            break;
        case Function::DISCOVER_READERS:
            CheckHandleList(out, "readerlist", "readers", result);
            break;
        case Function::GET_TAGS:
            CheckTagList(out);
            break;
        case Function::READ_TAG_DATA:
        case Function::GET_SYSTEM_PARAMETER:
            CheckDelivered(out, "data", IntegerIn(out, "data", 0, HANDLE_HIGH));
            break;
        case Function::ALLOCATE_DATA:
            CheckAllocated(out, args, result);
            break;
        default:
            // These functions deliver nothing, so "out" must be absent or an empty object.
            OnlyMembers(out, "\"out\"", {});
            break;
    }
}

// Takes the call's `args` and `out` out of `line` rather than copying them: a copy that runs
// out of memory half way would destroy what it built, which can end the program (Dismantle).
Call CallFrom(Value& line, int64_t expected_number) {
    if (!line.is_object()) {
        Refuse("a call must be a JSON object");
    }
    OnlyMembers(line, "the call", {"call", "fn", "args", "ret", "out", "us"});
    Call call;
    call.number = IntegerIn(line, "call", 1, INT64_MAX);
    if (call.number != expected_number) {
        Refuse("\"call\" is " + std::to_string(call.number) + ", expected " +
               std::to_string(expected_number));
    }
    const Value& name = Member(line, "fn");
    const std::optional<Function> function =
        name.is_string() ? FunctionNamed(name.get_ref<const std::string&>()) : std::nullopt;
    if (!function) {
        Refuse("\"fn\" must name one of the twelve SDK functions");
    }
    call.function = *function;
    const FunctionEntry& entry = EntryOf(*function);
    call.args = std::move(const_cast<Value&>(Member(line, "args")));
    CheckArgs(entry, call.args);
    if (entry.has_result) {
        const bool counts =
            *function == Function::DISCOVER_DEVICES || *function == Function::DISCOVER_READERS;
        const bool data = *function == Function::ALLOCATE_DATA;
        call.result = counts ? IntegerIn(line, "ret", 0, UINT32_HIGH)
                      : data ? IntegerIn(line, "ret", 0, HANDLE_HIGH)
                             : IntegerIn(line, "ret", INT32_MIN, INT32_MAX);
    } else if (Find(line, "ret") != nullptr) {
        Refuse(std::string(entry.name) + " returns nothing; \"ret\" must be left out");
    }
    if (const Value* out = Find(line, "out")) {
        call.out = std::move(*const_cast<Value*>(out));
    }
    CheckOut(*function, call.out, call.args, call.result.value_or(0));
    if (Find(line, "us") != nullptr) {
        call.microseconds = IntegerIn(line, "us", 0, INT64_MAX);
    }
    return call;
}

void CheckHeader(const Value& line, Trace& trace) {
    // Find is given objects only; another kind of JSON value takes the same path as a missing
    // "trace".
    const Value* format = line.is_object() ? Find(line, "trace") : nullptr;
    if (format == nullptr || !format->is_string() ||
        format->get_ref<const std::string&>() != FORMAT_NAME) {
        Refuse("not a trace: the first line must be {\"trace\":\"" + std::string(FORMAT_NAME) +
               "\",\"version\":" + std::to_string(FORMAT_VERSION) + ",...}");
    }
    const int64_t version = IntegerIn(line, "version", 0, INT64_MAX);
    // Any other version is refused, older ones included, before a single call is read.
    if (version != FORMAT_VERSION) {
        Refuse("trace version " + std::to_string(version) + " is not supported (this build reads " +
               std::to_string(FORMAT_VERSION) + ")");
    }
    // An absent or non-string "sdk" is not an error and leaves the field empty. Header members
    // other than these three are ignored, unlike unknown members of a call.
    if (const Value* sdk = Find(line, "sdk"); sdk != nullptr && sdk->is_string()) {
        trace.sdk = sdk->get_ref<const std::string&>();
    }
}

}  // namespace

const char* FunctionName(Function function) { return EntryOf(function).name; }

std::optional<Function> FunctionNamed(std::string_view name) {
    for (const FunctionEntry& entry : FUNCTIONS) {
        if (name == entry.name) {
            return entry.function;
        }
    }
    return std::nullopt;
}

bool HasResult(Function function) { return EntryOf(function).has_result; }

Value HeaderLine(const std::string& sdk) {
    Value line = Value::object();
    line["trace"] = Value(std::string(FORMAT_NAME));
    line["version"] = Value(FORMAT_VERSION);
    line["sdk"] = Value(sdk);
    return line;
}

// Writes the members that CallFrom reads, so a new member has to be added in both places and to
// the allowed list there.
Value CallLine(const Call& call) {
    Value line = Value::object();
    line["call"] = Value(call.number);
    line["fn"] = Value(FunctionName(call.function));
    line["args"] = call.args;
    if (call.result) {
        line["ret"] = Value(*call.result);
    }
    // Left out when empty, which CallFrom reads back as the same empty object.
    if (!call.out.empty()) {
        line["out"] = call.out;
    }
    line["us"] = Value(call.microseconds);
    return line;
}

void DismantleCalls(Trace& trace) noexcept {
    for (Call& call : trace.calls) {
        Dismantle(call.args);
        Dismantle(call.out);
    }
}

bool ParseTrace(std::string_view text, Trace& trace, std::string& error) {
    trace = Trace{};
    size_t line_number = 0;
    bool header_seen = false;
    Value value;
    // Running out of memory is one more refusal of the trace, and nothing built is destroyed
    // with its children still in it (Dismantle says why).
    const auto refuse = [&](const std::string& what) {
        Dismantle(value);
        DismantleCalls(trace);
        trace = Trace{};
        error = "line " + std::to_string(line_number) + ": " + what;
        return false;
    };
    try {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++line_number;
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.find_first_not_of(" \t") == std::string_view::npos) {
                continue;
            }
            std::string parse_error;
            if (!ParseLine(line, value, parse_error)) {
                return refuse(parse_error);
            }
            if (!header_seen) {
                CheckHeader(value, trace);
                header_seen = true;
            } else {
                Call call = CallFrom(value, static_cast<int64_t>(trace.calls.size()) + 1);
                try {
                    trace.calls.push_back(std::move(call));
                } catch (const std::bad_alloc&) {
                    Dismantle(call.args);
                    Dismantle(call.out);
                    throw;
                }
            }
            Dismantle(value);
        }
    } catch (const Refusal& refusal) {
        return refuse(refusal.message);
    } catch (const std::bad_alloc&) {
        return refuse("out of memory for the trace");
    }
    if (!header_seen) {
        error = "line 1: the trace is empty";
        return false;
    }
    return true;
}

bool ReadTraceFile(const std::string& path, Trace& trace, std::string& error) {
    std::string content;
    std::string what;
    bool read = false;
    try {
        read = ReadTraceBytes(path, content, what);
    } catch (const std::bad_alloc&) {
        what = "cannot read the file: out of memory for the trace";
    }
    if (!read) {
        error = path + ": " + what;
        return false;
    }
    if (!ParseTrace(content, trace, what)) {
        // "line N: ..." becomes "FILE:N: ...", as compilers and the field file say it.
        const std::string_view prefix = "line ";
        error = path + ":" + (what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what);
        return false;
    }
    return true;
}

Value BytesJson(std::span<const uint8_t> bytes) { return Value(korvel::HexBytesText(bytes)); }

// Returns nullopt for a null pointer, a value that is not a string, an odd number of digits or a
// character that is not a hexadecimal digit. An empty string is valid and gives an empty vector,
// so callers must test the optional, not the size.
std::optional<std::vector<uint8_t>> BytesOf(const Value* value) {
    if (value == nullptr || !value->is_string() ||
        value->get_ref<const std::string&>().size() % 2 != 0) {
        return std::nullopt;
    }
    const std::string& text = value->get_ref<const std::string&>();
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // Takes two digits at a time, the high one first: "1F" gives 1 * 16 + 15 = 31. The even length
    // tested above keeps i + 1 inside the text.
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i], HexLetters::EITHER_CASE);
        const int low = HexDigitValue(text[i + 1], HexLetters::EITHER_CASE);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Does not report a wrong type, so it suits members that were checked before or whose absence has
// a harmless default.
int64_t IntegerOf(const Value& object, std::string_view key, int64_t fallback) {
    const Value* member = Find(object, key);
    return member != nullptr && member->is_number_integer() ? member->get<int64_t>() : fallback;
}

}  // namespace korvel::trace
